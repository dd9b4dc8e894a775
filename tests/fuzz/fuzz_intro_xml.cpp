// libFuzzer target: the input is an "intro.xml". Its pages are read, their pictures loaded (any
// file a page names that exists is decoded), and the intro is run to its end with Esc pressed now
// and then, drawing each step on the recording device. The pictures the demo's "intro.xml" names
// are made beside the fuzzer (small ones), so that the pages' rectangles and the items' places
// reach the drawing. Any crash, sanitizer report or runaway allocation is a finding.

#include "app/application.h"
#include "menus/intro_loader.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/recording_device.h"
#include "platform/win/virtual_keys.h"
#include "render/app_graphics.h"
#include "render/render_device.h"
#include "render/texture_cache.h"

#include <libxml/parser.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

void IgnoreXmlErrors(void*, const char*, ...) {}

struct World {
    World() {
        std::error_code error;
        std::filesystem::create_directories("intro", error);
        const std::vector<std::uint32_t> pixels(8, 0xFF3060A0u);
        for (const char* name : {"intro/engine.png", "intro/mission.png", "intro/title.png", "intro/coin.png",
                                 "intro/craft.png"}) {
            if (!std::filesystem::exists(name, error)) {
                platform::d3d::SavePng(name, pixels.data(), 4, 2);
            }
        }
        platform::d3d::SetBackend(platform::d3d::Backend::Recording);
        xmlSetGenericErrorFunc(nullptr, IgnoreXmlErrors);
        app = new Application();
        g_app = app;
        display = new renderengine::render::AppGraphics();
        display->CreateDevice(nullptr, 640, 480, true);
    }
    Application* app;
    renderengine::render::AppGraphics* display;
};

World& TheWorld() {
    static World* world = new World();
    return *world;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& world = TheWorld();
    menusystem::IntroLoader intro;
    intro.LoadDocument(
        xmlReadMemory(reinterpret_cast<const char*>(data), static_cast<int>(size), "intro.xml", nullptr, 0));
    world.app->inputListener = &intro;
    // Long or endless pages are cut short by Esc; a step of a second reaches every phase.
    for (int step = 0; step < 64 && intro.Update(step % 3 == 0 ? 1.0 : 0.25); ++step) {
        intro.Render();
        if (step % 5 == 4) {
            intro.MsgProc(nullptr, WM_KEYDOWN, VK_ESCAPE, 0, 0.5f, 0.5f);
        }
    }
    intro.Render();
    world.app->inputListener = nullptr;
    renderengine::render::ClearTextureCache();
    if (auto* recording = platform::d3d::AsRecording(world.display->GetDevice()->GetD3DDevice())) {
        recording->ClearLog();
    }
    return 0;
}
