"""Shader sources: include expansion and the source-lines table the diagnostics map through."""
import pytest

from velk.opengl.glsl.glsl_reference_include import GlslReferenceInclude
from velk.opengl.glsl.shader_diagnostic import GlslException
from velk.opengl.glsl.shader_source import MAX_INCLUDE_DEPTH, load_shader_source

pytestmark = pytest.mark.no_gl

MAIN = "glsl_tests\\include_fs.glsl"
PALETTE = "glsl_tests\\lib\\palette.glsl"
CONSTANTS = "glsl_tests.palette_constants"


def test_includes_expand_once_with_their_origin_and_chain():
    source = load_shader_source(MAIN)
    from_main = [(MAIN, 1)]
    from_palette = [(MAIN, 1), (PALETTE, 1)]
    assert source.path == MAIN
    assert source.lines == [
        ("#version 330", MAIN, 0, []),
        ("// Colours shared by the test shaders.", PALETTE, 0, from_main),
        ("const vec4 PALETTE_RED = vec4(1.0, 0.0, 0.0, 1.0);", CONSTANTS, 0, from_palette),
        ("const vec4 PALETTE_UNUSED = vec4(0.0);", CONSTANTS, 1, from_palette),
        ("vec4 palette_color() {", PALETTE, 2, from_main),
        ("    return PALETTE_RED;", PALETTE, 3, from_main),
        ("}", PALETTE, 4, from_main),
        # The second include of the palette (written with a backslash) is dropped.
        ("out vec4 frag_color;", MAIN, 3, []),
        ("void main() {", MAIN, 4, []),
        ("    frag_color = palette_color();", MAIN, 5, []),
        ("}", MAIN, 6, []),
    ]
    assert source.text == "\n".join(line[0] for line in source.lines) + "\n"


def test_include_cycles_end_at_files_already_expanded():
    source = load_shader_source("glsl_tests\\cycle_fs.glsl")
    assert [(line[0], line[1]) for line in source.lines] == [
        ("#version 330", "glsl_tests\\cycle_fs.glsl"),
        ("// cycle a", "glsl_tests\\lib\\cycle_a.glsl"),
        ("// cycle b", "glsl_tests\\lib\\cycle_b.glsl"),
        ("float from_a() { return 1.0; }", "glsl_tests\\lib\\cycle_a.glsl"),
    ]


def test_registering_a_key_again_replaces_its_text():
    GlslReferenceInclude.add_include_text(CONSTANTS, "const vec4 PALETTE_RED = vec4(0.0, 1.0, 0.0, 1.0);")
    lines = load_shader_source(MAIN).lines
    assert lines[2] == ("const vec4 PALETTE_RED = vec4(0.0, 1.0, 0.0, 1.0);", CONSTANTS, 0,
                        [(MAIN, 1), (PALETTE, 1)])
    assert lines[3][1] == PALETTE


@pytest.mark.parametrize("path, report", [
    ("glsl_tests\\missing_include_fs.glsl",
     "Error in GLSL File:\n  File \"glsl_tests\\missing_include_fs.glsl\", line 2\n    #include \"lib/nowhere.glsl\"\n"
     "  include \"lib/nowhere.glsl\" is neither a registered include text nor a readable file"),
    ("glsl_tests\\registered_include_fs.glsl",
     "Error in GLSL File:\n  File \"glsl_tests\\registered_include_fs.glsl\", line 2\n"
     "  File \"glsl_tests.includes_a_file\", line 1\n    #include \"lib/palette.glsl\"\n"
     "  include \"lib/palette.glsl\" is not a registered include text"),
])
def test_unresolvable_includes_raise_with_the_chain(path, report):
    with pytest.raises(GlslException) as raised:
        load_shader_source(path)
    assert str(raised.value).startswith(report)


@pytest.fixture
def include_chain():
    """Registers a chain of texts, each including the next, from the text the registered-include shader
    includes (depth 1); removes them afterwards."""
    keys = []

    def register(depth):
        keys[:] = ["glsl_tests.includes_a_file"] + ["glsl_tests.chain_%d" % level for level in range(2, depth + 1)]
        for key, following in zip(keys, keys[1:]):
            GlslReferenceInclude.add_include_text(key, '#include "%s"' % following)
        GlslReferenceInclude.add_include_text(keys[-1], "const float DEEPEST = 1.0;")
        return keys

    yield register
    for key in keys[1:]:
        GlslReferenceInclude.remove_include_text(key)


def test_includes_nest_up_to_the_bound(include_chain):
    include_chain(MAX_INCLUDE_DEPTH)
    source = load_shader_source("glsl_tests\\registered_include_fs.glsl")
    deepest = [line for line in source.lines if line[0] == "const float DEEPEST = 1.0;"]
    assert len(deepest) == 1 and len(deepest[0][3]) == MAX_INCLUDE_DEPTH


@pytest.mark.parametrize("depth", [MAX_INCLUDE_DEPTH + 1, 50000])
def test_deeper_includes_raise_naming_the_chain(include_chain, depth):
    keys = include_chain(depth)
    with pytest.raises(GlslException) as raised:
        load_shader_source("glsl_tests\\registered_include_fs.glsl")
    chain = ['  File "glsl_tests\\registered_include_fs.glsl", line 2'] + [
        '  File "%s", line 1' % key for key in keys[:MAX_INCLUDE_DEPTH]]
    assert str(raised.value).splitlines() == ["Error in GLSL File:"] + chain + [
        '    #include "%s"' % keys[MAX_INCLUDE_DEPTH],
        '  include "%s" nests includes more than %d deep' % (keys[MAX_INCLUDE_DEPTH], MAX_INCLUDE_DEPTH)]


def test_a_missing_file_raises_file_not_found_naming_it():
    with pytest.raises(FileNotFoundError, match=r"glsl_tests/no_such_fs\.glsl"):
        load_shader_source("glsl_tests\\no_such_fs.glsl")


def test_a_shader_file_that_is_not_utf8_names_the_file_and_line(tmp_path):
    from velk.resource import add_search_path
    (tmp_path / "shaders").mkdir()
    (tmp_path / "shaders" / "latin1_fs.glsl").write_bytes(b"#version 330\r\n// caf\xe9\nvoid main() {}\n")
    add_search_path(str(tmp_path))
    with pytest.raises(ValueError) as raised:
        load_shader_source("latin1_fs.glsl")
    assert str(raised.value) == ("%s, line 2: not UTF-8 text: byte 0xe9 at offset 20: invalid continuation byte"
                                 % (tmp_path / "shaders" / "latin1_fs.glsl"))
