#pragma once
// A clear request: flags, colour, z and stencil, issued with IDirect3DDevice9::Clear.

#include "platform/d3d/d3d9.h"
#include "render/render_types.h"

namespace renderengine::render {

class RenderClear {
public:
    RenderClear(DWORD flags, ColorArgb color, float z, DWORD stencil)
        : flags_(flags), color_(color), z_(z), stencil_(stencil) {}
    virtual ~RenderClear() = default;

    // Clear (no rectangles, flags, colour, z, stencil).
    HRESULT Issue(IDirect3DDevice9* device) const;

    DWORD Flags() const { return flags_; }
    ColorArgb Color() const { return color_; }
    float Z() const { return z_; }
    DWORD Stencil() const { return stencil_; }

private:
    DWORD flags_;
    ColorArgb color_;
    float z_;
    DWORD stencil_;
};

} // namespace renderengine::render
