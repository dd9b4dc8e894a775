/*
 * Keeps one global display object that owns the render system and the device it makes, and wraps
 * that device for the game's 2D drawing. CreateDevice must come first, because BeginFrame,
 * DrawQuad2D, RenderText and MeasureText do nothing or fail without a device. The window's outer
 * size is always worked out from the back buffer and the window's frame style. This happens when
 * the device is made and again on the way back from full screen, which reuses the top-left corner
 * saved when windowed mode was left. Quads and text use pretransformed vertices in back-buffer
 * pixels.
 */
#include "render/app_graphics.h"

#include "platform/win/rect.h"
#include "platform/win/window.h"
#include "render/font.h"
#include "render/quad.h"
#include "render/render_clear.h"
#include "render/render_device.h"
#include "render/render_system.h"
#include "render/texture_cache.h"

#include <string>

namespace renderengine::render {

namespace {

// Each constructor sets this, so the newest instance wins. Only the destructor of the instance it
// still points at clears it.
AppGraphics* g_display = nullptr;

// The rectangle of a client area of the back-buffer size, grown by the window's frame.
RECT WindowRectFor(HWND window, const RenderDevice& device) {
    // Starts from the back-buffer size at the origin. AdjustWindowRect pushes left and top
    // negative and right and bottom outward by the frame, so right − left and bottom − top give
    // the outer size. No menu is counted.
    RECT rect{0, 0, static_cast<LONG>(device.GetWidth()), static_cast<LONG>(device.GetHeight())};
    AdjustWindowRect(&rect, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE);
    return rect;
}

} // namespace

AppGraphics::AppGraphics() {
    g_display = this;
    renderSystem_ = new RenderSystem();
    SetRect(&savedRect_, 0, 0, 0, 0);
}

// The device is deleted before the render system that created it.
AppGraphics::~AppGraphics() {
    delete device_;
    device_ = nullptr;
    delete renderSystem_;
    renderSystem_ = nullptr;
    UnregisterFonts();
    if (g_display == this) {
        g_display = nullptr;
    }
}

AppGraphics* AppGraphics::Instance() {
    return g_display;
}

// Only for instances made with new, and the object must not be used after this call.
void AppGraphics::Destroy() {
    delete this;
}

bool AppGraphics::CreateDevice(HWND window, std::uint32_t width, std::uint32_t height, bool windowed) {
    // On failure device_ is null and the windowed flag keeps its old value.
    device_ = renderSystem_->CreateDevice(window, width, height, windowed);
    if (!device_) {
        return false;
    }
    if (window) {
        const RECT rect = WindowRectFor(window, *device_);
        // Keeps the window's position and Z order and changes only its outer size.
        SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOMOVE | SWP_NOZORDER);
    }
    if (device_->BeginFrame()) {
        // Cleared between the device's BeginFrame and EndFrame, and only when BeginFrame succeeds.
        RenderClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 0.0f, 0).Issue(device_->GetD3DDevice());
        device_->EndFrame();
    }
    windowed_ = windowed ? 1 : 0;
    return true;
}

bool AppGraphics::ToggleFullscreen(HWND window) {
    // Only the windowed rectangle is saved, so returning from full screen goes back to the last
    // windowed position.
    if (windowed_) {
        GetWindowRect(window, &savedRect_);
    }
    if (device_) {
        device_->SetWindowed(!windowed_);
        device_->Reset(device_->GetWidth(), device_->GetHeight());
        // The flag is read back from the device rather than flipped here, so it follows whatever
        // mode the device reports after the reset.
        windowed_ = device_->IsWindowed() ? 1 : 0;
    }
    if (windowed_ && device_) {
        const RECT rect = WindowRectFor(window, *device_);
        // Back in a window, it is placed at the saved top-left, sized from the back buffer, taken
        // out of the topmost band and shown.
        SetWindowPos(window, HWND_NOTOPMOST, savedRect_.left, savedRect_.top, rect.right - rect.left,
                     rect.bottom - rect.top, SWP_SHOWWINDOW);
    }
    return windowed_ != 0;
}

