// libFuzzer target: the input is a "menu.xml". It is read into the description store, then every
// page is built, shown, added as an overlay, driven through a transition, clicked, hovered, typed
// at (keys and characters, the clipboard included) and drawn on the recording device: between the
// messages too, so that pressed, hovered, focused and dragged controls, carets and selections are
// drawn with the file's positions, sizes, offsets, fonts and colours, at three back-buffer sizes.
// Any crash, sanitizer report or runaway allocation is a finding.

#include "fuzz_menu_world.h"
#include "menus/menu.h"
#include "menus/menu_description.h"
#include "menus/menu_manager.h"
#include "menus/msg_listener.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/recording_device.h"
#include "platform/win/virtual_keys.h"
#include "render/app_graphics.h"
#include "render/font.h"
#include "render/render_device.h"
#include "render/texture_cache.h"

#include <libxml/parser.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Forwards messages and does what the game's listeners do inside events: act on the stored
// button when the transition ends.
class Listener final : public menusystem::MsgListener {
public:
    menusystem::CMenuManager* manager = nullptr;
    const menusystem::MenuDescriptionStore* store = nullptr;

    bool MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, float x, float y) override {
        return manager->MsgProc(window, message, wParam, lParam, x, y);
    }
    void OnEvent(std::uint32_t code, std::uint32_t id, menusystem::CControl* control) override {
        MsgListener::OnEvent(code, id, control);
        if (code == menusystem::EventButtonClicked && ++depth_ < 3) {
            manager->ShowMenu(id, store);
        } else if (code == menusystem::EventMenuTransitionDone && (id & 3) == 0) {
            manager->RemoveMenu(id);
        }
    }

private:
    int depth_ = 0;
};

std::int64_t g_counter = 1000000;

fuzzmenu::World& TheWorld() {
    static fuzzmenu::World* world = new fuzzmenu::World(&g_counter);
    return *world;
}

// One frame a tenth of a second on.
void Frame(menusystem::CMenuManager& manager) {
    g_counter += 100;
    manager.Render(0.1);
}

void Drive(menusystem::CMenuManager& manager, menusystem::CMenu* menu) {
    const UINT messages[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP, WM_MOUSEWHEEL};
    const float places[] = {0.05f, 0.2f, 0.35f, 0.5f, 0.65f, 0.8f, 0.95f};
    if (menu != nullptr) {
        for (const auto& control : menu->Controls()) {
            const RECT& box = control->boundingBox;
            const float x = (static_cast<float>(box.left) + 1.0f) / 1024.0f;
            const float y = (static_cast<float>(box.top) + 1.0f) / 768.0f;
            for (UINT message : messages) {
                manager.MsgProc(nullptr, message, MK_LBUTTON | MAKEWPARAM(0, 120), 0, x, y);
                if (message == WM_LBUTTONDOWN) {
                    Frame(manager); // pressed, hovered and focused, with the file's offsets
                }
            }
        }
    }
    for (float x : places) {
        for (UINT message : messages) {
            manager.MsgProc(nullptr, message, MK_LBUTTON, 0, x, 1.0f - x);
        }
        Frame(manager); // after a drag across the page
    }
    for (WPARAM key :
         {WPARAM{VK_SPACE}, WPARAM{VK_LEFT}, WPARAM{VK_END}, WPARAM{VK_PRIOR}, WPARAM{VK_F4}, WPARAM{VK_DOWN},
          WPARAM{VK_DELETE}, WPARAM{VK_INSERT}, WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}}) {
        manager.MsgProc(nullptr, WM_KEYDOWN, key, 0, 0.0f, 0.0f);
        manager.MsgProc(nullptr, WM_KEYUP, key, 0, 0.0f, 0.0f);
    }
    // Characters for a focused edit box: typing, select all, copy, cut, paste, Backspace, Enter.
    for (WPARAM code : {WPARAM{'a'}, WPARAM{' '}, WPARAM{1}, WPARAM{3}, WPARAM{24}, WPARAM{22}, WPARAM{22},
                        WPARAM{8}, WPARAM{13}, WPARAM{0x263A}}) {
        manager.MsgProc(nullptr, WM_CHAR, code, 0, 0.0f, 0.0f);
    }
    Frame(manager); // a caret and a selection in a focused edit box
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzmenu::World& world = TheWorld();
    menusystem::MenuDescriptionStore store;
    store.Load(
        xmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), "menu.xml", nullptr, 0));
    menusystem::CMenuManager manager(nullptr);
    manager.SetClock(&world.clock);
    Listener listener;
    listener.manager = &manager;
    listener.store = &store;
    world.app->inputListener = &listener;
    for (std::size_t i = 0; i < store.Count() && i < 8; ++i) {
        const menusystem::MenuId id = store.At(i)->id;
        menusystem::CMenu* menu = nullptr;
        manager.ShowMenu(id, &store, &menu);
        for (int frame = 0; frame < 4; ++frame) {
            Frame(manager);
        }
        Drive(manager, manager.GetIncomingMenu());
        manager.AddMenu(id, &store);
        Drive(manager, manager.FindMenu(id));
        manager.Render(0.05);
        for (const auto& [width, height] : {std::pair{1600, 1200}, std::pair{640, 480}}) {
            manager.Resize(width, height);
            Frame(manager);
        }
        manager.Resize(1024, 768);
    }
    int percent = 0;
    while (!store.PreloadTextures(&percent)) {
    }
    manager.RemoveAllMenus();
    world.app->inputListener = nullptr;
    // Fonts and textures are caches of the device's life; each input starts without them, as a
    // new run of the game does.
    renderengine::render::ReleaseAllFonts();
    renderengine::render::ClearTextureCache();
    // The recording device writes down every call; only the bounds checks matter here.
    if (auto* recording = platform::d3d::AsRecording(world.display->GetDevice()->GetD3DDevice())) {
        recording->ClearLog();
    }
    return 0;
}
