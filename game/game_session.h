#pragma once
// GameSession: the game's controller. MainLoop makes the one session after the device, the menu
// manager and the menu descriptions exist, and AppShutdown deletes it first. It owns the intro,
// the outer menus, the in-game menu, the running Level, the level database, the cameras and the
// three saved records; once per frame it runs the state machine (Update) and draws (Render).
//
// States: intro -> outer menu -> level intro (tutorial pages) -> settle (6 frames) -> countdown
// -> play <-> pause page / help page / paused -> end tally -> leave -> outer menu (level list, or
// the highscores after game over or game complete). The page objects (intro, outer menu, in-game
// menu) take turns as the application's input listener and hand results to the session, which
// polls and clears them once per frame.
//
// The player reaches the heads-up display through g_gameSession while a session exists.

#include "game/saved_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace menusystem {
class CMenuManager;
class IntroLoader;
class MenuDescriptionStore;
} // namespace menusystem

namespace renderengine::render {
class Camera2DShadow;
class Camera3D;
class CameraIso;
} // namespace renderengine::render

namespace outerGameMenu {
class OuterGameMenu;
}

namespace game::ingame {
class InGameMenu;
namespace objects {
class Player;
}
} // namespace game::ingame

class Level;
class LevelDatabase;
struct HighscoreTable;
struct LevelRecord;
struct Options;
struct ProfileSlot;
struct ProfileStore;

// Where the session reads and writes its saved files: beside the executable by default.
struct SessionFiles {
    std::string profiles = SavedFilePath("profile.bin");
    std::string options = SavedFilePath("options.bin");
    std::string highscores = SavedFilePath("highscores.bin");
    // The intro's description, read from disk (never from an archive).
    std::string intro = "intro.xml";
    // The level database, read through the XML input hook.
    std::string levels = "levels.xml";
};

class GameSession {
public:
    enum State : std::int32_t {
        kIntro = 0,
        kOuterMenu = 1,
        kLevelIntro = 3,
        kSettle = 4,
        kCountdown = 5,
        kPlay = 6,
        kEndTally = 7,
        kLeaveLevel = 8,
        kHighscorePage = 9,
        kHelpShown = 10,
        kPaused = 11,
    };

    // How the last level ended.
    enum EndKind : std::int32_t {
        kLevelComplete = 0,
        kStageComplete = 1,
        kGameComplete = 2,
        kGameOver = 3,
    };

    // Frames are never longer than this for the game's timers.
    static constexpr double kLongestFrame = 0.1;
    // Frames without animation after every level load.
    static constexpr std::int32_t kSettleFrames = 6;
    // The player fades out over this after a level's end.
    static constexpr float kEndFadeTime = 3.0f;
    // The end tune is waited for at most this long.
    static constexpr float kLongestEndWait = 7.0f;
    // The volume keys step by this much.
    static constexpr std::int32_t kVolumeStep = 5;
    // The sample played when the effects volume is set from the options page.
    static constexpr const char* kVolumeTestSample = "pickup-money-1.wav";
    // The overlay of the front end that tells the player a save failed, its text control, and how
    // long it stays.
    static constexpr const char* kSaveFailedMenu = "on_notsaved";
    static constexpr const char* kSaveFailedText = "id_notsaved";
    static constexpr float kSaveFailedTime = 6.0f;

    // The start-up: intro, cameras, level database, profiles, options, highscores, volumes.
    GameSession(menusystem::CMenuManager* manager, menusystem::MenuDescriptionStore* descriptions,
                SessionFiles files = {});
    // Music stopped; pages, level, database and cameras deleted; "profile.bin" and "options.bin"
    // saved; the options record freed.
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // One step of the state machine; dt is limited to kLongestFrame. Always true.
    bool Update(double dt);
    // The level (with its background), then the intro or the live menus, then in play the
    // player's screen icons.
    void Render(double dt);

    // Builds the level of the level key and carries the profile into its player; false (traced,
    // nothing kept) when its record or its file is missing or refused.
    bool LoadLevel();
    // Reloads the running level from the unchanged profile and starts it again.
    void RestartLevel();

    // The profile helpers. The current profile is the store's current slot; level index i is the
    // record "Level%03d" with i + 1; the level count is the number of level records.

    // The current profile's current level when it is a level index, else 0.
    std::int32_t GetCurrentLevel() const;
    // Stored in the current profile only when it is a level index.
    void SetCurrentLevel(std::int32_t index);
    // The current level exists and costs at most the profile's coins.
    bool CanAffordCurrentLevel() const;
    // The profile's highest level reached, at most the level count; -1 without a profile.
    std::int32_t GetHighestLevel() const;
    // Slot 0..4: current level, score, coins and energy 0, lives 3. Other slots: nothing.
    void ResetProfileProgress(std::int32_t slot);
    bool IsBonusLevel(std::int32_t index) const;
    // The first level index from start on (from 0 when start is negative) that is not a bonus
    // level; -1 when a record is missing first or there is none.
    std::int32_t NextRegularLevel(std::int32_t start) const;
    // Over the levels reached: how often a bonus level is followed by a regular one.
    std::int32_t CountStagesReached() const;
    // Options, sample player and application; with playSample, the test sample at the new volume.
    void SetEffectsVolume(std::int32_t value, bool playSample);
    void SetMusicVolume(std::int32_t value);
    // Saves "options.bin" now (the options page does when it is left, so that a save that fails
    // is told while the player is there); false when it failed.
    bool SaveOptions();

