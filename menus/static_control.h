#pragma once
// A static text: a label drawn with element 0 (its texture layer and its font). It is never hit by
// the mouse, so it takes no focus, no mouse-over and no clicks.

#include "menus/control.h"

namespace menusystem {

class CStatic : public CControl {
public:
    static constexpr std::size_t kTextCapacity = 260;

    explicit CStatic(CMenu* owner = nullptr);

    // Only when visible: state disabled when not enabled, else normal; element 0's texture layer
    // (when it has a texture) and the text, in the bounding box.
    void Render(float elapsed) override;
    bool ContainsPoint(POINT point) override;

    // Copies at most 259 characters; null empties the text.
    void SetText(const char16_t* value);
    const char16_t* GetText() const { return text; }

protected:
    char16_t text[kTextCapacity] = {};
};

} // namespace menusystem
