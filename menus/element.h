#pragma once
// One graphic layer of a control (CElement): a texture and a font, a text format, and a colour
// per control state for each of them, blended smoothly from state to state. CLoadElement reads
// one from an "Element" node of "menu.xml"; controls keep their own copies (CControl::SetElement).

#include "core/guid.h"
#include "core/xml_node.h"
#include "platform/sys/wintypes.h"
#include "render/render_types.h"

#include <cstdint>
#include <string>

namespace menusystem {

using renderengine::render::ColorArgb;

// Control states: the colour tables of a BlendColor are indexed by them.
enum ControlState : int {
    STATE_NORMAL = 0,
    STATE_DISABLED = 1,
    STATE_HIDDEN = 2,
    STATE_FOCUS = 3,
    STATE_MOUSEOVER = 4,
    STATE_PRESSED = 5,
};
constexpr int kStateCount = 6;

// A colour per state and the colour on screen now, which moves toward the colour of the state
// the control is in.
struct BlendColor {
    ColorArgb states[kStateCount] = {};
    // r, g, b, a, each 0..1.
    float current[4] = {};

    // Every state := colour, then disabled := 0xC8808080 (alpha 200, grey 128) and hidden := 0;
    // the current colour := colour.
    void Init(ColorArgb colour);
    // current += (target - current) * k with k = min(elapsed / rate, 1), or 1 when rate <= 0.
    void Blend(int state, float elapsed, float rate);
    // current := the colour's channels / 255.
    void SetCurrent(ColorArgb colour);
    // The current colour as drawn: per channel >= 1.0 gives 255, > 0 gives
    // truncate(c * 255 + 0.5), anything else 0.
    ColorArgb CurrentArgb() const;
    // A layer whose current alpha, as drawn, is 0 is not drawn.
    bool IsInvisible() const { return (CurrentArgb() >> 24) == 0; }
};

// Converts one 0..1 channel as BlendColor::CurrentArgb does.
std::uint32_t ChannelToByte(float channel);

class CElement {
public:
    CElement() = default;
    virtual ~CElement() = default;
    CElement(const CElement&) = default;
    CElement& operator=(const CElement&) = default;

    // Texture and its rectangle (null: the empty rectangle), every texture state colour from
    // colour (BlendColor::Init).
    void SetTexture(const core::Guid& textureGuid, const RECT* rect, ColorArgb colour);
    // Font, text format, every font state colour from colour (BlendColor::Init).
    void SetFont(const core::Guid& fontGuid, ColorArgb colour, std::uint32_t format);

    // Crc32String of the element's "name".
    std::uint32_t id = 0;
    // The element's "type": the control type numbers of CControl.
    std::uint32_t controlType = 0;
    // Null: an untextured layer.
    core::Guid texture;
    // The font entry that draws the text.
    core::Guid font;
    // Text format flags for AppGraphics::RenderText (DT_CENTER, DT_RIGHT, DT_VCENTER, DT_BOTTOM).
    std::uint32_t textFormat = 0;
    // Copied with the element, read by nothing.
    float reserved = 0.0f;
    // Added to a button's rectangle while pressed, subtracted while the mouse is over it.
    std::int32_t offsetX = 0;
    std::int32_t offsetY = 0;
    // Face for CreateFontEntry; empty: no font to create.
    std::string fontFace;
    std::int32_t fontHeight = 0;
    std::int32_t fontWeight = 0;
    std::int32_t fontWidth = 0;
    std::int32_t fontItalic = 0;
    // Texels: left, top, right, bottom, each held in -kDesignLimit..kDesignLimit.
    RECT textureRect{0, 0, 0, 0};
    BlendColor textureColor;
    BlendColor fontColor;
};

// An element read from XML.
class CLoadElement : public CElement {
public:
    // Attributes "name", "type", "texture", "height", "weight", "font", "width", "italic",
    // "fontguid", "fontfile", "align", "alignv", "rcTexture", "overOffsetX", "overOffsetY", then
    // the children "TexturBlendColor" and "FontBlendColor".
    virtual void Read(const core::XmlNodeRef& node);
    // The "State" children of a colour node. States the node does not list take the normal
    // state's colour, except hidden, which stays transparent; the current colour then starts at
    // the hidden colour, so a layer fades in.
    virtual void ReadStates(const core::XmlNodeRef& colourNode, BlendColor& colour);
};

} // namespace menusystem
