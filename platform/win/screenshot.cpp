#include "platform/win/screenshot.h"

#include "platform/sys/path_map.h"
#include "platform/win/sdl_window.h"

#define GL_GLEXT_PROTOTYPES 1
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace platform {

bool ReadWindowPixels(HWND window, std::vector<std::uint8_t>& rgba, int& width, int& height) {
    SDL_Window* sdl = SdlWindowOf(window);
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    if (sdl == nullptr || context == nullptr || SDL_GL_MakeCurrent(sdl, context) != 0) {
        return false;
    }
    SDL_GL_GetDrawableSize(sdl, &width, &height);
    if (width <= 0 || height <= 0) {
        return false;
    }
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottomUp(row * static_cast<std::size_t>(height));
    // The window's own front buffer, whatever framebuffer the drawing code keeps bound.
    while (glGetError() != GL_NO_ERROR) {
    }
    GLint readFramebuffer = 0;
    GLint readBuffer = GL_BACK;
    GLint packAlignment = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glReadBuffer(GL_FRONT);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const bool ok = glGetError() == GL_NO_ERROR;
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glReadBuffer(static_cast<GLenum>(readBuffer));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    if (!ok) {
        return false;
    }
    rgba.resize(bottomUp.size());
    for (int y = 0; y < height; ++y) {
        std::memcpy(rgba.data() + static_cast<std::size_t>(y) * row,
                    bottomUp.data() + static_cast<std::size_t>(height - 1 - y) * row, row);
    }
    return true;
}

bool WritePng(const char* path, int width, int height, const std::uint8_t* rgba) {
    if (path == nullptr || rgba == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    return stbi_write_png(NativePath(path).c_str(), width, height, 4, rgba, width * 4) != 0;
}

} // namespace platform
