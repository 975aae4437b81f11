import pytest
from OpenGL import GL

from tests.gl_queries import integer
from tests.unraisable import unraisable_reports
from velk.opengl.buffers.default_target import DefaultTarget


@pytest.fixture
def host_framebuffer():
    """A framebuffer of the host's, so that binding 0 and binding it can be told apart."""
    name = GL.glGenFramebuffers(1)
    yield name
    GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, 0)
    GL.glDeleteFramebuffers(1, [name])


def bindings():
    return integer(GL.GL_DRAW_FRAMEBUFFER_BINDING), integer(GL.GL_READ_FRAMEBUFFER_BINDING)


def test_begin_binds_and_sets_the_viewport_end_restores_it(host_framebuffer):
    target = DefaultTarget(1, 1)
    target.resize(800, 600)
    GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, host_framebuffer)
    GL.glViewport(3, 4, 50, 60)
    target.begin()
    assert bindings() == (0, 0)
    assert list(GL.glGetIntegerv(GL.GL_VIEWPORT)) == [0, 0, 800, 600]
    target.end()
    assert list(GL.glGetIntegerv(GL.GL_VIEWPORT)) == [3, 4, 50, 60]
    assert bindings() == (0, 0)


def test_a_named_framebuffer_is_bound_by_bind_and_unbind(host_framebuffer):
    target = DefaultTarget(2, 3)
    target.set_framebuffer_id(host_framebuffer)
    target.bind()
    assert bindings() == (host_framebuffer, host_framebuffer)
    GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, 0)
    target.unbind()
    assert bindings() == (host_framebuffer, host_framebuffer)
    GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, 0)
    target.begin()
    assert bindings() == (host_framebuffer, host_framebuffer)
    assert list(GL.glGetIntegerv(GL.GL_VIEWPORT))[2:] == [2, 3]
    target.end()


def test_sizes_are_converted_like_integers():
    target = DefaultTarget(width=1.9, height=2)
    target.resize(800.7, 600.2)
    GL.glViewport(0, 0, 1, 1)
    target.begin()
    assert list(GL.glGetIntegerv(GL.GL_VIEWPORT)) == [0, 0, 800, 600]
    target.end()
    with pytest.raises(TypeError, match=r"__cinit__\(\) takes exactly 2 positional arguments \(1 given\)"):
        DefaultTarget(1)
    with pytest.raises(OverflowError):
        target.resize(2**31, 1)
    with pytest.raises(TypeError):
        target.set_framebuffer_id("5")


@pytest.mark.parametrize("width, height", [(-5, -5), (-1, 10), (10, -1), (-2**31, 0)])
def test_negative_sizes_are_refused_before_gl_sees_them(width, height):
    text = "a target cannot be %d x %d pixels" % (width, height)
    with pytest.raises(ValueError, match=r"^DefaultTarget\(\): " + text):
        DefaultTarget(width, height)
    target = DefaultTarget(7, 8)
    with unraisable_reports() as reports:
        target.resize(width, height)
    assert [(report.error_type, report.message) for report in reports] == [
        (ValueError, "DefaultTarget.resize: " + text)]
    # The target keeps the size it had, and a pass over it leaves GL without error.
    GL.glViewport(0, 0, 1, 1)
    target.begin()
    assert list(GL.glGetIntegerv(GL.GL_VIEWPORT)) == [0, 0, 7, 8]
    target.end()
    assert GL.glGetError() == GL.GL_NO_ERROR
    assert list(GL.glGetIntegerv(GL.GL_VIEWPORT)) == [0, 0, 1, 1]


def test_a_zero_size_is_a_viewport_of_nothing():
    target = DefaultTarget(0, 0)
    target.begin()
    assert list(GL.glGetIntegerv(GL.GL_VIEWPORT))[2:] == [0, 0]
    target.end()


def test_the_constructor_sizes_the_target_through_an_overridden_resize():
    sizes = []

    class Recording(DefaultTarget):
        def resize(self, width, height):
            sizes.append((width, height))
            DefaultTarget.resize(self, width, height)

    target = Recording(3.9, 4)
    assert sizes == [(3, 4)]
    GL.glViewport(0, 0, 1, 1)
    target.begin()
    assert list(GL.glGetIntegerv(GL.GL_VIEWPORT)) == [0, 0, 3, 4]
    target.end()


