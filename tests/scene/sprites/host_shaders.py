"""A billboard shader set such as a host application brings in place of ours: it declares the record's 13
attributes at their locations, `u_logz_fcoef`, `u_logz_near` and its samplers, under names of its own
choosing, and nothing else of what our shaders read. Written into a search root of its own, where the
billboard list's shader paths find it before the bundled files."""
import contextlib
import os

from velk.resource import add_search_path, remove_search_path

VERTEX = """#version 330 core
layout(location = 0) in vec2 corner_min;
layout(location = 1) in vec2 corner_max;
layout(location = 2) in vec2 anchor;
layout(location = 3) in float turn;
layout(location = 4) in vec2 uv_min;
layout(location = 5) in vec2 uv_max;
layout(location = 6) in vec4 fill;
layout(location = 7) in vec4 outline;
layout(location = 8) in vec4 glow;
layout(location = 9) in float sort_depth;
layout(location = 10) in float size;
layout(location = 11) in float layer;
layout(location = 12) in float pick;

out Quad { vec4 corners; vec4 uv; vec4 fill; float w; float layer; float pick; } quad;

void main()
{
    quad.corners = vec4(anchor + corner_min, anchor + corner_max);
    quad.uv = vec4(uv_min, uv_max);
    quad.fill = fill;
    quad.w = sort_depth;
    quad.layer = layer;
    quad.pick = pick;
    gl_Position = vec4(anchor, 0.0, 1.0);
}
"""

GEOMETRY = """#version 330 core
layout(points) in;
layout(triangle_strip, max_vertices = 4) out;
%(near_declaration)s
in Quad { vec4 corners; vec4 uv; vec4 fill; float w; float layer; float pick; } quad[];
out Fragment { vec2 uv; flat vec4 fill; flat float w; flat float layer; flat float pick; } fragment;

void corner(vec2 position, vec2 uv)
{
    fragment.uv = uv;
    fragment.fill = quad[0].fill;
    fragment.w = %(near_w)s;
    fragment.layer = quad[0].layer;
    fragment.pick = quad[0].pick;
    gl_Position = vec4(position, 0.0, 1.0);
    EmitVertex();
}

void main()
{
    vec4 p = quad[0].corners;
    vec4 t = quad[0].uv;
    corner(p.xy, t.xy);
    corner(p.zy, t.zy);
    corner(p.xw, t.xw);
    corner(p.zw, t.zw);
    EndPrimitive();
}
"""

FRAGMENT = """#version 330 core
%(fcoef_declaration)s
%(sampler_declarations)s
in Fragment { vec2 uv; flat vec4 fill; flat float w; flat float layer; flat float pick; } fragment;
layout(location = 0) out vec4 out_color;
layout(location = 1) out float out_id;

void main()
{
    vec4 texel = %(texel)s;
    out_color = fragment.fill * texel;
    out_id = fragment.pick;
    gl_FragDepth = %(depth)s;
}
"""

LOOKUP = {"sampler2D": "texture(%s, fragment.uv)", "sampler2DArray": "texture(%s, vec3(fragment.uv, fragment.layer))"}


def shader_set(directory, samplers, selector=None, omit=()):
    """Write the set below `directory` and return it as a search root.

    `samplers`: (GLSL type, name) of each sampler. With one, the fragment stage reads it; with two, the
    int uniform `selector` picks the second when non-zero. `omit`: "u_logz_fcoef" or "u_logz_near",
    left out of the set (the stages then do without it)."""
    if len(samplers) == 1:
        (kind, name), = samplers
        texel = LOOKUP[kind] % name
    else:
        (first_kind, first), (second_kind, second) = samplers
        texel = "%s != 0 ? %s : %s" % (selector, LOOKUP[second_kind] % second, LOOKUP[first_kind] % first)
    declarations = ["uniform %s %s;" % sampler for sampler in samplers]
    if selector:
        declarations.append("uniform int %s;" % selector)
    keep_near, keep_fcoef = "u_logz_near" not in omit, "u_logz_fcoef" not in omit
    sources = {
        "vs": VERTEX,
        "gs": GEOMETRY % dict(near_declaration="uniform float u_logz_near;" if keep_near else "",
                              near_w="max(quad[0].w, u_logz_near)" if keep_near else "quad[0].w"),
        "fs": FRAGMENT % dict(fcoef_declaration="uniform float u_logz_fcoef;" if keep_fcoef else "",
                              sampler_declarations="\n".join(declarations), texel=texel,
                              depth=("clamp(0.5 * u_logz_fcoef * log2(1.0 + fragment.w), 0.0, 1.0)" if keep_fcoef
                                     else "0.5")),
    }
    folder = os.path.join(str(directory), "shaders", "billboard_list")
    os.makedirs(folder, exist_ok=True)
    for stage, text in sources.items():
        with open(os.path.join(folder, "signed_depth_field_%s.glsl" % stage), "w") as f:
            f.write(text)
    return str(directory)


@contextlib.contextmanager
def shaders_found_in(root):
    """Program finds its shader files in `root` first inside the block; a list built there keeps them."""
    add_search_path(root)
    try:
        yield
    finally:
        remove_search_path(root)
