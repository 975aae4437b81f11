"""The double-single split computed with numpy, independently of the math package, for expected values."""
import numpy as np


def split_double(values):
    """The high/low float parts of doubles, as vertex records and uniform blocks carry them; computed here
    independently of the math package."""
    values = np.asarray(values, dtype=np.float64)
    hi = values.astype(np.float32)
    return hi, (values - hi.astype(np.float64)).astype(np.float32)
