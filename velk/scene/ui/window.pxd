from quallo.rectanglef cimport Rectanglef
from velk.scene.ui.pointer_status cimport PointerStatus


# An on-screen window as the pane arranger drives it. The arranger writes z_order and reads z_pinned
# directly, and calls the last three operations through this table, in this order.
cdef class Window:
    cdef public int z_order
    cdef public int z_pinned
    cdef Rectanglef _rectangle
    cdef readonly bint has_focus
    cpdef draw_scene(self, context, engine)
    cpdef draw_window(self, context, billboard_list)
    cpdef resize_application(self, Rectanglef application_window)
    cpdef int on_mouse_move(self, PointerStatus pointer_status) except? -1
    cpdef void on_mouse_wheel(self, PointerStatus pointer_status) except *
    cpdef void on_mouse_release(self, PointerStatus pointer_status) except *
    cpdef void on_mouse_press(self, PointerStatus pointer_status) except *
    cpdef bint contains_point(self, float x, float y) except *
    cpdef set_focus(self, int flag)
