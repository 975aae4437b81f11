"""Hostile calls against every public class and function of the built modules.

Cases are numbered in a fixed order: the same list in every process, so that a parent hands case numbers
to child processes. A child (`python3 -m tests.hostile_calls child`) runs the numbers it reads from
stdin one after another under a headless context and writes one line per case: "start N" before it and
"done N ok" or "done N gl 0x502,..." after it; a crash or hang shows as a "start" without its "done".
`run_cases` drives the children, restarts them after a crash or a hang, and runs every failing case once
more alone in a fresh child, so that a failure never comes from an earlier case's leftovers.

A case passes when the process survives, ends within the time limit and no GL error is pending
afterwards; exceptions raised by the call are the expected answer to hostile values. The time limit counts
the child's CPU time (all its threads, the GL driver's too), so that a loaded machine, which stretches
every case's wall-clock time, does not make hangs of slow cases; a child that waits on something without
using CPU is caught by a wall-clock limit several times longer.
"""
import gc
import importlib
import math
import os
import re
import select
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGES = ("quallo", "velk")

# (name, value): None, signs and limits of the integer types, float edge values, wrong types.
HOSTILE = [
    ("None", None),
    ("-1", -1),
    ("0", 0),
    ("2**31-1", 2 ** 31 - 1),
    ("2**32", 2 ** 32),
    ("-2**63", -2 ** 63),
    ("nan", math.nan),
    ("inf", math.inf),
    ("-1e300", -1e300),
    ("''", ""),
    ("'x'*4096", "x" * 4096),
    ("b'\\0'", b"\0"),
    ("[]", []),
    ("object()", object()),
]

INTEGER_TYPES = {"int", "long", "GLuint", "GLint", "GLenum", "GLsizei", "GLsizeiptr", "GLintptr", "size_t",
                 "Py_ssize_t", "unsigned", "uint32_t", "int32_t", "uint64_t", "int64_t", "GLbitfield",
                 "GLushort", "GLshort", "GLubyte", "short", "char"}
FLOAT_TYPES = {"float", "double", "GLfloat", "GLdouble", "GLclampf"}
SIGNATURE = re.compile(r"^(?:\w+\.)?(\w+)\((.*?)\)(?:\s*->.*)?$", re.M)
REPEATS = 20
# Callables without a signature line are tried with up to this many arguments.
MOST_PROBED = 4
# The wall-clock limit on a case, in times its CPU limit: only there for a child that waits on something
# and uses no CPU, and long enough for a machine with several times as many busy threads as cores.
WALL_FACTOR = 10
ARITY_ERROR = re.compile(r"takes (exactly |at least |at most |no )?(\d+ )?(positional )?arguments?|"
                         r"positional argument|missing \d+ required")


def module_names():
    """Every built extension module below the packages, sorted."""
    names = []
    for package in PACKAGES:
        for directory, _, files in os.walk(os.path.join(ROOT, package)):
            for file in files:
                if file.endswith(".so"):
                    relative = os.path.relpath(os.path.join(directory, file.split(".")[0]), ROOT)
                    names.append(relative.replace(os.sep, "."))
    return sorted(names)


def public_members(module):
    """(name, object) of the classes and functions the module defines, sorted by name."""
    members = []
    for name in sorted(vars(module)):
        value = getattr(module, name)
        if name.startswith("_") or getattr(value, "__module__", None) != module.__name__:
            continue
        if isinstance(value, type) or callable(value):
            members.append((name, value))
    return members


def split_parameters(text):
    parameters, depth, current = [], 0, ""
    for char in text:
        if char in "([{":
            depth += 1
        elif char in ")]}":
            depth -= 1
        if char == "," and depth == 0:
            parameters.append(current.strip())
            current = ""
        else:
            current += char
    if current.strip():
        parameters.append(current.strip())
    return parameters


def parameters_of(function, name):
    """[(type or None, required)] of the parameters after self, from the signature line in the docstring,
    or None when there is none."""
    for match in SIGNATURE.finditer(getattr(function, "__doc__", None) or ""):
        if match.group(1) != name:
            continue
        result = []
        for parameter in split_parameters(match.group(2)):
            if parameter in ("self", "cls") or parameter.startswith("*"):
                continue
            declaration, _, default = parameter.partition("=")
            words = declaration.replace("*", " ").split()
            kind = words[-2] if len(words) > 1 else None
            result.append((kind, not default))
        return result
    return None


