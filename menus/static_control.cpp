/*
 * A text label that copies its text into a fixed buffer and draws it over an optional texture with
 * element 0; ContainsPoint always answers false.
 */
#include "menus/static_control.h"

#include "menus/menu.h"

namespace menusystem {

CStatic::CStatic(CMenu* owner) : CControl(owner) {
    type = kControlStatic;
}

bool CStatic::ContainsPoint(POINT) {
    return false;
}

void CStatic::SetText(const char16_t* value) {
    std::size_t n = 0;
    if (value != nullptr) {
        // Stops one short of the capacity so the terminator always fits; longer text is cut at 259
        // characters.
        while (n + 1 < kTextCapacity && value[n] != 0) {
            text[n] = value[n];
            ++n;
        }
    }
    text[n] = 0;
}

void CStatic::Render(float elapsed) {
    if (visible == 0 || menu == nullptr) {
        return;
    }
    CElement* element = ElementAt(0);
    if (element == nullptr) {
        return;
    }
    const int state = enabled == 0 ? STATE_DISABLED : STATE_NORMAL;
    if (!element->texture.IsNull()) {
        element->textureColor.Blend(state, elapsed, blendRate);
        menu->DrawSprite(*element, boundingBox);
    }
    if (text[0] != 0) {
        element->fontColor.Blend(state, elapsed, blendRate);
        menu->DrawText(text, *element, boundingBox);
    }
}

} // namespace menusystem
