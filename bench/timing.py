"""The timing loop the benchmarks share: velk and its floor take turns, and the best run of each counts."""
import gc
import time
from collections import namedtuple

# Another program's best time at a case's work, named in bench/run.py's table ("numpy", "Pillow").
Reference = namedtuple("Reference", "name seconds")


def best_times(scene, steps, repeats, *arguments):
    """The best time of each `step(*arguments)`, the steps taking turns; one untimed run of each first.

    `scene.fresh_start()` runs untimed before every step. The loops allocate nothing that lives on, so the
    collector stays off while they run.
    """
    best = [float("inf")] * len(steps)
    gc.collect()
    gc.disable()
    try:
        for repeat in range(repeats + 1):
            for index, step in enumerate(steps):
                scene.fresh_start()
                start = time.perf_counter()
                step(*arguments)
                if repeat:
                    best[index] = min(best[index], time.perf_counter() - start)
    finally:
        gc.enable()
    return best
