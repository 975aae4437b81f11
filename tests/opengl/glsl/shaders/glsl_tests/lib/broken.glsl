vec4 broken_color() {
    return vec4(undeclared_value);
}
