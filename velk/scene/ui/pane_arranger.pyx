# cython: allow_none_for_extension_args=False
"""On-screen windows in z order: pointer routing, focus, and the two passes of a frame.

Every frame each window first draws its own scene, then all windows add their sprites and text to one
shared billboard list, which is drawn in one call with the interface image, in a pass on the
application window's default framebuffer.
"""
cimport cython
from operator import attrgetter

from quallo.rectanglef cimport Rectanglef
from quallo.vector4f cimport Vector4f
from velk.opengl.buffers.default_target cimport DefaultTarget
from velk.opengl.buffers.texture cimport TextureArray2D
from velk.opengl.camera cimport Camera
from velk.opengl.context cimport Context
from velk.opengl.stage_setup cimport StageSetup
from velk.scene.sprites.billboard_list cimport BillboardList
from velk.scene.ui.pointer_status cimport PointerStatus
from velk.scene.ui.window cimport Window

# Looked up by the constructor when it runs, so a host may stand in its own.
from velk import resource
from velk.opengl.buffers.texture import TextureParameters2D

UI_IMAGE = "textures\\ui\\ui.png"
UI_IMAGE_SIZE = 512
# What a press gives a pinned window: behind every window that presses have ordered.
cdef int PINNED_Z_ORDER = 99
# Where an unpinned window stops climbing as other windows take the focus, so that one never pressed
# stays in front of the pinned windows however long the application runs.
cdef int DEEPEST_UNPINNED_Z_ORDER = PINNED_Z_ORDER - 1

_z_order = attrgetter("z_order")


@cython.auto_pickle(False)
cdef class PaneArranger:
    """The windows of an application, front first, with the focus and the interface pass.

    Build it with a GL context current; add windows, call resize_application() when the application
    window changes, forward pointer events and call draw() once per frame.
    """

    def __cinit__(self):
        cdef str path
        self.windows = []
        self.application_window = Rectanglef(0, 0, 1, 1)
        self.focused_window = None
        self.stage_setup = StageSetup()
        self.stage_setup.clear_state.color = Vector4f(0.2, 0.5, 0.7, 1)
        self.default_target = DefaultTarget(1, 1)
        self.stage_setup.frame_buffer = self.default_target
        self.camera = Camera(self.application_window)
        self.stage_setup.camera = self.camera
        self.cursor = 0
        self.billboard_list = BillboardList()
        # Interface pictures and text lie at their records' own depth: nothing curved lies under them.
        self.billboard_list.depth_pull = 0.0
        self.ui_texture = TextureArray2D(UI_IMAGE_SIZE, UI_IMAGE_SIZE, 1, TextureParameters2D.NEAREST_CLAMP)
        path = resource.get_path(UI_IMAGE)
        self.ui_texture.load_layer_from_file(0, path)

    @property
    def windows(self):
        """The windows, front first: the list itself, which the host may edit."""
        return self.windows

    @property
    def cursor(self):
        """The cursor id the windows chose on the last move; 0 for none."""
        return self.cursor

    @property
    def default_target(self):
        """The target of the interface pass: the application window's default framebuffer."""
        return self.default_target

    # A void operation's signature line as Cython writes it ends in "-> void"; the operations that
    # print and swallow their errors must stay void, so their lines are written out.
    @cython.embedsignature(False)
    cpdef void add_window(self, Window window):
        """PaneArranger.add_window(self, Window window)
        Add `window` behind the windows already there; it is not focused."""
        window.z_order = len(self.windows)
        self.windows.append(window)

    @cython.embedsignature(False)
    cpdef void draw(self, Context context, engine):
        """PaneArranger.draw(self, Context context, engine)
        Draw every window's scene, then their interface over one billboard list.

        A failure is printed and ends the frame where it happened: after begin_scene() the pass stays
        open until the next frame closes it, and the sprites added so far are drawn with the next
        frame's.
        """
        cdef Context stale = self.pass_context
        if stale is not None:
            # Closed in the context that began it, before the windows' scenes: that context may not be
            # this frame's, and a window's scene may draw on the interface target.
            self.pass_context = None
            stale.close_stale_pass(self.stage_setup)
        for window in self.windows:
            window.draw_scene(context, engine)
        self.pass_context = context
        context.begin_scene(self.stage_setup)
        for window in self.windows:
            window.draw_window(context, self.billboard_list)
        self.billboard_list.draw(context, self.camera, self.ui_texture)
        context.end_scene()
        self.pass_context = None

    cpdef resize_application(self, Rectanglef application_window):
        """The application window is now `application_window` (held, not copied): the interface
        camera, the default target and every window follow."""
        self.application_window = application_window
        self.stage_setup.resize(application_window)
        for window in self.windows:
            window.resize_application(application_window)

    cpdef on_mouse_move(self, PointerStatus pointer_status):
        """Ask the windows front to back for a cursor until one answers non-zero."""
        self.cursor = 0
        for window in self.windows:
            if self.cursor != 0:
                break
            self.cursor = window.on_mouse_move(pointer_status)

    cpdef on_mouse_wheel(self, PointerStatus pointer_status):
        """Hand the wheel to the front window under the pointer, if any."""
        for window in self.windows:
            if window.contains_point(pointer_status.x, pointer_status.y):
                window.on_mouse_wheel(pointer_status)
                break

    cpdef on_mouse_press(self, PointerStatus pointer_status):
        """Hand the press to the front window under the pointer; a window not yet focused takes the
        focus and the front of the z order (a pinned one keeps its place)."""
        cdef Window hit = None
        cdef Window window
        cdef float x = pointer_status.x, y = pointer_status.y
        for entry in self.windows:
            window = entry
            if window.contains_point(x, y):
                hit = window
                break
        if hit is None:
            return
        hit.on_mouse_press(pointer_status)
        if hit != self.focused_window:
            for entry in self.windows:
                window = entry
                if window.z_pinned:
                    window.z_order = PINNED_Z_ORDER
                elif window.z_order < DEEPEST_UNPINNED_Z_ORDER:
                    window.z_order += 1
            hit.z_order = PINNED_Z_ORDER if hit.z_pinned else 0
            if self.focused_window:
                self.focused_window.set_focus(0)
            self.focused_window = hit
            hit.set_focus(1)
            self.windows.sort(key=_z_order)

    cpdef on_mouse_release(self, PointerStatus pointer_status):
        """Nothing by default; a subclass may route releases."""
