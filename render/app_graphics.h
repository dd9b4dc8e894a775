#pragma once
// The application's display object: makes the render system and the device of the main window,
// sizes the window to the back buffer, switches between windowed and full-screen display, clears
// and begins each frame, and draws screen-space quads and text for the menus and the game.
// Coordinates are back-buffer pixels, origin top left.

#include "core/guid.h"
#include "platform/d3d/d3d9.h"
#include "render/render_types.h"

#include <cstdint>

namespace renderengine::render {

class RenderSystem;
class RenderDevice;
struct FontEntry;

class AppGraphics {
public:
    // Sets the global pointer, makes the render system.
    AppGraphics();
    // Deletes the device and the render system, unregisters the fonts.
    ~AppGraphics();
    AppGraphics(const AppGraphics&) = delete;
    AppGraphics& operator=(const AppGraphics&) = delete;

    // Makes the device, sizes the window's client area to the back buffer and shows black at once.
    bool CreateDevice(HWND window, std::uint32_t width, std::uint32_t height, bool windowed);
    // Switches display mode; returns the new windowed flag.
    bool ToggleFullscreen(HWND window);
    // Clears target and depth (z 1.0) to the colour and begins the device's frame. False without a
    // device.
    bool BeginFrame(ColorArgb clearColor);

    // colors: 4 corner colours (top left, top right, bottom right, bottom left) or null for white.
    // source: texels left, right, top, bottom, or null for the whole texture.
    void DrawQuad2D(float x, float y, float width, float height, const ColorArgb* colors,
                    const core::Guid& texture, const float* source);
    HRESULT RenderText(const core::Guid& font, const char16_t* text, RECT* rect, DWORD format,
                       ColorArgb color);
    // The text height, or E_FAIL (both outputs 0) without a font.
    int MeasureText(const core::Guid& font, const char16_t* text, DWORD format, int* width, int* height);
    FontEntry* AddFont(const char* faceName, const core::Guid& font, int height, int weight, int width,
                       int italic);
    void RegisterFont(const core::Guid& font, const char* fileName);
    // Deleting destructor.
    void Destroy();

    RenderSystem* GetRenderSystem() const { return renderSystem_; }
    RenderDevice* GetDevice() const { return device_; }
    bool IsWindowed() const { return windowed_ != 0; }

    // The display object while one exists, else null.
    static AppGraphics* Instance();

private:
    RenderSystem* renderSystem_ = nullptr;
    RenderDevice* device_ = nullptr;
    std::uint8_t windowed_ = 1;
    RECT savedRect_{0, 0, 0, 0};
};

} // namespace renderengine::render
