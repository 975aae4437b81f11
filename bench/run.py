"""Run every benchmark module (bench/bench_*.py) and print one table.

Each module has `run(repeats)`, yielding (case, seconds, floor seconds or None[, numpy seconds]): the
best of `repeats` timings of the case, of its plain C++ floor, which `tools/run bench` builds with the
package, and where there is one of a numpy version of the same work. Shaders are found as "bench\\..."
below bench/shaders/.
Usage: bench/run.py [repeats]
"""
import glob
import importlib
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, ROOT)
os.environ.setdefault("PYOPENGL_PLATFORM", "egl")


def main():
    from velk.host import HeadlessContext
    from velk.resource import add_search_path
    context = HeadlessContext()
    add_search_path(os.path.join(ROOT, "bench"))
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    print("%-58s %10s %10s %7s %10s" % ("case", "ms", "floor ms", "ratio", "numpy ms"))
    for path in sorted(glob.glob(os.path.join(ROOT, "bench", "bench_*.py"))):
        module = importlib.import_module("bench." + os.path.splitext(os.path.basename(path))[0])
        for case, seconds, floor_seconds, *numpy_seconds in module.run(repeats):
            floor = ("%10.3f %7.2f" % (floor_seconds * 1e3, seconds / floor_seconds)
                     if floor_seconds is not None else "%10s %7s" % ("-", "-"))
            numpy = "%10.3f" % (numpy_seconds[0] * 1e3) if numpy_seconds else "%10s" % "-"
            print("%-58s %10.3f %s %s" % (case, seconds * 1e3, floor, numpy))
    context.release()


if __name__ == "__main__":
    main()
