# GL types and entry points, declared once for every module.
#
# Everything comes from GLEW's header so that the types keep their GL names in conversion errors
# ("can't convert negative value to GLuint") and calls go through GLEW's shared function pointers.
# The handful of GL 1.x calls (glReadPixels, glReadBuffer, glViewport, glPushAttrib, glPopAttrib and the
# other fixed 1.1 entry points) are exported by the system GL library itself; glew.h declares them too.
# Enumerants live in glconst.pxd.

cdef extern from "GL/glew.h" nogil:
    ctypedef unsigned int GLenum
    ctypedef unsigned int GLuint
    ctypedef unsigned int GLbitfield
    ctypedef int GLint
    ctypedef int GLsizei
    ctypedef unsigned char GLboolean
    ctypedef unsigned char GLubyte
    ctypedef signed char GLbyte
    ctypedef float GLfloat
    ctypedef float GLclampf
    ctypedef double GLdouble
    ctypedef double GLclampd
    ctypedef char GLchar
    ctypedef void GLvoid
    ctypedef ptrdiff_t GLsizeiptr
    ctypedef ptrdiff_t GLintptr

    GLboolean glewExperimental
    GLenum glewInit()
    const GLubyte* glewGetErrorString(GLenum error)
    # extensions found by glewInit
    GLboolean GLEW_EXT_texture_filter_anisotropic
    GLboolean GLEW_ARB_texture_filter_anisotropic

    # state
    GLenum glGetError()
    void glEnable(GLenum cap)
    void glDisable(GLenum cap)
    GLboolean glIsEnabled(GLenum cap)
    void glEnablei(GLenum cap, GLuint index)
    void glDisablei(GLenum cap, GLuint index)
    void glGetIntegerv(GLenum pname, GLint* data)
    void glGetFloatv(GLenum pname, GLfloat* data)
    void glGetDoublev(GLenum pname, GLdouble* data)
    void glGetBooleanv(GLenum pname, GLboolean* data)
    void glGetIntegeri_v(GLenum target, GLuint index, GLint* data)
    const GLubyte* glGetString(GLenum name)
    void glFinish()
    void glFlush()
    void glPushAttrib(GLbitfield mask)
    void glPopAttrib()
    void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
    void glScissor(GLint x, GLint y, GLsizei width, GLsizei height)
    void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
    void glClearDepth(GLclampd depth)
    void glClearStencil(GLint s)
    void glClear(GLbitfield mask)
    void glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha)
    void glDepthMask(GLboolean flag)
    void glDepthFunc(GLenum func)
    void glDepthRange(GLclampd near, GLclampd far)
    void glBlendFunc(GLenum sfactor, GLenum dfactor)
    void glBlendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha)
    void glBlendEquation(GLenum mode)
    void glBlendEquationSeparate(GLenum modeRGB, GLenum modeAlpha)
    void glBlendColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
    void glCullFace(GLenum mode)
    void glFrontFace(GLenum mode)
    void glPolygonMode(GLenum face, GLenum mode)
    void glPolygonOffset(GLfloat factor, GLfloat units)
    void glPointSize(GLfloat size)
    void glLineWidth(GLfloat width)
    void glPrimitiveRestartIndex(GLuint index)
    void glStencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask)
    void glStencilOpSeparate(GLenum face, GLenum sfail, GLenum dpfail, GLenum dppass)
    void glStencilMaskSeparate(GLenum face, GLuint mask)
    void glPixelStorei(GLenum pname, GLint param)

    # buffers
    void glGenBuffers(GLsizei n, GLuint* buffers)
    void glDeleteBuffers(GLsizei n, const GLuint* buffers)
    GLboolean glIsBuffer(GLuint buffer)
    void glBindBuffer(GLenum target, GLuint buffer)
    void glBindBufferBase(GLenum target, GLuint index, GLuint buffer)
    void glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
    void glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
    void glGetBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, void* data)
    void glGetBufferParameteriv(GLenum target, GLenum pname, GLint* params)
    void* glMapBufferRange(GLenum target, GLintptr offset, GLsizeiptr length, GLbitfield access)
    GLboolean glUnmapBuffer(GLenum target)

    # vertex arrays and draws
    void glGenVertexArrays(GLsizei n, GLuint* arrays)
    void glDeleteVertexArrays(GLsizei n, const GLuint* arrays)
    GLboolean glIsVertexArray(GLuint array)
    void glBindVertexArray(GLuint array)
    void glEnableVertexAttribArray(GLuint index)
    void glDisableVertexAttribArray(GLuint index)
    void glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                               const void* pointer)
    void glVertexAttribIPointer(GLuint index, GLint size, GLenum type, GLsizei stride, const void* pointer)
    void glDrawArrays(GLenum mode, GLint first, GLsizei count)
    void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)

    # shaders and programs
    GLuint glCreateShader(GLenum type)
    void glDeleteShader(GLuint shader)
    void glShaderSource(GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length)
    void glCompileShader(GLuint shader)
    void glGetShaderiv(GLuint shader, GLenum pname, GLint* params)
    void glGetShaderInfoLog(GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* infoLog)
    GLuint glCreateProgram()
    void glDeleteProgram(GLuint program)
    GLboolean glIsProgram(GLuint program)
    void glAttachShader(GLuint program, GLuint shader)
    void glDetachShader(GLuint program, GLuint shader)
    void glLinkProgram(GLuint program)
    void glUseProgram(GLuint program)
    void glGetProgramiv(GLuint program, GLenum pname, GLint* params)
    void glGetProgramInfoLog(GLuint program, GLsizei bufSize, GLsizei* length, GLchar* infoLog)
    void glBindAttribLocation(GLuint program, GLuint index, const GLchar* name)
    void glBindFragDataLocation(GLuint program, GLuint color, const GLchar* name)
    GLint glGetAttribLocation(GLuint program, const GLchar* name)
    void glGetActiveAttrib(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size,
                           GLenum* type, GLchar* name)
    GLint glGetUniformLocation(GLuint program, const GLchar* name)
    void glGetActiveUniform(GLuint program, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size,
                            GLenum* type, GLchar* name)
    void glGetActiveUniformsiv(GLuint program, GLsizei uniformCount, const GLuint* uniformIndices,
                               GLenum pname, GLint* params)
    void glGetUniformIndices(GLuint program, GLsizei uniformCount, const GLchar* const* uniformNames,
                             GLuint* uniformIndices)
    GLuint glGetUniformBlockIndex(GLuint program, const GLchar* uniformBlockName)
    void glGetActiveUniformBlockiv(GLuint program, GLuint uniformBlockIndex, GLenum pname, GLint* params)
    void glGetActiveUniformBlockName(GLuint program, GLuint uniformBlockIndex, GLsizei bufSize,
                                     GLsizei* length, GLchar* uniformBlockName)
    void glUniformBlockBinding(GLuint program, GLuint uniformBlockIndex, GLuint uniformBlockBinding)
    void glUniform1i(GLint location, GLint v0)
    void glUniform2i(GLint location, GLint v0, GLint v1)
    void glUniform3i(GLint location, GLint v0, GLint v1, GLint v2)
    void glUniform4i(GLint location, GLint v0, GLint v1, GLint v2, GLint v3)
    void glUniform1ui(GLint location, GLuint v0)
    void glUniform1f(GLint location, GLfloat v0)
    void glUniform2f(GLint location, GLfloat v0, GLfloat v1)
    void glUniform3f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2)
    void glUniform4f(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3)
    void glUniform1fv(GLint location, GLsizei count, const GLfloat* value)
    void glUniform2fv(GLint location, GLsizei count, const GLfloat* value)
    void glUniform3fv(GLint location, GLsizei count, const GLfloat* value)
    void glUniform4fv(GLint location, GLsizei count, const GLfloat* value)
    void glUniform1iv(GLint location, GLsizei count, const GLint* value)
    void glUniform2iv(GLint location, GLsizei count, const GLint* value)
    void glUniform3iv(GLint location, GLsizei count, const GLint* value)
    void glUniform4iv(GLint location, GLsizei count, const GLint* value)
    void glUniform1uiv(GLint location, GLsizei count, const GLuint* value)
    void glUniform2uiv(GLint location, GLsizei count, const GLuint* value)
    void glUniform3uiv(GLint location, GLsizei count, const GLuint* value)
    void glUniform4uiv(GLint location, GLsizei count, const GLuint* value)
    void glUniformMatrix2fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
    void glUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
    void glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
    void glGetUniformfv(GLuint program, GLint location, GLfloat* params)
    void glGetUniformiv(GLuint program, GLint location, GLint* params)
    void glGetUniformuiv(GLuint program, GLint location, GLuint* params)

    # textures and samplers
    void glGenTextures(GLsizei n, GLuint* textures)
    void glDeleteTextures(GLsizei n, const GLuint* textures)
    GLboolean glIsTexture(GLuint texture)
    void glBindTexture(GLenum target, GLuint texture)
    void glActiveTexture(GLenum texture)
    void glTexParameteri(GLenum target, GLenum pname, GLint param)
    void glTexParameterf(GLenum target, GLenum pname, GLfloat param)
    void glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                      GLint border, GLenum format, GLenum type, const void* pixels)
    void glTexImage3D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                      GLsizei depth, GLint border, GLenum format, GLenum type, const void* pixels)
    void glTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width,
                         GLsizei height, GLenum format, GLenum type, const void* pixels)
    void glTexSubImage3D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint zoffset,
                         GLsizei width, GLsizei height, GLsizei depth, GLenum format, GLenum type,
                         const void* pixels)
    void glGetTexImage(GLenum target, GLint level, GLenum format, GLenum type, void* pixels)
    void glGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint* params)
    void glGenerateMipmap(GLenum target)
    void glGenSamplers(GLsizei count, GLuint* samplers)
    void glDeleteSamplers(GLsizei count, const GLuint* samplers)
    GLboolean glIsSampler(GLuint sampler)
    void glBindSampler(GLuint unit, GLuint sampler)
    void glSamplerParameteri(GLuint sampler, GLenum pname, GLint param)
    void glSamplerParameterf(GLuint sampler, GLenum pname, GLfloat param)

    # framebuffers and read-back
    void glGenFramebuffers(GLsizei n, GLuint* framebuffers)
    void glDeleteFramebuffers(GLsizei n, const GLuint* framebuffers)
    GLboolean glIsFramebuffer(GLuint framebuffer)
    void glBindFramebuffer(GLenum target, GLuint framebuffer)
    void glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture,
                                GLint level)
    GLenum glCheckFramebufferStatus(GLenum target)
    void glGetFramebufferAttachmentParameteriv(GLenum target, GLenum attachment, GLenum pname, GLint* params)
    void glDrawBuffer(GLenum mode)
    void glDrawBuffers(GLsizei n, const GLenum* bufs)
    void glReadBuffer(GLenum mode)
    void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,
                      void* pixels)
    void glClearBufferfv(GLenum buffer, GLint drawbuffer, const GLfloat* value)
