"""Programs built from real shader files on the real driver: introspection, uniform values, block
bindings, and the compile and link reports."""
import re
import struct
import sys

import numpy as np
import pytest
from OpenGL import GL

from quallo.matrix4f import Matrix4f
from quallo.vector2f import Vector2f
from quallo.vector3f import Vector3f
from quallo.vector4f import Vector4f
from velk.opengl.buffers.param_store import ParamStore
from velk.opengl.glsl.input_slot import InputSlot
from velk.opengl.glsl.program import Program, Uniform, UniformBlock, forget_block_bindings
from velk.opengl.glsl.shader_diagnostic import GlslException, ShaderDiagnostic
from tests.gl_drawing import RenderTarget
from tests.gl_queries import bound_buffer, integer

FULLSCREEN = "glsl_tests\\fullscreen_vs.glsl"


@pytest.fixture(autouse=True)
def no_program_left_current():
    yield
    GL.glUseProgram(0)


@pytest.fixture
def target():
    render_target = RenderTarget(4, 4)
    yield render_target
    render_target.release()


def draw(program, target):
    """One viewport-covering triangle with `program`; the colour of the target's pixels."""
    with target:
        program.use()
        GL.glDrawArrays(GL.GL_TRIANGLES, 0, 3)
    pixels = target.pixels()
    assert (pixels == pixels[0, 0]).all()
    return tuple(int(channel) for channel in pixels[0, 0])


def gl_value(program, name, count, kind=float):
    """What the GL program holds for uniform `name`, read back from the driver."""
    getter, ctype = {float: (GL.glGetUniformfv, GL.GLfloat), int: (GL.glGetUniformiv, GL.GLint),
                     "uint": (GL.glGetUniformuiv, GL.GLuint)}[kind]
    data = (ctype * count)()
    getter(program.gl_id, GL.glGetUniformLocation(program.gl_id, name), data)
    return list(data)


def components(value):
    """A uniform value as a flat tuple."""
    if isinstance(value, Matrix4f):
        return tuple(value.to_list())
    for vector_class, names in ((Vector2f, "xy"), (Vector3f, "xyz"), (Vector4f, "xyzw")):
        if isinstance(value, vector_class):
            return tuple(getattr(value, name) for name in names)
    return tuple(value) if isinstance(value, tuple) else (value,)


def test_inputs_are_the_active_vertex_inputs_by_location():
    program = Program("glsl_tests\\inputs_vs.glsl", "glsl_tests\\varying_color_fs.glsl")
    inputs = program.inputs
    assert all(isinstance(slot, InputSlot) for slot in inputs)
    assert [slot.location for slot in inputs] == sorted(slot.location for slot in inputs)
    by_name = {slot.name: (slot.location, slot.attribute_type) for slot in inputs}
    # a_unused feeds nothing, so the linker drops it.
    assert set(by_name) == {"a_position", "a_color", "a_weight"}
    assert by_name["a_weight"] == (5, GL.GL_FLOAT)
    assert by_name["a_position"][1] == GL.GL_FLOAT_VEC3 and by_name["a_color"][1] == GL.GL_FLOAT_VEC4
    for name, (location, _) in by_name.items():
        assert GL.glGetAttribLocation(program.gl_id, name) == location
    assert program.inputs is not program.inputs


ALL_TYPES = {
    "u_float": GL.GL_FLOAT, "u_vec2": GL.GL_FLOAT_VEC2, "u_vec3": GL.GL_FLOAT_VEC3, "u_vec4": GL.GL_FLOAT_VEC4,
    "u_mat2": GL.GL_FLOAT_MAT2, "u_mat3": GL.GL_FLOAT_MAT3, "u_mat4": GL.GL_FLOAT_MAT4, "u_int": GL.GL_INT,
    "u_ivec3": GL.GL_INT_VEC3, "u_uint": GL.GL_UNSIGNED_INT, "u_uvec2": GL.GL_UNSIGNED_INT_VEC2,
    "u_bool": GL.GL_BOOL, "u_bvec2": GL.GL_BOOL_VEC2, "u_sampler": GL.GL_SAMPLER_2D, "u_array": GL.GL_FLOAT,
}


