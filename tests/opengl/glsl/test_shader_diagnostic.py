"""Shader diagnostics: the log-line grammar, the mapping through the source-lines table, the report."""
import re

import pytest

from velk.opengl.glsl import shader_diagnostic
from velk.opengl.glsl.shader_diagnostic import GlslException, ShaderDiagnostic, create_shader_diagnostic_from_string

pytestmark = pytest.mark.no_gl

# Entry k of the compiled text came from "file_k" line 100 + k (zero-based), so a diagnostic's local
# line tells which entry it was mapped through.
TABLE = [("  line %d text  " % k, "file_%d" % k, 100 + k, []) for k in range(10)]

ACCEPTED = [
    # line, (entry index, type, code, message)
    ("0(5) : error C0000: syntax error", (4, "error", "C0000", "syntax error")),
    ("(1) : warning W1234: unused variable", (0, "warning", "W1234", "unused variable")),
    ("ERROR: 12(3) : error C1: text before the parenthesis", (2, "error", "C1", "text before the parenthesis")),
    ("0(5) : error 1234: a code of digits only", (4, "error", "1234", "a code of digits only")),
    ("0(5) : error_kind C0: underscores in the type", (4, "error_kind", "C0", "underscores in the type")),
    ("0(5)\t:\terror\tC0:\ttabs as the single whitespace", (4, "error", "C0", "tabs as the single whitespace")),
    ("0(5) : error C0000:    blanks begin the message   ", (4, "error", "C0000", "blanks begin the message")),
    ("0(5) : error C0000: first (7) : error C7: second", (4, "error", "C0000", "first (7) : error C7: second")),
    ("0(5) : error C0000: one line break at the end\n", (4, "error", "C0000", "one line break at the end")),
    ("an earlier line\n0(6) : error C0000: on the last line", (5, "error", "C0000", "on the last line")),
    ("0:8(1): preprocessor error: #error (3) : error C0001: Mesa quoting #error",
     (2, "error", "C0001", "Mesa quoting #error")),
]

REFUSED = [
    "",
    "error C0000: no line number",
    "0(x) : error C0000: no digits in the parenthesis",
    "0(5): error C0000: colon right after the parenthesis",
    "0(5)  : error C0000: two blanks before the colon",
    "0(5) :  error C0000: two blanks after the colon",
    "0(5) : error  C0000: two blanks before the code",
    "0(5) : error CC0000: two letters in the code",
    "0(5) : error C0000a: a letter after the digits",
    "0(5) : error C: no digits in the code",
    "0(5) : error C0000 no colon after the code",
    "0(5) : error C0000:no blank after the colon",
    "0(5) : error C0000: on the first line\nof two",
    "0:4(11): error: `x' undeclared",  # Mesa's own form
]


@pytest.mark.parametrize("line, expected", ACCEPTED)
def test_accepted_lines_map_through_the_table(line, expected, capsys):
    entry, message_type, code, message = expected
    diagnostic = create_shader_diagnostic_from_string(line, "main.glsl", TABLE)
    assert (diagnostic.message_type, diagnostic.message_code, diagnostic.message) == (message_type, code, message)
    assert diagnostic.local_line_number == 100 + entry
    assert diagnostic.local_file == "file_%d" % entry
    assert diagnostic.shader_code_line == "line %d text" % entry
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize("line", REFUSED)
def test_refused_lines_give_none_and_print_nothing(line, capsys):
    assert create_shader_diagnostic_from_string(line, "main.glsl", TABLE) is None
    # A line that does not match never looks at the table.
    assert create_shader_diagnostic_from_string(line, "main.glsl", None) is None
    assert capsys.readouterr().out == ""


def test_pattern_text_is_the_published_grammar():
    assert shader_diagnostic.MSG_REGEX_STRING == (
        r"\((?P<linenumber>\d+)\)\s:\s(?P<type>\w+)\s(?P<code>\w\d+):\s(?P<message>.*$)")
    assert len(shader_diagnostic.MSG_REGEX_STRING) == 77
    assert shader_diagnostic.MSG_REGEX.pattern == shader_diagnostic.MSG_REGEX_STRING


def test_each_call_parses_with_the_current_module_pattern(monkeypatch):
    """A host may swap the grammar for its driver's log format."""
    monkeypatch.setattr(shader_diagnostic, "MSG_REGEX", re.compile(
        r"^\d+:(?P<linenumber>\d+)\(\d+\): (?P<type>\w+) (?P<code>\w\d+): (?P<message>.*$)"))
    diagnostic = create_shader_diagnostic_from_string("0:3(7): error C0: swapped grammar", "main.glsl", TABLE)
    assert (diagnostic.local_line_number, diagnostic.message) == (102, "swapped grammar")
    assert create_shader_diagnostic_from_string("0(3) : error C0: old grammar", "main.glsl", TABLE) is None


