"""Every reader of image files, handed hostile files (see image_mutations and hostile_images): none may
crash, hang, refuse with anything but a ValueError or OSError naming the file, load a file cut short
of its pixels, refuse a valid image, or leave a GL error pending.

The suite runs a fixed sample of the cases, the same on every run; `tools/run fuzz` (VELK_FUZZ=all)
runs every case.
"""
import io
import os
import signal
import threading
import zlib

import pytest
from PIL import Image

from tests.hostile_images import TIME_LIMIT, Child, run_cases
from tests.image_mutations import LOADED, REFUSED, UI, Case, contents, make_cases, make_seeds

pytestmark = pytest.mark.no_gl

SAMPLE = 3000


def chosen(cases):
    numbers = range(len(cases))
    if os.environ.get("VELK_FUZZ") == "all":
        return list(numbers)
    # Ordered by a hash of the label, so that a new case displaces few of the old ones.
    ranked = sorted(numbers, key=lambda number: zlib.crc32(cases[number].label.encode()))
    return sorted(ranked[:SAMPLE])


def test_seeds_are_the_images_they_claim_to_be():
    """Mutations of a broken seed would test little: Pillow reads each seed whole, at its size."""
    for seed in make_seeds():
        image = Image.open(io.BytesIO(seed.data))
        image.load()
        assert image.size == (seed.width, seed.height), seed.name
        assert 0 < seed.header_end < seed.data_end <= len(seed.data), seed.name


def test_restart_markers_code_the_same_picture():
    """The scan coded again with restart markers shows what Pillow's own coding of it shows."""
    import numpy as np
    from tests.image_mutations import jpeg_pieces, jpeg_with_restarts, star_crop
    picture = star_crop().crop((0, 0, 48, 32))
    coded = jpeg_with_restarts(picture, 2, quality=85)
    restarts = [code for _, code, _ in jpeg_pieces(coded) if code is not None and 0xD0 <= code <= 0xD7]
    assert restarts == [0xD0, 0xD1]  # after the second and the fourth of 3 x 2 MCUs of 16 x 16
    ours = np.asarray(Image.open(io.BytesIO(coded)).convert("RGB"), dtype=int)
    plain = io.BytesIO()
    picture.save(plain, "JPEG", quality=85)
    theirs = np.asarray(Image.open(plain).convert("RGB"), dtype=int)
    assert np.abs(ours - theirs).max() <= 8


@pytest.fixture(scope="module")
def cases():
    return make_cases()


def workers():
    return len(os.sched_getaffinity(0))


def test_every_reader_loads_every_seed(cases, tmp_path):
    """Hostile files prove nothing against readers that refuse everything: each seed, a valid image,
    loads through every reader."""
    seeds = [number for number, case in enumerate(cases) if case.label.endswith("/as made")]
    failures = run_cases(cases, seeds, str(tmp_path), TIME_LIMIT, workers())
    assert not failures, "\n".join("%s: %s" % (cases[number].label, outcome)
                                   for number, outcome in sorted(failures.items()))


def test_the_runner_reports_what_goes_wrong(tmp_path):
    """A whole image said to lack its pixels is reported as loaded, by every reader that decodes it; a
    case that uses more CPU than its time limit as a hang, however long the wall-clock limit."""
    whole = Case("the interface image", "png", lambda: contents(UI), REFUSED, (512, 512))
    outcome = run_cases([whole], [0], str(tmp_path), TIME_LIMIT)[0]
    assert outcome.startswith("bad: ") and "loaded a file that lacks pixel data" in outcome
    assert "read_image(1)" in outcome and "Texture2D.from_file" in outcome and "load_layer_from_file" in outcome
    assert "image_size" not in outcome
    busy = run_cases([whole._replace(expect=LOADED)], [0], str(tmp_path), 0.0, wall_limit=TIME_LIMIT)[0]
    assert busy.startswith("hang (") and "of CPU, more than 0 s" in busy


@pytest.mark.parametrize("stopped_for, time_limit, wall_limit, expected", [
    # Stopped for longer than its CPU limit, as a busy machine may keep it waiting: no hang, as it used
    # next to no CPU.
    (2.0, 1.0, TIME_LIMIT, "ok"),
    # Stopped for good: it uses no CPU at all, and the wall clock catches it.
    (None, TIME_LIMIT, 0.5, "hang (no result within 0.5 s"),
])
def test_time_a_child_spends_not_running_counts_against_the_wall_clock_alone(
        tmp_path, stopped_for, time_limit, wall_limit, expected):
    path = tmp_path / "garbage.png"
    path.write_bytes(b"not an image at all")
    case = Case("garbage", "png", None, REFUSED, (16, 16))
    child = Child(str(tmp_path))
    os.kill(child.process.pid, signal.SIGSTOP)
    if stopped_for is not None:
        # Fired before the child can answer, so never at a process already gone.
        threading.Timer(stopped_for, os.kill, (child.process.pid, signal.SIGCONT)).start()
    try:
        outcome = child.run(0, str(path), case, time_limit, wall_limit)
    finally:
        child.stop()
    assert outcome.startswith(expected), outcome


def test_hostile_images_neither_crash_nor_hang_nor_refuse_badly(cases, tmp_path, capsys):
    numbers = chosen(cases)
    failures = run_cases(cases, numbers, str(tmp_path), TIME_LIMIT, workers())
    kinds = [outcome.split(" ")[0].rstrip(":,") for outcome in failures.values()]
    with capsys.disabled():
        print("\nhostile images: %d cases of %d, %d crashes, %d hangs, %d bad outcomes"
              % (len(numbers), len(cases), kinds.count("crash"), kinds.count("hang"), kinds.count("bad")))
    assert not failures, "\n".join("%s: %s" % (cases[number].label, outcome)
                                   for number, outcome in sorted(failures.items()))
