#pragma once
// The title page that the program shows from start-up until the game session exists: first the
// intro pages of "intro.xml", then the page "title" of "menu.xml" with its profile, help and
// credits pages, and the listener that answers their controls. It stands in for the game session:
// MainLoop starts it where the session is made, AppFrame updates and draws it where the session
// does, AppShutdown ends it where the session is deleted. The game session replaces those four
// calls, and these two files go.
//
// The intro is driven as the session drives it: made and installed as the input listener at the
// start, loaded with the XML input hook removed (so "intro.xml" is the plain file), updated with
// dt held to 0.1 s until Update returns false, then deleted and the title page shown; without
// "intro.xml" the title page comes at once.

#include "menus/msg_listener.h"

#include <cstdint>
#include <string>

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
    // The profile page: the name field holds at most 10 characters and the remembered name.
    void FillProfile(menusystem::CMenu& menu);
    // The name field's events: its prompt goes when it takes the focus and comes back when it
    // is left empty; every change is remembered and summed up.
    void OnNameEvent(std::uint32_t eventCode, menusystem::CControl* control);
    void ShowSummary(menusystem::CMenu& menu) const;

    menusystem::CMenuManager* manager_;
    const menusystem::MenuDescriptionStore* descriptions_;
    // The button pressed last; acted on when the page transition ends.
    std::uint32_t pressed_ = 0;
    bool tipsShown_ = true;
    int difficulty_ = 1;
    int effectsPercent_ = 100;
    // The name typed on the profile page (empty: none yet), and the prompt the page shows then.
    std::u16string pilotName_;
    std::u16string namePrompt_;
};

// The four calls the game session replaces: the intro starts (or the title page, without one),
// the intro runs until it ends and the title page follows, the intro or the menus are drawn, and
// everything goes at the end.
void StartTitlePage();
void UpdateTitlePage(double dt);
void RenderTitlePage(double dt);
void EndTitlePage();
