/*
 * Reads the intro pages from an XML document and plays them one by one, each through a fade-in, a
 * show and a fade-out phase, timed by one countdown. LoadDocument resets the state and copies each
 * "intro" node into an IntroPage. It then frees the document, preloads the pictures and starts
 * page 0's clock and tune. Update spends the countdown and moves to the next phase or page.
 * Brightness turns the countdown into a grey level that Render uses to tint the full-screen quad
 * and each item quad. MsgProc takes every message and turns Esc into an early fade-out, and the
 * destructor drops the cached pictures.
 */
#include "menus/intro_loader.h"

#include "app/ui_sound.h"
#include "core/crc32.h"
#include "core/xml_attr.h"
#include "core/xml_node.h"
#include "platform/win/virtual_keys.h"
#include "render/app_graphics.h"
#include "render/render_device.h"
#include "render/texture_cache.h"

#include <libxml/parser.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace menusystem {

namespace {

using renderengine::render::AppGraphics;
using renderengine::render::ColorArgb;

// Intro tunes loop.
constexpr std::uint32_t kIntroMusicFlags = 1;

// The picture's Guid: the file name's string identifier in the last word.
core::Guid TextureGuid(const std::string& fileName) {
    // The other words keep the Guid's default, so two pages or items naming the same file get the
    // same Guid.
    core::Guid guid;
    guid.w[3] = core::Crc32String(fileName.c_str());
    return guid;
}

renderengine::render::RenderDevice* Device() {
    AppGraphics* display = AppGraphics::Instance();
    return display != nullptr ? display->GetDevice() : nullptr;
}

// The cached picture's size; false when the cache does not hold it.
bool PictureSize(const core::Guid& guid, float& width, float& height) {
    // A fallback handle counts as not cached, so the caller draws an untextured page quad or skips
    // the item.
    renderengine::render::TextureHandle handle;
    renderengine::render::GetCachedTexture(guid, &handle);
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    if (handle.IsFallback() || handle.Get() == nullptr || !handle.Get()->GetSize(w, h)) {
        return false;
    }
    width = static_cast<float>(w);
    height = static_cast<float>(h);
    return true;
}

// The longest fade a page may have. Esc starts a page's fade-out and cannot shorten it, so a
// longer one would keep the player in the intro.
constexpr float kLongestFade = 5.0f;

// A duration in seconds; one that is not a finite number ("nan", "inf") counts as 0, so no page
// lasts forever and no brightness is undefined. Fades are held at the longest fade; the show time
// is kept as it is, Esc cuts it short.
float ReadDuration(const core::XmlNodeRef& node, const char* name, bool fade) {
    // Worked example: fadeIn="8" gives 5, showtime="30" stays 30 and fadeOut="inf" gives 0. A
    // negative value passes through, and its phase ends on the next Update.
    const float seconds = node.GetFloatAttribute(name);
    if (!std::isfinite(seconds)) {
        return 0.0f;
    }
    return fade ? std::min(seconds, kLongestFade) : seconds;
}

void ReadItem(const core::XmlNodeRef& node, IntroItem& item) {
    item.textureFile = node.GetStringAttribute("texture");
    item.texture = TextureGuid(item.textureFile);
    item.px = node.GetFloatAttribute("px");
    item.py = node.GetFloatAttribute("py");
}

void ReadPage(const core::XmlNodeRef& node, IntroPage& page) {
    page.name = node.GetStringAttribute("name");
    // rcBkg only sets the item scale in Render: its extent maps onto the back buffer.
    const std::array<std::int32_t, 4> rect = core::ParseIntRect(node.GetStringAttribute("rcBkg"));
    std::copy(rect.begin(), rect.end(), page.rcBkg);
    page.colorLeft = core::ParseArgbColor(node.GetStringAttribute("color_left"));
    page.colorTop = core::ParseArgbColor(node.GetStringAttribute("color_top"));
    page.colorRight = core::ParseArgbColor(node.GetStringAttribute("color_right"));
    page.colorBottom = core::ParseArgbColor(node.GetStringAttribute("color_bottom"));
    page.textureFile = node.GetStringAttribute("texture");
    // Without a file name the Guid keeps its default, and Preload, Render and the destructor skip
    // the page picture.
    if (!page.textureFile.empty()) {
        page.texture = TextureGuid(page.textureFile);
    }
    page.durations[IntroLoader::kFadeIn] = ReadDuration(node, "fadeIn", true);
    page.durations[IntroLoader::kShow] = ReadDuration(node, "showtime", false);
    page.durations[IntroLoader::kFadeOut] = ReadDuration(node, "fadeOut", true);
    page.music = core::ReadGuidAttribute(node, "music");
    // Only "item" children count, and they keep document order, which is also their drawing order.
    for (core::XmlNodeRef child = node.GetFirstChild(); child; child = child.GetNext()) {
        if (child.IsElement("item")) {
            ReadItem(child, page.items.emplace_back());
        }
    }
}

} // namespace

