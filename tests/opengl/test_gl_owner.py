"""GL objects belong to the GL context they were made in: used while another context is current they are
refused by name and touch nothing there; dropped there, or with no context current, they delete
nothing; and what velk remembers of one context's state is forgotten when another becomes current."""
import gc

import pytest
from OpenGL import GL

from tests.gl_queries import bound_buffer, buffer_bytes, integer, texture_image
from tests.opengl.position_mesh import position_mesh
from tests.unraisable import unraisable_reports
from velk.host import HeadlessContext
from velk.opengl.buffers.frame_buffer import FrameBuffer
from velk.opengl.buffers.index_buffer import IntIndexBuffer
from velk.opengl.buffers.offscreen_target import OffscreenTarget
from velk.opengl.buffers.param_store import ParamStore
from velk.opengl.buffers.readback_store import ReadbackStore
from velk.opengl.buffers.texture import Texture2D, TextureArray2D
from velk.opengl.buffers.vertex_array import VertexArray, VertexAttribute, VertexDescription
from velk.opengl.buffers.vertex_types import PosMeshStore
from velk.opengl.clear_state import ClearState
from velk.opengl.context import Context
from velk.opengl.framebuffer_binding import forget_framebuffer_binding
from velk.opengl.gl_errors import GlError
from velk.opengl.glsl.program import Program
from velk.opengl.pass_setup import PassSetup
from velk.opengl.raster_config.raster_config import RasterConfig
from velk.opengl.stage_setup import StageSetup
from velk.opengl.texture_unit import TextureSampler

pytestmark = pytest.mark.usefixtures("test_shaders")

# What a refused use must leave as it was in the current context.
BINDINGS = [GL.GL_ARRAY_BUFFER_BINDING, GL.GL_ELEMENT_ARRAY_BUFFER_BINDING, GL.GL_UNIFORM_BUFFER_BINDING,
            GL.GL_PIXEL_PACK_BUFFER_BINDING, GL.GL_COPY_WRITE_BUFFER_BINDING, GL.GL_VERTEX_ARRAY_BINDING,
            GL.GL_CURRENT_PROGRAM, GL.GL_TEXTURE_BINDING_2D, GL.GL_TEXTURE_BINDING_2D_ARRAY, GL.GL_SAMPLER_BINDING,
            GL.GL_ACTIVE_TEXTURE, GL.GL_DRAW_FRAMEBUFFER_BINDING, GL.GL_READ_FRAMEBUFFER_BINDING]


def bindings():
    return {pname: integer(pname) for pname in BINDINGS}


def mesh():
    """A vertex array over a store of three positions and an index buffer of three indices."""
    return VertexArray(*position_mesh(((-1, -1), (1, -1), (-1, 1))))


def flat_program():
    return Program("glsl_tests\\flat_vs.glsl", "glsl_tests\\flat_fs.glsl", None)


def frame_buffer():
    target = FrameBuffer(4, 4)
    target.setup()
    target.add_color_attachment("color", None, GL.GL_RGBA8, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE)
    return target


def description_of(store):
    description = VertexDescription()
    description.add_attribute(VertexAttribute(store, 0, 3, GL.GL_FLOAT, False, 0))
    return description


def draw_setup():
    return PassSetup(RasterConfig(), flat_program(), mesh())


# (case, what the other context makes, what the current one then does with it, the class refused).
# `context` is a draw context of the current GL context, `block` a uniform block of a program made there.
USES = [
    ("vertex store upload", PosMeshStore, lambda store, context, block: store.buffer_data(), "PosMeshStore"),
    ("index upload", IntIndexBuffer, lambda indices, context, block: indices.buffer_data(), "IntIndexBuffer"),
    ("parameter upload", lambda: ParamStore(212), lambda store, context, block: store.buffer_data(), "ParamStore"),
    ("parameter bind", lambda: ParamStore(212), lambda store, context, block: store.bind(), "ParamStore"),
    ("parameter store for a block", lambda: ParamStore(212), lambda store, context, block: block.bind(store),
     "ParamStore"),
    ("read-back resize", lambda: ReadbackStore(4, 4), lambda store, context, block: store.resize(8, 8),
     "ReadbackStore"),
    ("texture resize", lambda: Texture2D(4, 4), lambda texture, context, block: texture.resize(8, 8), "Texture2D"),
    ("texture read", lambda: Texture2D(4, 4), lambda texture, context, block: texture.read_pixels(), "Texture2D"),
    ("texture on a unit", lambda: Texture2D(4, 4),
     lambda texture, context, block: context.texture_units.set_texture(0, texture), "Texture2D"),
    ("texture array on a unit", lambda: TextureArray2D(4, 4, 1),
     lambda texture, context, block: context.texture_units.set_texture(0, texture), "TextureArray2D"),
    ("sampler on a unit", lambda: TextureSampler(GL.GL_LINEAR, GL.GL_LINEAR, GL.GL_REPEAT, GL.GL_REPEAT),
     lambda sampler, context, block: context.texture_units.set_texture_sampler(0, sampler), "TextureSampler"),
    ("frame buffer pass", frame_buffer, lambda target, context, block: target.begin(), "FrameBuffer"),
    ("frame buffer resize", frame_buffer, lambda target, context, block: target.resize(8, 8), "FrameBuffer"),
    ("vertex array bind", mesh, lambda array, context, block: array.bind(), "VertexArray"),
    ("vertex array of its stores", PosMeshStore,
     lambda store, context, block: VertexArray(description_of(store), None), "PosMeshStore"),
    ("program use", flat_program, lambda program, context, block: program.use(), "Program"),
    ("draw", draw_setup, lambda setup, context, block: context.draw(GL.GL_TRIANGLES, 3, setup), "Program"),
    ("draw subset", lambda: PassSetup(RasterConfig(), Program("glsl_tests\\flat_vs.glsl",
                                                              "glsl_tests\\flat_fs.glsl", None), mesh()),
     lambda setup, context, block: context.draw_subset(GL.GL_TRIANGLES, 1, 2, setup), "Program"),
    ("draw with a vertex array of its own", mesh,
     lambda array, context, block: context.draw(GL.GL_TRIANGLES, 3, PassSetup(RasterConfig(), flat_program(), array)),
     "VertexArray"),
]


