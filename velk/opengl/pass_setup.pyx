"""What one draw call needs besides its primitive and count."""


cdef class PassSetup:
    """The raster configuration, program and vertex array of a draw call, shared, not copied."""

    def __cinit__(self, RasterConfig raster_config, Program program, VertexArray vertex_array):
        self.raster_config = raster_config
        self.vertex_array = vertex_array
        self.program = program

    property raster_config:
        def __get__(self):
            return self.raster_config

        def __set__(self, value):
            self.raster_config = value

    property program:
        def __get__(self):
            return self.program

        def __set__(self, value):
            self.program = value

    property vertex_array:
        def __get__(self):
            return self.vertex_array

        def __set__(self, value):
            self.vertex_array = value
