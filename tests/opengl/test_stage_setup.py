"""The stage setup packs a camera into StageSetupBlock and uploads it; checked against the driver's own
layout of the registered GLSL block, the bytes in the GL buffer and what a shader reads from them."""
import gc
import struct

import numpy as np
import pytest
from OpenGL import GL

from quallo.matrix4 import Matrix4
from quallo.rectanglef import Rectanglef
from quallo.vector3 import Vector3
from quallo.vector3f import Vector3f
from velk.opengl import stage_setup as stage_setup_module
from velk.opengl.buffers.default_target import DefaultTarget
from velk.opengl.buffers.param_store import ParamStore
from velk.opengl.buffers.vertex_array import VertexArray, VertexDescription
from velk.opengl.camera import Camera
from velk.opengl.clear_state import ClearState
from velk.opengl.glsl.glsl_reference_include import GlslReferenceInclude
from velk.opengl.stage_setup import StageSetup
from tests.double_split import split_double
from tests.gl_drawing import RenderTarget, compile_program
from tests.gl_queries import bound_buffer, buffer_bytes, integer, uniform_block_layout
from tests.opengl.stage_block import MEMBERS, EarthCamera

BLOCK_KEY = "velk.opengl.stage_setup.stage_setup_uniform_block"
BLOCK_SIZE = 212


def expected_block(camera):
    """Member -> float32 array that apply() must write for `camera`."""
    direction = camera.view_dir.normalize()
    eye_hi, eye_lo = split_double([camera.eye.x, camera.eye.y, camera.eye.z])
    dir_hi, dir_lo = split_double([direction.x, direction.y, direction.z])
    f32 = lambda *values: np.array(values, dtype=np.float32)  # noqa: E731
    return {
        "view": f32(*camera.view_relative_eye.to_list()),
        "proj": f32(*camera.projection.to_list()),
        "log_z_fcoef": f32(camera.logz_fcoef),
        "log_z_near": f32(camera.near),
        "eye_high": eye_hi, "eye_low": eye_lo,
        "view_dir_high": dir_hi, "view_dir_low": dir_lo,
        "view_width": f32(camera.viewport.width),
        "view_height": f32(camera.viewport.height),
    }


def block_image(members):
    """The 212 bytes of a block holding `members`, padding zero."""
    image = bytearray(BLOCK_SIZE)
    for name, values in members.items():
        offset, fmt = MEMBERS[name]
        struct.pack_into(fmt, image, offset, *values.tolist())
    return bytes(image)




def stage_bytes(stage):
    return buffer_bytes(GL.GL_UNIFORM_BUFFER, bound_buffer(stage.param_store, GL.GL_UNIFORM_BUFFER_BINDING))


@pytest.fixture
def block_program():
    """A program whose shader includes the registered block text by its key."""
    text = GlslReferenceInclude.get_include_text(BLOCK_KEY)
    vertex = "#version 330\n" + text + """
void main() {
    gl_Position = stage_setup.proj * stage_setup.view * vec4(stage_setup.eye_high + stage_setup.eye_low
        + stage_setup.view_dir_high + stage_setup.view_dir_low, stage_setup.log_z_fcoef + stage_setup.log_z_near
        + stage_setup.view_width + stage_setup.view_height);
}
"""
    fragment = "#version 330\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n"
    program = compile_program(vertex, fragment)
    yield program
    GL.glDeleteProgram(program)


def test_the_block_text_is_registered_under_the_module_key():
    text = stage_setup_module.stage_setup_uniform_block
    assert len(text) == 259
    assert text.startswith("layout(std140) uniform StageSetupBlock\n{\n    mat4 view;\n")
    assert text.endswith("    float view_height;\n} stage_setup;")
    assert GlslReferenceInclude.get_include_text(BLOCK_KEY) == text


def test_the_driver_lays_out_the_block_as_the_host_record(block_program):
    data_size, offsets = uniform_block_layout(block_program, "StageSetupBlock")
    assert offsets == {name: offset for name, (offset, fmt) in MEMBERS.items()}
    # Drivers may round the block up to a multiple of 16 (224); the host record ends with the last member.
    end = max(offset + struct.calcsize(fmt) for offset, fmt in MEMBERS.values())
    assert end == BLOCK_SIZE <= data_size


