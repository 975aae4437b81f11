"""Where tests find their shader files ("glsl_tests\\..." below tests/opengl/glsl/shaders/). Prefer the
`test_shaders` fixture, which removes the root again after the session; a root added inside a test is
removed after that test."""
import os

TEST_SHADER_ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "opengl", "glsl")


def use_test_shaders():
    """Let Program find the test shaders: "glsl_tests\\..." below tests/opengl/glsl/shaders/."""
    from velk.resource import add_search_path, search_roots
    if TEST_SHADER_ROOT not in search_roots():
        add_search_path(TEST_SHADER_ROOT)
