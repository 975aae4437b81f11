import os

import pytest

from velk import resource

pytestmark = pytest.mark.no_gl


@pytest.fixture
def roots(tmp_path):
    """Two host roots, the newer searched first; both removed again afterwards."""
    older, newer = tmp_path / "older", tmp_path / "newer"
    for root in (older, newer):
        (root / "shaders" / "stars").mkdir(parents=True)
        (root / "textures" / "stars").mkdir(parents=True)
    resource.add_search_path(str(older))
    resource.add_search_path(str(newer))
    yield older, newer
    resource.remove_search_path(str(older))
    resource.remove_search_path(str(newer))


def test_host_roots_come_first_newest_first(roots):
    older, newer = roots
    (older / "shaders" / "stars" / "a.glsl").write_text("old")
    assert resource.get_path("shaders\\stars\\a.glsl") == str(older / "shaders" / "stars" / "a.glsl")
    (newer / "shaders" / "stars" / "a.glsl").write_text("new")
    assert resource.get_path("shaders\\stars\\a.glsl") == str(newer / "shaders" / "stars" / "a.glsl")
    assert resource.search_roots()[:2] == [str(newer), str(older)]
    assert resource.search_roots()[-1] == resource.BUNDLED_ROOT


def test_texture_paths_lie_below_textures(roots):
    older, _ = roots
    (older / "textures" / "stars" / "map.png").write_bytes(b"")
    assert resource.get_texture_path("stars\\map.png") == str(older / "textures" / "stars" / "map.png")


def test_a_path_found_nowhere_resolves_under_the_bundled_root_and_fails_to_open(roots):
    path = resource.get_path("shaders\\nowhere\\missing.glsl")
    assert path == os.path.join(resource.BUNDLED_ROOT, "shaders", "nowhere", "missing.glsl")
    with pytest.raises(FileNotFoundError, match="missing.glsl"):
        open(path)


@pytest.mark.parametrize("call", [resource.get_path, resource.get_texture_path, resource.add_search_path,
                                  resource.remove_search_path])
@pytest.mark.parametrize("argument", [None, b"shaders", 3])
def test_paths_must_be_strings(call, argument):
    with pytest.raises(TypeError):
        call(argument)


def test_removing_a_root_never_added_is_ignored(tmp_path):
    before = resource.search_roots()
    resource.remove_search_path(str(tmp_path))
    assert resource.search_roots() == before
