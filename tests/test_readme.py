"""The README's host loop, run as a new user runs it: its code block as a script in a directory of its own,
with the built tree on the path; it prints a pick id per frame and writes the last frame to a PNG file."""
import os
import subprocess
import sys

import numpy as np
import pytest
from PIL import Image

pytestmark = pytest.mark.no_gl

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def code_block_under(heading):
    """The first indented code block of the README section that `heading` opens, unindented."""
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as readme:
        lines = readme.read().splitlines()
    lines = lines[lines.index(heading) + 1:]
    start = next(i for i, line in enumerate(lines) if line.startswith("    "))
    block = []
    for line in lines[start:]:
        if line and not line.startswith("    "):
            break
        block.append(line[4:])
    return "\n".join(block).strip() + "\n"


def test_the_host_loop_prints_the_earth_under_the_centre_and_writes_its_last_frame(tmp_path):
    (tmp_path / "host_loop.py").write_text(code_block_under("## A host loop"))
    result = subprocess.run([sys.executable, "host_loop.py"], capture_output=True, text=True, cwd=str(tmp_path),
                            env=dict(os.environ, PYTHONPATH=ROOT), timeout=120)
    assert result.returncode == 0, result.stderr
    assert result.stdout.split("\n") == ["0 1.0", "1 1.0", "2 1.0", ""]

    picture = Image.open(str(tmp_path / "frame.png"))
    assert picture.size == (800, 600) and picture.mode == "RGBA"
    pixels = np.asarray(picture).astype(int)
    assert (pixels[..., 3] == 255).all()
    # Black space around a blue Earth, and the yellow satellite in front of it; the top row of the file is
    # the top of the picture.
    assert pixels[5, 5, :3].tolist() == [0, 0, 0]
    red, green, blue = pixels[300, 400, :3]
    assert blue > 150 and blue > red + 50
    yellow = (pixels[..., 0] > 200) & (pixels[..., 1] > 150) & (pixels[..., 2] < 100)
    rows, columns = np.nonzero(yellow)
    assert len(rows) > 100
    assert rows.mean() < 300 and columns.mean() < 400
