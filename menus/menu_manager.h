#pragma once
// The menu manager: owns the menus on screen (the live menus), switches from one page to the next
// with a timed transition, draws them through its own 2D camera and hands window messages on to
// them. There is one, made at start-up for the main window.
//
// Page changes: ShowMenu builds the next page and starts a transition of 0.25 s of wall-clock
// time (read from the performance counter, so the game's pause does not stop it); during it every
// window message is refused. When it ends, the outgoing menu reports EventMenuTransitionDone and
// is deleted, then the incoming menu reports it too.
//
// Listeners may show, add and remove menus from inside their OnEvent, which runs inside the
// manager's message handling and inside the transition's end: messages go to a snapshot of the
// live menus, and menus removed meanwhile are deleted once the manager's own call returns.

#include "menus/menu_events.h"
#include "platform/win/window.h"
#include "render/camera.h"

#include <cstdint>
#include <vector>

class Stopwatch;

namespace menusystem {

class CMenu;
class MenuDescriptionStore;

class CMenuManager {
public:
    explicit CMenuManager(HWND window);
    // Menus still in the list are deleted by their owners before (RemoveAllMenus); any left are
    // deleted here as well.
    virtual ~CMenuManager();
    CMenuManager(const CMenuManager&) = delete;
    CMenuManager& operator=(const CMenuManager&) = delete;

    // Builds the page and starts the transition to it; id 0 only takes the current page out.
    // True when a new incoming menu stands. Without a description for the id the current page
    // stays and the answer is false. out (when given) receives the incoming menu.
    bool ShowMenu(MenuId id, const MenuDescriptionStore* store, CMenu** out = nullptr);
    // Builds the page and appends it without transition (overlays); false for id 0 or when it
    // cannot be built.
    bool AddMenu(MenuId id, const MenuDescriptionStore* store);
    // The first live menu with this id is taken out and deleted. Removing the incoming or
    // outgoing menu clears that reference.
    void RemoveMenu(MenuId id);
    // Deletes every live menu, clears both references and the input block; no events.
    void RemoveAllMenus();
    // The first live menu with this id, or null.
    CMenu* FindMenu(MenuId id) const;
    // Runs the transition and draws every live menu; elapsed is the frame time in seconds.
    void Render(double elapsed);
    // Refused (false) while a transition runs; otherwise offered to every live menu in list
    // order, each whatever the others answered; true when one took it.
    bool MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, float x, float y);
    // Every live menu gets the new back-buffer size.
    void Resize(int width, int height);
    void EnableKeyboardInputForAllMenus();

    HWND GetWindow() const { return window_; }
    CMenu* GetIncomingMenu() const { return incoming_; }
    CMenu* GetOutgoingMenu() const { return outgoing_; }
    bool IsInputBlocked() const { return inputBlocked_ != 0; }
    const std::vector<CMenu*>& LiveMenus() const { return menus_; }
    renderengine::render::Camera2D& GetCamera() { return camera_; }

    // The clock of the transitions and of the edit boxes' carets: the shared stopwatch unless
    // another is given (null: the shared one again). The watch is not owned.
    void SetClock(const Stopwatch* watch) { clock_ = watch; }
    // Absolute seconds of that clock.
    double AbsoluteSeconds() const { return Now(); }

private:
    // Counts nested calls that may reach a listener; removed menus wait until the outermost ends.
    class BusyScope {
    public:
        explicit BusyScope(CMenuManager& manager);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        CMenuManager& manager_;
    };

    double Now() const;
    // Builds a menu for the id; null when there is no description or the build fails.
    CMenu* MakeMenu(MenuId id, const MenuDescriptionStore* store);
    // Gives the menu the back buffer's size (the design size without a device).
    void SizeMenu(CMenu& menu) const;
    bool IsLive(const CMenu* menu) const;
    // Takes the menu out of the list and deletes it, or keeps it for deletion after the busy call.
    void Retire(CMenu* menu);
    void FinishTransitions();

    renderengine::render::Camera2D camera_;
    std::vector<CMenu*> menus_;
    HWND window_ = nullptr;
    CMenu* incoming_ = nullptr;
    CMenu* outgoing_ = nullptr;
    double transitionStart_ = 0.0;
    double transitionDuration_ = 0.0;
    double progressScale_ = 1000.0;
    std::uint8_t inputBlocked_ = 0;

    const Stopwatch* clock_ = nullptr;
    int busy_ = 0;
    std::vector<CMenu*> retired_;
    // Changes with every ShowMenu and RemoveAllMenus: a transition's end stops short when a
    // listener started another page change meanwhile.
    std::uint64_t changeCount_ = 0;
};

} // namespace menusystem
