/*
 * Issues the stored clear on a Direct3D 9 device; a null device gives E_FAIL and nothing is
 * cleared.
 */
#include "render/render_clear.h"

namespace renderengine::render {

HRESULT RenderClear::Issue(IDirect3DDevice9* device) const {
    if (!device) {
        return E_FAIL;
    }
    return device->Clear(0, nullptr, flags_, color_, z_, stencil_);
}

} // namespace renderengine::render
