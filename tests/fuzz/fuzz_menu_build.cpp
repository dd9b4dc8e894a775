// libFuzzer target: the input is a "menu.xml". It is read into the description store, then every
// page is built as the menu manager builds it, shown (the transition's effects made) and added as
// an overlay, and the live pages sized for three back buffers. Nothing is drawn, driven or timed:
// this target runs hundreds of inputs where fuzz_menu_xml, which draws every page, runs a few,
// and so reaches far more of the reader and the page builder; fuzz_menu_xml covers what the built
// pages do with what was read. Any crash, sanitizer report or runaway allocation is a finding.

#include "fuzz_menu_world.h"
#include "menus/menu_description.h"
#include "menus/menu_manager.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/recording_device.h"
#include "render/app_graphics.h"
#include "render/font.h"
#include "render/render_device.h"

#include <libxml/parser.h>

#include <cstdint>
#include <utility>

namespace {

// The page clock stands still: nothing here waits on a transition.
const std::int64_t g_counter = 1000000;

fuzzmenu::World& TheWorld() {
    static fuzzmenu::World* world = new fuzzmenu::World(&g_counter);
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzmenu::World& world = TheWorld();
    menusystem::MenuDescriptionStore store;
    store.Load(
        xmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), "menu.xml", nullptr, 0));
    menusystem::CMenuManager manager(nullptr);
    manager.SetClock(&world.clock);
    for (std::size_t i = 0; i < store.Count(); ++i) {
        const menusystem::MenuId id = store.At(i)->id;
        manager.ShowMenu(id, &store);
        manager.AddMenu(id, &store);
    }
    for (const auto& [width, height] : {std::pair{1600, 1200}, std::pair{640, 480}, std::pair{1024, 768}}) {
        manager.Resize(width, height);
    }
    manager.RemoveAllMenus();
    // Fonts are a cache of the device's life; each input starts without them, as a new run of the
    // game does.
    renderengine::render::ReleaseAllFonts();
    if (auto* recording = platform::d3d::AsRecording(world.display->GetDevice()->GetD3DDevice())) {
        recording->ClearLog();
    }
    return 0;
}
