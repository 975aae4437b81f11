# Growable storage for fixed-size vertex records, kept in their exact GPU layout so that one
# glBufferData over `data()` / `nbytes()` uploads them, with float views that never reach freed memory.


# One heap block of records. Views laid over it hold a reference, so the block outlives its array.
cdef class RecordBlock:
    cdef char* data
    cdef Py_ssize_t capacity        # records that fit
    cdef Py_ssize_t views           # live views over this block; while any exist it never moves


cdef class RecordArray:
    cdef RecordBlock _block
    cdef readonly Py_ssize_t count        # records held
    cdef readonly Py_ssize_t record_size  # bytes per record

    # Append one record of `record_size` bytes copied from `record`. MemoryError leaves the array as it was.
    cdef int push(self, const void* record) except -1
    # Append `count` records left for the caller to fill, and return the address of the first of them
    # (valid until the array next grows). MemoryError leaves the array as it was.
    cdef char* extend(self, Py_ssize_t count) except? NULL
    # Make room for `count` records in all, so that pushes up to there do not reallocate.
    cdef int reserve(self, Py_ssize_t count) except -1
    # Forget every record, keeping the storage for the next ones.
    cdef void clear(self)
    # Address of the first record, NULL when there is none (what glBufferData wants for zero bytes).
    cdef void* data(self)
    cdef Py_ssize_t nbytes(self)
    # A writable one-dimensional memoryview of 32-bit floats over the records themselves; ValueError
    # when there are none.
    cdef object float_view(self)
    # float_view() cut to the records as a store declares them, `stride` bytes each (a store's
    # get_stride_size(), which a subclass may change); ValueError when that reaches past the records.
    cdef object strided_float_view(self, Py_ssize_t stride)

    cdef int _grow(self, Py_ssize_t needed) except -1
    cdef int _move_to(self, Py_ssize_t capacity) except -1
