"""Shader-compiler log lines mapped back to the source files they refer to.

The compiled text is an expansion of several files; the caller passes a source-lines table that says
where each line of that text came from, and the diagnostic reports the file, its line and the chain
of files that included it.
"""
import re

MSG_REGEX_STRING = r"\((?P<linenumber>\d+)\)\s:\s(?P<type>\w+)\s(?P<code>\w\d+):\s(?P<message>.*$)"
MSG_REGEX = re.compile(MSG_REGEX_STRING)


cdef class ShaderDiagnostic:
    """One compiler message with the file and line it belongs to and a ready-made report."""

    # Built in __cinit__, so neither a subclass's __init__ nor __new__ leaves a diagnostic without its
    # report. The four message parts are stripped, so None is refused for them up front.
    def __cinit__(self, list parents, str original_file, int absolute_line_number, str local_file,
                 int local_line_number, str message_type not None, str message_code not None,
                 str message not None, str source_code not None):
        self.parents = parents
        self.original_file = original_file
        self.absolute_line_number = absolute_line_number
        self.local_file = local_file
        self.local_line_number = local_line_number
        self.message_type = message_type.strip()
        self.message_code = message_code.strip()
        self.message = message.strip()
        self.source_code = source_code.strip()
        self.report_text = glsl_error_report(
            parents, self.local_file, self.local_line_number, self.source_code,
            "{0} {1} {2}".format(self.message_type, self.message_code, self.message))

    def __repr__(self):
        return self.report_text

    property local_line_number:
        def __get__(self):
            return self.local_line_number

    property message_type:
        def __get__(self):
            return self.message_type

    property message_code:
        def __get__(self):
            return self.message_code

    property message:
        def __get__(self):
            return self.message

    property local_file:
        def __get__(self):
            return self.local_file

    property shader_code_line:
        def __get__(self):
            return self.source_code


cdef str glsl_error_report(list parents, str file_name, int line, str source_text, str message):
    report = ["Error in GLSL File:\n"]
    for parent in parents:
        report.append("  File \"{0}\", line {1}\n".format(parent[0], parent[1] + 1))
    report.append("  File \"{0}\", line {1}\n".format(file_name, line + 1))
    report.append("    {0}\n".format(source_text))
    report.append("  " + message)
    return "".join(report)


cpdef ShaderDiagnostic create_shader_diagnostic_from_string(str message_line, str source_path,
                                                            list source_lines):
    cdef int line_index
    cdef str source_text
    cdef str local_file
    cdef int local_line
    match = MSG_REGEX.search(message_line)
    if not match:
        return None
    groups = match.groupdict()
    # The log counts from 1; the table from 0.
    line_index = int(groups["linenumber"]) - 1
    message_type = groups["type"]
    message_code = groups["code"]
    message = groups["message"]
    if line_index < 0:
        print(message_type, message_code, message)
    try:
        source_text = source_lines[line_index][0]
        local_file = source_lines[line_index][1]
        local_line = source_lines[line_index][2]
        parents = source_lines[line_index][3]
    except IndexError as error:
        print("Index Error finding Line Number:", line_index, error)
        source_text = ""
        local_file = ""
        local_line = 0
        parents = []
    return ShaderDiagnostic(parents, source_path, line_index, local_file, local_line, message_type,
                            message_code, message, source_text)


class GlslException(Exception):
    def __init__(self, shader_diagnostic):
        Exception.__init__(self, shader_diagnostic)
