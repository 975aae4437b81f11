# Words of a line split as a POSIX shell splits them, in one pass over the line; nothing is run.
cpdef list split_words(str text)
