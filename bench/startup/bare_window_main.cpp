// The floor of the start-up benchmark: a bare SDL2 window with an OpenGL 3.3 context.

#include "platform/win/bare_gl_window.h"

int main() {
    return platform::RunBareGlWindow("bare window", 1024, 768);
}