IntroLoader::IntroLoader() = default;

// The pictures are shown once: their memory goes back when the intro ends.
IntroLoader::~IntroLoader() {
    for (const auto& page : pages_) {
        if (!page->textureFile.empty()) {
            renderengine::render::DropCachedTexture(page->texture);
        }
        for (const IntroItem& item : page->items) {
            renderengine::render::DropCachedTexture(item.texture);
        }
    }
}

bool IntroLoader::Load() {
    return LoadDocument(xmlReadFile("intro.xml", nullptr, 0));
}

bool IntroLoader::LoadDocument(xmlDocPtr document) {
    // The state is reset before anything is checked, so a failed load leaves no pages and Update
    // returns false at once.
    pages_.clear();
    currentPage_ = 0;
    phase_ = kFadeIn;
    countdown_ = 0.0;
    xmlNodePtr root = document != nullptr ? xmlDocGetRootElement(document) : nullptr;
    if (root == nullptr) {
        if (document != nullptr) {
            xmlFreeDoc(document);
        }
        return false;
    }
    for (core::XmlNodeRef node = core::XmlNodeRef(root).GetFirstChild(); node; node = node.GetNext()) {
        if (node.IsElement("intro")) {
            auto page = std::make_unique<IntroPage>();
            ReadPage(node, *page);
            pages_.push_back(std::move(page));
        }
    }
    // Freed only after every page is copied out, because the XmlNodeRef walk reads the document's
    // nodes.
    xmlFreeDoc(document);
    // When a device exists, every page's pictures enter the cache here, before the first frame.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        Preload(i);
    }
    if (!pages_.empty()) {
        // Without pages the countdown stays 0 and no tune starts.
        countdown_ = pages_[0]->durations[kFadeIn];
        Preload(0);
        StartMusic(0);
    }
    return true;
}

void IntroLoader::Preload(std::size_t index) {
    renderengine::render::RenderDevice* device = Device();
    if (device == nullptr || index >= pages_.size()) {
        return;
    }
    const IntroPage& page = *pages_[index];
    renderengine::render::TextureHandle handle;
    if (!page.textureFile.empty()) {
        renderengine::render::GetTextureByFile(device, page.texture, page.textureFile.c_str(), &handle);
    }
    for (const IntroItem& item : page.items) {
        renderengine::render::GetTextureByFile(device, item.texture, item.textureFile.c_str(), &handle);
    }
}

void IntroLoader::StartMusic(std::size_t index) const {
    if (index < pages_.size() && !pages_[index]->music.IsNull()) {
        PlayMusic(pages_[index]->music, kIntroMusicFlags);
    }
}

const IntroPage* IntroLoader::Page(std::size_t index) const {
    return index < pages_.size() ? pages_[index].get() : nullptr;
}

bool IntroLoader::Update(double dt) {
    if (!HasCurrentPage()) {
        return false;
    }
    // Worked example: durations {1,2,1} at dt 0.25 take four calls for the fade-in, eight for the
    // show and four for the fade-out, then page 1 begins. Time past zero is not carried over: the
    // next phase gets its full duration, and one call moves at most one phase.
    countdown_ -= dt;
    if (countdown_ > 0.0) {
        return true;
    }
    ++phase_;
    // Phase 3 lies past the fade-out, so the next page starts at its fade-in with its tune, or
    // false ends the intro.
    if (phase_ == 3) {
        ++currentPage_;
        phase_ = kFadeIn;
        if (!HasCurrentPage()) {
            return false;
        }
        StartMusic(currentPage_);
    }
    if (phase_ == kShow && phase_ != lastPhase_) {
        Preload(currentPage_ + 1);
        lastPhase_ = phase_;
    }
    countdown_ = pages_[currentPage_]->durations[phase_];
    return true;
}

