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
