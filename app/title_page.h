#pragma once
// The title page that the program shows from start-up until the game session exists: the page
// "title" of "menu.xml" with its help and credits pages, and the listener that answers their
// controls. It stands in for the game session: MainLoop starts it where the session is made,
// AppFrame draws it where the session draws, AppShutdown ends it where the session is deleted.
// The game session replaces those three calls, and these two files go.

#include "menus/msg_listener.h"

#include <cstdint>

namespace menusystem {
class CMenu;
class CMenuManager;
class MenuDescriptionStore;
} // namespace menusystem

class TitlePage final : public menusystem::MsgListener {
public:
    TitlePage(menusystem::CMenuManager* manager, const menusystem::MenuDescriptionStore* descriptions);
    // Removes its menus and, when it is still the input listener, uninstalls itself.
    ~TitlePage();
    TitlePage(const TitlePage&) = delete;
    TitlePage& operator=(const TitlePage&) = delete;

    // Shows the title page and installs this object as the application's input listener; false
    // (and nothing installed) when "menu.xml" has no such page.
    bool Start();
    // Draws the live menus.
    void Render(double dt);

    bool MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, float x, float y) override;
    void OnEvent(std::uint32_t eventCode, std::uint32_t controlId, menusystem::CControl* control) override;

private:
    bool ShowPage(std::uint32_t pageId);
    // Puts the remembered choices (tips, difficulty, effects volume) into a new title page.
    void ApplyChoices(menusystem::CMenu& menu);
    void ShowDifficulty(menusystem::CMenu& menu) const;
    void ShowVolume(menusystem::CMenu& menu) const;

    menusystem::CMenuManager* manager_;
    const menusystem::MenuDescriptionStore* descriptions_;
    // The button pressed last; acted on when the page transition ends.
    std::uint32_t pressed_ = 0;
    bool tipsShown_ = true;
    int difficulty_ = 1;
    int effectsPercent_ = 100;
};

// The three calls the game session replaces.
void StartTitlePage();
void RenderTitlePage(double dt);
void EndTitlePage();
