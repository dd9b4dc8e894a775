/*
 * Presents black frames on a game window until the renderer draws there. One process-wide
 * BlackFrame keeps a GL context for the last window it drew on. PresentBlackFrame maps the handle
 * to its SDL window and asks that object to clear and swap. ReleaseBlackFrame, or the static's
 * destruction at exit, deletes the context.
 */
#include "platform/win/black_frame.h"

#include "platform/win/sdl_window.h"

#include <SDL.h>
#include <SDL_opengl.h>

namespace platform {

namespace {

class BlackFrame {
public:
    ~BlackFrame() { Release(); }

    bool Present(SDL_Window* window) {
        // A different window drops the old context, so a context is only ever used with the window
        // it was made on.
        if (window != window_) {
            Release();
        }
        if (context_ == nullptr) {
            context_ = SDL_GL_CreateContext(window);
            if (context_ == nullptr) {
                return false;
            }
            window_ = window;
            // Swap interval 1 makes each swap wait for vertical sync.
            SDL_GL_SetSwapInterval(1);
        }
        if (SDL_GL_MakeCurrent(window_, context_) != 0) {
            return false;
        }
        int w = 0;
        int h = 0;
        // The drawable size is in pixels and can differ from the window size on high-density
        // displays, so the viewport uses it.
        SDL_GL_GetDrawableSize(window_, &w, &h);
        glViewport(0, 0, w, h);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        SDL_GL_SwapWindow(window_);
        return true;
    }

    void Release() {
        if (context_ != nullptr) {
            SDL_GL_MakeCurrent(nullptr, nullptr);
            SDL_GL_DeleteContext(context_);
        }
        context_ = nullptr;
        window_ = nullptr;
    }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

BlackFrame& Frame() {
    static BlackFrame frame;
    return frame;
}

} // namespace

bool PresentBlackFrame(HWND window) {
    SDL_Window* sdl = SdlWindowOf(window);
    return sdl != nullptr && Frame().Present(sdl);
}

void ReleaseBlackFrame() {
    Frame().Release();
}

} // namespace platform
