#pragma once
// The game session under test: a private folder with a small "levels.xml" (five levels and the
// game record), the test objects and flat level files; the display on the recording device; an
// application object; a sound system that writes down samples and tunes; the menu manager on a
// fake clock with the game's own "menu.xml"; and the session, its saved files in the folder.
// Frames are run as the main loop runs them: update, draw, then the per-frame input is cleared.

#include "../menus/menu_test_support.h"
#include "game/game_session.h"
#include "game/level_database.h"
#include "game_test_support.h"
#include "sound/sound_mp3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gametest {

// The music player: every Play is written down; tune lengths are what the test gives.
class RecordingMusic final : public sound::CSoundMP3 {
public:
    struct Played {
        std::uint32_t tune; // the Guid's first word
        std::uint32_t flags;
    };
    std::vector<Played> played;
    std::map<std::uint32_t, std::uint32_t> lengthsMs;
    int volume = 255;

    core::ComservId GetCategoryId() override { return sound::kMusicId; }
    core::ComservId GetInterfaceId() override { return 0; }
    core::ComservId GetImplementationId() override { return 0; }
    void Select(core::ComservId) override {}
    core::CComservBase* TakeSelected() override { return nullptr; }
    core::CComservBase* Create(core::ComservId) override { return nullptr; }
    void Release() override {}
    std::uint32_t GetLength(const core::Guid& guid) override {
        auto it = lengthsMs.find(guid.w[0]);
        return it != lengthsMs.end() ? it->second : 0;
    }
    void Play(int, const core::Guid& guid, std::uint32_t flags) override {
        played.push_back({guid.w[0], flags});
    }
    void Stop(int) override {}
    float GetPosition(int) override { return 0.0f; }
    void Pause(int) override {}
    void Resume(int) override {}
    void SetVolume(int, int v) override { volume = v; }
    // The tune of the last Play, 0 for none.
    std::uint32_t Last() const { return played.empty() ? 0 : played.back().tune; }
};

// The sound system with both players.
class SessionSound final : public sound::CSound {
public:
    mtest::RecordingSamples samples;
    RecordingMusic music;

    core::ComservId GetCategoryId() override { return sound::kSoundCategoryId; }
    core::ComservId GetInterfaceId() override { return 0; }
    core::ComservId GetImplementationId() override { return 0; }
    void Select(core::ComservId id) override { selected_ = id; }
    core::CComservBase* TakeSelected() override {
        return selected_ == sound::kSampleId  ? static_cast<core::CComservBase*>(&samples)
               : selected_ == sound::kMusicId ? static_cast<core::CComservBase*>(&music)
                                              : nullptr;
    }
    core::CComservBase* Create(core::ComservId) override { return nullptr; }
    void Release() override {}
    const char* GetDescription(int) override { return "recording"; }
    bool Init(std::uint32_t) override { return true; }
    void Update() override {}
    void StopAll() override {}
    void PreloadSample(const core::Guid&, std::uint32_t) override {}

private:
    core::ComservId selected_ = 0;
};

// Tunes and backgrounds of the test levels (first Guid words).
constexpr std::uint32_t kTuneLevelComplete = 0xa1;
constexpr std::uint32_t kTuneGameOver = 0xa2;
constexpr std::uint32_t kTuneStageComplete = 0xa3;
constexpr std::uint32_t kTuneGameComplete = 0xa4;
constexpr std::uint32_t kTuneLevel = 0xb1;

// Five levels: 1 free and the one with tutorial pages in the game's menus; 2 costs 5 coins and
// is a time-limit mission; 3 costs 10 and completes a stage; 4 is a bonus level (bonus 3); 5
// completes the game. Level 2 allows the figures tim, spo and dan only. With the game record:
// its four end tunes and two default highscores (Ada 5000, Bo 100).
std::string SessionLevelsXml(bool withGameRecord = true);

class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the test data and makes the session (levels.xml from the text).
    void StartSession(const std::string& levelsXml = SessionLevelsXml());
    void EndSession();
    // No saved files and the default options, as on a first start.
    void ForgetSavedFiles();

    // One frame of dt seconds: the clock moves on, update, draw, the frame's input is cleared.
    void Frame(double dt = 0.02);
    // Frames until the condition holds; false when it did not within the limit.
    bool FramesUntil(const std::function<bool()>& condition, int limit = 2000, double dt = 0.02);
    // Presses a key for the next frame.
    void Press(int key) { app->input.keyPressed[key] = 1; }
    // A left click at a point in design pixels, through the application's listener.
    void Click(int x, int y);
    // The control's centre, clicked.
    void ClickControl(const char* menuName, const char* controlName);
    // A page of the manager by name, or null.
    menusystem::CMenu* Menu(const char* name) const;
    menusystem::CControl* Control(const char* menuName, const char* controlName) const;
    // Static text of a control ("" when it has none).
    std::u16string Text(const char* menuName, const char* controlName) const;
    bool Visible(const char* menuName, const char* controlName) const;

    // A named profile in slot 0 made current, with its progress.
    ProfileSlot& MakeProfile(std::int32_t coins = 0, std::int32_t score = 0, std::int32_t highest = 0,
                             std::int32_t current = 0);
    // From the front end's loading page to the page after it.
    void PassLoadingPage();
    // The session's state after running until the level plays (the level of the profile's
    // current level, chosen on the level selection, tutorial pages skipped).
    void PlayCurrentLevel();

    std::unique_ptr<TempFolder> folder;
    renderengine::render::AppGraphics* display = nullptr;
    std::unique_ptr<Application> app;
    std::unique_ptr<SessionSound> sound;
    mtest::FakeClock clock;
    std::unique_ptr<menusystem::CMenuManager> manager;
    std::unique_ptr<menusystem::MenuDescriptionStore> store;
    std::unique_ptr<GameSession> session;
};

} // namespace gametest
