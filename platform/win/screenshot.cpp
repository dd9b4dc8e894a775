/*
 * Captures what a window shows and writes PNG files. ReadWindowPixels first asks the X server for
 * the window's image and converts each pixel to RGBA by its channel masks. Failing that, it reads
 * the front buffer through the current OpenGL context, flips the rows and puts back the read state
 * it changed. WritePng maps the path through NativePath and hands the pixels to stb_image_write.
 */
#include "platform/win/screenshot.h"

#include "platform/sys/path_map.h"
#include "platform/win/sdl_window.h"
#include "platform/win/x11_window.h"

// Must come before SDL_opengl.h so that GL entry points such as glBindFramebuffer are declared as
// prototypes and can be called directly.
#define GL_GLEXT_PROTOTYPES 1
#include <SDL.h>
#include <SDL_opengl.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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
namespace {

// One colour channel of an X pixel, scaled to 8 bits.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    // Finds the mask's lowest set bit; the mask is not zero here, so the loop ends.
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) {
        ++shift;
    }
    const unsigned long top = mask >> shift;
    // Scales the field by its own range: with mask 0xF800 (top 31), a field value of 31 gives 255
    // and 16 gives 131.
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255u / top);
}

// What the X server shows in the window: the frames that reached the screen, whatever the GL
// driver keeps in its own buffers. False for a window that is not on X or not viewable.
bool ReadFromXServer(SDL_Window* sdl, std::vector<std::uint8_t>& rgba, int& width, int& height) {
    X11Window x;
    if (!X11Of(sdl, x)) {
        return false;
    }
    XSync(x.display, False);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x.display, x.window, &attributes) == 0 || attributes.map_state != IsViewable) {
        return false;
    }
    // Other windows may lie over it: raised, it shows what it keeps (where the server keeps the
    // contents of covered windows) or what it draws next.
    XRaiseWindow(x.display, x.window);
    XImage* image = nullptr;
    bool failed = false;
    {
        // Scoped to the XGetImage call, so an X error it raises is seen through Caught() rather
        // than by the handler installed otherwise.
        XErrorTrap trap(x.display);
        image = XGetImage(x.display, x.window, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        failed = trap.Caught();
    }
    if (image == nullptr || failed) {
        // An image can come back even when an error was caught, so it is freed before falling
        // back.
        if (image != nullptr) {
            XDestroyImage(image);
        }
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            std::uint8_t* out = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                       static_cast<std::size_t>(x)) *
                                      4];
            out[0] = Channel(pixel, image->red_mask);
            out[1] = Channel(pixel, image->green_mask);
            out[2] = Channel(pixel, image->blue_mask);
            out[3] = 255;
        }
    }
    XDestroyImage(image);
    return true;
}

} // namespace

bool ReadWindowPixels(HWND window, std::vector<std::uint8_t>& rgba, int& width, int& height) {
    SDL_Window* sdl = SdlWindowOf(window);
    // Falls through to the GL read when the window is not on X or X cannot give its image.
    if (sdl != nullptr && ReadFromXServer(sdl, rgba, width, height)) {
        return true;
    }
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    // Makes the current context current on this window, so the reads below come from its drawable.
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
    // Earlier GL errors were drained just above, so the check after glReadPixels sees only this
    // read's errors. The binding, read buffer and pack alignment saved here are restored whether
    // or not the read succeeded.
    GLint readFramebuffer = 0;
    GLint readBuffer = GL_BACK;
    GLint packAlignment = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glReadBuffer(GL_FRONT);
    // With alignment 1, each row is exactly width × 4 bytes with no padding, as row assumes.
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
    // GL rows start at the bottom: output row 0 takes source row height - 1, so with height 3 the
    // source rows go 2, 1, 0.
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
