"""Input slots: immutable (name, location, GL type) records of a program's active vertex inputs."""
import pytest

from velk.opengl.glsl.input_slot import InputSlot

pytestmark = pytest.mark.no_gl


@pytest.mark.parametrize("arguments, expected", [
    (("a_position", 0, 0x8B51), ("a_position", 0, 0x8B51)),
    ((None, 0, 0), (None, 0, 0)),
    (("a_color", 4294967295, 4294967295), ("a_color", 4294967295, 4294967295)),
    (("a_color", 2.9, 5126.7), ("a_color", 2, 5126)),
    (("a_color", True, 12345), ("a_color", 1, 12345)),
])
def test_fields_are_stored_as_given(arguments, expected):
    slot = InputSlot(*arguments)
    assert (slot.name, slot.location, slot.attribute_type) == expected


@pytest.mark.parametrize("arguments, error, text", [
    ((b"a_position", 0, 0), TypeError, "Expected str, got bytes"),
    ((type("Name", (str,), {})("a"), 0, 0), TypeError, "Expected str, got Name"),
    (("a", -1, 0), OverflowError, "can't convert negative value to GLuint"),
    (("a", 0, -1), OverflowError, "can't convert negative value to GLenum"),
    (("a", 4294967296, 0), OverflowError, None),
    (("a", "0", 0), TypeError, "an integer is required"),
    # The name is checked first, then the location, then the type.
    ((1, -1, -1), TypeError, "Expected str, got int"),
    (("a", -1, -1), OverflowError, "can't convert negative value to GLuint"),
])
def test_bad_arguments_raise_in_order(arguments, error, text):
    with pytest.raises(error) as raised:
        InputSlot(*arguments)
    if text is not None:
        assert str(raised.value) == text


def test_keywords_and_arity():
    slot = InputSlot(attribute_type=5126, location=3, name="a_weight")
    assert (slot.name, slot.location, slot.attribute_type) == ("a_weight", 3, 5126)
    with pytest.raises(TypeError):
        InputSlot("a", 0)


@pytest.mark.parametrize("attribute", ["name", "location", "attribute_type"])
def test_fields_cannot_be_changed(attribute):
    slot = InputSlot("a_position", 1, 5126)
    with pytest.raises(AttributeError):
        setattr(slot, attribute, 2)
    with pytest.raises(AttributeError):
        delattr(slot, attribute)
    assert (slot.name, slot.location, slot.attribute_type) == ("a_position", 1, 5126)
