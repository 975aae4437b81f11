"""Shader files and include texts that the program tests build from."""
import pytest

from velk.opengl.glsl.glsl_reference_include import GlslReferenceInclude

INCLUDE_TEXTS = {
    "glsl_tests.palette_constants":
        "const vec4 PALETTE_RED = vec4(1.0, 0.0, 0.0, 1.0);\nconst vec4 PALETTE_UNUSED = vec4(0.0);",
    "glsl_tests.tint_block": "layout(std140) uniform TintBlock {\n    vec4 tint;\n} tint_block;",
    "glsl_tests.includes_a_file": '#include "lib/palette.glsl"',
}


@pytest.fixture(autouse=True)
def include_texts(test_shaders):
    """The test shaders and the include texts they use, registered for one test and removed after it."""
    for key, text in INCLUDE_TEXTS.items():
        GlslReferenceInclude.add_include_text(key, text)
    yield
    for key in INCLUDE_TEXTS:
        GlslReferenceInclude.remove_include_text(key)
