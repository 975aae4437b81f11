"""Growable storage for fixed-size vertex records, with float views that stay safe to use.

A vertex store keeps its records here in their exact GPU layout and uploads them with one glBufferData
over `data()` and `nbytes()`. Its `raw` property hands out `float_view()`: a memoryview laid over the
records themselves. Such a view may outlive the store, or the store may grow under it, so the memory
lives in a reference-counted `RecordBlock` that every view holds on to. While a block has views it never
moves: growing then copies the records into a fresh block and leaves the old one to its views, which
keep showing the records as they were.
"""
cimport cython
from cpython.buffer cimport PyBUF_FORMAT, PyBUF_ND, PyBUF_STRIDES
from cpython.mem cimport PyMem_Free, PyMem_Malloc, PyMem_Realloc
from libc.string cimport memcpy

# The first allocation; small meshes then never reallocate, and doubling takes over from here.
cdef Py_ssize_t INITIAL_CAPACITY = 64
cdef char* FLOAT_FORMAT = "f"
cdef Py_ssize_t SIZE_MAX_BYTES = <Py_ssize_t>(<size_t>-1 >> 1)


@cython.auto_pickle(False)
cdef class RecordBlock:
    """Heap memory for records; shared by its array and every view laid over it."""

    def __dealloc__(self):
        PyMem_Free(self.data)
        self.data = NULL


@cython.auto_pickle(False)
@cython.no_gc
@cython.final
cdef class _RecordView:
    """Buffer exporter of one float view: pins its block for as long as the view exists."""
    cdef RecordBlock block
    cdef Py_ssize_t shape[1]
    cdef Py_ssize_t strides[1]

    def __dealloc__(self):
        if self.block is not None:
            self.block.views -= 1

    def __getbuffer__(self, Py_buffer* buffer, int flags):
        if self.block is None:
            raise BufferError("this view was not made by a record array")
        buffer.buf = self.block.data
        buffer.obj = self
        buffer.len = self.shape[0] * sizeof(float)
        buffer.readonly = 0
        buffer.itemsize = sizeof(float)
        buffer.format = FLOAT_FORMAT if flags & PyBUF_FORMAT else NULL
        buffer.ndim = 1
        buffer.shape = NULL
        buffer.strides = NULL
        if flags & PyBUF_ND:
            buffer.shape = &self.shape[0]
        if flags & PyBUF_STRIDES == PyBUF_STRIDES:
            buffer.strides = &self.strides[0]
        buffer.suboffsets = NULL
        buffer.internal = NULL

    def __releasebuffer__(self, Py_buffer* buffer):
        pass


@cython.auto_pickle(False)
@cython.no_gc
cdef class RecordArray:
    """Records of `record_size` bytes, back to back in insertion order."""

    def __cinit__(self, Py_ssize_t record_size):
        if record_size <= 0 or record_size % sizeof(float):
            raise ValueError("record size must be a positive multiple of 4 bytes, not %d" % record_size)
        self.record_size = record_size
        self.count = 0
        self._block = RecordBlock()

    cdef int push(self, const void* record) except -1:
        if self.count == self._block.capacity:
            self._grow(self.count + 1)
        memcpy(self._block.data + self.count * self.record_size, record, self.record_size)
        self.count += 1
        return 0

    cdef char* extend(self, Py_ssize_t count) except? NULL:
        if count > self._block.capacity - self.count:
            self._grow(self.count + count)
        cdef char* first = self._block.data + self.count * self.record_size
        self.count += count
        return first

    cdef int reserve(self, Py_ssize_t count) except -1:
        if count > self._block.capacity:
            self._move_to(count)
        return 0

    cdef void clear(self):
        self.count = 0

    cdef void* data(self):
        return self._block.data if self.count else NULL

    cdef Py_ssize_t nbytes(self):
        return self.count * self.record_size

    cdef object float_view(self):
        if self.count == 0:
            raise ValueError("the store holds no records")
        cdef _RecordView view = _RecordView.__new__(_RecordView)
        view.block = self._block
        view.shape[0] = self.count * self.record_size // sizeof(float)
        view.strides[0] = sizeof(float)
        self._block.views += 1
        return memoryview(view)

    cdef object strided_float_view(self, Py_ssize_t stride):
        view = self.float_view()
        if stride == self.record_size:
            return view
        if not 0 <= stride <= self.record_size:
            raise ValueError("a stride of %d bytes reaches past the %d-byte records held" % (stride, self.record_size))
        return view[:self.count * stride // sizeof(float)]

    cdef int _grow(self, Py_ssize_t needed) except -1:
        cdef Py_ssize_t capacity = self._block.capacity * 2
        if capacity < INITIAL_CAPACITY:
            capacity = INITIAL_CAPACITY
        if capacity < needed:
            capacity = needed
        return self._move_to(capacity)

    cdef int _move_to(self, Py_ssize_t capacity) except -1:
        """Give the records a block of `capacity`; a block that views still show is left to them."""
        cdef RecordBlock block = self._block
        cdef char* data
        if capacity > SIZE_MAX_BYTES // self.record_size:
            raise MemoryError()
        if block.views == 0:
            data = <char*>PyMem_Realloc(block.data, capacity * self.record_size)
            if data == NULL:
                raise MemoryError()
            block.data = data
            block.capacity = capacity
            return 0
        data = <char*>PyMem_Malloc(capacity * self.record_size)
        if data == NULL:
            raise MemoryError()
        if self.count:
            memcpy(data, block.data, self.count * self.record_size)
        block = RecordBlock()
        block.data = data
        block.capacity = capacity
        self._block = block
        return 0
