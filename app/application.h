#pragma once
// The program's entry, the one Application object, and the loop that drives every frame.
// WinMain builds the application (AppCreate, AppInit), runs MainLoop and tears everything down in
// a fixed order (AppShutdown). The menus and the game reach the application through g_app: they
// read its input state, its volumes and its quit flag, and install themselves as its input
// listener.

#include "app/input_state.h"
#include "platform/win/window.h"

#include <cstdint>

namespace menusystem {
class CMenuManager;
class MenuDescriptionStore;
class MsgListener;
} // namespace menusystem

namespace renderengine::render {
class AppGraphics;
}

namespace sound {
class CSound;
}

class GameSession;
class MainWindow;

struct Application {
    // Both volumes 255, the quit flag 0, every pointer null, the input state cleared; archives and
    // plain files both readable.
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Made in AppInit for the main window; owned.
    menusystem::CMenuManager* menuManager = nullptr;
    // The parsed "menu.xml"; owned.
    menusystem::MenuDescriptionStore* menuDescriptions = nullptr;
    InputState input;
    // 0..255: the last values given to the interface sound calls.
    std::int32_t effectsVolume = 255;
    std::int32_t musicVolume = 255;
    // Ends the main loop once set (WM_QUIT, Scroll Lock with F12, the outer menu's quit); never
    // cleared.
    std::uint8_t quit = 0;
    // Owned.
    MainWindow* mainWindow = nullptr;
    // The display object; owned.
    renderengine::render::AppGraphics* graphics = nullptr;
    // The page object that sees every window message first; set and cleared by the game session.
    menusystem::MsgListener* inputListener = nullptr;
    // Made by MainLoop; owned.
    GameSession* session = nullptr;
    // The sound system, null when it could not be made; released through its Release.
    sound::CSound* sound = nullptr;
};

// The application from AppCreate to the end of AppShutdown; null before and after.
extern Application* g_app;
// The module instance kept by AppInit (the window class and the title come from it).
extern HINSTANCE g_appInstance;

// Makes, publishes and initialises the application; when AppInit fails, shuts it down again and
// returns false.
bool AppCreate(HINSTANCE instance);
// The start-up steps; false only when the device cannot be created.
bool AppInit(HINSTANCE instance);
// Runs passes until the quit flag is set.
void MainLoop();
// One frame of dt seconds.
void AppFrame(double dt);
// The ordered tear-down; every step tests its own pointer, so a half-built application goes too.
void AppShutdown();

// Switches the display between windowed and full screen; returns the new windowed flag (the
// options keep it as the display-mode choice).
bool ToggleFullscreen();

// The program's entry; returns 0 in every case.
int WinMain(HINSTANCE instance, HINSTANCE previous, char* commandLine, int showCommand);
