"""The whole globe scene, shared by the demo (tools/demo.py) and the scene benchmark (bench/bench_scene.py).

`GlobeScene` builds every drawable once: the star map, the Earth's crowned orb and graticule under the
atmosphere shell, ground stations with sweep volumes and markers, and satellites on circular orbits,
each an icosahedron with its orbit as a timed trace, a trail as a ring line and its name as a glyph
line. `GlobeScene.draw` draws one view of it into the current pass, leaving out the labels and markers
whose anchor the Earth hides from that view's eye, and the labels of satellites seen outside the view;
the others it keeps whole inside the view. `SceneView` is a window of the pane arranger that draws the
scene into its own picking target and shows it through an overlay card, with its frame, title and
cursor in the interface pass.

Pick ids: the Earth 1, its graticule 2, the atmosphere 3, the stars 4; ground station i: its sweep
volume 1000 + i and marker 1500 + i; satellite i: its body 2000 + i, orbit 3000 + i, trail 4000 + i and
label 5000 + i.
"""
import json
import math

from quallo.quaternion import Quaternion
from quallo.rectanglef import Rectanglef
from quallo.transform import Transform
from quallo.vector2 import Vector2
from quallo.vector3 import Vector3
from quallo.vector3f import Vector3f
from quallo.vector4f import Vector4f
from velk import resource
from velk.scene.earth import EARTH_ECCENTRICITY, EARTH_RADIUS
EARTH_MU = 398600.4418            # km^3 / s^2
ORBIT_POINTS = 96
TRAIL_SEGMENTS = 40
TRAIL_SPAN = 0.06                 # of an orbit
SATELLITE_SIZE = 160.0            # km
LABEL_LIFT = 16.0                 # pixels from where a satellite is seen up to its label's centre
SELECTION_SCALE = 0.75            # of the selection marker's picture
FRAME_BORDER = 8                  # pixels of a view's edges that its window's frame is drawn over

NAMES = ["AURORA", "KESTREL", "MERIDIAN", "HALCYON", "VEGA", "TALON", "CIRRUS", "LYRA", "ORBITER",
         "SENTINEL", "PIONEER", "ZEPHYR"]
STATIONS = [("Svalbard", 78.23, 15.41), ("Kourou", 5.25, -52.8), ("Weilheim", 47.88, 11.08),
            ("Hartebeesthoek", -25.89, 27.69)]

FADE = 0.85                      # of an orbit's alpha, lost from its head to its tail
TRACK_COLOR = Vector4f(1.0, 0.85, 0.3, 1.0)

WHITE = Vector4f(1.0, 1.0, 1.0, 1.0)
NONE = Vector4f(0.0, 0.0, 0.0, 0.0)


def surface_point(latitude, longitude, height=0.0):
    """Geodetic latitude/longitude (radians) and height (km) on the Earth ellipsoid, z polar."""
    e2 = EARTH_ECCENTRICITY ** 2
    n = EARTH_RADIUS / math.sqrt(1.0 - e2 * math.sin(latitude) ** 2)
    return Vector3((n + height) * math.cos(latitude) * math.cos(longitude),
                   (n + height) * math.cos(latitude) * math.sin(longitude),
                   (n * (1.0 - e2) + height) * math.sin(latitude))


EARTH_POLAR_RADIUS = EARTH_RADIUS * math.sqrt(1.0 - EARTH_ECCENTRICITY ** 2)
# How far (in equatorial radii) a sight line may run inside the ellipsoid and still count as clear: a
# point on the ground, such as a station, lies on the ellipsoid only up to rounding.
SIGHT_TOLERANCE = 1e-9


