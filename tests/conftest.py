"""Tests run with a current headless GL context, made on first need, and fail when they leave a GL error
pending. A module that needs no GL says so with the line `pytestmark = pytest.mark.no_gl`; it then runs
without a context when collected alone, and cannot come to lean on one.

Search roots that a test adds are removed after it; `test_shaders` adds the test shaders' root for the
whole session.
"""
import os

import pytest

os.environ.setdefault("PYOPENGL_PLATFORM", "egl")
# Many drivers hand out a deleted GL name again at once; Mesa does so only when asked. Tests meet the
# recycling that hosts meet, so that anything keyed on stale GL names fails here.
os.environ.setdefault("force_gl_names_reuse", "true")

_context = None


def pytest_configure(config):
    config.addinivalue_line("markers", "no_gl: the test needs no GL context and runs without one")


NO_GL = "pytestmark = pytest.mark.no_gl"


def pytest_collectstart(collector):
    """Make the context before a module that needs it is imported: modules build GL objects at import."""
    if (isinstance(collector, pytest.Module) and not isinstance(collector, pytest.Package)
            and NO_GL not in collector.path.read_text()):
        current_context()


def current_context():
    """The one headless context of the run, made current; made on first call."""
    global _context
    if _context is None:
        from velk.host import HeadlessContext
        _context = HeadlessContext()
    _context.make_current()
    return _context


@pytest.fixture(scope="session")
def gl_context():
    return current_context()


@pytest.fixture(scope="session")
def test_shaders():
    """Let Program find the test shaders ("glsl_tests\\..." below tests/opengl/glsl/shaders/)."""
    from tests.shader_roots import TEST_SHADER_ROOT, use_test_shaders
    from velk.resource import remove_search_path
    use_test_shaders()
    yield TEST_SHADER_ROOT
    remove_search_path(TEST_SHADER_ROOT)


@pytest.fixture(autouse=True)
def search_roots_restored():
    """Remove the search roots a test added, so that no later test finds files through them."""
    from velk.resource import remove_search_path, search_roots
    before = search_roots()
    yield
    for root in search_roots():
        if root not in before:
            remove_search_path(root)


@pytest.fixture(autouse=True)
def no_gl_error_left(request):
    """Fail the test that leaves an error flag set, so a wrong enum or bind cannot pass silently."""
    if request.node.get_closest_marker("no_gl"):
        yield
        return
    current_context()
    from OpenGL import GL
    from velk.opengl.framebuffer_binding import forget_framebuffer_binding
    GL.glGetError()
    # Tests bind framebuffers with GL calls of their own; each starts with velk knowing nothing of them.
    forget_framebuffer_binding()
    yield
    errors = []
    error = GL.glGetError()
    while error != GL.GL_NO_ERROR and len(errors) < 8:
        errors.append(hex(error))
        error = GL.glGetError()
    if errors:
        pytest.fail("GL error left pending by %s: %s" % (request.node.nodeid, ", ".join(errors)))



@pytest.fixture
def made_elsewhere(gl_context):
    """make(factory, fate): the factory's object, made while a new context is current; the session's
    context is current again afterwards, and the new one is kept alive or destroyed as `fate` says."""
    import gc
    from velk.host import HeadlessContext
    others = []

    def make(factory, fate):
        others.append(HeadlessContext())
        try:
            return factory()
        finally:
            gl_context.make_current()
            if fate == "destroyed":
                others.clear()
                gc.collect()

    yield make
    gl_context.make_current()
    others.clear()
    gc.collect()

WINDOW_SIZE = (96, 64)
_window_context = None


@pytest.fixture
def window_context():
    """A second context with a default framebuffer of WINDOW_SIZE, standing in for an application
    window, current for the test. GL objects made in it must be released in the test, while it is
    current: they do not exist in the session's context."""
    global _window_context
    from OpenGL import GL
    from velk.host import HeadlessContext
    if _window_context is None:
        _window_context = HeadlessContext(*WINDOW_SIZE)
    _window_context.make_current()
    GL.glGetError()
    try:
        yield _window_context
        error = GL.glGetError()
    finally:
        # An error printed as unraisable leaves its traceback in sys.last_traceback, whose frames hold
        # the test's GL objects: let them go while their context is current.
        import gc
        import sys
        sys.last_type = sys.last_value = sys.last_traceback = None
        gc.collect()
        current_context()
    if error != GL.GL_NO_ERROR:
        pytest.fail("GL error left pending in the window context: %s" % hex(error))