def test_report_lists_the_include_chain_then_the_line():
    table = [("#version 330", "main.glsl", 0, []),
             ("  vec4 c = undefined;  ", "lib\\colors.glsl", 6,
              [("main.glsl", 1), ("lib\\common.glsl", 3)])]
    diagnostic = create_shader_diagnostic_from_string("0(2) : error C1008: undefined variable", "main.glsl", table)
    assert repr(diagnostic) == (
        "Error in GLSL File:\n"
        "  File \"main.glsl\", line 2\n"
        "  File \"lib\\common.glsl\", line 4\n"
        "  File \"lib\\colors.glsl\", line 7\n"
        "    vec4 c = undefined;\n"
        "  error C1008 undefined variable")
    assert str(diagnostic) == repr(diagnostic)
    exception = GlslException(diagnostic)
    assert exception.args == (diagnostic,)
    assert str(exception) == repr(diagnostic)


def test_line_zero_prints_and_takes_the_last_entry(capsys):
    diagnostic = create_shader_diagnostic_from_string("0(0) : error C0000: at zero", "main.glsl", TABLE)
    assert capsys.readouterr().out == "error C0000 at zero\n"
    assert diagnostic.local_line_number == 109
    assert diagnostic.shader_code_line == "line 9 text"


def test_line_zero_with_an_empty_table_prints_both_and_has_no_location(capsys):
    diagnostic = create_shader_diagnostic_from_string("0(0) : error C0000: nowhere", "main.glsl", [])
    assert capsys.readouterr().out == (
        "error C0000 nowhere\nIndex Error finding Line Number: -1 list index out of range\n")
    assert (diagnostic.local_file, diagnostic.local_line_number, diagnostic.shader_code_line) == ("", 0, "")


def test_line_beyond_the_table_prints_and_reports_without_a_location(capsys):
    diagnostic = create_shader_diagnostic_from_string("0(11) : error C0000: past the end", "main.glsl", TABLE)
    assert capsys.readouterr().out == "Index Error finding Line Number: 10 list index out of range\n"
    assert repr(diagnostic) == "Error in GLSL File:\n  File \"\", line 1\n    \n  error C0000 past the end"


@pytest.mark.parametrize("entry", [[], ("text", "file"), ("text", "file", 3)])
def test_entries_too_short_take_the_index_error_path(entry, capsys):
    diagnostic = create_shader_diagnostic_from_string("0(1) : error C0: short", "main.glsl", [entry])
    assert capsys.readouterr().out.startswith("Index Error finding Line Number: 0 ")
    assert (diagnostic.local_file, diagnostic.local_line_number) == ("", 0)


@pytest.mark.parametrize("source_lines, error, text", [
    (None, TypeError, "'NoneType' object is not subscriptable"),
    ([None], TypeError, "'NoneType' object is not subscriptable"),
    ([5], TypeError, "'int' object is not subscriptable"),
    ([(7, "file", 0, [])], TypeError, "Expected str, got int"),
    ([("text", b"file", 0, [])], TypeError, "Expected str, got bytes"),
    ([("text", "file", "zero", [])], TypeError, "an integer is required"),
    ([("text", "file", 0, ())], TypeError, "Argument 'parents' has incorrect type (expected list, got tuple)"),
    ([("text", "file", 0, [("parent",)])], IndexError, "tuple index out of range"),
])
def test_bad_table_entries_raise(source_lines, error, text):
    with pytest.raises(error) as raised:
        create_shader_diagnostic_from_string("0(1) : error C0: bad entry", "main.glsl", source_lines)
    assert str(raised.value) == text


def test_a_log_number_beyond_32_bits_overflows(capsys):
    # The zero-based number is what must fit: 2147483648 still gives the largest signed 32-bit value.
    diagnostic = create_shader_diagnostic_from_string("0(2147483648) : error C0: far", "main.glsl", TABLE)
    assert capsys.readouterr().out.startswith("Index Error finding Line Number: 2147483647 ")
    assert diagnostic.local_line_number == 0
    with pytest.raises(OverflowError):
        create_shader_diagnostic_from_string("0(2147483649) : error C0: far", "main.glsl", TABLE)


class Text(str):
    pass


class Lines(list):
    pass


@pytest.mark.parametrize("arguments, name", [
    ((Text("0(1) : error C0: x"), "main.glsl", TABLE), "message_line"),
    (("0(1) : error C0: x", Text("main.glsl"), TABLE), "source_path"),
    (("0(1) : error C0: x", "main.glsl", Lines(TABLE)), "source_lines"),
    ((b"0(1) : error C0: x", "main.glsl", TABLE), "message_line"),
])
def test_arguments_must_be_exactly_str_and_list(arguments, name):
    with pytest.raises(TypeError, match="Argument '%s' has incorrect type" % name):
        create_shader_diagnostic_from_string(*arguments)


