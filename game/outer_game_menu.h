#pragma once
// The front end: the page object that is the application's input listener outside a level. It
// shows the loading page (which preloads the menu pictures), the profiles page, the main menu
// with its new-game question, the level selection, the options, the highscores and the credits,
// fills their controls from the session's profiles, options and highscores, and tells the
// session through its result when a level was chosen (1) or the highscore page was left (99).
// Quitting from the main menu sets the application's quit flag.
//
// A pressed control is acted on in two steps where a page changes: the click stores its id and
// starts the transition; the transition's end (EventMenuTransitionDone) acts on the stored id.

#include "menus/msg_listener.h"

#include <cstdint>
#include <string>

namespace menusystem {
class CControl;
class CMenu;
class CMenuManager;
class MenuDescriptionStore;
} // namespace menusystem

class GameSession;

namespace outerGameMenu {

class OuterGameMenu final : public menusystem::MsgListener {
public:
    enum Page : std::int32_t {
        kNoPage = -1,
        kProfiles = 0,
        kLoading = 1,
        kMainMenu = 2,
        kNewGame = 3,
        kOptions = 4,
        kHighscores = 5,
        kCredits = 6,
        kLevelSelection = 7,
        kSavedNotice = 8,
    };

    enum Result : std::int32_t {
        kResultNone = 0,
        kResultLevelChosen = 1,
        kResultHighscoresLeft = 99,
    };

    // Profile names hold at most 10 characters (11 units with the terminator).
    static constexpr std::int32_t kNameLength = 11;
    // The saved notice stays this long before the main menu comes back.
    static constexpr float kSavedNoticeTime = 2.0f;
    // The loading bar: its width at 100 %, and its height.
    static constexpr double kLoadingBarWidth = 1024.0;
    static constexpr std::int32_t kLoadingBarHeight = 28;
    // Volumes 0..255 against the sliders' 0..100.
    static constexpr float kSliderFactor = 2.55f;

    // Shows the first page.
    OuterGameMenu(menusystem::CMenuManager* manager, menusystem::MenuDescriptionStore* descriptions,
                  GameSession* session, Page first);
    // Removes every menu of the manager.
    ~OuterGameMenu();
    OuterGameMenu(const OuterGameMenu&) = delete;
    OuterGameMenu& operator=(const OuterGameMenu&) = delete;

    bool MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, float x, float y) override;
    void OnEvent(std::uint32_t eventCode, std::uint32_t controlId, menusystem::CControl* control) override;

    // The page's work for this frame; returns the result and clears it.
    std::int32_t Update(double dt);
    // Nothing when p is the current page.
    void ShowPage(Page p);

    Page GetPage() const { return static_cast<Page>(page_); }
    float GetPageTime() const { return pageTime_; }
    menusystem::CMenu* GetCurrentMenu() const { return currentMenu_; }
    // "Level%03d" of the level chosen last.
    const std::u16string& GetChosenLevel() const { return chosenLevel_; }
    std::uint32_t GetPressedId() const { return lastControlId; }

    // Volume 0..255 from a slider value 0..100, and back (both in double over the single-precision
    // factor: slider 100 gives 254, volume 255 shows as 100).
    static std::int32_t VolumeFromSlider(std::int32_t sliderValue);
    static std::int32_t SliderFromVolume(std::int32_t volume);

private:
    // The page's menu by name; current menu := the result.
    void Show(const char* menuName);
    menusystem::CControl* Control(const char* name) const;
    menusystem::CControl* Control(const char* format, int n) const;
    void SetText(const char* name, const std::u16string& text) const;
    void SetVisible(const char* name, bool visible) const;

    void FillProfiles();
    // A profile slot's select and delete buttons.
    void ShowSlotButtons(std::int32_t slot, bool visible) const;
    void FillLevelSelection();
    void FillOptions();
    void FillHighscores();
    void UpdateLoading();
    void UpdateLevelInfo();

    // A profile name that can be taken: not blank and not the prompt.
    bool IsValidName(const std::u16string& text) const;
    void OnProfilesEvent(std::uint32_t eventCode, std::uint32_t controlId, menusystem::CControl* control);
    void OnMainMenuEvent(std::uint32_t controlId);
    void OnNewGameEvent(std::uint32_t controlId);
    void OnLevelSelectionEvent(std::uint32_t controlId);
    void OnOptionsEvent(std::uint32_t eventCode, std::uint32_t controlId, menusystem::CControl* control);
    void StartChosenLevel();
    // Clicks on the level buttons "id_start%d".
    void OnLevelButton(std::int32_t clicked);
    // Saves the profiles; false when that failed (traced by the store, told by the session).
    bool SaveProfiles() const;

    menusystem::CMenuManager* manager_ = nullptr;
    menusystem::MenuDescriptionStore* descriptions_ = nullptr;
    GameSession* session_ = nullptr;
    menusystem::CMenu* currentMenu_ = nullptr;
    std::int32_t result_ = kResultNone;
    std::u16string chosenLevel_;
    std::int32_t page_ = kNoPage;
    float pageTime_ = 0.0f;
    std::u16string namePrompt_;
    bool namePromptKept_ = false;
    // Set by a level start inside OnEvent: the event then stores "id_start" as the pressed id.
    bool startRequested_ = false;
};

} // namespace outerGameMenu