class Walk:
    """The classes and functions of the built modules, and the cases built from them."""

    def __init__(self):
        self.members = []
        for module_name in module_names():
            module = importlib.import_module(module_name)
            for name, value in public_members(module):
                self.members.append(("%s.%s" % (module_name, name), value))
        self.classes = {value.__name__: value for _, value in self.members if isinstance(value, type)}
        self.arities = {}
        self.cases = list(self.build_cases())

    # Plausible values: what a careful caller would pass, so that one hostile value at a time reaches the
    # code behind the argument checks.

    def plausible(self, kind, depth=0):
        if kind in INTEGER_TYPES:
            return 1
        if kind in FLOAT_TYPES:
            return 1.0
        if kind in ("str", "unicode"):
            return "a"
        if kind in ("bint", "bool"):
            return True
        if kind == "list":
            return []
        if kind == "dict":
            return {}
        if kind in self.classes and depth < 3:
            return self.instance(self.classes[kind], depth + 1)
        return 1

    def instance(self, cls, depth=0):
        """An instance made with plausible arguments, or None when none can be made."""
        if cls.__name__ in RECIPES and cls.__module__ == RECIPES[cls.__name__][0]:
            return RECIPES[cls.__name__][1]()
        parameters = parameters_of(cls, cls.__name__)
        if parameters is None:
            parameters = self.probed(cls)
        try:
            return cls(*[self.plausible(kind, depth) for kind, needed in parameters if needed])
        except Exception:
            return None

    def probed(self, function):
        """Parameters of a callable without a signature line: as many untyped ones as the first count of
        plausible numbers that it does not refuse for their number."""
        if function not in self.arities:
            self.arities[function] = 0
            for count in range(MOST_PROBED + 1):
                try:
                    function(*[1] * count)
                except TypeError as error:
                    if ARITY_ERROR.search(str(error)):
                        continue
                except Exception:
                    pass
                self.arities[function] = count
                break
        return [(None, True)] * self.arities[function]

    def arguments(self, parameters, position=None, value=None, function=None):
        """Plausible values for the required parameters, `value` at `position` (which may be optional);
        parameters None: those that `function` is found to take."""
        if parameters is None:
            parameters = self.probed(function)
        count = len([1 for _, needed in parameters if needed])
        if position is not None:
            count = max(count, position + 1)
        values = [self.plausible(kind) for kind, _ in parameters[:count]]
        if position is not None:
            values[position] = value
        return values

    def build_cases(self):
        """(label, function of the walk running the case); labels are unique and stable."""
        for qualified, value in self.members:
            if isinstance(value, type):
                yield from self.class_cases(qualified, value)
            else:
                yield from self.call_cases(qualified, lambda value=value: value,
                                           parameters_of(value, value.__name__))

    def call_cases(self, label, target, parameters):
        """Calls of target() with plausible arguments, then one hostile value in each position;
        parameters None: unknown, found by probing when a case runs."""
        positions = MOST_PROBED if parameters is None else max(len(parameters), 1)
        yield label + "()", lambda: self.call(target(), parameters)
        for position in range(positions):
            for name, hostile in HOSTILE:
                yield ("%s(#%d=%s)" % (label, position, name),
                       lambda position=position, hostile=hostile: self.call(target(), parameters, position, hostile))

    def call(self, function, parameters, position=None, value=None):
        return function(*self.arguments(parameters, position, value, function))

    def class_cases(self, qualified, cls):
        yield from self.call_cases(qualified, lambda: cls, parameters_of(cls, cls.__name__))
        methods, properties = [], []
        for name in sorted(dir(cls)):
            if name.startswith("_"):
                continue
            attribute = getattr(cls, name, None)
            if type(attribute).__name__ == "getset_descriptor" or isinstance(attribute, property):
                properties.append(name)
            elif callable(attribute) and not isinstance(attribute, type):
                methods.append(name)
        bare = lambda: cls.__new__(cls)  # noqa: E731  made without its __init__
        made = lambda: self.instance(cls)  # noqa: E731
        for name in properties:
            yield "%s.%s get" % (qualified, name), lambda name=name: getattr(made(), name)
            yield "%s.%s get without __init__" % (qualified, name), lambda name=name: getattr(bare(), name)
            yield "%s.%s del" % (qualified, name), lambda name=name: delattr(made(), name)
            for value_name, hostile in HOSTILE:
                yield ("%s.%s = %s" % (qualified, name, value_name),
                       lambda name=name, hostile=hostile: setattr(made(), name, hostile))
        for name in methods:
            parameters = parameters_of(getattr(cls, name), name)
            yield from self.call_cases("%s.%s" % (qualified, name),
                                       lambda name=name: getattr(made(), name), parameters)
            yield ("%s.%s() without __init__" % (qualified, name),
                   lambda name=name, parameters=parameters: self.call(getattr(bare(), name), parameters))
        plain = [name for name in methods
                 if not any(needed for _, needed in parameters_of(getattr(cls, name), name) or [])]
        if plain:
            yield "%s: each plain method %d times" % (qualified, REPEATS), lambda: self.repeat(made(), plain)
            yield "%s: plain methods of two instances interleaved" % qualified, lambda: self.interleave(
                made(), made(), plain)

    @staticmethod
    def repeat(instance, names):
        for name in names:
            for _ in range(REPEATS):
                try:
                    getattr(instance, name)()
                except Exception:
                    pass

    @staticmethod
    def interleave(first, second, names):
        for name in names + names[::-1]:
            for instance in (first, second):
                try:
                    getattr(instance, name)()
                except Exception:
                    pass


