/*
 * Thin bridges to the shared WindowSystem; a handle yields its SDL window only while it is live.
 */
#include "platform/win/sdl_window.h"

#include "platform/win/window_system.h"

namespace platform {

SDL_Window* SdlWindowOf(HWND window) {
    return WindowSystem::Get().IsLive(window) ? window->sdl : nullptr;
}

bool StartSdlVideo() {
    return WindowSystem::Get().EnsureVideo();
}

} // namespace platform
