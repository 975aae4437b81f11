"""Every reader of image files, handed the hostile files of tests.image_mutations.

A child process (`python3 -m tests.hostile_images child`) makes a headless context, then reads cases
from stdin, one a line: number, path, the layer's width and height, and what the readers must make of
the file ("loaded", "refused" or "either"). For each it writes "start N", calls every reader on the
file, and writes "done N ok" or "done N bad: what went wrong"; a crash or hang shows as a "start"
without its "done". The readers: image_size, read_image for each number of channels,
Texture2D.from_file, and load_layer_from_file into a layer of the seed's size.

Each call must either succeed with a size within bounds, the one image_size gives, and pixels of the
right length, or raise ValueError or OSError whose message names the file. Anything else is a bad
outcome: another exception (MemoryError too: a size within bounds fits in the address-space cap, and
anything larger is refused from the header), a message without the path, a GL error left pending, a
file that lacks pixel data loaded all the same, or a valid image refused.

The child's address space is capped, so that a reader that allocates what the header claims meets the
cap in this process as it would on a small machine. Under AddressSanitizer, which reserves terabytes of
address space for its shadow memory, no cap can be set: ASan's allocator limits stand in for it.
`run_cases` restarts a child after a crash or a hang and runs every failing case once more alone in a
fresh child, so that a failure is the case's own.

`python3 -m tests.hostile_images LABEL ...` runs the cases labelled, each alone, and names the files of
those that fail.
"""
import gc
import os
import resource
import sys

from tests import hostile_calls
from tests.hostile_calls import pending_gl_errors

ADDRESS_SPACE = 4 << 30
CHANNELS = (1, 2, 3, 4)
# Under ASan: an allocation larger than any bounded image needs returns NULL instead of aborting, as
# malloc does at the address-space cap, and so does any once the process holds this much.
ASAN_LIMITS = "allocator_may_return_null=1:max_allocation_size_mb=4096:soft_rss_limit_mb=8192"


def under_asan():
    """Whether this process runs with AddressSanitizer loaded (tools/run asan says so)."""
    return os.environ.get("VELK_ASAN") == "1" or "libasan" in os.environ.get("LD_PRELOAD", "")


# Against hangs: the seconds of CPU a case may use. The slowest case that holds, an 8192 x 8192 PNG read
# into four results and a texture, takes about 4 s on an idle 8-core machine, and 7.5 s while 12 other
# processes churn memory beside the fuzz: load stretches even CPU time, as cores, caches and memory
# bandwidth are shared. The limit leaves it eight times that. A case that never ends still fails: at the
# limit, or, using no CPU, at the wall-clock backstop (hostile_calls.WALL_FACTOR times the limit).
# Under ASan the slowest, a progressive 16384 x 16384 JPEG whose coefficients ASan's allocator maps and
# poisons on every decode, takes about 7 s idle and 18 s so loaded.
TIME_LIMIT = 300.0 if under_asan() else 60.0


def described(error):
    return "%s: %s" % (type(error).__name__, str(error)[:300].replace("\n", " "))


class FileCheck:
    """The readers' answers to one file, and what is wrong with them."""

    def __init__(self, path, GL):
        self.path, self.GL = path, GL
        self.problems, self.loaded, self.refusals = [], [], {}

    def attempt(self, name, call):
        """What `call` returns, or None when it raises; a refusal other than the one allowed is noted."""
        try:
            result = call()
        except (ValueError, OSError) as error:
            self.refusals[name] = described(error)
            if self.path not in str(error):
                self.problems.append("%s refused without naming the file: %s" % (name, described(error)))
            return None
        except Exception as error:  # noqa: B902 - any other exception is what the check looks for
            self.problems.append("%s raised %s" % (name, described(error)))
            return None
        self.loaded.append(name)
        return result

    def check_size(self, name, width, height, size, largest):
        if not (isinstance(width, int) and isinstance(height, int)
                and 1 <= width <= largest and 1 <= height <= largest):
            self.problems.append("%s gave a size of %r x %r" % (name, width, height))
        elif size is not None and (width, height) != size:
            self.problems.append("%s gave %d x %d where image_size gave %d x %d" % ((name, width, height) + size))

    def check_gl(self, name):
        errors = pending_gl_errors(self.GL)
        if errors:
            self.problems.append("%s left GL errors pending: %s" % (name, ", ".join(errors)))


