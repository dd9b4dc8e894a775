// libFuzzer target: the input is an "intro.xml". Its pages are read, their pictures loaded (any
// file a page names that exists is decoded), and the intro is run to its end with Esc pressed now
// and then, drawing each step on the recording device. The pictures the demo's "intro.xml" names
// are made in the run's scratch folder (small ones), and each input is read there, as the game
// reads its intro in its own folder, so that the pages' rectangles and the items' places reach
// the drawing; the folder the fuzzer was started in is left as it was. Any crash, sanitizer
// report or runaway allocation is a finding.

#include "app/application.h"
#include "fuzz_scratch.h"
#include "menus/intro_loader.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/recording_device.h"
#include "platform/win/virtual_keys.h"
#include "render/app_graphics.h"
#include "render/render_device.h"
#include "render/texture_cache.h"

#include <libxml/parser.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void IgnoreXmlErrors(void*, const char*, ...) {}

struct World {
    World() {
        const std::string folder = fuzzscratch::FolderPath() + "/intro";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::vector<std::uint32_t> pixels(8, 0xFF3060A0u);
        for (const char* name : {"engine.png", "mission.png", "title.png", "coin.png", "craft.png"}) {
            platform::d3d::SavePng((folder + "/" + name).c_str(), pixels.data(), 4, 2);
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

// The current folder is the scratch folder while an input runs, and the starting one again after.
class InScratchFolder {
public:
    InScratchFolder() : start_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (start_ < 0 || chdir(fuzzscratch::FolderPath().c_str()) != 0) {
            __builtin_trap();
        }
    }
    ~InScratchFolder() {
        if (fchdir(start_) != 0) {
            __builtin_trap();
        }
        close(start_);
    }
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;

private:
    int start_;
};

} // namespace

// An input that crashes while the scratch folder is current is still written where libFuzzer
// writes it by default, into the folder the fuzzer was started in, unless the command line says
// otherwise.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0 ||
            std::strncmp((*argv)[i], "-exact_artifact_path=", 21) == 0) {
            return 0;
        }
    }
    static std::string prefix = "-artifact_prefix=" + std::filesystem::current_path().string() + "/";
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.push_back(prefix.data());
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    World& world = TheWorld();
    const InScratchFolder inScratch;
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