@pytest.fixture(scope="module")
def all_types():
    return Program(FULLSCREEN, "glsl_tests\\all_types_fs.glsl")


def test_uniforms_are_the_active_default_block_uniforms(all_types):
    uniforms = all_types.uniforms
    assert {name: uniform.gl_type for name, uniform in uniforms.items()} == ALL_TYPES
    for name, uniform in uniforms.items():
        assert isinstance(uniform, Uniform) and uniform.name == name
        assert uniform.location == GL.glGetUniformLocation(all_types.gl_id, name)
    # The shader reads u_array[1] of three: the driver reports the elements up to the last one used.
    assert uniforms["u_array"].size == 2 and uniforms["u_float"].size == 1
    assert uniforms["u_sampler"].glsl_type == "sampler"
    assert all_types.uniforms is all_types.uniforms


def test_unknown_names_raise_key_error_and_tables_are_read_only(all_types):
    with pytest.raises(KeyError):
        all_types.uniforms["u_missing"]
    with pytest.raises(KeyError):
        all_types.uniform_blocks["MissingBlock"]
    with pytest.raises(TypeError):
        all_types.uniforms["u_float"] = None
    with pytest.raises(TypeError):
        Uniform()
    with pytest.raises(TypeError):
        UniformBlock()


def test_values_start_from_what_the_program_holds(all_types):
    initial = all_types.uniforms["u_vec2"].value
    assert isinstance(initial, Vector2f) and (initial.x, initial.y) == (0.25, 0.5)
    assert all_types.uniforms["u_int"].value == 0


SET_CASES = [
    # name, value, GL read-back kind, expected GL content
    ("u_float", 2.5, float, [2.5]),
    ("u_float", 3, float, [3.0]),
    ("u_vec2", Vector2f(1.0, 2.0), float, [1.0, 2.0]),
    ("u_vec2", (3, 4.5), float, [3.0, 4.5]),
    ("u_vec3", Vector3f(1.0, 2.0, 3.0), float, [1.0, 2.0, 3.0]),
    ("u_vec3", [1.5, 2.5, 3.5], float, [1.5, 2.5, 3.5]),
    ("u_vec4", Vector4f(0.1, 0.2, 0.3, 0.4), float, list(np.float32([0.1, 0.2, 0.3, 0.4]))),
    ("u_vec4", (1, 2, 3, 4), float, [1.0, 2.0, 3.0, 4.0]),
    ("u_mat2", (1, 2, 3, 4), float, [1.0, 2.0, 3.0, 4.0]),
    ("u_mat3", range(9), float, [float(k) for k in range(9)]),
    ("u_mat4", Matrix4f.from_list(range(16)), float, [float(k) for k in range(16)]),
    ("u_mat4", list(range(16, 32)), float, [float(k) for k in range(16, 32)]),
    ("u_int", -7, int, [-7]),
    ("u_int", 2.9, int, [2]),
    ("u_ivec3", (1, -2, 3), int, [1, -2, 3]),
    ("u_uint", 4000000000, "uint", [4000000000]),
    ("u_uvec2", (1, 2), "uint", [1, 2]),
    ("u_bool", "yes", int, [1]),
    ("u_bvec2", (0, 5), int, [0, 1]),
    ("u_sampler", 3, int, [3]),
    ("u_array", 1.5, float, [1.5]),
]


@pytest.mark.parametrize("name, value, kind, expected", SET_CASES)
def test_values_convert_by_type_and_apply_at_the_next_use(all_types, name, value, kind, expected):
    uniform = all_types.uniforms[name]
    all_types.use()
    before = gl_value(all_types, name, len(expected), kind)
    assert before != expected
    uniform.value = value
    assert gl_value(all_types, name, len(expected), kind) == before
    all_types.use()
    assert gl_value(all_types, name, len(expected), kind) == expected
    read = components(uniform.value)
    if kind == float:
        assert read == pytest.approx(tuple(expected))
    else:
        assert read == tuple(type(read[0])(item) for item in expected)
    # Put the program back the way the module fixture's other cases expect it.
    uniform.value = before if len(before) > 1 else before[0]
    all_types.use()


