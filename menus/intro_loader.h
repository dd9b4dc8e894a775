#pragma once
// The intro pages of "intro.xml", played before the outer menu: each page fades in from black,
// stays, and fades out, with a full-screen picture, pictures placed on it and an optional tune
// that starts with the page. While it plays it is the application's input listener: Esc cuts the
// current page short, and no message gets past it.
//
// "intro.xml": the root's children named "intro" are the pages, in order; their children named
// "item" are the placed pictures.
//   <intro name="..." rcBkg="left,top,right,bottom" texture="intro\page.png"
//          fadeIn="1" showtime="2" fadeOut="1" music="music/theme#"
//          color_left="a,r,g,b" color_top=".." color_right=".." color_bottom="..">
//     <item texture="intro\badge.png" px="512" py="300"/>
//   </intro>
// Pictures are image files, loaded once and cached under a Guid made from the file name (its
// string identifier in the last word). The page's name and four colours are kept and not drawn.

#include "core/guid.h"
#include "menus/msg_listener.h"
#include "render/render_types.h"

#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace menusystem {

class MenuDescriptionStore;

struct IntroItem {
    std::string textureFile;
    core::Guid texture;
    // Centre of the picture in the page's rcBkg coordinates.
    float px = 0.0f;
    float py = 0.0f;
};

struct IntroPage {
    std::string name;
    // Empty: the page has no picture (an untextured quad is drawn).
    std::string textureFile;
    core::Guid texture;
    // Null: the page leaves the music as it is.
    core::Guid music;
    // Design rectangle: left, top, right, bottom.
    std::int32_t rcBkg[4] = {0, 0, 0, 0};
    renderengine::render::ColorArgb colorLeft = 0;
    renderengine::render::ColorArgb colorTop = 0;
    renderengine::render::ColorArgb colorRight = 0;
    renderengine::render::ColorArgb colorBottom = 0;
    // Seconds of each phase: fade-in, show, fade-out (a value that is not a finite number is 0;
    // the fades last at most 5 seconds, so Esc always leaves a page soon).
    float durations[3] = {0.0f, 0.0f, 0.0f};
    std::vector<IntroItem> items;
};

class IntroLoader final : public MsgListener {
public:
    enum Phase : std::int32_t { kFadeIn = 0, kShow = 1, kFadeOut = 2 };

    IntroLoader();
    ~IntroLoader();
    IntroLoader(const IntroLoader&) = delete;
    IntroLoader& operator=(const IntroLoader&) = delete;

    // Reads "intro.xml" from the working folder (xmlReadFile) and builds the pages; false when the
    // file or its root element is missing (then there are no pages).
    bool Load();
    // The same from a parsed document, which is freed here.
    bool LoadDocument(xmlDocPtr document);
    // Kept for the game; the intro itself does not use them.
    void SetMenuDescriptions(const MenuDescriptionStore* store) { descriptions_ = store; }

    // Runs the clock of the current phase; false once every page is done (at once without pages).
    bool Update(double dt);
    // The page's picture over the whole back buffer, then its items, all at the phase's brightness.
    void Render();
    // Esc outside the fade-out starts the fade-out; every message is taken.
    bool MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, float x, float y) override;

    // 0 at the start of a fade-in ... 1 while shown ... 0 at the end of a fade-out.
    double Brightness() const;
    std::size_t PageCount() const { return pages_.size(); }
    const IntroPage* Page(std::size_t index) const;
    std::uint32_t CurrentPage() const { return currentPage_; }
    std::int32_t CurrentPhase() const { return phase_; }
    double Countdown() const { return countdown_; }

private:
    // Loads the pictures of a page (and of its items) into the texture cache.
    void Preload(std::size_t index);
    // Starts the page's tune, when it has one.
    void StartMusic(std::size_t index) const;
    bool HasCurrentPage() const { return currentPage_ < pages_.size(); }

    std::vector<std::unique_ptr<IntroPage>> pages_;
    std::uint32_t currentPage_ = 0;
    std::int32_t phase_ = kFadeIn;
    std::int32_t lastPhase_ = kFadeIn;
    double countdown_ = 0.0;
    const MenuDescriptionStore* descriptions_ = nullptr;
};

} // namespace menusystem
