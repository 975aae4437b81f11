"""Loading typeface descriptors: the time grows with the descriptor's size, and a glyph without
kerning pairs costs no kerning table.

Timed cases (no floor): the bundled typeface (329 glyphs, 2,287 kerning pairs, one 1024 x 1024 page);
a descriptor of 30,000 glyphs; a descriptor whose one character line is 5 MB long, refused with its file
and line; the same length of quoted and escaped text in one page line's file name, refused as a file
that does not exist. Cases follow bench/run.py: `run(repeats)` yields (case, best seconds, None).

Run as a script, it also prints the resident memory that one load adds, each in a fresh process: the
bundled typeface (a second sheet, once the image reader and the driver are warm) and 30,000 glyphs.
"""
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEAD = 'info padding=2,2,2,2\ncommon lineHeight=56 base=45\npage id=0 file="page.png"\n'
GLYPHS = 30000
LONG_LINE = 5000000


def write_descriptors(folder):
    """{case: descriptor path} in `folder`, beside a 16 x 16 page."""
    from velk.image_file import write_png
    write_png(os.path.join(folder, "page.png"), 16, 16, 4, bytes(16 * 16 * 4))
    texts = {
        "many": HEAD + "".join("char id=%d x=0 y=0 width=2 height=2 xoffset=0 yoffset=0 xadvance=3 page=0 "
                               "chnl=15\n" % (i + 100) for i in range(GLYPHS)),
        "long": HEAD + "char " + "x" * LONG_LINE + "\n",
        "quoted": HEAD[:-len('page id=0 file="page.png"\n')] + "page id=0 file=" +
                  "'a b'\\ \"c\\\"d\"" * (LONG_LINE // 14) + "\n",
    }
    paths = {}
    for name, text in texts.items():
        paths[name] = os.path.join(folder, name + ".fnt")
        with open(paths[name], "w") as stream:
            stream.write(text)
    return paths


def load(path, refused=None):
    from velk.scene.sprites.typeface_sheet import TypefaceSheet
    sheet = TypefaceSheet()
    if refused is None:
        sheet.load_file(path)
        return sheet
    try:
        sheet.load_file(path)
    except refused as error:
        assert path in str(error)
        return None
    raise AssertionError("%s loaded" % path)


def best(repeats, step):
    times = []
    for _ in range(max(1, repeats)):
        start = time.perf_counter()
        step()
        times.append(time.perf_counter() - start)
    return min(times)


def run(repeats):
    from velk.resource import get_path
    bundled = get_path("fonts\\dejavu_sans.fnt")
    # Loads are slow next to a frame and make textures each time; a few runs settle the figure.
    repeats = min(repeats, 5)
    with tempfile.TemporaryDirectory() as folder:
        paths = write_descriptors(folder)
        yield "typeface: bundled descriptor", best(repeats, lambda: load(bundled)), None
        yield "typeface: 30,000 glyphs", best(repeats, lambda: load(paths["many"])), None
        yield "typeface: one 5 MB character line, refused", \
            best(repeats, lambda: load(paths["long"], IndexError)), None
        yield "typeface: 5 MB quoted page name, refused", \
            best(repeats, lambda: load(paths["quoted"], OSError)), None


MEASURE = """
import gc, sys
from velk.host import HeadlessContext
context = HeadlessContext()
from velk.scene.sprites.typeface_sheet import TypefaceSheet
def rss():
    return int([l for l in open("/proc/self/status") if l.startswith("VmRSS")][0].split()[1])
warm = TypefaceSheet()
warm.load_file(sys.argv[2])
gc.collect()
before = rss()
sheet = TypefaceSheet()
sheet.load_file(sys.argv[1])
print(round((rss() - before) / 1024.0, 1))
"""


def memory():
    """{case: MiB of resident memory one load adds}, each measured in a fresh process."""
    from velk.resource import get_path
    bundled = get_path("fonts\\dejavu_sans.fnt")
    figures = {}
    with tempfile.TemporaryDirectory() as folder:
        paths = write_descriptors(folder)
        for case, path in [("bundled typeface", bundled), ("30,000 glyphs", paths["many"])]:
            output = subprocess.run([sys.executable, "-c", MEASURE, path, bundled], check=True, cwd=ROOT,
                                    env=dict(os.environ, PYTHONPATH=ROOT), capture_output=True, text=True)
            figures[case] = float(output.stdout.split()[-1])
    return figures


if __name__ == "__main__":
    sys.path.insert(0, ROOT)
    os.environ.setdefault("PYOPENGL_PLATFORM", "egl")
    from velk.host import HeadlessContext
    context = HeadlessContext()
    for case, seconds, _ in run(int(sys.argv[1]) if len(sys.argv) > 1 else 3):
        print("%-50s %10.1f ms" % (case, seconds * 1e3))
    for case, mib in memory().items():
        print("%-50s %10.1f MiB resident" % ("typeface: " + case, mib))
