/*
 * Reads the item records and the clamped design integers they use. Each Read override first calls
 * its base class's Read and then reads its own attributes, so a slider gathers the base, static,
 * button and slider fields in that order. MakeItemRecord picks the record class from the node's
 * name, and Load in the description store then calls Read on the result. ReadDesignInt and
 * HoldInDesignRange keep every coordinate within ±kDesignLimit, tracing any value they have to
 * change.
 */
#include "menus/menu_items.h"

#include "core/crc32.h"
#include "core/trace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace menusystem {

std::int32_t HoldInDesignRange(std::int64_t value, const char* name) {
    // The value is taken as 64-bit so that a strtoll result beyond int32 is held rather than
    // truncated: 70000 gives 65536 and -70000 gives -65536, each traced.
    const std::int64_t held = std::clamp<std::int64_t>(value, -kDesignLimit, kDesignLimit);
    if (held != value) {
        core::debug::TraceError("menu.xml: %s %d is out of -%d..%d; using %d\n", name, value, kDesignLimit,
                                kDesignLimit, held);
    }
    return static_cast<std::int32_t>(held);
}

std::int32_t ReadDesignInt(const core::XmlNodeRef& node, const char* name, std::int32_t fallback) {
    // Only a missing attribute gives the fallback; present but non-numeric text such as "abc"
    // reads as 0 and "12px" reads as 12.
    const core::XmlNodeRef value = node.FindAttribute(name);
    if (value.IsNull()) {
        return fallback;
    }
    // strtoll saturates where atoi would wrap a long number round.
    return HoldInDesignRange(std::strtoll(value.GetText(), nullptr, 10), name);
}

void TItemBase::Read(const core::XmlNodeRef& node) {
    // The id is the CRC of the name, so two controls with the same name on one page share an id.
    id = core::Crc32String(node.GetStringAttribute("name"));
    type = node.GetStringAttribute("type");
    nameStr = node.GetStringAttribute("name_str");
    // Any non-zero integer collapses to 1, so enabled="2" stores 1.
    enabled = node.GetIntAttribute("enabled", 1) != 0 ? 1 : 0;
    fade = node.GetFloatAttribute("fade", 0.0f);
}

void TItemStatic::Read(const core::XmlNodeRef& node) {
    TItemBase::Read(node);
    posX = ReadDesignInt(node, "pos_x", 0);
    posY = ReadDesignInt(node, "pos_y", 0);
    sizeX = ReadDesignInt(node, "size_x", 0);
    sizeY = ReadDesignInt(node, "size_y", 0);
    tiefe = node.GetFloatAttribute("tiefe", 0.0f);
    text = node.GetStringAttribute("text");
    element0 = node.GetStringAttribute("element0");
}

void TItemButton::Read(const core::XmlNodeRef& node) {
    TItemStatic::Read(node);
    tabIndex = node.GetIntAttribute("tabindex", 0);
    element1 = node.GetStringAttribute("element1");
    tooltipText = node.GetStringAttribute("tooltiptext");
}

void TItemRadioButton::Read(const core::XmlNodeRef& node) {
    TItemButton::Read(node);
    // Only the group number is added; every other field comes from the button chain.
    groupId = node.GetIntAttribute("groupId", 0);
}

void TItemEdit::Read(const core::XmlNodeRef& node) {
    TItemButton::Read(node);
    // Slot i of elements holds attribute "element" followed by i+2, so elements[0] is element2 and
    // elements[6] is element8.
    static const char* const kNames[7] = {"element2", "element3", "element4", "element5",
                                          "element6", "element7", "element8"};
    for (int i = 0; i < 7; ++i) {
        elements[i] = node.GetStringAttribute(kNames[i]);
    }
}

void TItemComboBox::Read(const core::XmlNodeRef& node) {
    TItemButton::Read(node);
    element2 = node.GetStringAttribute("element2");
    element3 = node.GetStringAttribute("element3");
    static const char* const kNames[4] = {"scrollbar0", "scrollbar1", "scrollbar2", "scrollbar3"};
    for (int i = 0; i < 4; ++i) {
        scrollBar[i] = node.GetStringAttribute(kNames[i]);
    }
    // Entries from several TextList children are appended in file order into one list; any other
    // child name is ignored.
    for (core::XmlNodeRef list = node.GetFirstChild(); list; list = list.GetNext()) {
        if (!list.IsElement("TextList")) {
            continue;
        }
        for (core::XmlNodeRef text = list.GetFirstChild(); text; text = text.GetNext()) {
            if (text.IsElement("Text")) {
                entries.emplace_back(text.GetStringAttribute("text"));
            }
        }
    }
}

void TItemSlider::Read(const core::XmlNodeRef& node) {
    TItemButton::Read(node);
    min = node.GetIntAttribute("min", 0);
    // No order is enforced between min, max and value; each is stored as read.
    max = node.GetIntAttribute("max", 100);
    value = node.GetIntAttribute("value", 50);
}

std::unique_ptr<TItemBase> MakeItemRecord(const char* nodeName) {
    // Names are compared case-sensitively, so "button" gives null.
    if (std::strcmp(nodeName, "Static") == 0) {
        return std::make_unique<TItemStatic>();
    }
    if (std::strcmp(nodeName, "Button") == 0) {
        return std::make_unique<TItemButton>();
    }
    if (std::strcmp(nodeName, "CheckBox") == 0) {
        // TItemCheckBox and TItemListBox have no Read of their own, so they read exactly as a
        // button and a combo box.
        return std::make_unique<TItemCheckBox>();
    }
    if (std::strcmp(nodeName, "RadioBtn") == 0) {
        return std::make_unique<TItemRadioButton>();
    }
    if (std::strcmp(nodeName, "Edit") == 0) {
        return std::make_unique<TItemEdit>();
    }
    if (std::strcmp(nodeName, "ComboBox") == 0) {
        return std::make_unique<TItemComboBox>();
    }
    if (std::strcmp(nodeName, "ListBox") == 0) {
        return std::make_unique<TItemListBox>();
    }
    if (std::strcmp(nodeName, "Slider") == 0) {
        return std::make_unique<TItemSlider>();
    }
    return nullptr;
}

} // namespace menusystem
