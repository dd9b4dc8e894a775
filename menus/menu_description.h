#pragma once
// "menu.xml": every page of the game with its sounds, background, transitions and design
// resolution, its graphic elements and its items. It is read once at start-up into a
// MenuDescriptionStore; CMenu::Build turns one MenuDescription into a live page whenever the
// game shows it. The store lives until shut-down.

#include "core/guid.h"
#include "core/xml_node.h"
#include "menus/element.h"
#include "menus/menu_events.h"
#include "menus/menu_items.h"
#include "render/render_types.h"

#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace menusystem {

// One "Menu" node. The attributes each have a default, so a page without one still works.
class MenuDescription {
public:
    MenuDescription() = default;
    MenuDescription(const MenuDescription&) = delete;
    MenuDescription& operator=(const MenuDescription&) = delete;

    // Writes every attribute field from the node (or its default).
    void ReadAttributes(const core::XmlNodeRef& node);
    // The first element whose id equals elementId, or null.
    const CElement* FindElement(std::uint32_t elementId) const;

    // Crc32String of "name".
    MenuId id = 0;
    std::string name;
    // Samples of a click and of the mouse entering a control; music started when the page is built.
    core::Guid soundClick;
    core::Guid soundOver;
    core::Guid menuSound;
    // 1 only for the exact text "true"; kept.
    std::uint8_t soundStopOnExit = 0;
    float depth = 0.0f;
    // Background rectangle in design pixels: x, y, width, height.
    std::int32_t bkgX = 0;
    std::int32_t bkgY = 0;
    std::int32_t bkgWidth = 0;
    std::int32_t bkgHeight = 0;
    // Background corner colours; with all four alphas 0 the background is not drawn.
    renderengine::render::ColorArgb colorLeft = 0;
    renderengine::render::ColorArgb colorTop = 0;
    renderengine::render::ColorArgb colorRight = 0;
    renderengine::render::ColorArgb colorBottom = 0;
    core::Guid texture;
    // Texels of the background texture: left, top, right, bottom, each held in
    // -kDesignLimit..kDesignLimit.
    std::int32_t texLeft = 0;
    std::int32_t texTop = 0;
    std::int32_t texRight = 0;
    std::int32_t texBottom = 0;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    // Crc32String of "NextMenu"; kept for the game.
    MenuId nextMenu = 0;
    // Design resolution (1024 x 768 by default; a value below 1 is read as the default).
    std::int32_t resX = 1024;
    std::int32_t resY = 768;
    // "shrink", "move" or "fade"; anything else: no effect.
    std::string transitionOut;
    std::string transitionIn;
    // In file order.
    std::vector<std::unique_ptr<CLoadElement>> elements;
    std::vector<std::unique_ptr<TItemBase>> items;
};

class MenuDescriptionStore {
public:
    MenuDescriptionStore() = default;
    // Deletes the descriptions and the document (the XML library stays up; see Free).
    ~MenuDescriptionStore();
    MenuDescriptionStore(const MenuDescriptionStore&) = delete;
    MenuDescriptionStore& operator=(const MenuDescriptionStore&) = delete;

    // Reads every "Menu" child of the document's root: its attributes, its "Element" children
    // and the controls of its "Item" children. The store keeps the document until Free. A null
    // document or one without a root leaves the store empty and gives false.
    bool Load(xmlDocPtr document);
    // The first description with this id, or null.
    const MenuDescription* Find(MenuId id) const;
    // Loads the background and element textures of the next descriptions (at most 4 per call)
    // into the texture cache, and writes how much is done as a percentage (0..100). True once
    // every description is done.
    bool PreloadTextures(int* percent);
    // The next PreloadTextures starts again at the first description.
    void RestartPreload() { preloadCursor_ = 0; }
    // Deletes every description, frees the document, then cleans up the XML library (shut-down).
    void Free();

    std::size_t Count() const { return descriptions_.size(); }
    const MenuDescription* At(std::size_t index) const {
        return index < descriptions_.size() ? descriptions_[index].get() : nullptr;
    }

private:
    void Release();

    xmlDocPtr document_ = nullptr;
    std::vector<std::unique_ptr<MenuDescription>> descriptions_;
    std::size_t preloadCursor_ = 0;
};

} // namespace menusystem
