#include "app/application.h"

#include "app/main_window.h"
#include "app/splash.h"
#include "app/stopwatch.h"
#include "core/asset.h"
#include "core/comserv.h"
#include "core/debug_command.h"
#include "core/filesys.h"
#include "core/trace.h"
#include "core/xml_errors.h"
#include "core/xml_input.h"
#include "game/game_session.h"
#include "game/options.h"
#include "menus/menu_description.h"
#include "menus/menu_manager.h"
#include "platform/sys/clock.h"
#include "platform/sys/crt_rand.h"
#include "platform/win/input.h"
#include "platform/win/resources.h"
#include "render/app_graphics.h"
#include "render/render_device.h"
#include "sound/sound.h"
#include "sound/sound_openal.h"
#include "sound/ui_sound.h"

#include <libxml/parser.h>

Application* g_app = nullptr;
HINSTANCE g_appInstance = nullptr;

namespace {

constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 768;
constexpr UINT kTitleResource = 101;
constexpr int kTitleLength = 512;
constexpr const char* kMenuFile = "menu.xml";

} // namespace

Application::Application() {
    core::FileSysInit(true, true);
    // The interface sound calls mirror the volumes they set into this object.
    sound::SetUiVolumes(&effectsVolume, &musicVolume);
}

Application::~Application() {
    sound::SetUiVolumes(nullptr, nullptr);
}

bool AppCreate(HINSTANCE instance) {
    g_app = new Application();
    if (!AppInit(instance)) {
        AppShutdown();
        g_app = nullptr;
        return false;
    }
    return true;
}

bool AppInit(HINSTANCE instance) {
    g_appInstance = instance;
    // Every "*.ast" beside the executable; running without archives is fine.
    core::AssetSystemInit("kestrabol", nullptr, 0, 0, 0);
    g_app->graphics = new renderengine::render::AppGraphics();

    // Without a sound system the game runs silent.
    sound::RegisterSoundOpenAL();
    auto* soundSystem =
        static_cast<sound::CSound*>(core::ComservCreate(sound::kSoundCategoryId, sound::kSoundOpenAlId));
    if (soundSystem != nullptr) {
        soundSystem->Init(0);
        soundSystem->Query(sound::kSampleId); // makes the sample player
    }
    g_app->sound = soundSystem;

    // The saved options: windowed when the display mode says so, full screen by default; the
    // volumes reach the sound system at once (the game session applies them again at its start).
    const Options* options = Options::Get();
    const bool windowed = options->IsWindowed();
    sound::SetSampleVolume(options->effectsVolume);
    sound::SetMusicVolume(options->musicVolume);
    WindowPlacement placement{windowed ? CW_USEDEFAULT : 0, windowed ? CW_USEDEFAULT : 0, kWindowWidth,
                              kWindowHeight};

    char16_t title[kTitleLength];
    LoadStringW(instance, kTitleResource, title, kTitleLength);

    g_app->mainWindow = new MainWindow();
    g_app->mainWindow->Create(instance, placement, title);

    HWND window = g_app->mainWindow->window;
    if (!g_app->graphics->CreateDevice(window, kWindowWidth, kWindowHeight, windowed)) {
        return false;
    }
    g_app->mainWindow->graphics = g_app->graphics;
    if (g_app->mainWindow->graphics != nullptr) {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }

    core::InstallXmlInputHook();
    g_app->menuManager = new menusystem::CMenuManager(window);
    // Without "menu.xml" the store stays empty and start-up goes on, to a screen without pages: the
    // player is told why.
    g_app->menuDescriptions = new menusystem::MenuDescriptionStore();
    xmlDocPtr document = xmlReadFile(kMenuFile, nullptr, 0);
    if (document == nullptr) {
        core::debug::TraceError("%s: can't read the file (missing or not XML); the game has no menus\n",
                                kMenuFile);
    } else {
        g_app->menuDescriptions->Load(document); // traces a document without a root
    }

    platform::srand(GetTickCount());

    core::debug::UnregisterDebugCommand("trace");
    return true;
}

void MainLoop() {
    Stopwatch& watch = Stopwatch::Instance();
    watch.Resume();
    g_app->session = new GameSession(g_app->menuManager, g_app->menuDescriptions);
    while (g_app->quit == 0) {
        double running = 0.0;
        double absolute = 0.0;
        float dt = 0.0f;
        watch.Tick(running, absolute, dt);
        if (sound::CSound* soundSystem = sound::GetSoundSystem(); soundSystem != nullptr) {
            soundSystem->Update();
        }
        if (!PumpMessages()) {
            g_app->quit = 1;
        }
        AppFrame(dt);
        if (g_mainWindow != nullptr && g_mainWindow->active == 0) {
            Sleep(1);
        }
    }
    watch.Pause();
}

void AppFrame(double dt) {
    if (g_app->session != nullptr) {
        g_app->session->Update(dt);
    }
    if (g_mainWindow != nullptr && g_mainWindow->visible != 0 && g_app->graphics != nullptr) {
        g_app->graphics->BeginFrame(0xFF000000u);
        if (g_app->session != nullptr) {
            g_app->session->Render(dt);
        }
        if (auto* device = g_app->graphics->GetDevice(); device != nullptr) {
            device->EndFrame();
        }
    }
    g_app->input.ClearFrame();
}

void AppShutdown() {
    g_app->inputListener = nullptr;
    // Music stopped, the pages and the level gone, "profile.bin" and "options.bin" saved.
    if (g_app->session != nullptr) {
        delete g_app->session;
        g_app->session = nullptr;
    } else {
        // Start-up failed before the session: "options.bin" is saved and freed as its end does.
        Options::Get()->Save();
        Options::Release();
    }
    if (g_app->menuManager != nullptr) {
        delete g_app->menuManager;
        g_app->menuManager = nullptr;
    }
    if (g_app->mainWindow != nullptr) {
        g_app->mainWindow->graphics = nullptr;
        g_mainWindow = nullptr;
        delete g_app->mainWindow;
        g_app->mainWindow = nullptr;
    }
    if (g_app->graphics != nullptr) {
        g_app->graphics->Destroy();
        g_app->graphics = nullptr;
    }
    ClipCursor(nullptr);
    if (g_app->menuDescriptions != nullptr) {
        g_app->menuDescriptions->Free();
        delete g_app->menuDescriptions;
        g_app->menuDescriptions = nullptr;
    }
    core::AssetSystemShutdown();
    if (g_app->sound != nullptr) {
        g_app->sound->Release();
        g_app->sound = nullptr;
    }
    core::ComservShutdown();
    delete g_app;
    g_app = nullptr;
}

bool ToggleFullscreen() {
    if (g_app == nullptr || g_app->graphics == nullptr || g_mainWindow == nullptr) {
        return true;
    }
    return g_app->graphics->ToggleFullscreen(g_mainWindow->window);
}

int WinMain(HINSTANCE instance, HINSTANCE, char*, int) {
    // Errors that cost the player something reach standard error and "trace.log".
    core::debug::EnableErrorReports();
    core::RouteXmlErrorsToTrace();
    // The splash picks its picture at random, so the generator is seeded before it.
    platform::srand(GetTickCount());
    SplashCreate(instance);
    const bool ok = AppCreate(instance);
    SplashDestroy();
    if (ok) {
        MainLoop();
        AppShutdown();
    }
    return 0;
}
