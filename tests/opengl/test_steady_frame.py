"""What a steady frame asks of GL, seen in a trace of every GL call (apitrace, which the test run
installs): a scene pass with a clear and draws under two alternating setups, drawn a third time."""
import os
import re
import subprocess
import sys

import pytest

from tests.opengl import steady_frame

TRACER = "apitrace"

# The tracer preloads its own GL wrapper in place of whatever was preloaded: under tools/run asan that is
# the AddressSanitizer runtime, which must come first, so the traced process could not start.
pytestmark = pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""),
                                reason="the tracer displaces the preloaded AddressSanitizer runtime")


def frame_calls(tmp_path):
    """The names of the GL calls of the steady frame, in order."""
    trace = str(tmp_path / "frame.trace")
    environment = dict(os.environ, PYOPENGL_PLATFORM="egl")
    # The GLX wrapper stands in for the whole GL library, entry points that GLEW loads included.
    subprocess.run([TRACER, "trace", "--api", "gl", "--output", trace, sys.executable, steady_frame.__file__],
                   check=True, capture_output=True, env=environment, timeout=300)
    dump = subprocess.run([TRACER, "dump", "--color=never", trace], check=True, capture_output=True,
                          text=True, timeout=300).stdout
    names, inside = [], False
    for line in dump.splitlines():
        call = re.match(r"\d+ (\w+)\((.*)", line)
        if call is None:
            continue
        name, arguments = call.groups()
        if name == "glHint" and "GL_FOG_HINT" in arguments:
            inside = "GL_NICEST" in arguments
        elif inside:
            names.append(name)
    return names


def test_a_steady_frame_makes_no_gl_queries(tmp_path):
    calls = frame_calls(tmp_path)
    # The whole frame is in the trace: its pass, its clear, every draw, the id copy at its end.
    assert calls.count("glDrawElements") == steady_frame.DRAWS
    assert calls.count("glBindFramebuffer") == 3 and "glClear" in calls and "glReadPixels" in calls
    queries = [name for name in calls if name.startswith(("glGet", "glIs", "glCheck"))]
    assert queries == []