@pytest.fixture(scope="module")
def block(gl_context):
    """The scene block of a program of the session's context."""
    assert StageSetup  # its module registers the block's declaration
    gl_context.make_current()
    program = Program("glsl_tests\\flat_vs.glsl", "glsl_tests\\stage_block_fs.glsl")
    return program.uniform_blocks["StageSetupBlock"]


@pytest.mark.parametrize("fate", ["alive", "destroyed"])
@pytest.mark.parametrize("case, make, use, refused", USES, ids=[case for case, *_ in USES])
def test_an_object_of_another_context_is_refused_by_name_and_touches_nothing(made_elsewhere, block, fate, case, make,
                                                                            use, refused):
    made = made_elsewhere(make, fate)
    context = Context()
    before = bindings()
    with pytest.raises(RuntimeError, match=r"^%s belongs to another GL context than the current one: make the "
                                           r"context it was made in current first" % refused):
        use(made, context, block)
    assert GL.glGetError() == GL.GL_NO_ERROR
    assert bindings() == before
    del made
    gc.collect()
    assert GL.glGetError() == GL.GL_NO_ERROR


def test_an_offscreen_target_of_another_context_reports_its_refusal_and_binds_nothing(made_elsewhere):
    target = made_elsewhere(lambda: OffscreenTarget(4, 4), "alive")
    before = bindings()
    with unraisable_reports() as reports:
        target.begin()
        target.end()
        assert target.get_pixel_id(1, 1) == 0.0
    assert [(report.error_type, report.message.split(":")[0]) for report in reports] == [
        (RuntimeError, "FrameBuffer belongs to another GL context than the current one"),
        (RuntimeError, "OffscreenTarget.end"),
        (RuntimeError, "ReadbackStore belongs to another GL context than the current one")]
    assert bindings() == before


def raw_buffer():
    buffer = int(GL.glGenBuffers(1))
    GL.glBindBuffer(GL.GL_ARRAY_BUFFER, buffer)
    GL.glBufferData(GL.GL_ARRAY_BUFFER, 4, b"keep", GL.GL_STATIC_DRAW)
    GL.glBindBuffer(GL.GL_ARRAY_BUFFER, 0)
    return buffer


def raw_texture():
    texture = int(GL.glGenTextures(1))
    GL.glBindTexture(GL.GL_TEXTURE_2D, texture)
    GL.glTexImage2D(GL.GL_TEXTURE_2D, 0, GL.GL_RGBA8, 1, 1, 0, GL.GL_RGBA, GL.GL_UNSIGNED_BYTE, b"keep")
    GL.glBindTexture(GL.GL_TEXTURE_2D, 0)
    return texture


def raw_framebuffer():
    framebuffer = int(GL.glGenFramebuffers(1))
    GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, framebuffer)
    GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, 0)
    return framebuffer


def raw_vertex_array():
    array = int(GL.glGenVertexArrays(1))
    GL.glBindVertexArray(array)
    GL.glBindVertexArray(0)
    return array


def uploaded(store):
    store.buffer_data()
    return store


