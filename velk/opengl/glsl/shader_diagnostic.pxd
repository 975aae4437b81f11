# One shader-compiler log line mapped back to the file and line it came from.
cdef class ShaderDiagnostic:
    cdef list parents
    cdef str original_file
    cdef int absolute_line_number
    cdef str local_file
    cdef int local_line_number
    cdef str message_type
    cdef str message_code
    cdef str message
    cdef str source_code
    cdef str report_text

# A diagnostic for `message_line`, or None when the line is none. `source_lines` holds one entry
# (text, file, zero-based line in file, include chain) per line of the compiled text.
cpdef ShaderDiagnostic create_shader_diagnostic_from_string(str message_line, str source_path,
                                                            list source_lines)

# The report of an error in GLSL source, the one form every such report takes: the include chain
# `parents` ((file, zero-based line) pairs, outermost first), then the file and zero-based line at
# fault, that line's text and the message.
cdef str glsl_error_report(list parents, str file_name, int line, str source_text, str message)