def hidden_by_earth(eye, point):
    """Whether the Earth ellipsoid stands between `eye` and `point` (Vector3s, km), so that a label or
    marker anchored at `point` cannot be seen from `eye`.

    Scaled by the inverse radii, the ellipsoid becomes the unit sphere and the segment eye + t (point -
    eye), 0 <= t <= 1, stays a segment; it is blocked when a stretch of it longer than the tolerance
    lies inside the sphere. A segment that only touches it, or ends on it from outside, is clear; an eye
    inside the Earth sees nothing outside it.
    """
    ex, ey, ez = eye.x / EARTH_RADIUS, eye.y / EARTH_RADIUS, eye.z / EARTH_POLAR_RADIUS
    dx, dy, dz = point.x / EARTH_RADIUS - ex, point.y / EARTH_RADIUS - ey, point.z / EARTH_POLAR_RADIUS - ez
    # |eye + t d|^2 = 1, that is a t^2 + 2 b t + c = 0.
    a = dx * dx + dy * dy + dz * dz
    b = ex * dx + ey * dy + ez * dz
    c = ex * ex + ey * ey + ez * ez - 1.0
    if a == 0.0:
        return c < 0.0
    discriminant = b * b - a * c
    if discriminant <= 0.0:
        return False
    root = math.sqrt(discriminant)
    enters, leaves = max((-b - root) / a, 0.0), min((-b + root) / a, 1.0)
    return (leaves - enters) * math.sqrt(a) > SIGHT_TOLERANCE


def seen_at(camera, point):
    """Where `camera` sees `point`: pixels from the middle of its viewport, x right and y up."""
    ndc = camera.view_projection.transform_point(point)
    viewport = camera.viewport
    return ndc.x * viewport.width * 0.5, ndc.y * viewport.height * 0.5


def in_sight(camera, point):
    """Whether `camera` sees `point` within its viewport: in front of its eye, inside the viewport's
    rectangle and not behind the Earth."""
    if camera.view.transform_point(point).z >= 0.0:
        return False
    x, y = seen_at(camera, point)
    viewport = camera.viewport
    return (abs(x) <= viewport.width * 0.5 and abs(y) <= viewport.height * 0.5
            and not hidden_by_earth(camera.eye, point))


def rotation_between(source, target):
    """The shortest rotation that turns unit vector `source` into unit vector `target`."""
    axis = source.cross(target)
    angle = math.acos(max(-1.0, min(1.0, source.dot(target))))
    if axis.magnitude() < 1e-12:
        return Quaternion()
    return Quaternion.from_axis_angle(axis.normalize(), angle)


def hsv(hue, saturation=0.65, value=1.0, alpha=1.0):
    k = [(n + hue * 6.0) % 6.0 for n in (5.0, 3.0, 1.0)]
    return Vector4f(*[value - value * saturation * max(0.0, min(k_, 4.0 - k_, 1.0)) for k_ in k], alpha)


def add_fading_line(traces, points, color, width, pick_id):
    """A polyline whose alpha falls from 1 at its first point to 0.15 at its last: with the set's time
    offset at 1, a point's alpha is its time value."""
    last = len(points) - 1
    traces.begin_line(points[0], color, NONE, 1.0, width, pick_id)
    for k in range(1, last):
        traces.add_to_line(points[k], color, NONE, 1.0 - FADE * k / last, width, pick_id)
    traces.end_line(points[last], color, NONE, 1.0 - FADE, width, pick_id)