REFUSED_CASES = [
    ("u_float", "x", TypeError, "uniform 'u_float' (float) takes a number, not str"),
    ("u_vec2", Vector3f(), TypeError, "uniform 'u_vec2' (vec2) takes a Vector2f or 2 numbers, not Vector3f"),
    ("u_vec4", (1, 2, 3), TypeError, "uniform 'u_vec4' (vec4) takes a Vector4f or 4 numbers, not tuple"),
    ("u_vec4", "abcd", TypeError, "uniform 'u_vec4' (vec4) takes a Vector4f or 4 numbers, not str"),
    ("u_mat3", ["a"] * 9, TypeError, "uniform 'u_mat3' (mat3) takes 9 numbers, column after column, not list"),
    ("u_mat4", Vector4f(), TypeError,
     "uniform 'u_mat4' (mat4) takes a Matrix4f or 16 numbers, column after column, not Vector4f"),
    ("u_int", "1", TypeError, "uniform 'u_int' (int) takes an integer, not str"),
    ("u_int", 2 ** 31, OverflowError, "uniform 'u_int' (int): value too large to convert to GLint"),
    ("u_ivec3", (1, 2), TypeError, "uniform 'u_ivec3' (ivec3) takes 3 integers, not tuple"),
    ("u_uint", -1, OverflowError, "uniform 'u_uint' (uint): can't convert negative value to GLuint"),
    ("u_sampler", None, TypeError, "uniform 'u_sampler' (sampler) takes a texture unit number, not NoneType"),
]


@pytest.mark.parametrize("name, value, error, text", REFUSED_CASES)
def test_refused_values_name_the_uniform_and_change_nothing(all_types, name, value, error, text):
    uniform = all_types.uniforms[name]
    before = components(uniform.value)
    with pytest.raises(error) as raised:
        uniform.value = value
    assert str(raised.value) == text
    assert components(uniform.value) == before


@pytest.mark.parametrize("unit", [-1, "the driver's count", 2**20])
def test_a_sampler_takes_only_a_texture_unit_the_driver_has(all_types, unit):
    units = integer(GL.GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS)
    unit = units if unit == "the driver's count" else unit
    sampler = all_types.uniforms["u_sampler"]
    sampler.value = units - 1
    all_types.use()
    with pytest.raises(ValueError) as raised:
        sampler.value = unit
    assert str(raised.value) == ("uniform 'u_sampler' (sampler) takes a texture unit from 0 to %d, not %d"
                                 % (units - 1, unit))
    assert sampler.value == units - 1
    all_types.use()
    assert GL.glGetError() == GL.GL_NO_ERROR
    assert gl_value(all_types, "u_sampler", 1, int) == [units - 1]
    sampler.value = 0
    all_types.use()
    assert gl_value(all_types, "u_sampler", 1, int) == [0]


def test_types_a_program_cannot_set_are_listed_but_refuse_values():
    program = Program(FULLSCREEN, "glsl_tests\\double_fs.glsl")
    uniform = program.uniforms["u_dmat2"]
    assert uniform.gl_type == GL.GL_DOUBLE_MAT2 and uniform.value is None
    with pytest.raises(TypeError, match=r"^uniform 'u_dmat2' has GL type 0x8F46, which a Program cannot set$"):
        uniform.value = (1, 2, 3, 4)


