from quallo.rectanglef cimport Rectanglef
from velk.opengl.buffers.default_target cimport DefaultTarget
from velk.opengl.buffers.texture cimport TextureArray2D
from velk.opengl.camera cimport Camera
from velk.opengl.context cimport Context
from velk.opengl.stage_setup cimport StageSetup
from velk.scene.sprites.billboard_list cimport BillboardList
from velk.scene.ui.pointer_status cimport PointerStatus
from velk.scene.ui.window cimport Window


# The application's windows, front first, and the interface pass drawn over them.
cdef class PaneArranger:
    cdef Rectanglef application_window      # also the interface camera's viewport
    cdef list windows                       # ascending z_order after every re-sort
    cdef Window focused_window
    cdef StageSetup stage_setup
    cdef Camera camera
    cdef DefaultTarget default_target
    cdef int cursor
    cdef BillboardList billboard_list
    cdef TextureArray2D ui_texture
    # The context that began the interface pass, until the pass ends: a frame that fails in between
    # leaves the pass open there, and the next frame closes it.
    cdef Context pass_context
    # These two print and swallow their errors.
    cpdef void add_window(self, Window window)
    cpdef void draw(self, Context context, engine)
    cpdef resize_application(self, Rectanglef application_window)
    cpdef on_mouse_move(self, PointerStatus pointer_status)
    cpdef on_mouse_wheel(self, PointerStatus pointer_status)
    cpdef on_mouse_press(self, PointerStatus pointer_status)
    cpdef on_mouse_release(self, PointerStatus pointer_status)