def program():
    from velk.opengl.glsl.program import Program
    return Program("glsl_tests\\flat_vs.glsl", "glsl_tests\\flat_fs.glsl")


def vertex_attribute():
    from OpenGL import GL
    from quallo.vector3f import Vector3f
    from velk.opengl.buffers.vertex_array import VertexAttribute
    from velk.opengl.buffers.vertex_types import PosMeshStore
    store = PosMeshStore()
    for corner in ((-1.0, -1.0, 0.0), (1.0, -1.0, 0.0), (0.0, 1.0, 0.0)):
        store.add(Vector3f(*corner))
    store.buffer_data()
    return VertexAttribute(store, 0, 3, GL.GL_FLOAT, False, 0)


def vertex_array():
    from velk.opengl.buffers.index_buffer import IntIndexBuffer
    from velk.opengl.buffers.vertex_array import VertexArray, VertexDescription
    description, indices = VertexDescription(), IntIndexBuffer()
    description.add_attribute(vertex_attribute())
    for index in range(3):
        indices.add(index)
    indices.buffer_data()
    return VertexArray(description, indices)


def pass_setup():
    from velk.opengl.pass_setup import PassSetup
    from velk.opengl.raster_config.raster_config import RasterConfig
    return PassSetup(RasterConfig(), program(), vertex_array())


def stage_setup():
    from quallo.rectanglef import Rectanglef
    from velk.opengl.buffers.offscreen_target import OffscreenTarget
    from velk.opengl.camera import Camera
    from velk.opengl.stage_setup import StageSetup
    stage = StageSetup()
    stage.camera = Camera(Rectanglef(0, 0, 8, 8))
    stage.frame_buffer = OffscreenTarget(8, 8)
    return stage


# Instances that plausible numbers cannot make: (module, maker) by class name; a program needs shader
# files and a vertex array records to draw, so that calls get past their argument checks to GL.
RECIPES = {
    "Program": ("velk.opengl.glsl.program", program),
    "VertexAttribute": ("velk.opengl.buffers.vertex_array", vertex_attribute),
    "VertexArray": ("velk.opengl.buffers.vertex_array", vertex_array),
    "StageSetup": ("velk.opengl.stage_setup", stage_setup),
    "PassSetup": ("velk.opengl.pass_setup", pass_setup),
}


def pending_gl_errors(GL):
    errors = []
    error = GL.glGetError()
    while error != GL.GL_NO_ERROR and len(errors) < 8:
        errors.append(hex(error))
        error = GL.glGetError()
    return errors


def child():
    """Run the case numbers read from stdin; report on stdout (see the module's doc)."""
    os.environ.setdefault("PYOPENGL_PLATFORM", "egl")
    from OpenGL import GL
    from velk.host import HeadlessContext
    from tests.gl_drawing import RenderTarget
    from tests.shader_roots import use_test_shaders
    from velk.opengl.framebuffer_binding import forget_framebuffer_binding
    context = HeadlessContext()
    use_test_shaders()
    # What a host's window gives: a complete framebuffer bound when a call starts. (The headless context
    # has none, and every draw there would fail for that alone.)
    window = RenderTarget(16, 16)
    walk = Walk()
    report = sys.stdout
    sys.stdout = sys.stderr = open(os.devnull, "w")
    sys.unraisablehook = lambda unraisable: None
    report.write("ready\n")
    report.flush()
    for line in sys.stdin:
        number = int(line)
        report.write("start %d\n" % number)
        report.flush()
        context.make_current()
        GL.glBindFramebuffer(GL.GL_FRAMEBUFFER, window.framebuffer)
        forget_framebuffer_binding()
        pending_gl_errors(GL)
        try:
            walk.cases[number][1]()
        except Exception:
            pass
        gc.collect()
        context.make_current()
        errors = pending_gl_errors(GL)
        report.write("done %d %s\n" % (number, "gl " + ",".join(errors) if errors else "ok"))
        report.flush()