    State GetState() const { return static_cast<State>(state_); }
    EndKind GetEndKind() const { return static_cast<EndKind>(endKind_); }
    float GetEndWait() const { return endWait_; }
    float GetEndTimer() const { return endTimer_; }
    std::int32_t GetSettleFrames() const { return settleFrames_; }
    bool IsInputEnabled() const { return inputEnabled_ != 0; }
    bool IsCursorShown() const { return cursorShown_; }
    const std::u16string& GetLevelKey() const { return levelKey_; }
    const std::vector<std::int32_t>& GetLevelsPlayed() const { return levelsPlayed_; }

    menusystem::CMenuManager* GetMenuManager() const { return manager_; }
    menusystem::MenuDescriptionStore* GetMenuDescriptions() const { return descriptions_; }
    menusystem::IntroLoader* GetIntro() const { return intro_; }
    outerGameMenu::OuterGameMenu* GetOuterMenu() const { return outerMenu_; }
    game::ingame::InGameMenu* GetInGameMenu() const { return inGameMenu_; }
    LevelDatabase* GetLevelDatabase() const { return levelDatabase_; }
    Level* GetLevel() const { return level_; }
    game::ingame::objects::Player* GetPlayer() const { return player_; }
    renderengine::render::CameraIso* GetGameCamera() const { return gameCamera_; }
    ProfileStore* GetProfiles() const { return profiles_; }
    // The current profile, or null.
    ProfileSlot* GetCurrentProfile() const;
    Options* GetOptions() const { return options_; }
    HighscoreTable* GetHighscores() const { return highscores_; }
    const SessionFiles& GetFiles() const { return files_; }
    // The record of the running level (null when no level runs).
    const LevelRecord* GetLevelRecord() const;

private:
    void SetState(std::int32_t state);
    // The intro, or the outer menu on the loading page when there is none.
    void StartIntro();
    void MakeCameras();
    void LoadHighscores();
    void ApplyVolumes();
    // A save that failed since the last frame is told on the front end's pages by the overlay
    // kSaveFailedMenu (once the outer menu is there), for kSaveFailedTime seconds, over every page.
    void UpdateSaveFailedNotice(double dt);

    // Makes the outer menu on a page and makes it the input listener.
    void OpenOuterMenu(std::int32_t page);
    void DeleteOuterMenu();
    void DeleteLevelAndMenu();
    // The cursor as a boolean: shown with the arrow, or hidden.
    void ShowArrowCursor();
    void HideCursor();
    void PlayLevelMusic();

    // The end of the tutorial pages and RestartLevel: load, show, settle; back to the level
    // list when the level cannot be loaded.
    void StartLevel();
    void AbandonLevel();
    // The play state's step.
    void Play(double dt);
    // Keys of the play state; false when the frame ends there.
    bool PlayKeys();
    void SwitchFigureFromInput();
    void EndLevel();
    void UpdateEndTally(double dt);
    void LeaveLevel();
    void ChangeVolumes(std::int32_t step);

    menusystem::CMenuManager* manager_ = nullptr;
    menusystem::MenuDescriptionStore* descriptions_ = nullptr;
    menusystem::IntroLoader* intro_ = nullptr;
    std::int32_t state_ = kIntro;
    outerGameMenu::OuterGameMenu* outerMenu_ = nullptr;
    game::ingame::InGameMenu* inGameMenu_ = nullptr;
    LevelDatabase* levelDatabase_ = nullptr;
    Level* level_ = nullptr;
    renderengine::render::CameraIso* gameCamera_ = nullptr;
    renderengine::render::Camera3D* camera3D_ = nullptr;
    renderengine::render::Camera2DShadow* shadowCamera_ = nullptr;
    float endWait_ = 0.0f;
    std::uint8_t inputEnabled_ = 1;
    std::u16string levelKey_;
    std::int32_t settleFrames_ = 0;
    float endTimer_ = 0.0f;
    std::vector<std::int32_t> levelsPlayed_;
    game::ingame::objects::Player* player_ = nullptr;
    ProfileStore* profiles_ = nullptr;
    Options* options_ = nullptr;
    HighscoreTable* highscores_ = nullptr;
    std::int32_t endKind_ = kLevelComplete;

    SessionFiles files_;
    // The failed saves already told, whether a notice waits for the front end, and its time left.
    std::uint32_t failedSavesSeen_ = 0;
    bool saveFailedPending_ = false;
    float saveFailedLeft_ = 0.0f;
    // Mirrors the main window's cursor flag; the cursor is shown or hidden only when it changes.
    bool cursorShown_ = true;
};

// What a level's craft takes from the profile when the level is loaded: its health becomes the
// profile's energy when that is above 0 (at most the craft's most), its score the profile's, its
// coins rise by the profile's coins less the level's price, held within int32, and its lives
// become the profile's when above 0.
void CarryProfileIntoCraft(const ProfileSlot& profile, std::int32_t price,
                           game::ingame::objects::Player& craft);

// The one session while it exists; null before and after.
extern GameSession* g_gameSession;