def test_unchanged_values_make_no_gl_call():
    program = Program(FULLSCREEN, "glsl_tests\\color_fs.glsl")
    color, scale = program.uniforms["u_color"], program.uniforms["u_scale"]
    color.value = Vector4f(1.0, 0.0, 0.0, 1.0)
    program.use()
    # Change the GL program behind the Program's back: an upload would undo it.
    GL.glUniform4f(color.location, 0.0, 0.0, 1.0, 1.0)
    GL.glUniform1f(scale.location, 0.75)
    color.value = Vector4f(1.0, 0.0, 0.0, 1.0)
    scale.value = 0.5  # the shader's initial value, which the program already holds
    program.use()
    assert gl_value(program, "u_color", 4) == [0.0, 0.0, 1.0, 1.0]
    assert gl_value(program, "u_scale", 1) == [0.75]
    # A change undone before the next use is no change either.
    color.value = Vector4f(0.0, 1.0, 0.0, 1.0)
    color.value = Vector4f(1.0, 0.0, 0.0, 1.0)
    program.use()
    assert gl_value(program, "u_color", 4) == [0.0, 0.0, 1.0, 1.0]
    color.value = Vector4f(0.0, 1.0, 0.0, 1.0)
    program.use()
    assert gl_value(program, "u_color", 4) == [0.0, 1.0, 0.0, 1.0]


def test_drawing_uses_the_values_set_before_the_draw(target):
    program = Program(FULLSCREEN, "glsl_tests\\color_fs.glsl")
    program.uniforms["u_color"].value = Vector4f(1.0, 0.5, 0.0, 1.0)
    program.uniforms["u_scale"].value = 1.0
    assert draw(program, target) == (255, 128, 0, 255)
    assert integer(GL.GL_CURRENT_PROGRAM) == program.gl_id
    program.uniforms["u_scale"].value = 0.5
    assert draw(program, target) == (128, 64, 0, 128)


def test_a_geometry_stage_takes_part(target):
    program = Program(FULLSCREEN, "glsl_tests\\geometry_color_fs.glsl", "glsl_tests\\passthrough_gs.glsl")
    assert program.geometry_path == "glsl_tests\\passthrough_gs.glsl"
    program.uniforms["u_gs_color"].value = Vector4f(0.0, 1.0, 1.0, 1.0)
    assert draw(program, target) == (0, 255, 255, 255)


def uniform_store(*floats):
    store = ParamStore(16)
    store.set_float4_data(0, Vector4f(*floats))
    store.buffer_data()
    return store


def test_blocks_of_one_name_share_one_binding_point_across_programs():
    first = Program(FULLSCREEN, "glsl_tests\\blocks_fs.glsl")
    second = Program(FULLSCREEN, "glsl_tests\\blocks_fs.glsl")
    for program in (first, second):
        assert set(program.uniform_blocks) == {"TintBlock", "ShadeBlock"}
        for name, block in program.uniform_blocks.items():
            assert block.name == name and block.data_size == 16
            assert block.index == GL.glGetUniformBlockIndex(program.gl_id, name)
            binding = GL.GLint()
            GL.glGetActiveUniformBlockiv(program.gl_id, block.index, GL.GL_UNIFORM_BLOCK_BINDING, binding)
            assert binding.value == block.binding
    for name in ("TintBlock", "ShadeBlock"):
        assert first.uniform_blocks[name].binding == second.uniform_blocks[name].binding
    assert first.uniform_blocks["TintBlock"].binding != first.uniform_blocks["ShadeBlock"].binding


def test_more_programs_than_binding_points_each_draw_from_their_own_store(target):
    count = integer(GL.GL_MAX_UNIFORM_BUFFER_BINDINGS) + 10
    shade = uniform_store(0.0, 0.0, 0.0, 1.0)
    programs, stores = [], []
    for index in range(count):
        program = Program(FULLSCREEN, "glsl_tests\\blocks_fs.glsl")
        stores.append(uniform_store(index / 255.0, 0.0, 1.0 - index / 255.0, 0.0))
        program.uniform_blocks["TintBlock"].bind(stores[-1])
        program.uniform_blocks["ShadeBlock"].bind(shade)
        programs.append(program)
    for index in (0, count - 1, 1, count - 1, 0):
        assert draw(programs[index], target) == (index, 0, 255 - index, 255)


