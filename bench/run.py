"""Run every benchmark module (bench/bench_*.py) and print one table.

Each module has `run(repeats)`, yielding (case, seconds, floor seconds or None[, reference]): the best
of `repeats` timings of the case, of its plain C++ floor, which `tools/run bench` builds with the
package, and where there is one of another program doing the same work. The reference is either a
bench.timing.Reference (its name and seconds) or bare seconds, which are a numpy version's. Shaders
are found as "bench\\..." below bench/shaders/.
Usage: bench/run.py [repeats]
"""
import glob
import importlib
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, ROOT)
os.environ.setdefault("PYOPENGL_PLATFORM", "egl")


def timing_columns(seconds, other_seconds):
    """Milliseconds of the other program and the case's time over it; dashes where there is none."""
    if other_seconds is None:
        return "%10s %7s" % ("-", "-")
    return "%10.3f %7.2f" % (other_seconds * 1e3, seconds / other_seconds)


def main():
    from bench.timing import Reference
    from velk.host import HeadlessContext
    from velk.resource import add_search_path
    context = HeadlessContext()
    add_search_path(os.path.join(ROOT, "bench"))
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    print("%-58s %10s %10s %7s  %-9s %10s %7s"
          % ("case", "ms", "floor ms", "ratio", "reference", "ref ms", "ratio"))
    for path in sorted(glob.glob(os.path.join(ROOT, "bench", "bench_*.py"))):
        module = importlib.import_module("bench." + os.path.splitext(os.path.basename(path))[0])
        for case, seconds, floor_seconds, *reference in module.run(repeats):
            reference = reference[0] if reference else None
            if reference is not None and not isinstance(reference, Reference):
                reference = Reference("numpy", reference)
            print("%-58s %10.3f %s  %-9s %s"
                  % (case, seconds * 1e3, timing_columns(seconds, floor_seconds),
                     reference.name if reference else "-",
                     timing_columns(seconds, reference.seconds if reference else None)))
    context.release()


if __name__ == "__main__":
    main()