class Satellite:
    """A satellite on a circular orbit: altitude (km), inclination, node and phase (radians)."""

    def __init__(self, index, altitude, inclination, node, phase):
        self.index, self.name = index, "%s-%d" % (NAMES[index % len(NAMES)], index // len(NAMES) + 1)
        self.radius = EARTH_RADIUS + altitude
        self.inclination, self.node, self.phase = inclination, node, phase
        self.period = 2.0 * math.pi * math.sqrt(self.radius ** 3 / EARTH_MU)
        self.color = hsv(index * 0.618034 % 1.0)
        self.body_id, self.orbit_id = 2000.0 + index, 3000.0 + index
        self.trail_id, self.label_id = 4000.0 + index, 5000.0 + index

    def at(self, time):
        """Position at `time` seconds."""
        u = self.phase + 2.0 * math.pi * time / self.period
        x, y = math.cos(u) * self.radius, math.sin(u) * self.radius
        ci, si = math.cos(self.inclination), math.sin(self.inclination)
        y, z = y * ci, y * si
        cn, sn = math.cos(self.node), math.sin(self.node)
        return Vector3(x * cn - y * sn, x * sn + y * cn, z)


class Station:
    def __init__(self, index, name, latitude, longitude):
        from velk.scene.renderable.sweep_volume import SweepVolume
        self.index, self.name = index, name
        self.position = surface_point(math.radians(latitude), math.radians(longitude))
        up = Vector3(self.position.x, self.position.y, self.position.z).normalize()
        # The sensor's y axis points to the local vertical.
        self.transform = Transform(self.position, rotation_between(Vector3(0, 1, 0), up))
        self.volume = SweepVolume(-1.2, 1.2, 0.2, 1.2, 80.0, 2200.0, 32, 12, True, hsv(0.08 + 0.05 * index, 0.8, 1.0, 0.35))
        self.volume_id, self.marker_id = 1000.0 + index, 1500.0 + index
        # A point inside the volume, to probe its pick id: 1200 km out along its axis, 40 degrees up.
        self.probe = self.transform.world_matrix.transform_point(
            Vector3(-math.cos(0.7) * 1200.0, math.sin(0.7) * 1200.0, 0.0))


class UiSheet:
    """The interface image as a texture array and its atlas, with its rectangles in pixels."""

    def __init__(self):
        from velk.opengl.buffers.texture import TextureArray2D, TextureParameters2D
        from velk.scene.sprites.sprite_atlas import SpriteAtlas
        self.atlas = SpriteAtlas(resource.get_path("textures\\ui\\ui.json"))
        self.texture = TextureArray2D(self.atlas.width, self.atlas.height, 1, TextureParameters2D.NEAREST_CLAMP)
        self.texture.load_layer_from_file(0, self.atlas.image_path)
        with open(self.atlas.path) as description:
            self.rectangles = {name: (r["x"], r["y"], r["width"], r["height"])
                               for name, r in json.load(description)["sprites"].items()}

    def sprite(self, name):
        return self.atlas.get_sprite(name)

    def nine_slice(self, name, border, left, top, width, height, screen, color=WHITE, pick_id=0.0, hollow=True):
        """Records that stretch the picture `name` over a pixel rectangle of a screen of size `screen`
        (y down) keeping `border` pixels at its edges unstretched; without the middle when `hollow`."""
        x, y, w, h = self.rectangles[name]
        columns = [(x, left, border), (x + border, left + border, width - 2 * border),
                   (x + w - border, left + width - border, border)]
        rows = [(y, top, border), (y + border, top + border, height - 2 * border),
                (y + h - border, top + height - border, border)]
        source_sizes = [border, w - 2 * border, border], [border, h - 2 * border, border]
        records = []
        for ci, (sx, dx, dw) in enumerate(columns):
            for ri, (sy, dy, dh) in enumerate(rows):
                if hollow and ci == 1 and ri == 1:
                    continue
                records.append(self.record((sx, sy, source_sizes[0][ci], source_sizes[1][ri]),
                                           (dx, dy, dw, dh), screen, color, pick_id))
        return records

    def record(self, source, target, screen, color=WHITE, pick_id=0.0):
        """One sprite record showing the image rectangle `source` over the screen rectangle `target`,
        both (left, top, width, height) in pixels from the top-left corner."""
        size = float(self.atlas.width)
        sx, sy, sw, sh = source
        tx, ty, tw, th = target
        width, height = screen

        def pair(a, b):
            return {"x": a, "y": b}

        return {"_pos_min": pair(2.0 * tx / width - 1.0, 1.0 - 2.0 * (ty + th) / height),
                "_pos_max": pair(2.0 * (tx + tw) / width - 1.0, 1.0 - 2.0 * ty / height),
                "_offset": pair(0.0, 0.0), "_rotation": 0.0,
                "_tex_min": pair(sx / size, 1.0 - (sy + sh) / size), "_tex_max": pair((sx + sw) / size, 1.0 - sy / size),
                "_color": {"x": color.x, "y": color.y, "z": color.z, "w": color.w},
                "_outline_color": dict(zip("xyzw", (0.0,) * 4)), "_glow_color": dict(zip("xyzw", (0.0,) * 4)),
                "_depth": 1.0, "_scale": 1.0, "_layer": 0.0, "_id": pick_id}


class ScreenText:
    """Lines of text placed in pixels of the application window, drawn at once with the typeface."""

    def __init__(self, font):
        from velk.scene.sprites.billboard_list import BillboardList
        self.font, self.list = font, BillboardList()

    def line(self, text, scale=0.5, color=WHITE, outline=Vector4f(0.0, 0.0, 0.0, 0.85)):
        from velk.scene.sprites.typeface_sheet import GlyphLine
        return GlyphLine(self.font, text, scale, color, outline, NONE)

    def add(self, line, camera, left, top):
        self.list.add_glyph_line2d(line, camera, Vector2(left, -top), 0.0, 0.0, 0.0)

    def draw(self, context, camera):
        self.list.draw(context, camera, self.font.textures[0])


class GlobeScene:
    """Every drawable of the globe scene, built once, and the scene's clock."""

    def __init__(self, satellite_count, time=5400.0):
        from velk.opengl.buffers.texture import TextureArray2D, TextureParameters2D  # noqa: F401
        from velk.scene.lines.ring_trace_store import CyclicLine
        from velk.scene.lines.timed_trace_set import TimedTraceSet
        from velk.scene.renderable.air_shell import AirShell
        from velk.scene.renderable.stars import Stars
        from velk.scene.renderable.crowned_orb import CrownedOrb
        from velk.scene.renderable.graticule import Graticule
        from velk.scene.renderable.icosahedron import Icosahedron
        from velk.scene.sprites.billboard_list import BillboardList
        from velk.scene.sprites.typeface_sheet import GlyphLine, TypefaceSheet

        self.time = time
        self.stars = Stars()
        self.earth = CrownedOrb(EARTH_ECCENTRICITY, EARTH_RADIUS, 6, Vector4f(0.06, 0.2, 0.5, 1.0))
        self.graticule = Graticule(EARTH_ECCENTRICITY, EARTH_RADIUS, Vector4f(0.3, 0.45, 0.7, 0.0))
        self.air_shell = AirShell()
        self.sun = Vector3f(0.6, 0.75, 0.3)
        self.air_shell.sun_direction = self.sun
        self.origin = Transform()
        self.earth_probe = surface_point(math.radians(12.0), math.radians(8.0))

        self.stations = [Station(i, *place) for i, place in enumerate(STATIONS)]
        self.station_color = Vector4f(1.0, 0.55, 0.4, 1.0)

        self.font = TypefaceSheet()
        self.font.load_file(resource.get_path("fonts\\dejavu_sans.fnt"))
        self.ui = UiSheet()
        self.station_marker = self.ui.sprite("marker_station")
        self.selection_marker = self.ui.sprite("marker_selection")
        picture_min, picture_max = self.selection_marker.sprite_bounds_min, self.selection_marker.sprite_bounds_max
        self.selection_half_width = (picture_max.x - picture_min.x) * SELECTION_SCALE * 0.5
        self.selection_half_height = (picture_max.y - picture_min.y) * SELECTION_SCALE * 0.5
        self.labels = BillboardList()
        self.markers = BillboardList()

        self.body = Icosahedron(2, Vector4f(0.85, 0.9, 0.95, 1.0))
        self.traces = TimedTraceSet()
        self.satellites = []
        for index in range(satellite_count):
            shell = index % 4
            altitude = (700.0, 1400.0, 8000.0, 20200.0)[shell] + 37.0 * (index // 4 % 7)
            inclination = math.radians((98.0, 53.0, 63.4, 55.0)[shell] + 3.0 * (index // 4 % 5))
            satellite = Satellite(index, altitude, inclination, node=2.399963 * index, phase=1.1 * index)
            satellite.transform = Transform(satellite.at(self.time), None,
                                            Vector3(SATELLITE_SIZE, SATELLITE_SIZE, SATELLITE_SIZE))
            satellite.position = satellite.transform.position
            satellite.trail = CyclicLine(TRAIL_SEGMENTS)
            satellite.trail.width = 3.0
            for step in range(TRAIL_SEGMENTS + 1):
                past = self.time - satellite.period * TRAIL_SPAN * (TRAIL_SEGMENTS - step) / TRAIL_SEGMENTS
                fade = step / float(TRAIL_SEGMENTS)
                satellite.trail.add_to_line(satellite.at(past), Vector4f(1.0, 0.95, 0.7, fade), NONE,
                                            satellite.trail_id)
            satellite.label = GlyphLine(self.font, satellite.name, 0.42, WHITE, Vector4f(0.0, 0.0, 0.0, 0.9), NONE)
            # The orbit runs back from the satellite over one period, fading as it goes (see draw()).
            satellite.orbit = [satellite.at(self.time - satellite.period * k / ORBIT_POINTS)
                               for k in range(ORBIT_POINTS + 1)]
            self.satellites.append(satellite)
        self.selected = self.satellites[0] if self.satellites else None
        # The selected satellite's ground track: the points under its orbit, just above the ground.
        self.ground_track = [point.normalize().multiply(EARTH_RADIUS + 20.0) for point in self.selected.orbit] \
            if self.selected else []
        self.traces.time_offset = 1.0

    def label_offsets(self, camera):
        """Each satellite's label offset in the view of `camera`, by index: pixels (x right, y up) from
        where the satellite is seen to its label's centre; None for a satellite the view does not show
        (see in_sight), whose label would name nothing drawn, or hang cut by the view's edge.

        A label stands LABEL_LIFT above its satellite, whole inside the view and clear of the frame over
        its edges: one that would leave it at a side is shifted sideways just enough, and one that would
        leave it at the top hangs as far under its satellite. The selection marker is drawn over the
        labels, so no label may meet its picture: the selected satellite's label stands on top of it (or
        under it, at the top), and another that would meet it goes under its own satellite, else under
        the picture, else over it.
        """
        viewport = camera.viewport
        # How far from the view's middle a label's edges may reach before the frame covers them.
        room_x, room_y = viewport.width * 0.5 - FRAME_BORDER, viewport.height * 0.5 - FRAME_BORDER
        selected = self.selected
        marked = selected is not None and in_sight(camera, selected.position)
        marked_x, marked_y = seen_at(camera, selected.position) if marked else (0.0, 0.0)
        offsets = []
        for satellite in self.satellites:
            if not in_sight(camera, satellite.position):
                offsets.append(None)
                continue
            x, y = seen_at(camera, satellite.position)
            half_width, half_height = satellite.label.width * 0.5, satellite.label.height * 0.5
            # A label wider than the view keeps to its middle, its ends cut alike.
            reach_x = max(0.0, room_x - half_width)
            centre_x = min(max(x, -reach_x), reach_x)
            # How far, centre to centre, a label must stay from the picture's to clear it: nothing to clear
            # without a picture in the view.
            clear_x = clear_y = 0.0
            lifts = [LABEL_LIFT, -LABEL_LIFT]
            if marked:
                clear_x = self.selection_half_width + half_width
                clear_y = self.selection_half_height + half_height
                if satellite is selected:
                    lifts = [max(LABEL_LIFT, clear_y), -max(LABEL_LIFT, clear_y)]
                else:
                    lifts += [marked_y - clear_y - y, marked_y + clear_y - y]
            fitting = [lift for lift in lifts if abs(y + lift) <= room_y - half_height and (
                satellite is selected or abs(centre_x - marked_x) >= clear_x or abs(y + lift - marked_y) >= clear_y)]
            offsets.append(Vector2(centre_x - x, (fitting or lifts)[0]))
        return offsets

    def advance_trails(self):
        """Each trail takes the satellite's position as its newest point, as a host does every frame."""
        for satellite in self.satellites:
            satellite.trail.add_to_line(satellite.position, WHITE, NONE, satellite.trail_id)

    def clock(self):
        return "%02d:%02d:%02d" % (self.time // 3600, self.time // 60 % 60, self.time % 60)

    def describe(self, pick_id):
        kind, index = divmod(int(pick_id), 1000)
        if pick_id == 0.0:
            return "nothing"
        if kind == 0:
            return {1: "the Earth", 2: "the graticule", 3: "the atmosphere", 4: "the stars"}.get(index, "?")
        if kind == 1:
            station = self.stations[index % 500]
            return "%s's %s" % (station.name, "marker" if index >= 500 else "sweep volume")
        what = {2: "body", 3: "orbit", 4: "trail", 5: "label"}.get(kind)
        if what and index < len(self.satellites):
            return "%s's %s" % (self.satellites[index].name, what)
        return "?"

    def draw(self, context, stage, camera):
        """One view: the sky and the Earth first, then the satellites and their lines, the translucent
        sweep volumes far to near, and the labels and markers on top."""
        from velk.scene.renderable.back_to_front_list import BackToFrontList
        self.stars.draw(context, stage, Transform(camera.eye), 4.0)
        self.earth.draw(context, stage, self.origin, 1.0)
        self.graticule.draw(context, stage, self.origin, 2.0)
        # The atmosphere blends over the Earth without writing depth: drawn before what lies above it.
        self.air_shell.draw(context, stage, self.origin, 3.0)
        for satellite in self.satellites:
            self.body.draw(context, stage, satellite.transform, satellite.body_id)

        traces = self.traces
        for satellite in self.satellites:
            color = Vector4f(satellite.color.x, satellite.color.y, satellite.color.z, 0.75)
            orbit = satellite.orbit
            add_fading_line(traces, orbit, color, 1.5, satellite.orbit_id)
        if self.ground_track:
            add_fading_line(traces, self.ground_track, TRACK_COLOR, 2.5, self.selected.orbit_id)
        traces.draw(context, stage)
        for satellite in self.satellites:
            satellite.trail.draw(context, stage, self.origin)

        translucent = BackToFrontList()
        for station in self.stations:
            translucent.queue_draw(station.volume, stage, station.transform, station.volume_id)
        translucent.draw(context)

        # Labels and markers are drawn at their anchor's depth, pulled forward a little: one whose anchor
        # lies just behind the Earth's rim would show in part, cut by the rim, so it is left out instead.
        eye = camera.eye
        for satellite, offset in zip(self.satellites, self.label_offsets(camera)):
            if offset is not None:
                self.labels.add_glyph_line(satellite.label, camera, satellite.position, offset, 0.0, 0.0,
                                           satellite.label_id)
        self.labels.draw(context, camera, self.font.textures[0])
        for station in self.stations:
            if not hidden_by_earth(eye, station.position):
                self.markers.add_sprite(self.station_marker, camera, station.position, Vector2(0.0, 12.0), 0.0,
                                        self.station_color, NONE, NONE, 0.5, 0.0, station.marker_id)
        if self.selected is not None and not hidden_by_earth(eye, self.selected.position):
            self.markers.add_sprite(self.selection_marker, camera, self.selected.position, Vector2(0.0, 0.0), 0.0,
                                    WHITE, NONE, NONE, SELECTION_SCALE, 0.0, self.selected.body_id)
        self.markers.draw(context, camera, self.ui.texture)


def _window_base():
    from velk.scene.ui.window import Window
    return Window


class InfoPanel(_window_base()):
    """A window without a scene: a panel with lines of text, drawn in the interface pass."""

    def __init__(self, rectangle, ui, text, lines):
        from velk.scene.sprites.billboard_list import BillboardList
        super().__init__(Rectanglef(*rectangle))
        self.title, self.ui, self.text = "Panel", ui, text
        self.lines = [text.line(line, 0.5 if index else 0.6) for index, line in enumerate(lines)]
        self.background = BillboardList()

    def resize_application(self, application_window):
        from velk.opengl.camera import Camera
        self.screen = (application_window.width, application_window.height)
        self.screen_camera = Camera(Rectanglef(0, 0, application_window.width, application_window.height))

    def draw_window(self, context, billboard_list):
        r = self.rectangle
        # The panel goes under the text, so it is drawn here rather than with the shared list's frames.
        for record in self.ui.nine_slice("panel", 12, r.x, r.y, r.width, r.height, self.screen, hollow=False):
            self.background.add_sprite_vertex(record)
        self.background.draw(context, self.screen_camera, self.ui.texture)
        for index, line in enumerate(self.lines):
            self.text.add(line, self.screen_camera, r.x + 18, r.y + 14 + 30 * index)
        self.text.draw(context, self.screen_camera)


class SceneView(_window_base()):
    """A window that draws the globe scene from its own orbiting camera into its own picking target, and
    shows it in the interface pass through an overlay card, framed and titled.

    `rectangle` is (left, top, width, height) in pixels of the application window, y down.
    """

    # Cursor ids this window answers: over an object of the scene, and elsewhere.
    CURSOR_ARROW, CURSOR_CROSSHAIR = 1, 2

    def __init__(self, title, rectangle, scene, ui, text, distance, azimuth, elevation, target=None):
        from velk.host import OrbitCamera
        from velk.opengl.buffers.offscreen_target import OffscreenTarget
        from velk.opengl.stage_setup import StageSetup
        super().__init__(Rectanglef(*rectangle))
        left, top, width, height = rectangle
        self.title, self.scene, self.ui, self.text = title, scene, ui, text
        self.title_line = text.line(title, 0.55)
        self.status, self.status_line = None, None
        self.pointer = None
        self.stage = StageSetup()
        self.stage.clear_state.color = Vector4f(0.0, 0.0, 0.0, 1.0)
        self.target = self.stage.frame_buffer = OffscreenTarget(width, height)
        self.camera = self.stage.camera = OrbitCamera(Rectanglef(0, 0, width, height))
        self.camera.distance, self.camera.azimuth, self.camera.elevation = distance, azimuth, elevation
        if target is not None:
            self.camera.target = target
        self.camera.near_plane, self.camera.far_plane = 1.0, 1.0e6
        self.stage.resize(Rectanglef(0, 0, width, height))
        self.card, self.screen_camera = None, None

    def resize_application(self, application_window):
        from velk.opengl.camera import Camera
        from velk.scene.display.overlay_card import OverlayCard
        r, a = self.rectangle, application_window
        self.screen = (a.width, a.height)
        # The card's rectangle is in fractions of the application window, from its lower-left corner.
        self.card = OverlayCard(r.x / a.width, 1.0 - (r.y + r.height) / a.height, r.width / a.width,
                                r.height / a.height)
        self.screen_camera = Camera(Rectanglef(0, 0, a.width, a.height))

    def draw_scene(self, context, scene):
        context.begin_scene(self.stage)
        scene.draw(context, self.stage, self.camera)
        context.end_scene()

    def draw_window(self, context, billboard_list):
        r = self.rectangle
        self.card.draw(self.target.color_texture, context, None)
        self.text.add(self.title_line, self.screen_camera, r.x + 14, r.y + 10)
        if self.status:
            if self.status_line is None:
                self.status_line = self.text.line(self.status, 0.5, Vector4f(0.85, 0.92, 1.0, 1.0))
            self.text.add(self.status_line, self.screen_camera, r.x + 14, r.y + r.height - 40)
        self.text.draw(context, self.screen_camera)
        for record in self.ui.nine_slice("frame", FRAME_BORDER, r.x, r.y, r.width, r.height, self.screen):
            billboard_list.add_sprite_vertex(record)
        if self.pointer is not None and self.pointer[2]:
            x, y, cursor = self.pointer
            name = "cursor_crosshair" if cursor == self.CURSOR_CROSSHAIR else "cursor_arrow"
            sx, sy, sw, sh = self.ui.rectangles[name]
            # The arrow's tip is its picture's top-left corner; the crosshair's centre is its middle.
            left, top = (x - sw // 2, y - sh // 2) if cursor == self.CURSOR_CROSSHAIR else (x - 1, y - 1)
            billboard_list.add_sprite_vertex(self.ui.record((sx, sy, sw, sh), (left, top, sw, sh), self.screen))

    def on_mouse_move(self, status):
        if not self.contains_point(status.x, status.y):
            return 0
        return self.CURSOR_CROSSHAIR if self.pick_id_at(status.x, status.y) else self.CURSOR_ARROW

    def pick_id_at(self, x, y):
        """The pick id the last frame drew at pixel (x, y) of the application window."""
        r = self.rectangle
        return self.target.get_pixel_id(int(x - r.x), int(y - r.y))

    def application_pixel(self, point):
        """The pixel of the application window (x, y from the top-left) where `point` is seen."""
        x, y = seen_at(self.camera, point)
        r = self.rectangle
        return int(r.x + r.width * 0.5 + x), int(r.y + r.height * 0.5 - y)

    def label_pixel(self, satellite):
        """A pixel on a stroke of the satellite's label, as the last frame drew it; None if the frame drew
        none of it."""
        offset = self.scene.label_offsets(self.camera)[satellite.index]
        if offset is None:
            return None
        x, y = self.application_pixel(satellite.position)
        x, y = x + int(round(offset.x)), y - int(round(offset.y))
        half_width, half_height = int(satellite.label.width * 0.5), int(satellite.label.height * 0.5)
        for dy in range(-half_height, half_height + 1):
            for dx in range(-half_width, half_width + 1):
                if self.pick_id_at(x + dx, y + dy) == satellite.label_id:
                    return x + dx, y + dy
        return None