def test_each_program_draws_from_the_stores_bound_to_its_blocks(target):
    red, blue = Program(FULLSCREEN, "glsl_tests\\blocks_fs.glsl"), Program(FULLSCREEN, "glsl_tests\\blocks_fs.glsl")
    shade = uniform_store(0.0, 0.0, 0.0, 1.0)
    red.uniform_blocks["TintBlock"].bind(uniform_store(1.0, 0.0, 0.0, 0.0))
    blue.uniform_blocks["TintBlock"].bind(uniform_store(0.0, 0.0, 1.0, 0.0))
    for program in (red, blue):
        program.uniform_blocks["ShadeBlock"].bind(shade)
    assert draw(red, target) == (255, 0, 0, 255)
    assert draw(blue, target) == (0, 0, 255, 255)
    assert draw(red, target) == (255, 0, 0, 255)


def test_bind_attaches_and_use_binds_only_a_changed_store():
    program = Program(FULLSCREEN, "glsl_tests\\blocks_fs.glsl")
    block = program.uniform_blocks["TintBlock"]
    first, second = uniform_store(1.0, 0.0, 0.0, 1.0), uniform_store(0.0, 1.0, 0.0, 1.0)
    first_id = bound_buffer(first, GL.GL_UNIFORM_BUFFER_BINDING)
    second_id = bound_buffer(second, GL.GL_UNIFORM_BUFFER_BINDING)

    def at_binding():
        return int(GL.glGetIntegeri_v(GL.GL_UNIFORM_BUFFER_BINDING, block.binding))

    GL.glBindBufferBase(GL.GL_UNIFORM_BUFFER, block.binding, 0)
    block.bind(first)
    assert block.param_store is first and at_binding() == 0
    program.use()
    assert at_binding() == first_id
    # Clear the point behind the block's back: binding the same store again must not rebind it.
    GL.glBindBufferBase(GL.GL_UNIFORM_BUFFER, block.binding, 0)
    block.bind(first)
    program.use()
    assert at_binding() == 0
    # Told that GL code of its own bound there, the program binds its store again.
    forget_block_bindings()
    program.use()
    assert at_binding() == first_id
    block.bind(second)
    program.use()
    assert at_binding() == second_id


def test_bind_refuses_none_and_stores_smaller_than_the_block():
    block = Program(FULLSCREEN, "glsl_tests\\blocks_fs.glsl").uniform_blocks["TintBlock"]
    with pytest.raises(TypeError, match="needs a ParamStore, not None"):
        block.bind(None)
    with pytest.raises(ValueError, match=r"^a parameter store of 12 bytes is too small for uniform block "
                                         r"'TintBlock', whose members end at byte 16$"):
        block.bind(ParamStore(12))
    assert block.param_store is None


def test_a_store_as_long_as_the_members_binds_although_the_driver_pads_the_block():
    # The scene block ends with two floats after a vec3: the driver rounds its size up to 224 bytes,
    # yet every member lies in the 212 bytes of the stage setup's store.
    import velk.opengl.stage_setup as stage_setup
    program = Program(FULLSCREEN, "glsl_tests\\stage_block_fs.glsl")
    block = program.uniform_blocks["StageSetupBlock"]
    assert block.used_size == 212 < block.data_size
    store = stage_setup.StageSetup().param_store
    block.bind(store)
    assert block.param_store is store
    with pytest.raises(ValueError):
        block.bind(ParamStore(208))


def names_in_use():
    """The shader and program names the driver holds now. Names are handed out lowest free first, so a
    leaked one may sit below names that objects of earlier tests still hold."""
    return {name for name in range(1, 1024) if GL.glIsProgram(name) or GL.glIsShader(name)}


def gl_names_after(before):
    """Shader and program names in use now that were not in `before`."""
    return sorted(names_in_use() - before)


def test_a_compile_error_in_mesas_form_names_the_file_and_maps_the_log():
    before = names_in_use()
    with pytest.raises(GlslException) as raised:
        Program(FULLSCREEN, "glsl_tests\\broken_fs.glsl")
    report = raised.value.args[0]
    assert isinstance(report, str)
    assert re.match(r'^fragment shader "glsl_tests\\broken_fs\.glsl" failed to compile:\n'
                    r"  0:3\(\d+\): error: `undeclared_value' undeclared\n"
                    r'    File "glsl_tests\\lib\\broken\.glsl", line 2, included from "glsl_tests\\broken_fs\.glsl", '
                    r"line 2\n"
                    r"      return vec4\(undeclared_value\);", report), report
    assert "`undeclared_value' undeclared" in raised.value.log
    assert gl_names_after(before) == []


