// The two outputs of every fragment shader: colour to draw buffer 0, the pick id to draw buffer 1
// (the target's float id attachment, which is never blended, so it holds the id of the last fragment
// drawn there). A target without an id attachment simply drops output 1.
layout(location = 0) out vec4 out_color;
layout(location = 1) out float out_id;

void write_fragment(vec4 color, float id)
{
    out_color = color;
    out_id = id;
}
