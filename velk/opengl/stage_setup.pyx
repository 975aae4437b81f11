"""The per-view stage setup and the scene uniform block StageSetupBlock that every drawable reads."""
cimport cython

from quallo.arguments cimport refuse_none, require_value
from quallo.ds_math cimport Vector3ds, to_vector3ds
from quallo.matrix4f cimport Matrix4f
from quallo.rectanglef cimport Rectanglef
from quallo.vector3 cimport Vector3
from velk.opengl.buffers.param_store cimport ParamStore
from velk.opengl.clear_state cimport ClearState

from velk.opengl.glsl.glsl_reference_include import GlslReferenceInclude

# std140 declaration of the block; StageSetupBlock in stage_setup.pxd is its host image, byte for byte.
stage_setup_uniform_block = (
    "layout(std140) uniform StageSetupBlock\n"
    "{\n"
    "    mat4 view;\n"
    "    mat4 proj;\n"
    "    float log_z_fcoef;\n"
    "    float log_z_near;\n"
    "    vec3 eye_high;\n"
    "    vec3 eye_low;\n"
    "    vec3 view_dir_high;\n"
    "    vec3 view_dir_low;\n"
    "    float view_width;\n"
    "    float view_height;\n"
    "} stage_setup;"
)


cdef inline Vector3ds _split(object vector):
    cdef Vector3 checked = vector
    require_value(checked, Vector3)
    return to_vector3ds(checked)


cdef inline Matrix4f _to_float(object matrix):
    cdef Matrix4f result = matrix.to_float()
    require_value(result, Matrix4f)
    return result


@cython.auto_pickle(False)
cdef class StageSetup:
    """Per-view setup of a scene: the camera and render target chosen by the host, the clear state,
    host tags, and the parameter store holding the 212-byte StageSetupBlock packed by apply().
    """

    def __cinit__(self, *args, **kwargs):
        self.clear_state = ClearState()
        self._camera = None
        self._frame_buffer = None
        self.param_store = ParamStore(sizeof(StageSetupBlock))
        self.tags = []

    property camera:
        """Any object with the camera members; None until the host sets one."""

        def __get__(self):
            return self._camera

        def __set__(self, value):
            self._camera = value

    property frame_buffer:
        """Any object with resize(width, height); None until the host sets one."""

        def __get__(self):
            return self._frame_buffer

        def __set__(self, value):
            self._frame_buffer = value

    cpdef resize(self, Rectanglef viewport):
        refuse_none(viewport, "viewport", Rectanglef)
        # Still an AttributeError, as the access on None was, but one that names what is missing.
        if self._camera is None:
            raise AttributeError("StageSetup.resize: the stage setup has no camera; set camera first")
        camera = self._camera
        camera.viewport = viewport
        camera.update()
        if self._frame_buffer is None:
            raise AttributeError("StageSetup.resize: the stage setup has no frame_buffer to resize; set "
                                 "frame_buffer first")
        resize_target = self._frame_buffer.resize
        width = (<object>viewport).width
        height = (<object>viewport).height
        resize_target(width, height)
        self.apply()

    # Every camera value is read and checked before the block changes, so a failing camera leaves
    # the block and the GL buffer with the last good frame.
    cpdef apply(self):
        cdef StageSetupBlock block
        cdef Vector3ds eye, view_dir
        cdef Matrix4f view, projection
        camera = self._camera
        if not camera:
            return
        eye = _split(camera.eye)
        view_dir = _split(camera.view_dir.normalize())
        view = _to_float(camera.view_relative_eye)
        projection = _to_float(camera.projection)
        block.view = view.to_struct()
        block.proj = projection.to_struct()
        block.log_z_fcoef = <float><double>camera.logz_fcoef
        block.log_z_near = <float><double>camera.near
        block.padding0 = block.padding1 = block.padding2 = block.padding3 = block.padding4 = 0.0
        block.eye_high = eye._hi.data
        block.eye_low = eye._lo.data
        block.view_dir_high = view_dir._hi.data
        block.view_dir_low = view_dir._lo.data
        block.view_width = <float><double>camera.viewport.width
        block.view_height = <float><double>camera.viewport.height
        self.block = block
        self.param_store.set_data(0, &self.block, sizeof(StageSetupBlock))
        self.param_store.buffer_data()


GlslReferenceInclude.add_include_text("{0}.{1}".format(__name__, "stage_setup_uniform_block"),
                                      stage_setup_uniform_block)
