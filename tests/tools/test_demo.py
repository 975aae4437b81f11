"""The whole-scene demo, run as the README runs it: every drawable through the pane arranger onto a
window-sized default framebuffer, the picture written and the pick ids under named pixels printed."""
import os
import re
import subprocess
import sys

import numpy as np
import pytest
from PIL import Image

pytestmark = pytest.mark.no_gl

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WIDTH, HEIGHT = 480, 300
INTERFACE_CLEAR = (51, 128, 178)


@pytest.fixture(scope="module")
def demo(tmp_path_factory):
    picture = str(tmp_path_factory.mktemp("demo") / "scene.png")
    result = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "demo.py"), picture, "--width",
                             str(WIDTH), "--height", str(HEIGHT), "--satellites", "4"],
                            capture_output=True, text=True, cwd=ROOT, timeout=120)
    assert result.returncode == 0, result.stderr
    picks = {name.strip(): (float(value), what) for name, value, what in
             re.findall(r"pick id at \(\s*-?\d+,\s*-?\d+\), (.+?):\s+(\S+)\s+(.*)", result.stdout)}
    return result.stdout, np.asarray(Image.open(picture).convert("RGB")), picks


def test_the_windows_are_routed_and_the_cursor_chosen(demo):
    output, image, picks = demo
    # The press focused the close-up and brought it first; the pinned panel stays last, at 99.
    assert re.search(r"windows front to back: Close-up: \S+ \(z 0, focused\), Main view \(z 1\), Panel \(z 99\); "
                     r"cursor 2", output)


def test_pick_ids_under_named_pixels_name_what_is_drawn_there(demo):
    output, image, picks = demo
    assert picks["space, top left"] == (4.0, "the stars")
    assert picks["Svalbard's sweep volume, main view"] == (1000.0, "Svalbard's sweep volume")
    assert picks["AURORA-1's label, main view"] == (5000.0, "AURORA-1's label")
    assert picks["the panel"] == (0.0, "nothing")


def test_the_picture_holds_both_passes(demo):
    output, image, picks = demo
    assert image.shape == (HEIGHT, WIDTH, 3)
    side = WIDTH * 3 // 10
    main_view, panel = image[:, :WIDTH - side], image[HEIGHT // 2 + 20:-20, WIDTH - side + 20:-20]
    # The main view shows its scene: dark space and a lit globe, not the interface pass's clear colour.
    assert (main_view.reshape(-1, 3) < 24).all(axis=1).mean() > 0.2
    assert main_view[HEIGHT // 2, (WIDTH - side) // 2].mean() > 100
    # The panel is drawn over the clear colour, darker than it; its text is light.
    assert (np.abs(panel.astype(int) - INTERFACE_CLEAR).sum(axis=2) > 60).all()
    assert (panel.max(axis=2) > 200).any()


def test_the_interface_draws_frames_and_titles_over_the_window_cards(demo):
    output, image, picks = demo
    # The main view's card fills its rectangle; its frame and title are drawn after it in the same pass.
    frame_column = image[HEIGHT // 3:2 * HEIGHT // 3, 1].astype(int)
    assert (frame_column[:, 2] > 150).all() and (frame_column.min(axis=1) > 80).all()
    title = image[4:20, 6:90]
    assert title.max() > 200
