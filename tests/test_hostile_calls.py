"""Every public class and function of the built modules, called with hostile values (see hostile_calls):
no case may crash the process, hang it or leave a GL error pending.

The suite runs a fixed sample of the cases, the same on every run; `tools/run fuzz` (VELK_FUZZ=all)
runs every case.
"""
import os
import zlib

import pytest

from tests.hostile_calls import Walk, run_cases

pytestmark = pytest.mark.no_gl

SAMPLE = 1500
TIME_LIMIT = 60.0


def chosen(walk):
    numbers = range(len(walk.cases))
    if os.environ.get("VELK_FUZZ") == "all":
        return list(numbers)
    # Ordered by a hash of the label, so that a new case displaces few of the old ones.
    ranked = sorted(numbers, key=lambda number: zlib.crc32(walk.cases[number][0].encode()))
    return sorted(ranked[:SAMPLE])


def test_hostile_calls_neither_crash_nor_hang_nor_leave_gl_errors(tmp_path, capsys):
    walk = Walk()
    numbers = chosen(walk)
    failures = run_cases(numbers, str(tmp_path), TIME_LIMIT, workers=os.cpu_count() or 1)
    kinds = [outcome.split(" ")[0] for outcome in failures.values()]
    with capsys.disabled():
        print("\nhostile calls: %d cases of %d, %d crashes, %d hangs, %d with a GL error left pending"
              % (len(numbers), len(walk.cases), kinds.count("crash"), kinds.count("hang"), kinds.count("gl")))
    assert not failures, "\n".join("%s: %s" % (walk.cases[number][0], outcome)
                                   for number, outcome in sorted(failures.items()))
