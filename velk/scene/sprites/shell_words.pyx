"""Words of a line split as a POSIX shell splits them, without running anything.

Blanks (space, tab, carriage return, line feed; no other character) separate words. Single quotes keep
every character up to the next single quote. Double quotes do the same, except that a backslash in
them takes a following double quote or backslash literally and stays in front of any other character.
Outside quotes a backslash takes the next character literally, a blank included. Quoted parts and
escapes join the characters around them into one word, and a pair of quotes alone is an empty word.
A quote left open raises ValueError "No closing quotation", a backslash at the end ValueError "No
escaped character".

The line is read once and each word is built in one buffer, so the time grows with the line's length
however it is quoted: typeface descriptors and similar files are split with it, and one long line must
not cost more than its size.
"""
cimport cython
from libcpp.vector cimport vector


cdef extern from "Python.h":
    int PyUnicode_4BYTE_KIND
    object PyUnicode_FromKindAndData(int kind, const void* buffer, Py_ssize_t size)


cdef inline bint _blank(Py_UCS4 c):
    return c == u" " or c == u"\t" or c == u"\r" or c == u"\n"


cdef inline str _word(vector[Py_UCS4]& characters):
    return PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, characters.data(), characters.size())


@cython.boundscheck(False)
@cython.wraparound(False)
cpdef list split_words(str text):
    """split_words(str text)

    The words of `text` as a POSIX shell splits them (see the module's documentation)."""
    if text is None:
        raise TypeError("split_words() needs a str, not None")
    # Typed as unicode, so that reading a character is a plain indexed load.
    cdef unicode line = <object>text
    cdef list words = []
    cdef vector[Py_UCS4] word
    # A word has begun, perhaps one that stays empty ('' or "").
    cdef bint begun = False
    cdef Py_ssize_t i = 0, length = len(line)
    cdef Py_UCS4 c, quote
    while i < length:
        c = line[i]
        i += 1
        if _blank(c):
            if begun:
                words.append(_word(word))
                word.clear()
                begun = False
            continue
        begun = True
        if c == u"\\":
            if i == length:
                raise ValueError("No escaped character")
            word.push_back(line[i])
            i += 1
        elif c == u"'" or c == u'"':
            quote = c
            while True:
                if i == length:
                    raise ValueError("No closing quotation")
                c = line[i]
                i += 1
                if c == quote:
                    break
                if c == u"\\" and quote == u'"':
                    if i == length:
                        raise ValueError("No escaped character")
                    c = line[i]
                    i += 1
                    if c != u'"' and c != u"\\":
                        word.push_back(u"\\")
                word.push_back(c)
        else:
            word.push_back(c)
    if begun:
        words.append(_word(word))
    return words
