"""Pass setups: the raster configuration, program and vertex array of one draw call."""
import pytest

from velk.opengl.buffers.vertex_array import VertexArray, VertexDescription
from velk.opengl.glsl.program import Program
from velk.opengl.pass_setup import PassSetup
from velk.opengl.raster_config.raster_config import RasterConfig

pytestmark = pytest.mark.usefixtures("test_shaders")


def new_parts():
    return (RasterConfig(), Program("glsl_tests\\fullscreen_vs.glsl", "glsl_tests\\color_fs.glsl"),
            VertexArray(VertexDescription(), None))


@pytest.fixture(scope="module")
def parts():
    return new_parts()


def held(pass_setup):
    return pass_setup.raster_config, pass_setup.program, pass_setup.vertex_array


def test_arguments_by_position_or_keyword_build_the_same_pass_setup(parts):
    config, program, vertex_array = parts
    for pass_setup in (PassSetup(config, program, vertex_array),
                       PassSetup(vertex_array=vertex_array, program=program, raster_config=config),
                       PassSetup(config, program, vertex_array=vertex_array)):
        held_parts = held(pass_setup)
        assert all(mine is given for mine, given in zip(held_parts, parts))
    assert held(PassSetup(None, None, None)) == (None, None, None)


COUNT = "__cinit__() takes exactly 3 positional arguments (%d given)"
INCORRECT = "Argument '%s' has incorrect type (expected %s, got %s)"
CONFIG_CLASS = "velk.opengl.raster_config.raster_config.RasterConfig"
PROGRAM_CLASS = "velk.opengl.glsl.program.Program"
ARRAY_CLASS = "velk.opengl.buffers.vertex_array.VertexArray"


@pytest.mark.parametrize("positional, keywords, text", [
    ("cp", {}, COUNT % 2),
    ("cpvv", {}, COUNT % 4),
    ("c", {"vertex_array": "v"}, COUNT % 1),
    ("cpvv", {"other": "v"}, COUNT % 4),
    ("cpv", {"other": "v"}, "__cinit__() got an unexpected keyword argument 'other'"),
    ("cpv", {"program": "p"}, "__cinit__() got multiple values for keyword argument 'program'"),
    ("pcv", {}, INCORRECT % ("raster_config", CONFIG_CLASS, PROGRAM_CLASS)),
    ("ccv", {}, INCORRECT % ("program", PROGRAM_CLASS, CONFIG_CLASS)),
    ("cpc", {}, INCORRECT % ("vertex_array", ARRAY_CLASS, CONFIG_CLASS)),
    ("c", {"program": "c", "vertex_array": "c"}, INCORRECT % ("program", PROGRAM_CLASS, CONFIG_CLASS)),
])
def test_argument_errors(parts, positional, keywords, text):
    objects = dict(zip("cpv", parts))
    with pytest.raises(TypeError) as raised:
        PassSetup(*[objects[key] for key in positional], **{name: objects[key] for name, key in keywords.items()})
    assert str(raised.value) == text


def test_non_string_keywords_are_refused(parts):
    with pytest.raises(TypeError, match=r"^__cinit__\(\) keywords must be strings$"):
        PassSetup(*parts, **{1: 2})


@pytest.mark.parametrize("name, index", [("raster_config", 0), ("program", 1), ("vertex_array", 2)])
def test_properties_hold_replace_and_type_check(parts, name, index):
    pass_setup = PassSetup(*parts)
    assert getattr(pass_setup, name) is parts[index]
    replacement = new_parts()[index]
    setattr(pass_setup, name, replacement)
    assert getattr(pass_setup, name) is replacement
    wrong = parts[(index + 1) % 3]
    with pytest.raises(TypeError, match=r"^Cannot convert [\w.]+ to [\w.]+$"):
        setattr(pass_setup, name, wrong)
    assert getattr(pass_setup, name) is replacement
    with pytest.raises(NotImplementedError, match="^__del__$"):
        delattr(pass_setup, name)
    setattr(pass_setup, name, None)
    assert getattr(pass_setup, name) is None


def test_a_context_reads_the_three_fields_through_the_layout(parts, tmp_path):
    from tests.cython_snippet import build_module
    module = build_module("pass_setup_reader", """
from velk.opengl.pass_setup cimport PassSetup

def read(PassSetup pass_setup):
    return (pass_setup.raster_config.rasterization_mode, pass_setup.program.gl_id, pass_setup.vertex_array.gl_id)
""", tmp_path)
    config, program, vertex_array = parts
    assert module.read(PassSetup(config, program, vertex_array)) == (
        config.rasterization_mode, program.gl_id, vertex_array.gl_id)
