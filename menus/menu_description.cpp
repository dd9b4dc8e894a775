/*
 * Builds the page descriptions from a parsed menu document and preloads their textures. Load walks
 * the root's "Menu" children: ReadAttributes fills each page's fields, and the element and item
 * records read their own child nodes. The store then owns both the descriptions and the libxml
 * document. Find looks pages up by id, and PreloadTextures steps through the descriptions a few
 * per call using preloadCursor_. Release and Free tear everything down, and Free also shuts down
 * the XML library.
 */
#include "menus/menu_description.h"

#include "core/crc32.h"
#include "core/trace.h"
#include "core/xml_attr.h"
#include "render/app_graphics.h"
#include "render/texture_cache.h"

#include <libxml/parser.h>
#include <libxml/threads.h>

#include <cstring>

namespace menusystem {

namespace {

constexpr std::int32_t kDefaultResX = 1024;
constexpr std::int32_t kDefaultResY = 768;
// Pages handled by one PreloadTextures call, so a loading screen can redraw between calls; with 10
// pages the calls report 40, 80, then 100.
constexpr std::size_t kPreloadPerCall = 4;

// Tests the node type, not a name, because MakeItemRecord decides by name afterwards; text and
// comment nodes between controls are skipped here.
bool IsElementNode(const core::XmlNodeRef& node) {
    return node && node.Node()->type == XML_ELEMENT_NODE;
}

// A design resolution below 1 would scale the page by infinity; one above the design limit is
// held there.
std::int32_t ReadResolution(const core::XmlNodeRef& node, const char* attribute, std::int32_t fallback,
                            const std::string& page) {
    // ReadDesignInt has already held the value in -kDesignLimit..kDesignLimit, so only the lower
    // bound needs checking: resX="0" traces and gives 1024, while resX="100000" arrives as 65536
    // and is kept.
    const std::int32_t value = ReadDesignInt(node, attribute, fallback);
    if (value >= 1) {
        return value;
    }
    core::debug::TraceError("menu.xml: page \"%s\" has %s %d; using %d\n", page.c_str(), attribute, value,
                            fallback);
    return fallback;
}

void LoadTexture(renderengine::render::RenderDevice* device, const core::Guid& guid) {
    // A missing device (no graphics yet) or a null guid skips the lookup instead of failing.
    if (device == nullptr || guid.IsNull()) {
        return;
    }
    // The handle is dropped on return.
    renderengine::render::TextureHandle handle;
    renderengine::render::GetTextureByGuid(device, guid, &handle);
}

} // namespace

void MenuDescription::ReadAttributes(const core::XmlNodeRef& node) {
    name = node.GetStringAttribute("name");
    id = core::Crc32String(name.c_str());
    soundClick = core::ReadGuidAttribute(node, "soundclick");
    soundOver = core::ReadGuidAttribute(node, "soundover");
    menuSound = core::ReadGuidAttribute(node, "menusound");
    // Any other text, including "TRUE" or "1", gives 0.
    soundStopOnExit = std::strcmp(node.GetStringAttribute("SoundStopOnExit"), "true") == 0 ? 1 : 0;
    depth = node.GetFloatAttribute("depth", 0.0f);
    // Every corner of the rectangle is held separately, so one bad number does not discard the
    // others.
    const auto bkg = core::ParseIntRect(node.GetStringAttribute("rcBkg"));
    bkgX = HoldInDesignRange(bkg[0], "rcBkg");
    bkgY = HoldInDesignRange(bkg[1], "rcBkg");
    bkgWidth = HoldInDesignRange(bkg[2], "rcBkg");
    bkgHeight = HoldInDesignRange(bkg[3], "rcBkg");
    colorLeft = core::ParseArgbColor(node.GetStringAttribute("color_left"));
    colorTop = core::ParseArgbColor(node.GetStringAttribute("color_top"));
    colorRight = core::ParseArgbColor(node.GetStringAttribute("color_right"));
    colorBottom = core::ParseArgbColor(node.GetStringAttribute("color_bottom"));
    texture = core::ReadGuidAttribute(node, "texture");
    const auto tex = core::ParseIntRect(node.GetStringAttribute("rcTexture"));
    texLeft = HoldInDesignRange(tex[0], "rcTexture");
    texTop = HoldInDesignRange(tex[1], "rcTexture");
    texRight = HoldInDesignRange(tex[2], "rcTexture");
    texBottom = HoldInDesignRange(tex[3], "rcTexture");
    fadeIn = node.GetFloatAttribute("FadeIn", 0.0f);
    fadeOut = node.GetFloatAttribute("FadeOut", 0.0f);
    transitionIn = node.GetStringAttribute("transitionIn");
    transitionOut = node.GetStringAttribute("transitionOut");
    nextMenu = core::Crc32String(node.GetStringAttribute("NextMenu"));
    // The page name is passed only so the trace can say which page had the bad value.
    resX = ReadResolution(node, "resX", kDefaultResX, name);
    resY = ReadResolution(node, "resY", kDefaultResY, name);
}

const CElement* MenuDescription::FindElement(std::uint32_t elementId) const {
    for (const auto& element : elements) {
        // Linear scan; with duplicate ids the earliest element in file order wins.
        if (element->id == elementId) {
            return element.get();
        }
    }
    return nullptr;
}

MenuDescriptionStore::~MenuDescriptionStore() {
    Release();
}

void MenuDescriptionStore::Release() {
    // The descriptions go first, then the cursor is reset so a later preload starts from the
    // beginning, and the document is freed last.
    descriptions_.clear();
    preloadCursor_ = 0;
    if (document_ != nullptr) {
        xmlFreeDoc(document_);
        document_ = nullptr;
    }
}

bool MenuDescriptionStore::Load(xmlDocPtr document) {
    if (document == nullptr) {
        return false;
    }
    // Passing the same document again must not free it, because it is kept as document_ just
    // below; from here on the store owns the document, even when the root check below fails.
    if (document_ != nullptr && document_ != document) {
        xmlFreeDoc(document_);
    }
    document_ = document;
    // A null root returns false but the document stays stored, to be freed by Release.
    const core::XmlNodeRef root(xmlDocGetRootElement(document));
    if (!root) {
        core::debug::TraceError("menu.xml: the document has no root element\n");
        return false;
    }
    for (core::XmlNodeRef page = root.GetFirstChild(); page; page = page.GetNext()) {
        // Root children with any other name, including whitespace text nodes, are skipped.
        if (!page.IsElement("Menu")) {
            continue;
        }
        // Each page is fully read before it is appended, and pages are appended after any
        // descriptions already held.
        auto description = std::make_unique<MenuDescription>();
        description->ReadAttributes(page);
        for (core::XmlNodeRef child = page.GetFirstChild(); child; child = child.GetNext()) {
            if (child.IsElement("Element")) {
                auto element = std::make_unique<CLoadElement>();
                element->Read(child);
                description->elements.push_back(std::move(element));
            } else if (child.IsElement("Item")) {
                for (core::XmlNodeRef control = child.GetFirstChild(); control; control = control.GetNext()) {
                    // Only element nodes are offered to MakeItemRecord; a name it does not know
                    // gives null, and that control is dropped without a trace.
                    if (!IsElementNode(control)) {
                        continue;
                    }
                    if (auto item = MakeItemRecord(control.GetName())) {
                        item->Read(control);
                        description->items.push_back(std::move(item));
                    }
                }
            }
        }
        // Find returns the first match, so with duplicate page names the earlier page shadows the
        // later one.
        descriptions_.push_back(std::move(description));
    }
    return true;
}

const MenuDescription* MenuDescriptionStore::Find(MenuId id) const {
    for (const auto& description : descriptions_) {
        if (description->id == id) {
            return description.get();
        }
    }
    return nullptr;
}

bool MenuDescriptionStore::PreloadTextures(int* percent) {
    auto* display = renderengine::render::AppGraphics::Instance();
    renderengine::render::RenderDevice* device = display != nullptr ? display->GetDevice() : nullptr;
    // The cursor is advanced before its page is loaded, so a page is never visited twice.
    for (std::size_t n = 0; n < kPreloadPerCall && preloadCursor_ < descriptions_.size(); ++n) {
        const MenuDescription& description = *descriptions_[preloadCursor_++];
        LoadTexture(device, description.texture);
        for (const auto& element : description.elements) {
            LoadTexture(device, element->texture);
        }
    }
    // An empty store reports 100 at once and returns true on the first call.
    const std::size_t total = descriptions_.size();
    if (percent != nullptr) {
        *percent = total == 0 ? 100 : static_cast<int>(preloadCursor_ * 100 / total);
    }
    // Once true, further calls do nothing and keep returning true until RestartPreload or Release
    // resets the cursor.
    return preloadCursor_ >= total;
}

void MenuDescriptionStore::Free() {
    Release();
    // The library cleanup comes after the document is freed, because it ends the process's use of
    // libxml, so Free belongs only at shut-down.
    xmlCleanupParser();
    xmlCleanupThreads();
}

} // namespace menusystem
