"""Collecting the errors that operations print and swallow as "unraisable"."""
import collections
import contextlib
import sys

# `operation` is what the report names: the qualified name of the operation that swallowed the error.
Report = collections.namedtuple("Report", "operation error_type message")


@contextlib.contextmanager
def unraisable_reports():
    """Collect the reports made inside the block, as `Report`s.

    Enter it inside the test body: pytest installs its own hook around each test phase, so a hook set
    by a fixture would never see them.
    """
    reports = []
    previous = sys.unraisablehook
    sys.unraisablehook = lambda report: reports.append(
        Report(report.object, report.exc_type, str(report.exc_value)))
    try:
        yield reports
    finally:
        sys.unraisablehook = previous
