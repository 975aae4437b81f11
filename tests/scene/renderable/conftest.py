import pytest

from tests.scene.renderable.sky_scene import build_internals


@pytest.fixture(scope="session")
def sky_internals(tmp_path_factory):
    """The private fields of AirShell, AirShellParamStore and Stars, reached as a cimporting module does."""
    return build_internals(tmp_path_factory.mktemp("sky_internals"))