def test_apply_uploads_the_camera_byte_for_byte_padding_included(block_program):
    stage = StageSetup()
    camera = EarthCamera()
    stage.camera = camera
    stage.apply()

    data = stage_bytes(stage)
    assert len(data) == BLOCK_SIZE
    expected = expected_block(camera)
    _, offsets = uniform_block_layout(block_program, "StageSetupBlock")
    for name, values in expected.items():
        fmt = MEMBERS[name][1]
        np.testing.assert_array_equal(np.array(struct.unpack_from(fmt, data, offsets[name]), np.float32), values,
                                      err_msg=name)
    assert data == block_image(expected)
    # The split keeps the eye to well below a millimetre, the direction is of unit length.
    eye = expected["eye_high"].astype(np.float64) + expected["eye_low"]
    assert np.abs(eye - [camera.eye.x, camera.eye.y, camera.eye.z]).max() < 1e-9
    direction = expected["view_dir_high"].astype(np.float64) + expected["view_dir_low"]
    assert abs(np.linalg.norm(direction) - 1.0) < 1e-12
    assert camera.updates == 0


def test_a_shader_reads_every_member_bit_for_bit_from_the_212_byte_buffer(gl_context):
    stage = StageSetup()
    camera = EarthCamera()
    stage.camera = camera
    stage.apply()
    # Each component compared as bits, so that nothing but the exact value turns the pixel green.
    checks = []
    for name, values in expected_block(camera).items():
        bits = values.view(np.uint32).tolist()
        if name in ("view", "proj"):
            refs = ["stage_setup.%s[%d][%d]" % (name, i // 4, i % 4) for i in range(16)]
        elif len(bits) == 3:
            refs = ["stage_setup.%s.%s" % (name, axis) for axis in "xyz"]
        else:
            refs = ["stage_setup." + name]
        checks += ["floatBitsToUint(%s) == %du" % (ref, value) for ref, value in zip(refs, bits)]
    vertex = "#version 330\nvoid main() { gl_Position = vec4(vec2(gl_VertexID & 1, gl_VertexID >> 1) * 4.0 - 1.0, 0.0, 1.0); }\n"
    fragment = ("#version 330\n" + GlslReferenceInclude.get_include_text(BLOCK_KEY) +
                "\nout vec4 color;\nvoid main() {\n    bool same = " + "\n        && ".join(checks) +
                ";\n    color = same ? vec4(0.0, 1.0, 0.0, 1.0) : vec4(1.0, 0.0, 0.0, 1.0);\n}\n")
    program = compile_program(vertex, fragment)
    empty = VertexArray(VertexDescription(), None)
    target = RenderTarget(4, 4)
    binding_point = 5
    try:
        GL.glUniformBlockBinding(program, GL.glGetUniformBlockIndex(program, "StageSetupBlock"), binding_point)
        GL.glBindBufferBase(GL.GL_UNIFORM_BUFFER, binding_point,
                            bound_buffer(stage.param_store, GL.GL_UNIFORM_BUFFER_BINDING))
        with target:
            GL.glUseProgram(program)
            empty.bind()
            GL.glDrawArrays(GL.GL_TRIANGLES, 0, 3)
            empty.unbind()
            GL.glUseProgram(0)
        assert (target.pixels() == [0, 255, 0, 255]).all()
    finally:
        GL.glBindBufferBase(GL.GL_UNIFORM_BUFFER, binding_point, 0)
        GL.glDeleteProgram(program)
        target.release()


def test_apply_with_the_base_camera_writes_its_defaults():
    stage = StageSetup()
    stage.camera = Camera(Rectanglef(0, 0, 800, 600))
    stage.apply()
    identity = np.eye(4, dtype=np.float32).ravel()
    expected = {"view": identity, "proj": identity,
                "log_z_fcoef": np.float32([2.0]), "log_z_near": np.float32([-1.0]),
                "eye_high": np.zeros(3, np.float32), "eye_low": np.zeros(3, np.float32),
                "view_dir_high": np.float32([0, 0, -1]), "view_dir_low": np.zeros(3, np.float32),
                "view_width": np.float32([800]), "view_height": np.float32([600])}
    assert stage_bytes(stage) == block_image(expected)


def test_apply_leaves_no_vertex_array_and_no_uniform_buffer_bound():
    stage = StageSetup()
    stage.camera = Camera(Rectanglef(0, 0, 8, 8))
    array = VertexArray(VertexDescription(), None)
    array.bind()
    other = ParamStore(4)
    other.bind()
    stage.apply()
    assert integer(GL.GL_VERTEX_ARRAY_BINDING) == 0
    assert integer(GL.GL_UNIFORM_BUFFER_BINDING) == 0


class FalseCamera:
    def __bool__(self):
        return False

    def __getattr__(self, name):
        raise AssertionError("apply read %s of a false camera" % name)


@pytest.mark.parametrize("camera", [None, FalseCamera()], ids=["none", "false"])
def test_apply_without_a_true_camera_reads_and_uploads_nothing(camera):
    stage = StageSetup()
    stage.camera = camera
    array = VertexArray(VertexDescription(), None)
    array.bind()
    assert stage.apply() is None
    # The upload would have unbound the vertex array and given the buffer a data store.
    assert integer(GL.GL_VERTEX_ARRAY_BINDING) == array.gl_id
    array.unbind()
    assert stage_bytes(stage) == b""


def test_a_failing_truth_test_of_the_camera_propagates():
    class Undecided:
        def __bool__(self):
            raise RuntimeError("no truth")

    stage = StageSetup()
    stage.camera = Undecided()
    with pytest.raises(RuntimeError, match="no truth"):
        stage.apply()


def test_apply_reads_each_camera_member_at_its_step_and_the_viewport_twice():
    reads = []

    class Tracing(EarthCamera):
        def __getattribute__(self, name):
            reads.append(name)
            return object.__getattribute__(self, name)

    stage = StageSetup()
    stage.camera = Tracing()
    stage.apply()
    assert reads == ["eye", "view_dir", "view_relative_eye", "projection", "logz_fcoef", "near",
                     "viewport", "viewport"]


class Wrong:
    """Returns `value` from to_float() and normalize()."""

    def __init__(self, value):
        self.value = value

    def to_float(self):
        return self.value

    def normalize(self):
        return self.value


@pytest.mark.parametrize("member, value, error, message", [
    ("eye", 1, TypeError, "Cannot convert int to quallo.vector3.Vector3"),
    ("eye", None, TypeError, "Cannot convert NoneType to quallo.vector3.Vector3"),
    ("eye", Vector3f(1, 2, 3), TypeError, "Cannot convert quallo.vector3f.Vector3f to quallo.vector3.Vector3"),
    ("view_dir", Wrong(Vector3f(0, 0, 1)), TypeError,
     "Cannot convert quallo.vector3f.Vector3f to quallo.vector3.Vector3"),
    ("view_dir", Wrong(None), TypeError, "Cannot convert NoneType to quallo.vector3.Vector3"),
    ("view_relative_eye", Wrong(Matrix4()), TypeError,
     "Cannot convert quallo.matrix4.Matrix4 to quallo.matrix4f.Matrix4f"),
    ("view_relative_eye", Wrong(None), TypeError, "Cannot convert NoneType to quallo.matrix4f.Matrix4f"),
    ("projection", Wrong(Vector3f()), TypeError, "Cannot convert quallo.vector3f.Vector3f to quallo.matrix4f.Matrix4f"),
    ("logz_fcoef", "2", TypeError, "must be real number"),
    ("near", None, TypeError, "must be real number"),
    ("viewport", None, AttributeError, "width"),
    ("viewport", Wrong(None), AttributeError, "width"),
])
def test_a_failed_apply_keeps_the_previous_block(member, value, error, message):
    stage = StageSetup()
    camera = EarthCamera()
    stage.camera = camera
    stage.apply()
    before = stage_bytes(stage)
    camera.eye = Vector3(1, 2, 3)
    setattr(camera, member, value)
    with pytest.raises(error, match=message):
        stage.apply()
    assert stage_bytes(stage) == before


def test_resize_runs_camera_target_and_apply_in_order():
    events = []

    class RecordingCamera(Camera):
        def update(self):
            events.append(("update", self.viewport))

    class Target:
        def resize(self, width, height):
            events.append(("resize", width, height))

    class RecordingStage(StageSetup):
        def apply(self):
            events.append(("apply",))
            return super().apply()

    stage = RecordingStage()
    stage.camera = RecordingCamera(None)
    stage.frame_buffer = Target()
    viewport = Rectanglef(10, 20, 640.5, 480)
    assert stage.resize(viewport) is None
    assert events == [("update", viewport), ("resize", 640.5, 480.0), ("apply",)]
    assert type(events[1][1]) is float
    assert stage.camera.viewport is viewport
    assert struct.unpack_from("2f", stage_bytes(stage), 204) == (640.5, 480.0)


def test_resize_gives_a_default_target_the_viewport_size_in_whole_pixels():
    stage = StageSetup()
    stage.camera = Camera(None)
    target = stage.frame_buffer = DefaultTarget(1, 1)
    stage.resize(Rectanglef(0, 0, 800.7, 600.2))
    GL.glViewport(0, 0, 1, 1)
    target.begin()
    assert list(GL.glGetIntegerv(GL.GL_VIEWPORT)) == [0, 0, 800, 600]
    target.end()
    assert struct.unpack_from("2f", stage_bytes(stage), 204) == tuple(np.float32([800.7, 600.2]).tolist())


def test_resize_calls_update_by_name_so_an_override_error_propagates():
    class Failing(Camera):
        def update(self):
            raise ValueError("no orbit")

    class Target:
        def resize(self, width, height):
            raise AssertionError("the target must not be resized")

    stage = StageSetup()
    stage.camera, stage.frame_buffer = Failing(None), Target()
    viewport = Rectanglef(0, 0, 4, 4)
    with pytest.raises(ValueError, match="no orbit"):
        stage.resize(viewport)
    assert stage.camera.viewport is viewport
    assert stage_bytes(stage) == b""


def test_resize_without_a_target_fails_after_updating_the_camera():
    camera = EarthCamera()
    stage = StageSetup()
    stage.camera = camera
    viewport = Rectanglef(0, 0, 320, 200)
    with pytest.raises(AttributeError, match="the stage setup has no frame_buffer to resize"):
        stage.resize(viewport)
    assert camera.viewport is viewport and camera.updates == 1
    assert stage_bytes(stage) == b""


def test_resize_without_a_camera_fails_first():
    class Target:
        def resize(self, width, height):
            raise AssertionError("the target must not be resized")

    stage = StageSetup()
    stage.frame_buffer = Target()
    with pytest.raises(AttributeError, match="the stage setup has no camera"):
        stage.resize(Rectanglef(0, 0, 1, 1))


@pytest.mark.parametrize("viewport, got", [(None, "NoneType"), ((0, 0, 1, 1), "tuple")])
def test_resize_refuses_anything_but_a_rectangle(viewport, got):
    stage = StageSetup()
    stage.camera = EarthCamera()
    with pytest.raises(TypeError, match=r"^Argument 'viewport' has incorrect type \(expected "
                                        r"quallo.rectanglef.Rectanglef, got %s\)$" % got):
        stage.resize(viewport)
    assert stage.camera.updates == 0


def test_properties_and_construction():
    stage = StageSetup(1, 2, key=3)
    assert isinstance(stage.param_store, ParamStore)
    assert isinstance(stage.clear_state, ClearState)
    assert stage.camera is None and stage.frame_buffer is None
    assert stage.tags == [] and stage.tags is stage.tags and stage.tags is not StageSetup().tags
    camera, target = object(), object()
    stage.camera, stage.frame_buffer = camera, target
    assert stage.camera is camera and stage.frame_buffer is target
    for name in ("param_store", "clear_state", "tags"):
        with pytest.raises(AttributeError):
            setattr(stage, name, None)
    for name in ("camera", "frame_buffer"):
        with pytest.raises(NotImplementedError, match="__del__"):
            delattr(stage, name)
    assert StageSetup.resize.__doc__ == "StageSetup.resize(self, Rectanglef viewport)"
    assert StageSetup.apply.__doc__ == "StageSetup.apply(self)"


def test_a_stage_setup_in_a_reference_cycle_is_collected_with_its_gl_buffer():
    stage = StageSetup()
    stage.camera = Camera(Rectanglef(0, 0, 2, 2))
    stage.apply()
    name = bound_buffer(stage.param_store, GL.GL_UNIFORM_BUFFER_BINDING)
    stage.tags.append(stage)
    del stage
    assert GL.glIsBuffer(name)
    gc.collect()
    assert not GL.glIsBuffer(name)
