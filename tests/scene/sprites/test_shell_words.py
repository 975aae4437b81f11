"""Words split as a POSIX shell splits them: the same words, and the same refusals, as the standard
library's shlex.split, which typeface descriptors have always been read with."""
import random
import shlex

import pytest

from velk.scene.sprites.shell_words import split_words

pytestmark = pytest.mark.no_gl

# (text, words); a refusal is ValueError with shlex's message.
CASES = [
    ("", []),
    (" \t\r\n ", []),
    ("id=65 x=1", ["id=65", "x=1"]),
    ("  id=65\t\tx=1  ", ["id=65", "x=1"]),
    # Only space, tab, CR and LF separate words; other blanks belong to the word.
    ("a\x0bb a\x0cb a\u00a0b a\u2028b", ["a\x0bb", "a\x0cb", "a\u00a0b", "a\u2028b"]),
    ('file="my page.png"', ["file=my page.png"]),
    ("file='my page.png' id=0", ["file=my page.png", "id=0"]),
    ("a'b c'd", ["ab cd"]),
    ('a"b"\'c\'d', ["abcd"]),
    # Empty quotes make an empty word, alone or as a value.
    ("'' \"\" x=''", ["", "", "x="]),
    # Outside quotes a backslash takes the next character as it is, blanks and quotes included.
    (r"a\ b \'x \"y \\z \q", ["a b", "'x", '"y', "\\z", "q"]),
    # In double quotes it escapes only a double quote or a backslash and stays before anything else.
    (r'"a\"b" "c\\d" "e\qf" "\ "', ['a"b', "c\\d", "e\\qf", "\\ "]),
    # In single quotes it is an ordinary character, and a double quote is too.
    (r"'a\b' 'x\' '\"'", ["a\\b", "x\\", '\\"']),
    ("'a\"b' \"a'b\"", ['a"b', "a'b"]),
    ("k=a=b=c", ["k=a=b=c"]),
    ("\u00c4=\U0001f600 'z\x00z'", ["\u00c4=\U0001f600", "z\x00z"]),
    ("'open", ValueError("No closing quotation")),
    ('x="open', ValueError("No closing quotation")),
    ('"escaped quote\\"', ValueError("No closing quotation")),
    ("trailing\\", ValueError("No escaped character")),
    ('"trailing\\', ValueError("No escaped character")),
]


def shell_split(text):
    try:
        return split_words(text)
    except ValueError as error:
        return error


def same(result, expected):
    if isinstance(expected, ValueError):
        return type(result) is ValueError and str(result) == str(expected)
    return result == expected


@pytest.mark.parametrize("text, expected", CASES)
def test_words_and_refusals(text, expected):
    assert same(shell_split(text), expected)
    # The table itself states what shlex gives.
    try:
        standard = shlex.split(text)
    except ValueError as error:
        standard = error
    assert same(standard, expected)


def test_agrees_with_shlex_on_every_mix_of_quotes_escapes_and_blanks():
    """Short texts over the characters that matter, each one compared: the rules interact (an escape
    inside double quotes next to a closing quote, a blank after an escape...), so many mixes are tried."""
    rng = random.Random(5)
    alphabet = "ab= \t'\"\\\x0b"
    for _ in range(20000):
        text = "".join(rng.choice(alphabet) for _ in range(rng.randint(0, 14)))
        try:
            standard = shlex.split(text)
        except ValueError as error:
            standard = error
        assert same(shell_split(text), standard), repr(text)


def test_only_a_string_is_split():
    for not_text in (None, b"a b", 1):
        with pytest.raises(TypeError):
            split_words(not_text)