def check_file(path, layer_size, expect, GL):
    """Problems of the readers with the file at `path` (an empty list when they all behave)."""
    from velk.image_file import MAX_IMAGE_SIDE, image_size, read_image
    from velk.opengl.buffers.texture import Texture2D, TextureArray2D
    check = FileCheck(path, GL)
    size = check.attempt("image_size", lambda: image_size(path))
    if size is not None:
        if not (isinstance(size, tuple) and len(size) == 2):
            check.problems.append("image_size gave %r" % (size,))
            size = None
        else:
            check.check_size("image_size", size[0], size[1], None, MAX_IMAGE_SIDE)
    for channels in CHANNELS:
        name = "read_image(%d)" % channels
        image = check.attempt(name, lambda: read_image(path, channels))
        if image is None:
            continue
        check.check_size(name, image.width, image.height, size, MAX_IMAGE_SIDE)
        if image.channels != channels or len(image.tobytes()) != image.width * image.height * channels:
            check.problems.append("%s gave %d channels and %d bytes for %d x %d pixels" % (
                name, image.channels, len(image.tobytes()), image.width, image.height))
        del image
    pending_gl_errors(GL)
    texture = check.attempt("Texture2D.from_file", lambda: Texture2D.from_file(path))
    if texture is not None:
        check.check_size("Texture2D.from_file", texture.width, texture.height, size,
                         GL.glGetIntegerv(GL.GL_MAX_TEXTURE_SIZE))
        del texture
    check.check_gl("Texture2D.from_file")
    try:
        layers = TextureArray2D(layer_size[0], layer_size[1], 1)
    except Exception as error:  # noqa: B902
        check.problems.append("no layer of %d x %d to load into: %s" % (layer_size + (described(error),)))
        layers = None
    if layers is not None:
        pending_gl_errors(GL)
        check.attempt("load_layer_from_file", lambda: layers.load_layer_from_file(0, path))
        if "load_layer_from_file" in check.loaded and size is not None and size != tuple(layer_size):
            check.problems.append("load_layer_from_file took a %d x %d image into a %d x %d layer"
                                  % (size + tuple(layer_size)))
        layers = None
        check.check_gl("load_layer_from_file")
    decoded = [name for name in check.loaded if name != "image_size"]  # which reads the header alone
    if expect == "refused" and decoded:
        check.problems.append("%s loaded a file that lacks pixel data" % ", ".join(decoded))
    if expect == "loaded":
        # A layer of another size refuses the image for that alone.
        readers = ["image_size"] + ["read_image(%d)" % channels for channels in CHANNELS] + ["Texture2D.from_file"]
        if size == tuple(layer_size):
            readers.append("load_layer_from_file")
        refusing = [name for name in readers if name not in check.loaded]
        if refusing:
            check.problems.append("%s refused a valid image (%s)"
                                  % (", ".join(refusing), check.refusals.get(refusing[0], "raised")))
    return check.problems


def child():
    """Run the cases read from stdin; report on stdout (see the module's doc)."""
    if not under_asan():
        resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))
    os.environ.setdefault("PYOPENGL_PLATFORM", "egl")
    from OpenGL import GL
    from velk.host import HeadlessContext
    context = HeadlessContext()
    # Imported before the first case, so that no case pays for it.
    import velk.image_file  # noqa: F401
    import velk.opengl.buffers.texture  # noqa: F401
    report = sys.stdout
    sys.stdout = sys.stderr = open(os.devnull, "w")
    sys.unraisablehook = lambda unraisable: None
    report.write("ready\n")
    report.flush()
    for line in sys.stdin:
        number, path, width, height, expect = line.rstrip("\n").split("\t")
        report.write("start %s\n" % number)
        report.flush()
        context.make_current()
        problems = check_file(path, (int(width), int(height)), expect, GL)
        gc.collect()
        report.write("done %s %s\n" % (number, "bad: " + "; ".join(problems) if problems else "ok"))
        report.flush()