class Child:
    # Starting (imports, the context, the walk) is not part of any case's time, and much slower under
    # AddressSanitizer.
    STARTUP_LIMIT = 600.0
    MODULE = "tests.hostile_calls"
    # How often the child's CPU time is read while a case runs: a hang is caught this much late at most.
    POLL = 0.25

    def __init__(self, workdir, environment=None):
        self.process = subprocess.Popen([sys.executable, "-m", self.MODULE, "child"], cwd=workdir,
                                        env=dict(environment or os.environ, PYTHONPATH=ROOT), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.received = b""
        if self.read_line(self.STARTUP_LIMIT) != "ready\n":
            self.stop()
            raise RuntimeError("a child for %s did not start" % self.MODULE)

    def read_line(self, time_limit):
        """The next line the child writes, "" when it has ended, None when the time ran out.

        Lines are cut from what the pipe gives here, not by a buffered reader: select() cannot see what
        such a reader holds, and a "done" that came in one piece with its "start" would wait there,
        unseen, until the case was taken for a hang."""
        deadline = time.monotonic() + time_limit
        while b"\n" not in self.received:
            if not select.select([self.process.stdout], [], [], max(0.0, deadline - time.monotonic()))[0]:
                return None
            piece = os.read(self.process.stdout.fileno(), 4096)
            if not piece:
                return ""
            self.received += piece
        line, _, self.received = self.received.partition(b"\n")
        return line.decode(errors="replace") + "\n"

    def send(self, line):
        self.process.stdin.write(line.encode() + b"\n")
        self.process.stdin.flush()

    def cpu_time(self):
        """Seconds of CPU the child has used, user and system, in all its threads."""
        with open("/proc/%d/stat" % self.process.pid) as f:
            # The fields after the command name, which is in parentheses and may hold anything.
            fields = f.read().rpartition(")")[2].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def result(self, number, request, time_limit, wall_limit=None):
        """Send `request` for case `number` and return what the child reports for it: the rest of its
        "done" line, 'crash (...)', or 'hang (...)' once the case has used more than `time_limit` seconds
        of CPU or has not ended within `wall_limit` seconds (WALL_FACTOR times `time_limit` when None)."""
        if wall_limit is None:
            wall_limit = WALL_FACTOR * time_limit
        # Read before the request: between cases the child waits on stdin and uses none.
        used_before = self.cpu_time()
        self.send(request)
        deadline = time.monotonic() + wall_limit
        while True:
            left = deadline - time.monotonic()
            line = self.read_line(max(0.0, min(self.POLL, left)))
            if line == "":
                self.stop()
                return "crash (exit %s)" % self.process.wait()
            # Also once the result is in, so that a case is a hang by its CPU time alone, not by when the
            # last look happened to fall.
            used = self.cpu_time() - used_before
            if used > time_limit:
                self.stop()
                return "hang (%.2f s of CPU, more than %g s)" % (used, time_limit)
            if line is None:
                if left <= 0:
                    self.stop()
                    return "hang (no result within %g s, %.2f s of CPU)" % (wall_limit, used)
            elif line.startswith("done %d " % number):
                return line.split(" ", 2)[2].strip()

    def run(self, number, time_limit, wall_limit=None):
        """'ok', 'gl ...', 'crash (...)' or 'hang (...)' for one case."""
        return self.result(number, "%d" % number, time_limit, wall_limit)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()

    def alive(self):
        return self.process.poll() is None


def run_cases(numbers, workdir, time_limit=10.0, workers=1, wall_limit=None):
    """{case number: failure} for the cases that crash, hang or leave a GL error pending; `time_limit`
    and `wall_limit` as for Child.result."""
    import concurrent.futures

    def run_share(share):
        failures, child = {}, None
        for number in share:
            if child is None or not child.alive():
                child = Child(workdir)
            outcome = child.run(number, time_limit, wall_limit)
            if outcome != "ok":
                failures[number] = outcome
        if child is not None:
            child.process.stdin.close()
            child.stop()
        confirmed = {}
        for number in failures:
            alone = Child(workdir)
            outcome = alone.run(number, time_limit, wall_limit)
            alone.stop()
            if outcome != "ok":
                confirmed[number] = outcome
        return confirmed

    shares = [numbers[index::workers] for index in range(workers)]
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        results = list(pool.map(run_share, shares))
    return {number: outcome for result in results for number, outcome in result.items()}


if __name__ == "__main__" and sys.argv[1:] == ["child"]:
    child()
