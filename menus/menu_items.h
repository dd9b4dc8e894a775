#pragma once
// The item records of "menu.xml": one per control an "Item" node lists, by the child's node name
// ("Static", "Button", "CheckBox", "RadioBtn", "Edit", "ComboBox", "ListBox", "Slider"). Each
// class reads its base's attributes first, then its own; an absent attribute takes the default
// given here. CMenu::Build turns the records into controls by their "type" keyword.

#include "core/xml_node.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace menusystem {

class TItemBase {
public:
    TItemBase() = default;
    virtual ~TItemBase() = default;
    TItemBase(const TItemBase&) = delete;
    TItemBase& operator=(const TItemBase&) = delete;

    virtual void Read(const core::XmlNodeRef& node);

    // Crc32String of "name": the control's identifier.
    std::uint32_t id = 0;
    // The control class keyword: "STATIC", "BUTTON", "CHECKBOX", "RADIOBUTTON", "EDIT", "LISTBOX",
    // "COMBOBOX", "SLIDER".
    std::string type;
    std::string nameStr;
    // Non-zero integer: enabled (default 1). Only buttons and sliders take it.
    std::uint8_t enabled = 1;
    // Seconds of the control's colour blend.
    float fade = 0.0f;
};

class TItemStatic : public TItemBase {
public:
    void Read(const core::XmlNodeRef& node) override;

    // Rectangle in design pixels, each held in -kDesignLimit..kDesignLimit.
    std::int32_t posX = 0;
    std::int32_t posY = 0;
    std::int32_t sizeX = 0;
    std::int32_t sizeY = 0;
    // Depth; kept, not used by the menu build.
    float tiefe = 0.0f;
    std::string text;
    std::string element0;
};

class TItemButton : public TItemStatic {
public:
    void Read(const core::XmlNodeRef& node) override;

    // Kept, not used by the menu build.
    std::int32_t tabIndex = 0;
    std::string element1;
    std::string tooltipText;
};

class TItemCheckBox : public TItemButton {};

class TItemRadioButton : public TItemButton {
public:
    void Read(const core::XmlNodeRef& node) override;

    // Kept; every radio button of a page forms one group whatever it says.
    std::int32_t groupId = 0;
};

class TItemEdit : public TItemButton {
public:
    void Read(const core::XmlNodeRef& node) override;

    // Element slots 2 to 8.
    std::string elements[7];
};

class TItemComboBox : public TItemButton {
public:
    void Read(const core::XmlNodeRef& node) override;

    std::string element2;
    std::string element3;
    std::string scrollBar[4];
    // Initial entries: every "Text" child of every "TextList" child, in file order.
    std::vector<std::string> entries;
};

class TItemListBox : public TItemComboBox {};

class TItemSlider : public TItemButton {
public:
    void Read(const core::XmlNodeRef& node) override;

    std::int32_t min = 0;
    std::int32_t max = 100;
    std::int32_t value = 50;
};

// The record for an item node's name, or null for any other name.
std::unique_ptr<TItemBase> MakeItemRecord(const char* nodeName);

// The widest place a page, a control or an offset may take in design pixels, either way from 0:
// 64 times the default page, and small enough that no sum or scaling of such numbers overflows.
constexpr std::int32_t kDesignLimit = 65536;

// An integer attribute (decimal text, read as atoi reads it), held in -kDesignLimit..kDesignLimit;
// a value outside is traced and held at the nearer end. An absent attribute gives the fallback.
std::int32_t ReadDesignInt(const core::XmlNodeRef& node, const char* name, std::int32_t fallback);
// A value held in -kDesignLimit..kDesignLimit, traced as the attribute `name` when it was outside.
std::int32_t HoldInDesignRange(std::int64_t value, const char* name);

} // namespace menusystem
