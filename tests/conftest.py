"""Every test runs with a current headless GL context, and fails when it leaves a GL error pending."""
import os
import sys

import pytest

os.environ.setdefault("PYOPENGL_PLATFORM", "egl")
# Many drivers hand out a deleted GL name again at once; Mesa does so only when asked. Tests meet the
# recycling that hosts meet, so that anything keyed on stale GL names fails here.
os.environ.setdefault("force_gl_names_reuse", "true")

from velk.host import HeadlessContext  # noqa: E402

# One context for the whole run, created before any test module builds GL objects at import.
CONTEXT = HeadlessContext()

from OpenGL import GL  # noqa: E402


@pytest.fixture(scope="session")
def gl_context():
    return CONTEXT


@pytest.fixture(autouse=True)
def no_gl_error_left(request):
    """Fail the test that leaves an error flag set, so a wrong enum or bind cannot pass silently."""
    CONTEXT.make_current()
    GL.glGetError()
    yield
    errors = []
    error = GL.glGetError()
    while error != GL.GL_NO_ERROR and len(errors) < 8:
        errors.append(hex(error))
        error = GL.glGetError()
    if errors:
        pytest.fail("GL error left pending by %s: %s" % (request.node.nodeid, ", ".join(errors)))


WINDOW_SIZE = (96, 64)
_window_contexts = []


@pytest.fixture
def window_context():
    """A second context with a default framebuffer of WINDOW_SIZE, standing in for an application
    window, current for the test. GL objects made in it must be released in the test, while it is
    current: they do not exist in the session's context."""
    if not _window_contexts:
        _window_contexts.append(HeadlessContext(*WINDOW_SIZE))
    window = _window_contexts[0]
    window.make_current()
    GL.glGetError()
    try:
        yield window
        error = GL.glGetError()
    finally:
        import gc
        gc.collect()
        CONTEXT.make_current()
    if error != GL.GL_NO_ERROR:
        pytest.fail("GL error left pending in the window context: %s" % hex(error))