BUFFER = (raw_buffer, lambda name: buffer_bytes(GL.GL_ARRAY_BUFFER, name) == b"keep", GL.glIsBuffer)
# (kind, what makes a velk object owning a GL name of that kind, the name, then how to make a raw GL object
# of the kind, whether such a raw object is whole, and whether a name is an object of the kind)
KINDS = [
    ("vertex store", lambda: uploaded(PosMeshStore()), lambda store: store.gl_id) + BUFFER,
    ("index buffer", lambda: uploaded(IntIndexBuffer()), lambda indices: indices.gl_id) + BUFFER,
    ("parameter store", lambda: uploaded(ParamStore(16)),
     lambda store: bound_buffer(store, GL.GL_UNIFORM_BUFFER_BINDING)) + BUFFER,
    ("read-back store", lambda: ReadbackStore(2, 2),
     lambda store: bound_buffer(store, GL.GL_PIXEL_PACK_BUFFER_BINDING)) + BUFFER,
    ("texture", lambda: Texture2D(2, 2), lambda texture: texture.gl_id, raw_texture,
     lambda name: texture_image(name, 1, 1).tobytes() == b"keep", GL.glIsTexture),
    ("sampler", lambda: TextureSampler(GL.GL_LINEAR, GL.GL_LINEAR, GL.GL_REPEAT, GL.GL_REPEAT),
     lambda sampler: sampler.gl_id, lambda: int(GL.glGenSamplers(1)), GL.glIsSampler, GL.glIsSampler),
    ("frame buffer", frame_buffer, lambda target: target.gl_id, raw_framebuffer, GL.glIsFramebuffer,
     GL.glIsFramebuffer),
    ("vertex array", mesh, lambda array: array.gl_id, raw_vertex_array, GL.glIsVertexArray, GL.glIsVertexArray),
    ("program", flat_program, lambda program: program.gl_id, lambda: int(GL.glCreateProgram()), GL.glIsProgram,
     GL.glIsProgram),
]


@pytest.mark.parametrize("where", ["another context current", "no context current"])
@pytest.mark.parametrize("kind, make, name_of, make_raw, whole, exists", KINDS, ids=[kind for kind, *_ in KINDS])
def test_an_object_dropped_away_from_its_context_deletes_nothing(gl_context, where, kind, make, name_of, make_raw,
                                                                 whole, exists):
    gc.collect()
    home, away = HeadlessContext(), HeadlessContext()
    try:
        home.make_current()
        made = make()
        name = name_of(made)
        if where == "no context current":
            home.release()
        else:
            # An object of the same kind and number in the current context: GL hands out the lowest free
            # names, and both contexts are new.
            away.make_current()
            assert name in [make_raw() for _ in range(name)]
        del made
        gc.collect()
        if where == "another context current":
            assert whole(name)
            assert GL.glGetError() == GL.GL_NO_ERROR
        # The name stays with its own context, whose destruction frees it.
        home.make_current()
        assert exists(name)
        assert GL.glGetError() == GL.GL_NO_ERROR
    finally:
        gl_context.make_current()


def test_texture_units_forget_what_they_bound_in_another_context(gl_context):
    home, away = HeadlessContext(), HeadlessContext()
    try:
        home.make_current()
        context = Context()
        context.texture_units.set_texture(1, Texture2D(2, 2))
        # The units of another context: none of what was bound or made active at home holds there.
        away.make_current()
        texture = Texture2D(2, 2)
        context.texture_units.set_texture(1, texture)
        on_unit = {}
        for unit in (0, 1):
            GL.glActiveTexture(GL.GL_TEXTURE0 + unit)
            on_unit[unit] = integer(GL.GL_TEXTURE_BINDING_2D)
        assert on_unit == {0: 0, 1: texture.gl_id}
        assert GL.glGetError() == GL.GL_NO_ERROR
    finally:
        gl_context.make_current()


def test_a_framebuffer_found_complete_in_one_context_is_asked_about_again_in_another(window_context, gl_context):
    context = Context()
    GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, 0)
    forget_framebuffer_binding()
    # The window's framebuffer: complete, which is remembered...
    context.clear(ClearState())
    # ...for that context only: the session's has no window.
    gl_context.make_current()
    GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, 0)
    with pytest.raises(GlError, match=r"^Context.clear: the bound framebuffer is not complete \(status 0x8219\)"):
        context.clear(ClearState())
    assert GL.glGetError() == GL.GL_NO_ERROR
    window_context.make_current()


def test_a_context_made_current_behind_velks_back_is_asked_for_before_an_object_is_refused(gl_context):
    from OpenGL import EGL
    home = HeadlessContext()
    try:
        texture = Texture2D(2, 2)
        display, handle = EGL.eglGetCurrentDisplay(), EGL.eglGetCurrentContext()
        gl_context.make_current()
        # The host makes the texture's context current with a call of its own: velk still believes the
        # session's is, until an object of another context makes it ask.
        assert EGL.eglMakeCurrent(display, EGL.EGL_NO_SURFACE, EGL.EGL_NO_SURFACE, handle)
        texture.resize(4, 4)
        assert texture_image(texture.gl_id, 4, 4).shape == (4, 4, 4)
        assert GL.glGetError() == GL.GL_NO_ERROR
        del texture
    finally:
        gl_context.make_current()
        del home