class FailingBind(DefaultTarget):
    def bind(self):
        raise RuntimeError("no framebuffer")


def test_an_override_error_is_printed_and_swallowed_where_it_happens():
    target = FailingBind(4, 4)
    GL.glViewport(0, 0, 9, 9)
    with unraisable_reports() as reports:
        target.begin()
        # bind() reports its own error and returns; begin() carries on with its other steps.
        assert list(GL.glGetIntegerv(GL.GL_VIEWPORT)) == [0, 0, 4, 4]
        target.end()
    assert list(GL.glGetIntegerv(GL.GL_VIEWPORT)) == [0, 0, 9, 9]
    assert [report.message for report in reports] == ["no framebuffer"]
    assert reports[0].operation == "velk.opengl.buffers.default_target.DefaultTarget.bind"
    assert integer(GL.GL_ATTRIB_STACK_DEPTH) == 0


@pytest.mark.parametrize("name, signature", [
    ("bind", "DefaultTarget.bind(self) -> void"),
    ("unbind", "DefaultTarget.unbind(self) -> void"),
    ("begin", "DefaultTarget.begin(self) -> void"),
    ("end", "DefaultTarget.end(self) -> void"),
    ("resize", "DefaultTarget.resize(self, int width, int height) -> void"),
    ("set_framebuffer_id", "DefaultTarget.set_framebuffer_id(self, int framebuffer_id) -> void"),
])
def test_docstrings_are_signature_lines(name, signature):
    assert getattr(DefaultTarget, name).__doc__ == signature


def test_passes_begin_once_end_once_and_end_innermost_first(host_framebuffer):
    outer, inner = DefaultTarget(5, 5), DefaultTarget(3, 3)
    outer.set_framebuffer_id(host_framebuffer)
    GL.glViewport(0, 0, 9, 9)
    steps = [(outer.end, "DefaultTarget.end: this target has no pass begun"),
             (outer.begin, None),
             (outer.begin, "DefaultTarget.begin: this target's pass has begun already"),
             (inner.begin, None),
             (outer.end, "DefaultTarget.end: a pass begun inside this one is still open"),
             (inner.end, None),
             (outer.end, None),
             (inner.end, "DefaultTarget.end: this target has no pass begun")]
    for step, refusal in steps:
        with unraisable_reports() as reports:
            step()
        assert [report.message.split(";")[0] for report in reports] == ([refusal] if refusal else []), step
    assert integer(GL.GL_ATTRIB_STACK_DEPTH) == 0
    assert list(GL.glGetIntegerv(GL.GL_VIEWPORT)) == [0, 0, 9, 9]
    assert bindings() == (host_framebuffer, host_framebuffer)


def test_no_more_passes_open_than_the_attribute_stack_holds():
    most = integer(GL.GL_MAX_ATTRIB_STACK_DEPTH)
    assert integer(GL.GL_ATTRIB_STACK_DEPTH) == 0
    targets = [DefaultTarget(i + 1, 1) for i in range(most + 4)]
    with unraisable_reports() as reports:
        for target in targets:
            target.begin()
        for target in reversed(targets):
            target.end()
    assert [report.message for report in reports] == (
        ["DefaultTarget.begin: GL's attribute stack is full (%d entries); too many passes are open" % most] * 4
        + ["DefaultTarget.end: this target has no pass begun"] * 4)
    assert integer(GL.GL_ATTRIB_STACK_DEPTH) == 0


def test_begin_and_end_with_no_context_current_say_so(gl_context):
    target = DefaultTarget(4, 4)
    gl_context.release()
    try:
        with unraisable_reports() as reports:
            target.begin()
    finally:
        gl_context.make_current()
    target.begin()
    gl_context.release()
    try:
        with unraisable_reports() as end_reports:
            target.end()
    finally:
        gl_context.make_current()
    # The pass is still open, in the context that began it.
    assert integer(GL.GL_ATTRIB_STACK_DEPTH) == 1
    target.end()
    assert [report.message for report in reports + end_reports] == [
        "DefaultTarget.%s needs a current GL context, with GLEW initialised for it; none is current" % operation
        for operation in ("begin", "end")]
    assert integer(GL.GL_ATTRIB_STACK_DEPTH) == 0
