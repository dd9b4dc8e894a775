/*
 * Turns menu element XML nodes into CLoadElement fields (control type, texture and its rectangle,
 * font description, text alignment, offsets and per-state colours) through keyword tables and
 * attribute readers. BlendColor keeps one ARGB target per control state and a current colour as
 * four floats in red, green, blue, alpha order. Blend moves that current colour toward a state's
 * target each frame, and CurrentArgb packs it back. CElement's setters and ReadStates both fill
 * the state targets, then set the current colour that blending starts from.
 */
#include "menus/element.h"

#include "core/asset.h"
#include "core/crc32.h"
#include "core/xml_attr.h"
#include "menus/menu_items.h"
#include "platform/d3d/d3dx9_2d.h"
#include "platform/win/rect.h"
#include "render/app_graphics.h"
#include "render/font.h"

#include <cstring>

namespace menusystem {

namespace {

constexpr ColorArgb kDisabledColour = 0xC8808080u;

// Extracts the 8-bit channel at shift and scales it to 0..1; 0x80 gives about 0.502.
float ByteToChannel(ColorArgb colour, int shift) {
    return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f;
}

struct Keyword {
    const char* text;
    std::uint32_t value;
};

// Exact, case-sensitive keyword lookup; fallback for anything else.
std::uint32_t FindKeyword(const char* text, const Keyword* table, std::size_t count, std::uint32_t fallback) {
    for (std::size_t i = 0; i < count; ++i) {
        if (std::strcmp(text, table[i].text) == 0) {
            return table[i].value;
        }
    }
    return fallback;
}

// Control types are numbered by their position in the table; an unknown name reads as 0.
constexpr Keyword kControlTypes[] = {{"BUTTON", 0},   {"STATIC", 1},   {"CHECKBOX", 2}, {"RADIOBUTTON", 3},
                                     {"COMBOBOX", 4}, {"SLIDER", 5},   {"EDIT", 6},     {"IMEEDITBOX", 7},
                                     {"LISTBOX", 8},  {"SCROLLBAR", 9}};
constexpr Keyword kWeights[] = {{"thin", 100}, {"normal", 400}};
// Horizontal and vertical entries are DrawText flags that Read ORs together; left and top are 0,
// which is also the default.
constexpr Keyword kAlign[] = {{"left", 0}, {"center", DT_CENTER}, {"right", DT_RIGHT}};
constexpr Keyword kAlignV[] = {{"top", 0}, {"center", DT_VCENTER}, {"bottom", DT_BOTTOM}};
constexpr Keyword kStates[] = {{"STATE_NORMAL", STATE_NORMAL},       {"STATE_DISABLED", STATE_DISABLED},
                               {"STATE_HIDDEN", STATE_HIDDEN},       {"STATE_FOCUS", STATE_FOCUS},
                               {"STATE_MOUSEOVER", STATE_MOUSEOVER}, {"STATE_PRESSED", STATE_PRESSED}};
// A sentinel outside every state index, so ReadStates can skip unknown names before indexing.
constexpr std::uint32_t kUnknownState = 0xFFFFFFFFu;

template <std::size_t N>
std::uint32_t Lookup(const char* text, const Keyword (&table)[N], std::uint32_t fallback) {
    return FindKeyword(text, table, N, fallback);
}

// The display object's font registration, or the render engine's own when no display exists.
void RegisterFont(const core::Guid& font, const char* fileName) {
    if (auto* display = renderengine::render::AppGraphics::Instance(); display != nullptr) {
        display->RegisterFont(font, fileName);
    } else if (font.IsNull()) {
        renderengine::render::RegisterFontFile(fileName);
    } else {
        renderengine::render::RegisterMemoryFont(font);
    }
}

} // namespace

// Values at or above 1 give 255, values at or below 0 (and NaN, which fails both tests) give 0,
// and the rest round to nearest: 0.5 gives 128.
std::uint32_t ChannelToByte(float channel) {
    if (channel >= 1.0f) {
        return 255;
    }
    if (channel > 0.0f) {
        return static_cast<std::uint32_t>(channel * 255.0f + 0.5f);
    }
    return 0;
}

// Every state starts at the colour except disabled, which takes kDisabledColour, and hidden, which
// is zero; the current colour is the given one, so nothing fades at first.
void BlendColor::Init(ColorArgb colour) {
    for (ColorArgb& state : states) {
        state = colour;
    }
    states[STATE_DISABLED] = kDisabledColour;
    states[STATE_HIDDEN] = 0;
    SetCurrent(colour);
}

void BlendColor::SetCurrent(ColorArgb colour) {
    current[0] = ByteToChannel(colour, 16);
    current[1] = ByteToChannel(colour, 8);
    current[2] = ByteToChannel(colour, 0);
    current[3] = ByteToChannel(colour, 24);
}

// Moves each channel a fraction k of the way to the state's target. k is elapsed / rate capped at
// 1, and a rate of 0 or less gives 1, an immediate jump. With elapsed 0.016 and rate 0.08, k is
// 0.2, and a channel at 0 heading for 1 reaches 0.2. Out-of-range states leave the colour
// unchanged.
void BlendColor::Blend(int state, float elapsed, float rate) {
    if (state < 0 || state >= kStateCount) {
        return;
    }
    const ColorArgb target = states[state];
    const float goal[4] = {ByteToChannel(target, 16), ByteToChannel(target, 8), ByteToChannel(target, 0),
                           ByteToChannel(target, 24)};
    float k = 1.0f;
    if (rate > 0.0f) {
        k = elapsed / rate;
        if (k > 1.0f) {
            k = 1.0f;
        }
    }
    for (int c = 0; c < 4; ++c) {
        current[c] = current[c] + (goal[c] - current[c]) * k;
    }
}

ColorArgb BlendColor::CurrentArgb() const {
    return (ChannelToByte(current[3]) << 24) | (ChannelToByte(current[0]) << 16) |
           (ChannelToByte(current[1]) << 8) | ChannelToByte(current[2]);
}

void CElement::SetTexture(const core::Guid& textureGuid, const RECT* rect, ColorArgb colour) {
    texture = textureGuid;
    // A null rect stores an empty texture rectangle; the texture's state colours are reset to the
    // given colour in either case.
    if (rect != nullptr) {
        textureRect = *rect;
    } else {
        SetRectEmpty(&textureRect);
    }
    textureColor.Init(colour);
}

void CElement::SetFont(const core::Guid& fontGuid, ColorArgb colour, std::uint32_t format) {
    font = fontGuid;
    textFormat = format;
    fontColor.Init(colour);
}

void CLoadElement::Read(const core::XmlNodeRef& node) {
    id = core::Crc32String(node.GetStringAttribute("name"));
    controlType = Lookup(node.GetStringAttribute("type"), kControlTypes, 0);
    texture = core::ReadGuidAttribute(node, "texture");
    fontHeight = node.GetIntAttribute("height", 0);
    // A weight other than thin or normal, including a missing one, reads as 700.
    fontWeight = static_cast<std::int32_t>(Lookup(node.GetStringAttribute("weight"), kWeights, 700));
    fontFace = node.GetStringAttribute("font");
    fontWidth = node.GetIntAttribute("width", 0);
    fontItalic = node.GetIntAttribute("italic", 0);
    font = core::ReadGuidAttribute(node, "fontguid");
    if (!font.IsNull() && core::AssetExists(font) && core::AssetGetType(font) == core::kAssetData) {
        RegisterFont(font, nullptr);
        // Each size of a font asset gets an entry of its own.
        font.w[3] = static_cast<std::uint32_t>(fontHeight);
    }
    // A non-empty fontfile registers that file with a null guid, which RegisterFont routes to file
    // registration when no display exists.
    if (const char* file = node.GetStringAttribute("fontfile"); *file != 0) {
        RegisterFont(core::Guid{}, file);
    }
    textFormat = Lookup(node.GetStringAttribute("align"), kAlign, 0) |
                 Lookup(node.GetStringAttribute("alignv"), kAlignV, 0);
    // Each rcTexture component is held to the design range separately.
    const auto rect = core::ParseIntRect(node.GetStringAttribute("rcTexture"));
    SetRect(&textureRect, HoldInDesignRange(rect[0], "rcTexture"), HoldInDesignRange(rect[1], "rcTexture"),
            HoldInDesignRange(rect[2], "rcTexture"), HoldInDesignRange(rect[3], "rcTexture"));
    offsetX = ReadDesignInt(node, "overOffsetX", 0);
    offsetY = ReadDesignInt(node, "overOffsetY", 0);

    for (core::XmlNodeRef child = node.GetFirstChild(); child; child = child.GetNext()) {
        if (child.IsElement("TexturBlendColor")) {
            ReadStates(child, textureColor);
        } else if (child.IsElement("FontBlendColor")) {
            ReadStates(child, fontColor);
        }
    }
}

// A later State entry for the same state overwrites an earlier one, and unknown names are ignored.
// States not listed take the normal colour, except hidden, which becomes 0. The current colour is
// then set to the hidden colour, so the first Blend fades in from it.
void CLoadElement::ReadStates(const core::XmlNodeRef& colourNode, BlendColor& colour) {
    bool listed[kStateCount] = {};
    for (core::XmlNodeRef child = colourNode.GetFirstChild(); child; child = child.GetNext()) {
        if (!child.IsElement("State")) {
            continue;
        }
        const std::uint32_t state = Lookup(child.GetStringAttribute("state"), kStates, kUnknownState);
        if (state == kUnknownState) {
            continue;
        }
        colour.states[state] = core::ParseArgbColor(child.GetStringAttribute("color"));
        listed[state] = true;
    }
    for (int state = 0; state < kStateCount; ++state) {
        if (!listed[state]) {
            colour.states[state] = state == STATE_HIDDEN ? 0 : colour.states[STATE_NORMAL];
        }
    }
    colour.SetCurrent(colour.states[STATE_HIDDEN]);
}

} // namespace menusystem
