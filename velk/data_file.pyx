"""Opening the files that a host, or a data file such as a typeface descriptor, names.

Such a name can lead anywhere: to a fifo that blocks the first read (or the open itself) until some
writer comes, to a device that never ends, or to a file of gigabytes. Only regular files are opened,
symbolic links to them included, and only up to a stated size, checked before a byte is read; the fifo
is refused without being opened, so nothing waits for its writer.
"""
import errno
import os
import stat

# Text data files (typeface descriptors, shader sources, atlas descriptions) of more bytes than this are
# refused before they are read.
MAX_TEXT_FILE_BYTES = 64 << 20

# Reads in pieces, so that a file that grows while it is read is stopped at its bound.
cdef Py_ssize_t READ_PIECE = 1 << 20


cdef str kind_of(int mode):
    if stat.S_ISFIFO(mode):
        return "a fifo"
    if stat.S_ISCHR(mode):
        return "a character device"
    if stat.S_ISBLK(mode):
        return "a block device"
    if stat.S_ISSOCK(mode):
        return "a socket"
    return "not a file"


cdef int check_regular(str path, object status, long long max_bytes) except -1:
    if stat.S_ISDIR(status.st_mode):
        raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), path)
    if not stat.S_ISREG(status.st_mode):
        raise ValueError("%s is %s, not a regular file" % (path, kind_of(status.st_mode)))
    if status.st_size > max_bytes:
        raise ValueError("%s holds %d bytes, more than the %d read from such a file"
                         % (path, status.st_size, max_bytes))
    return 0


cdef int open_regular_file(str path, long long max_bytes) except -1:
    """A descriptor open for reading on the regular file at `path`, of at most `max_bytes` bytes; the
    caller closes it.

    What cannot be opened raises the usual OSError (FileNotFoundError, PermissionError, ...), a
    directory IsADirectoryError, and anything else that is no regular file, or a larger one, ValueError;
    each names the path.
    """
    check_regular(path, os.stat(path), max_bytes)
    # Checked again on what was opened, in case the name was pointed elsewhere in between; O_NONBLOCK
    # keeps even that open from waiting for a fifo's writer, and means nothing for a regular file.
    cdef int descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_CLOEXEC)
    try:
        check_regular(path, os.fstat(descriptor), max_bytes)
    except BaseException:
        os.close(descriptor)
        raise
    return descriptor


cpdef bytes read_regular_file(str path, long long max_bytes=MAX_TEXT_FILE_BYTES):
    """The bytes of the regular file at `path`, refused as `open_regular_file` says."""
    if path is None:
        raise TypeError("a file path is required")
    cdef int descriptor = open_regular_file(path, max_bytes)
    cdef list pieces = []
    cdef long long total = 0
    try:
        while True:
            piece = os.read(descriptor, READ_PIECE)
            if not piece:
                return b"".join(pieces)
            total += len(piece)
            if total > max_bytes:
                raise ValueError("%s grew past the %d bytes read from such a file while it was read"
                                 % (path, max_bytes))
            pieces.append(piece)
    finally:
        os.close(descriptor)


cpdef str utf8_text(bytes data, str path):
    """`data`, the bytes of the file at `path`, as UTF-8 text; ValueError "<path>, line N: not UTF-8 text:
    byte 0xNN at offset K: <reason>" otherwise, the line counted as a text file counts lines (a CR LF or a
    lone CR ends one)."""
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as error:
        line, problem = not_utf8(data, error)
        raise ValueError("%s, line %d: %s" % (path, line, problem)) from None


cdef tuple not_utf8(bytes data, error):
    """(line, what is wrong) of `data`, whose decoding as UTF-8 raised `error`."""
    before = data[:error.start].decode("utf-8")
    line = before.replace("\r\n", "\n").replace("\r", "\n").count("\n") + 1
    return line, "not UTF-8 text: byte 0x%02x at offset %d: %s" % (data[error.start], error.start, error.reason)