bool AppGraphics::BeginFrame(ColorArgb clearColor) {
    if (!device_) {
        return false;
    }
    // The clear goes out before the device's frame begins, and the device's BeginFrame result is
    // returned.
    RenderClear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clearColor, 1.0f, 0).Issue(device_->GetD3DDevice());
    return device_->BeginFrame();
}

void AppGraphics::DrawQuad2D(float x, float y, float width, float height, const ColorArgb* colors,
                             const core::Guid& texture, const float* source) {
    if (!device_) {
        return;
    }
    const ColorArgb white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    // Null colours draw all four corners opaque white.
    const ColorArgb* c = colors ? colors : white;
    TextureHandle reference; // starts on the fallback texture
    if (texture.IsNull()) {
        // With no texture Guid the quad is untextured, made of pretransformed vertices at depth
        // 0.5.
        const QuadVertex2D vertices[4] = {{x, y, 0.5f, 1.0f, c[0]},
                                          {x + width, y, 0.5f, 1.0f, c[1]},
                                          {x + width, y + height, 0.5f, 1.0f, c[2]},
                                          {x, y + height, 0.5f, 1.0f, c[3]}};
        RenderQuad2D quad(vertices);
        quad.Render(device_, nullptr);
        return;
    }
    GetTextureByGuid(device_, texture, &reference);
    std::uint32_t w = 0, h = 0;
    // No texture object at all, or one without a device texture: nothing to draw with.
    if (reference.IsFallback() || !reference.Get() || !reference.Get()->GetSize(w, h)) {
        return;
    }
    float left = 0.0f, right = 1.0f, top = 0.0f, bottom = 1.0f;
    // Texel edges become 0..1 coordinates by dividing by the texture size. Source {0, 64, 0, 32}
    // on a 128 × 64 texture gives u 0..0.5 and v 0..0.5.
    if (source) {
        left = source[0] / static_cast<float>(w);
        right = source[1] / static_cast<float>(w);
        top = source[2] / static_cast<float>(h);
        bottom = source[3] / static_cast<float>(h);
    }
    const QuadVertex2DTextured vertices[4] = {{x, y, 0.5f, 1.0f, c[0], left, top},
                                              {x + width, y, 0.5f, 1.0f, c[1], right, top},
                                              {x + width, y + height, 0.5f, 1.0f, c[2], right, bottom},
                                              {x, y + height, 0.5f, 1.0f, c[3], left, bottom}};
    RenderQuad2D quad(vertices);
    quad.Render(device_, &reference);
}

HRESULT AppGraphics::RenderText(const core::Guid& font, const char16_t* text, RECT* rect, DWORD format,
                                ColorArgb color) {
    if (!device_) {
        return E_FAIL;
    }
    return RenderTextOnDevice(device_, font, text, rect, format, color);
}

int AppGraphics::MeasureText(const core::Guid& font, const char16_t* text, DWORD format, int* width,
                             int* height) {
    int w = 0, h = 0;
    // Without a device the result stays E_FAIL, which also zeroes both outputs. Either output
    // pointer may be null.
    int result = E_FAIL;
    if (device_) {
        result = MeasureTextOnDevice(device_, font, text, format, &w, &h);
    }
    if (result == E_FAIL) {
        w = h = 0;
    }
    if (width) {
        *width = w;
    }
    if (height) {
        *height = h;
    }
    return result;
}

FontEntry* AppGraphics::AddFont(const char* faceName, const core::Guid& font, int height, int weight,
                                int width, int italic) {
    // A null or empty face name makes no font.
    if (!faceName || !*faceName) {
        return nullptr;
    }
    return CreateFontEntry(device_, faceName, font, height, weight, width, italic);
}

void AppGraphics::RegisterFont(const core::Guid& font, const char* fileName) {
    // A null Guid registers the font from the named file. Otherwise the Guid's font is registered
    // from memory and the file name is not used.
    if (font.IsNull()) {
        RegisterFontFile(fileName);
    } else {
        RegisterMemoryFont(font);
    }
}

} // namespace renderengine::render