def test_function_takes_keywords_and_documents_its_signature():
    diagnostic = create_shader_diagnostic_from_string(
        source_lines=TABLE, source_path="main.glsl", message_line="0(3) : error C0: keywords")
    assert diagnostic.local_line_number == 102
    assert create_shader_diagnostic_from_string.__doc__.startswith(
        "create_shader_diagnostic_from_string(str message_line, str source_path, list source_lines)"
        " -> ShaderDiagnostic")


def test_constructor_strips_the_message_parts_but_not_the_files():
    diagnostic = ShaderDiagnostic(parents=[], original_file=" main.glsl ", absolute_line_number=3.7,
                                  local_file=" lib.glsl ", local_line_number=4.9, message_type=" error ",
                                  message_code=" C7 ", message=" text ", source_code="  x;  ")
    assert (diagnostic.message_type, diagnostic.message_code, diagnostic.message) == ("error", "C7", "text")
    assert diagnostic.shader_code_line == "x;"
    assert diagnostic.local_file == " lib.glsl "
    assert diagnostic.local_line_number == 4
    assert repr(diagnostic) == "Error in GLSL File:\n  File \" lib.glsl \", line 5\n    x;\n  error C7 text"


@pytest.mark.parametrize("parents, error", [(None, TypeError), ([5], TypeError), ([("file", "3")], TypeError)])
def test_constructor_refuses_unusable_parents(parents, error):
    with pytest.raises(error):
        ShaderDiagnostic(parents, "main.glsl", 0, "lib.glsl", 0, "error", "C0", "text", "x;")


@pytest.mark.parametrize("index, name", [(5, "message_type"), (6, "message_code"), (7, "message"),
                                         (8, "source_code")])
def test_constructor_refuses_none_for_the_stripped_parts(index, name):
    arguments = [[], "main.glsl", 0, "lib.glsl", 0, "error", "C0", "text", "x;"]
    arguments[index] = None
    with pytest.raises(TypeError, match=r"^Argument '%s' has incorrect type \(expected str, got NoneType\)$" % name):
        ShaderDiagnostic(*arguments)


def test_a_table_entry_without_text_is_refused():
    with pytest.raises(TypeError, match=r"^Argument 'source_code' has incorrect type \(expected str, got NoneType\)$"):
        create_shader_diagnostic_from_string("0(1) : error C0: x", "main.glsl", [(None, None, 0, [])])


def test_properties_are_read_only_and_subclasses_build_the_same_way():
    class Annotated(ShaderDiagnostic):
        pass
    diagnostic = Annotated([], "main.glsl", 0, "lib.glsl", 1, "error", "C0", "text", "x;")
    assert repr(diagnostic).endswith("error C0 text")
    with pytest.raises(AttributeError):
        diagnostic.message = "changed"


def test_every_diagnostic_is_built_from_the_nine_values():
    """No way around the constructor leaves a diagnostic without its report."""
    class Relabelled(ShaderDiagnostic):
        def __init__(self, *args):
            pass
    with pytest.raises(TypeError, match=r"takes exactly 9 positional arguments \(1 given\)$"):
        Relabelled("only a message")
    with pytest.raises(TypeError, match=r"takes exactly 9 positional arguments \(0 given\)$"):
        ShaderDiagnostic.__new__(ShaderDiagnostic)
    assert repr(Relabelled([], "main.glsl", 0, "lib.glsl", 1, "error", "C0", "text", "x;")).endswith("error C0 text")


def test_exception_takes_exactly_one_argument():
    with pytest.raises(TypeError, match=r"^__init__\(\) takes exactly 2 positional arguments \(1 given\)$"):
        GlslException()
    with pytest.raises(TypeError, match=r"^__init__\(\) takes exactly 2 positional arguments \(3 given\)$"):
        GlslException("one", "two")
    assert GlslException(shader_diagnostic="plain").args == ("plain",)
    assert GlslException.__module__ == "velk.opengl.glsl.shader_diagnostic"
    assert GlslException.__init__.__doc__.startswith("GlslException.__init__(self, shader_diagnostic)")


def test_exported_function_and_layout_reach_cimporting_modules(tmp_path):
    from tests.cython_snippet import build_module
    module = build_module("diagnostic_client", """
from velk.opengl.glsl.shader_diagnostic cimport ShaderDiagnostic, create_shader_diagnostic_from_string

def diagnose(line, table):
    cdef ShaderDiagnostic diagnostic = create_shader_diagnostic_from_string(line, "main.glsl", table)
    if diagnostic is None:
        return None
    return (diagnostic.original_file, diagnostic.absolute_line_number, diagnostic.parents,
            diagnostic.report_text)
""", tmp_path)
    parents = [("main.glsl", 0)]
    original, absolute, held_parents, report = module.diagnose("0(2) : error C0: x", [("a", "f", 0, []),
                                                                                     ("b", "g", 1, parents)])
    assert (original, absolute) == ("main.glsl", 1)
    assert held_parents is parents
    assert report.startswith("Error in GLSL File:\n  File \"main.glsl\", line 1\n  File \"g\", line 2\n")
    assert module.diagnose("no diagnostic", None) is None
