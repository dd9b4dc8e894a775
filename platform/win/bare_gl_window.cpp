/*
 * Shows an empty OpenGL 3.3 core window with SDL and clears it to black every frame until a quit
 * event arrives, returning a process exit code. When the window or context cannot be made, SDL is
 * shut down and 1 is returned.
 */
#include "platform/win/bare_gl_window.h"

#include <SDL.h>

#include <GL/gl.h>

#include <cstdio>

namespace platform {

int RunBareGlWindow(const char* title, int width, int height) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare window: no display (%s)\n", SDL_GetError());
        return 1;
    }
    // These attributes only apply if they are set before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                          height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    // A failed window leaves the context null, so both failures take the same exit.
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        std::fprintf(stderr, "bare window: no OpenGL 3.3 window (%s)\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    for (bool open = true; open;) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            // All pending events are drained each frame; once a quit is seen, the current frame is
            // still drawn and then the loop ends.
            open = open && event.type != SDL_QUIT;
        }
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

} // namespace platform
