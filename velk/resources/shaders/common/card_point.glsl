// Vertex stage of the screen cards: they draw one point, which the geometry stage makes a quad.
layout(location = 0) in vec3 position;

void main()
{
    gl_Position = vec4(position, 1.0);
}