double IntroLoader::Brightness() const {
    if (!HasCurrentPage()) {
        return 0.0;
    }
    const IntroPage& page = *pages_[currentPage_];
    // Worked example: a 2 s fade-in with 0.5 s left gives 1 - 0.25 = 0.75, and a 2 s fade-out with
    // 0.5 s left gives 0.25. The show phase and zero-length fades give 1.
    const double c = std::max(countdown_, 0.0);
    double t = 1.0;
    if (phase_ == kFadeIn && page.durations[kFadeIn] > 0.0f) {
        t = 1.0 - c / page.durations[kFadeIn];
    } else if (phase_ == kFadeOut && page.durations[kFadeOut] > 0.0f) {
        t = c / page.durations[kFadeOut];
    }
    // Held in 0..1; a clock that is not a number gives black.
    return t >= 0.0 ? std::min(t, 1.0) : 0.0;
}

void IntroLoader::Render() {
    AppGraphics* display = AppGraphics::Instance();
    renderengine::render::RenderDevice* device = Device();
    if (display == nullptr || device == nullptr || !HasCurrentPage()) {
        return;
    }
    const IntroPage& page = *pages_[currentPage_];
    const float width = static_cast<float>(device->GetWidth());
    const float height = static_cast<float>(device->GetHeight());
    // The extents are taken in 64 bits, so no rcBkg overflows. An empty or inverted extent gives
    // scale 1.
    const std::int64_t extentX = static_cast<std::int64_t>(page.rcBkg[2]) - page.rcBkg[0];
    const std::int64_t extentY = static_cast<std::int64_t>(page.rcBkg[3]) - page.rcBkg[1];
    const float sx = extentX > 0 ? width / static_cast<float>(extentX) : 1.0f;
    const float sy = extentY > 0 ? height / static_cast<float>(extentY) : 1.0f;
    // Brightness 0.5 gives grey 127 by truncation. Alpha stays opaque, so a fade darkens toward
    // black instead of turning transparent.
    const auto grey = static_cast<ColorArgb>(Brightness() * 255.0);
    const ColorArgb colour = 0xFF000000u | (grey << 16) | (grey << 8) | grey;
    const ColorArgb colours[4] = {colour, colour, colour, colour};

    float w = 0.0f;
    float h = 0.0f;
    if (!page.textureFile.empty() && PictureSize(page.texture, w, h)) {
        const float source[4] = {0.0f, w, 0.0f, h};
        display->DrawQuad2D(0.0f, 0.0f, width, height, colours, page.texture, source);
    } else {
        display->DrawQuad2D(0.0f, 0.0f, width, height, colours, core::Guid{}, nullptr);
    }
    for (const IntroItem& item : page.items) {
        if (!PictureSize(item.texture, w, h)) {
            continue;
        }
        const float source[4] = {0.0f, w, 0.0f, h};
        // Worked example: rcBkg 0,0,1024,768 on a 1920x1080 buffer gives sx 1.875. An item at px
        // 512 that is 200 texels wide is drawn 375 wide from x 772.5, centred on 960.
        display->DrawQuad2D(item.px * sx - w * sx * 0.5f, item.py * sy - h * sy * 0.5f, w * sx, h * sy,
                            colours, item.texture, source);
    }
}

bool IntroLoader::MsgProc(HWND, UINT message, WPARAM wParam, LPARAM, float, float) {
    // Esc during the fade-out does nothing, so the fade cannot restart. A page still fading in
    // jumps to full brightness and then fades out.
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE && HasCurrentPage() && phase_ != kFadeOut) {
        phase_ = kFadeOut;
        countdown_ = pages_[currentPage_]->durations[kFadeOut];
    }
    return true;
}

} // namespace menusystem