def test_a_log_line_that_fits_the_grammar_becomes_the_diagnostic():
    before = names_in_use()
    # Mesa quotes the #error text, "(6) : error C0001: ...", which fits the grammar; line 6 of the
    # expanded text is line 4 of the included palette.
    with pytest.raises(GlslException) as raised:
        Program(FULLSCREEN, "glsl_tests\\diagnostic_fs.glsl")
    diagnostic = raised.value.args[0]
    assert isinstance(diagnostic, ShaderDiagnostic)
    assert str(raised.value) == (
        "Error in GLSL File:\n"
        "  File \"glsl_tests\\diagnostic_fs.glsl\", line 2\n"
        "  File \"glsl_tests\\lib\\palette.glsl\", line 4\n"
        "    return PALETTE_RED;\n"
        "  error C0001 palette lookup refused")
    assert "preprocessor error: #error (6) : error C0001" in raised.value.log
    assert gl_names_after(before) == []


def test_a_link_error_names_the_files_and_quotes_the_log():
    before = names_in_use()
    with pytest.raises(GlslException) as raised:
        Program(FULLSCREEN, "glsl_tests\\no_main_fs.glsl")
    assert str(raised.value) == ('program "glsl_tests\\fullscreen_vs.glsl", "glsl_tests\\no_main_fs.glsl" '
                                 "failed to link:\n  error: fragment shader lacks `main'")
    assert gl_names_after(before) == []


def test_missing_files_and_paths_raise():
    with pytest.raises(FileNotFoundError):
        Program("glsl_tests\\no_such_vs.glsl", "glsl_tests\\color_fs.glsl")
    with pytest.raises(TypeError):
        Program(None, "glsl_tests\\color_fs.glsl")
    with pytest.raises(GlslException, match="is neither a registered include text nor a readable file"):
        Program(FULLSCREEN, "glsl_tests\\missing_include_fs.glsl")


@pytest.mark.parametrize("fragment", ["glsl_tests\\all_types_fs.glsl", "glsl_tests\\blocks_fs.glsl"])
def test_destroying_a_program_deletes_its_gl_program_and_releases_its_uniforms(fragment):
    program = Program(FULLSCREEN, fragment)
    name = program.gl_id
    held = list(program.uniforms.values()) + list(program.uniform_blocks.values())
    assert GL.glIsProgram(name) and held
    del program
    assert not GL.glIsProgram(name)
    # Only the list above holds them now (and getrefcount's own argument).
    assert [sys.getrefcount(held[index]) for index in range(len(held))] == [2] * len(held)


def test_use_and_apply_pending_are_what_a_context_calls(tmp_path, target):
    from tests.cython_snippet import build_module
    module = build_module("program_client", """
from velk.opengl.glsl.program cimport Program

def apply(Program program, bint already_current):
    if already_current:
        program.apply_pending()
    else:
        program.use()
    return program.gl_id
""", tmp_path)
    program = Program(FULLSCREEN, "glsl_tests\\color_fs.glsl")
    program.uniforms["u_color"].value = Vector4f(0.0, 0.0, 1.0, 1.0)
    program.uniforms["u_scale"].value = 1.0
    with target:
        assert module.apply(program, False) == program.gl_id
        GL.glDrawArrays(GL.GL_TRIANGLES, 0, 3)
    assert tuple(target.pixels()[0, 0]) == (0, 0, 255, 255)
    program.uniforms["u_color"].value = Vector4f(1.0, 1.0, 0.0, 1.0)
    with target:
        module.apply(program, True)
        GL.glDrawArrays(GL.GL_TRIANGLES, 0, 3)
    assert tuple(target.pixels()[0, 0]) == (255, 255, 0, 255)
