import pytest
from OpenGL import GL

from tests.gl_queries import integer
from velk.opengl.buffers.texture import Texture2D, TextureArray2D
from velk.opengl.texture_unit import TextureSampler, TextureUnits


def bound(unit, binding=GL.GL_TEXTURE_BINDING_2D):
    previous = integer(GL.GL_ACTIVE_TEXTURE)
    GL.glActiveTexture(GL.GL_TEXTURE0 + unit)
    name = integer(binding)
    GL.glActiveTexture(previous)
    return name



def bound_sampler(unit):
    previous = integer(GL.GL_ACTIVE_TEXTURE)
    GL.glActiveTexture(GL.GL_TEXTURE0 + unit)
    name = integer(GL.GL_SAMPLER_BINDING)
    GL.glActiveTexture(previous)
    return name


@pytest.fixture
def units():
    """Texture units of a fresh record; GL's bindings are put back to nothing afterwards."""
    yield TextureUnits()
    for unit in range(4):
        GL.glActiveTexture(GL.GL_TEXTURE0 + unit)
        GL.glBindTexture(GL.GL_TEXTURE_2D, 0)
        GL.glBindTexture(GL.GL_TEXTURE_2D_ARRAY, 0)
        GL.glBindSampler(unit, 0)
    GL.glActiveTexture(GL.GL_TEXTURE0)


def test_sampler_holds_its_parameters_in_gl():
    sampler = TextureSampler(GL.GL_LINEAR_MIPMAP_LINEAR, GL.GL_LINEAR, GL.GL_CLAMP, GL.GL_REPEAT, 4.0)
    assert GL.glIsSampler(sampler.gl_id)
    for pname, value in [(GL.GL_TEXTURE_MIN_FILTER, GL.GL_LINEAR_MIPMAP_LINEAR),
                         (GL.GL_TEXTURE_MAG_FILTER, GL.GL_LINEAR),
                         (GL.GL_TEXTURE_WRAP_S, GL.GL_CLAMP),
                         (GL.GL_TEXTURE_WRAP_T, GL.GL_REPEAT)]:
        assert GL.glGetSamplerParameteriv(sampler.gl_id, pname) == value
    assert GL.glGetSamplerParameterfv(sampler.gl_id, GL.GL_TEXTURE_MAX_ANISOTROPY) == 4.0
    assert sampler.max_anisotropy == 4.0
    name = sampler.gl_id
    del sampler
    assert not GL.glIsSampler(name)


def test_sampler_anisotropy_is_clamped_to_the_driver_and_refused_below_one():
    largest = float(GL.glGetFloatv(GL.GL_MAX_TEXTURE_MAX_ANISOTROPY))
    sampler = TextureSampler(GL.GL_LINEAR, GL.GL_LINEAR, GL.GL_REPEAT, GL.GL_REPEAT, largest * 4)
    assert sampler.max_anisotropy == largest
    assert GL.glGetSamplerParameterfv(sampler.gl_id, GL.GL_TEXTURE_MAX_ANISOTROPY) == largest
    with pytest.raises(ValueError, match="at least 1.0"):
        TextureSampler(GL.GL_LINEAR, GL.GL_LINEAR, GL.GL_REPEAT, GL.GL_REPEAT, 0.5)


def test_set_texture_binds_on_its_unit_and_leaves_other_targets(units):
    plain, layered = Texture2D(1, 1), TextureArray2D(1, 1, 2, None)
    units.set_texture(3, plain)
    units.set_texture(3, layered)
    assert bound(3) == plain.gl_id
    assert bound(3, GL.GL_TEXTURE_BINDING_2D_ARRAY) == layered.gl_id
    assert bound(0) == 0
    assert integer(GL.GL_ACTIVE_TEXTURE) == GL.GL_TEXTURE3


def test_set_texture_skips_a_bind_that_changes_nothing(units):
    texture, other = Texture2D(1, 1), Texture2D(1, 1)
    units.set_texture(1, texture)
    units.set_texture(0, other)
    # Behind the record's back: a redundant call must not reach GL, so this binding survives.
    GL.glActiveTexture(GL.GL_TEXTURE1)
    GL.glBindTexture(GL.GL_TEXTURE_2D, other.gl_id)
    GL.glActiveTexture(GL.GL_TEXTURE0)
    units.set_texture(1, texture)
    assert bound(1) == other.gl_id
    # invalidate() forgets the record, so the next call binds again.
    units.invalidate()
    units.set_texture(1, texture)
    assert bound(1) == texture.gl_id


def test_a_recycled_texture_name_is_bound_again(units):
    first = Texture2D(1, 1)
    units.set_texture(0, first)
    name = first.gl_id
    del first
    assert bound(0) == 0  # GL unbinds what it deletes
    second = Texture2D(1, 1)
    assert second.gl_id == name  # the driver hands out the freed name again
    units.set_texture(0, second)
    assert bound(0) == name


def test_sampler_attach_and_detach_skip_redundant_binds(units):
    sampler = TextureSampler(GL.GL_NEAREST, GL.GL_NEAREST, GL.GL_REPEAT, GL.GL_REPEAT)
    units.set_texture_sampler(2, sampler)
    assert bound_sampler(2) == sampler.gl_id
    GL.glBindSampler(2, 0)
    units.set_texture_sampler(2, sampler)
    assert bound_sampler(2) == 0
    GL.glBindSampler(2, sampler.gl_id)
    units.set_texture_sampler(2, None)
    assert bound_sampler(2) == 0


def test_a_recycled_sampler_name_is_bound_again(units):
    first = TextureSampler(GL.GL_NEAREST, GL.GL_NEAREST, GL.GL_REPEAT, GL.GL_REPEAT)
    units.set_texture_sampler(0, first)
    name = first.gl_id
    del first
    second = TextureSampler(GL.GL_LINEAR, GL.GL_LINEAR, GL.GL_REPEAT, GL.GL_REPEAT)
    assert second.gl_id == name
    units.set_texture_sampler(0, second)
    assert bound_sampler(0) == name


def test_units_refuse_what_they_cannot_bind(units):
    with pytest.raises(IndexError):
        units.set_texture(units.unit_count, Texture2D(1, 1))
    with pytest.raises(IndexError):
        units.set_texture_sampler(units.unit_count, None)
    with pytest.raises(OverflowError, match="GLuint"):
        units.set_texture(-1, Texture2D(1, 1))
    with pytest.raises(TypeError):
        units.set_texture(0, None)
    with pytest.raises(TypeError, match="incorrect type"):
        units.set_texture(0, "texture")
    assert units.unit_count == integer(GL.GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS)