class Child(hostile_calls.Child):
    MODULE = "tests.hostile_images"

    def __init__(self, workdir):
        environment = dict(os.environ)
        if under_asan():
            environment["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), ASAN_LIMITS]))
        super().__init__(workdir, environment)
        self.cases_run = 0

    def run(self, number, path, case, time_limit, wall_limit=None):
        """'ok', 'bad: ...', 'crash (...)' or 'hang (...)' for one case (the limits as for
        hostile_calls.Child.result)."""
        self.cases_run += 1
        request = "%d\t%s\t%d\t%d\t%s" % (number, path, case.layer[0], case.layer[1], case.expect or "either")
        return self.result(number, request, time_limit, wall_limit)


def case_path(workdir, number, case):
    from tests.image_mutations import file_name
    return os.path.join(workdir, "%05d-%s" % (number, file_name(case.label, case.kind)))


def run_cases(cases, numbers, workdir, time_limit, workers=1, wall_limit=None):
    """{case number: failure} for the cases among `numbers` whose readers crash, hang or misbehave;
    `time_limit` counts CPU seconds, `wall_limit` is the backstop (see hostile_calls.Child.result).
    Failing cases keep their files in `workdir` (named after their labels); the others' are removed."""
    import concurrent.futures

    def run_alone(number, path):
        alone = Child(workdir)
        try:
            return alone.run(number, path, cases[number], time_limit, wall_limit)
        finally:
            alone.stop()

    def run_share(share):
        suspects, child = {}, None
        for number in share:
            path = case_path(workdir, number, cases[number])
            with open(path, "wb") as f:
                f.write(cases[number].make())
            if child is None or not child.alive():
                child = Child(workdir)
            outcome = child.run(number, path, cases[number], time_limit, wall_limit)
            if outcome == "ok":
                os.remove(path)
            else:
                suspects[number] = (outcome, child.cases_run)
        if child is not None:
            child.process.stdin.close()
            child.stop()
        confirmed = {}
        for number, (outcome, position) in suspects.items():
            path = case_path(workdir, number, cases[number])
            alone = run_alone(number, path) if position > 1 else outcome
            if alone != "ok":
                confirmed[number] = alone
            elif not outcome.startswith("hang"):
                # Passing alone, failing after other cases: something the earlier calls left behind
                # (memory, GL state) broke this one, a fault all the same. A hang there is put down to
                # the machine: load stretches even CPU time (cores and caches shared), and wall-clock
                # time far more.
                confirmed[number] = "%s, only after %d other cases in the same child" % (outcome, position - 1)
            else:
                os.remove(path)
        return confirmed

    shares = [numbers[index::workers] for index in range(workers)]
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        results = list(pool.map(run_share, shares))
    return {number: outcome for result in results for number, outcome in result.items()}


def main(labels):
    """Run the cases of the labels given, each alone, and print their outcomes; a failing case's file
    is kept, and named."""
    import tempfile
    from tests.image_mutations import make_cases
    cases = make_cases()
    numbers = [number for number, case in enumerate(cases) if case.label in labels]
    workdir = tempfile.mkdtemp(prefix="velk-hostile-images-")
    failed = 0
    for number in numbers:
        outcome = run_cases(cases, [number], workdir, TIME_LIMIT).get(number)
        failed += outcome is not None
        print("%s: %s" % (cases[number].label, "ok" if outcome is None else "%s\n  file: %s" % (
            outcome, case_path(workdir, number, cases[number]))))
    for label in set(labels) - {cases[number].label for number in numbers}:
        print("%s: no such case" % label)
    return 1 if failed or len(numbers) < len(labels) else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["child"]:
        child()
    else:
        sys.exit(main(sys.argv[1:]))
