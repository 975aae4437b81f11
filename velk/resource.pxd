cpdef void add_search_path(str directory) except *
cpdef void remove_search_path(str directory) except *
cpdef str get_path(str relative)
cpdef str get_texture_path(str relative)
