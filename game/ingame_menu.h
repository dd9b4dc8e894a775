#pragma once
// The in-game menu: the page object that is the application's input listener while a level runs.
// It shows the level's tutorial pages before it starts, builds and keeps the heads-up display
// (level name, life bar, coins, score, lives, allowed figures, volume, mission timer, special
// timer), runs the start countdown, opens the pause and help pages, shows the end-of-level
// message, and hands results to the game session, which polls them once per frame.
//
// Pages ("menu.xml"): "tut_<level index>_<n>" tutorial pages (n from 0), "ingame_menu" the
// heads-up display, "ingame_pause" the pause overlay, "tut_help_<n>" help overlays (n from 1).

#include "menus/msg_listener.h"

#include <cstdint>

namespace menusystem {
class CControl;
class CMenu;
class CMenuManager;
class MenuDescriptionStore;
} // namespace menusystem

class GameSession;

namespace game::ingame {

class InGameMenu final : public menusystem::MsgListener {
public:
    enum Result : std::int32_t {
        kResultNone = 0,
        // The pause page was left, or the countdown is done.
        kResultResume = 1,
        kResultLevelEnded = 2,
        kResultQuit = 3,
        // The tutorial or help pages are done.
        kResultPagesDone = 0xB,
    };

    enum PageMode : std::int32_t {
        kTutorial = 0,
        kDisplay = 1,
        kPaused = 2,
        kHelp = 3,
    };

    // Each countdown number shows this long; it dims after kCountdownDim.
    static constexpr float kCountdownStep = 1.2f;
    static constexpr float kCountdownDim = 0.6f;
    // How long "id_extralife" blinks after an extra life.
    static constexpr float kExtraLifeTime = 2.0f;

    // Shows the first tutorial page of the current level; without one, builds the display at once
    // (result kResultPagesDone, page mode kDisplay).
    InGameMenu(menusystem::CMenuManager* manager, menusystem::MenuDescriptionStore* descriptions,
               GameSession* session);
    // Removes every menu of the manager.
    ~InGameMenu();
    InGameMenu(const InGameMenu&) = delete;
    InGameMenu& operator=(const InGameMenu&) = delete;

    bool MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, float x, float y) override;
    void OnEvent(std::uint32_t eventCode, std::uint32_t controlId, menusystem::CControl* control) override;

    // The display's per-frame update from the session's player and level; returns the result and
    // clears it.
    std::int32_t UpdateHud(double dt);
    // A new craft (a level start or restart): the next update shows its coins and score even where
    // they equal what a new craft takes as shown, so no number of the craft before stays.
    void ShowNewPlayer() { newPlayer_ = true; }
    // Countdown from 3: every number shown, then dimmed, then the next.
    void PrepareCountdown();
    // Returns the result (kResultResume once the countdown is over) and clears it.
    std::int32_t CountdownStep(double dt);
    // The message of the level's end: game over, stage complete, level complete or winner.
    void ShowEndPage(std::int32_t endKind, bool gameOver);
    void OpenPausePage();
    // The help overlay "tut_help_<n>"; false when there is none.
    bool ShowHelpPage(std::int32_t n);
    void ShowVolume(std::int32_t volume);
    // "id_char<i>" and "id_figur<i + 1>" for the allowed figures (bit 5 - i).
    void ShowFigures(std::int32_t figureMask);
    void ShowTimer(float seconds);
    void ShowSpecialTimer(bool active, float seconds);
    // "id_extralife" shown and blinking for kExtraLifeTime (the player's extra life).
    void ShowExtraLife();
    // Where the heads-up element "id_sptfig" sits (design pixels); false without the display or
    // the element.
    bool GetSpecialIconPlace(std::int32_t& x, std::int32_t& y) const;

    // The first control of the display with this name, or null.
    menusystem::CControl* DisplayControl(const char* name) const;

    std::int32_t GetResult() const { return result_; }
    void SetResult(std::int32_t result) { result_ = result; }
    // Returns the result and clears it.
    std::int32_t TakeResult();
    std::int32_t GetPageMode() const { return pageMode_; }
    void SetPageMode(std::int32_t mode) { pageMode_ = mode; }
    menusystem::CMenu* GetDisplayMenu() const { return display_; }
    menusystem::CControl* GetEndPageControl() const { return endPageControl_; }
    std::int32_t GetCountdownStep() const { return countdownStep_; }
    std::int32_t GetShownLifeBarWidth() const { return lifeBarShown_; }
    float GetExtraLifeTimer() const { return extraLifeTimer_; }

private:
    // Shows "tut_<level>_<n>" with the next n; false when there is none.
    bool ShowNextTutorialPage();
    void BuildDisplay();
    void ShowLifeBar(float fraction);
    void SetText(const char* name, const char16_t* text) const;
    void SetVisible(const char* name, bool visible) const;
    // The pause overlay goes and the display takes input again.
    void ClosePausePage();

    menusystem::CMenuManager* manager_ = nullptr;
    menusystem::MenuDescriptionStore* descriptions_ = nullptr;
    GameSession* session_ = nullptr;
    std::int32_t result_ = kResultNone;
    std::int32_t lifeBarHeight_ = 0;
    std::int32_t lifeBarWidth_ = 0;
    std::int32_t lifeBarShown_ = 0;
    std::int32_t lifeBarTextureWidth_ = 0;
    menusystem::CMenu* display_ = nullptr;
    float countdownTime_ = 0.0f;
    float extraLifeTimer_ = 0.0f;
    std::int32_t countdownStep_ = 0;
    std::int32_t tutorialPage_ = 0;
    std::uint8_t lastTutorialPage_ = 0;
    menusystem::CControl* endPageControl_ = nullptr;
    std::int32_t pageMode_ = kTutorial;
    std::uint32_t helpPageId_ = 0;
    std::int32_t helpPage_ = 0;
    bool newPlayer_ = false;
};

} // namespace game::ingame
