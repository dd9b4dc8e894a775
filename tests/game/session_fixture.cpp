/*
 * Builds a whole game session for tests and takes it down again. SetUp puts the display on the
 * recording backend and creates the application, the sound, the menu manager on the fake clock and
 * the menu descriptions, then resets the options. StartSession writes the level data into the temp
 * folder and constructs the GameSession over the manager and store, so it must follow SetUp, and
 * every helper that reads session needs it. Frame and FramesUntil drive the session the way the
 * main loop does. The click and lookup helpers reach pages and controls by name through their
 * CRC32 ids.
 */
#include "session_fixture.h"

#include "core/xml_input.h"
#include "game/ingame_menu.h"
#include "game/level_file.h"
#include "game/options.h"
#include "game/outer_game_menu.h"
#include "game/profile_store.h"
#include "level_fixture.h"
#include "menus/static_control.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace gametest {

namespace {

// Holds only the five level records, with no game record; SessionLevelsXml decides whether a game
// record goes in front of them.
const char* const kLevels = R"(
  <level name="First Flight" editorID="Level001" difficulty="easy" bonus="0" price="0" music="b1-0-0-7e57"
         tim="1" tak="1" spo="1" pat="1" elt="1" dan="1" startFigur="spo">
    <terrain><groundTex asset="1-2-3-4"/></terrain><mission goal="winzone" complete="level"/>
  </level>
  <level name="Against the Clock" editorID="Level002" difficulty="medium" bonus="0" price="5"
         music="b1-0-0-7e57" tim="1" tak="0" spo="1" pat="0" elt="0" dan="1" startFigur="spo">
    <terrain><groundTex asset="1-2-3-4"/></terrain><mission goal="timeLimit" time="60" complete="level"/>
  </level>
  <level name="Stage End" editorID="Level003" difficulty="hard" bonus="0" price="10" music="b1-0-0-7e57">
    <terrain><groundTex asset="1-2-3-4"/></terrain><mission goal="winzone" complete="stage"/>
  </level>
  <level name="Bonus" editorID="Level004" difficulty="easy" bonus="3" price="0" music="b1-0-0-7e57">
    <terrain><groundTex asset="1-2-3-4"/></terrain><mission goal="winzone" complete="level"/>
  </level>
  <level name="Finale" editorID="Level005" difficulty="hard" bonus="0" price="0" music="b1-0-0-7e57">
    <terrain><groundTex asset="1-2-3-4"/></terrain><mission goal="winzone" complete="game"/>
  </level>
)";

// The game's own pages, from the sources.
std::string MenuXmlPath() {
    // KB_CONTENT_DIR comes from the build. If the content tree is wrong, the store's Load in SetUp
    // fails, and the assertion there prints this path.
    return std::string(KB_CONTENT_DIR) + "/menus/menu.xml";
}

} // namespace

// With withGameRecord false, the result is just the five levels inside one <levels> root, so no
// end tunes or default highscores exist.
std::string SessionLevelsXml(bool withGameRecord) {
    std::string xml = "<levels>";
    if (withGameRecord) {
        xml += R"(<game name="Test" musicLevelCompl="a1-0-0-7e57" musicGameOver="a2-0-0-7e57"
                   musicStageCompl="a3-0-0-7e57" musicGameCompl="a4-0-0-7e57">
                   <highscore><entry name="Ada" points="5000"/><entry name="Bo" points="100"/></highscore>
                 </game>)";
    }
    return xml + kLevels + "</levels>";
}

void SessionFixture::SetUp() {
    folder = std::make_unique<TempFolder>();
    // This must come before CreateDevice so the device is made on the recording backend; TearDown
    // switches back to OpenGL.
    platform::d3d::SetBackend(platform::d3d::Backend::Recording);
    platform::d3d::ResetRecordingConfig();
    renderengine::render::ClearTextureCache();
    // This is held as a raw pointer. TearDown ends it through Destroy and then nulls it.
    display = new renderengine::render::AppGraphics();
    // 1024 x 768 is also the design size that Click divides by when it converts pixels to the
    // listener's fractions.
    ASSERT_TRUE(display->CreateDevice(nullptr, 1024, 768, true));
    app = std::make_unique<Application>();
    g_app = app.get();
    sound = std::make_unique<SessionSound>();
    manager = std::make_unique<menusystem::CMenuManager>(nullptr);
    // The manager takes its time from the fake clock, and Frame advances that clock. As a result,
    // menu transitions move only while frames run.
    manager->SetClock(&clock.Watch());
    store = std::make_unique<menusystem::MenuDescriptionStore>();
    // The store is loaded before any session exists because StartSession hands it to the
    // GameSession.
    ASSERT_TRUE(store->Load(xmlReadFile(MenuXmlPath().c_str(), nullptr, 0))) << MenuXmlPath();
    // Every test starts from the default options, whatever a file beside the test says.
    Options::Release();
    *Options::Get() = Options{};
}

// The session is ended first, while the manager, store, sound and app it was built over still
// exist. g_app is cleared before the application it points to is destroyed.
void SessionFixture::TearDown() {
    EndSession();
    manager.reset();
    store.reset();
    sound.reset();
    g_app = nullptr;
    app.reset();
    renderengine::render::ClearTextureCache();
    if (display != nullptr) {
        display->Destroy();
        display = nullptr;
    }
    // This drops any XML input hook a test installed, so the hook cannot carry into the next test.
    core::RemoveXmlInputHook();
    platform::d3d::ResetRecordingConfig();
    platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
    // The folder goes last, after everything that may still hold or write files inside it.
    folder.reset();
}

// levels.xml gets the given text byte for byte. Each level index from 0 to 4 gets a flat 8 x 8
// level file named by LevelDatabase::LevelName, so a text with more than five levels has no files
// for the extra ones.
void SessionFixture::StartSession(const std::string& levelsXml) {
    WriteBytes(folder->File("levels.xml"), std::vector<std::uint8_t>(levelsXml.begin(), levelsXml.end()));
    WriteBytes(folder->File("objects.xml"),
               std::vector<std::uint8_t>(kTestObjectsXml, kTestObjectsXml + std::strlen(kTestObjectsXml)));
    std::filesystem::create_directories(folder->File("levels"));
    for (int n = 1; n <= 5; ++n) {
        WriteBytes(folder->File("levels/" + LevelDatabase::LevelName(n - 1) + ".lvl"),
                   WriteLevelFile(MakeFlatLevelFile(8, 8)));
    }
    SessionFiles files;
    files.profiles = folder->File("profile.bin");
    files.options = folder->File("options.bin");
    files.highscores = folder->File("highscores.bin");
    files.intro = folder->File("intro.xml");
    // Unlike the three saved files, levels is given as a bare file name, not a path inside the
    // folder.
    files.levels = "levels.xml";
    session = std::make_unique<GameSession>(manager.get(), store.get(), files);
}

void SessionFixture::EndSession() {
    session.reset();
    // The null check matters because SetUp returns at the device assertion before app is made, and
    // TearDown still calls this. Clearing the listener makes a later Click fail its assertion
    // rather than reach the ended session's listener.
    if (app) {
        app->inputListener = nullptr;
    }
}

void SessionFixture::ForgetSavedFiles() {
    // std::filesystem::remove returns false for a file that does not exist, so this also works
    // before anything was saved.
    for (const char* name : {"profile.bin", "options.bin", "highscores.bin"}) {
        std::filesystem::remove(folder->File(name));
    }
    *Options::Get() = Options{};
}

// The clock moves before Update, so the session and manager see the new time in the same frame.
// Input is cleared last, so a key set by Press before the call reaches this frame's Update and is
// then dropped.
void SessionFixture::Frame(double dt) {
    clock.Advance(dt);
    session->Update(dt);
    ASSERT_TRUE(display->BeginFrame(0xFF000000u));
    session->Render(dt);
    display->GetDevice()->EndFrame();
    app->input.ClearFrame();
}

// The condition is checked before each frame, so a condition that already holds runs no frame. The
// default limit of 2000 frames at 0.02 s covers 40 s of fake time.
bool SessionFixture::FramesUntil(const std::function<bool()>& condition, int limit, double dt) {
    for (int i = 0; i < limit && !condition(); ++i) {
        Frame(dt);
    }
    return condition();
}

// Pixels become fractions of the design size: (512, 384) is sent as (0.5, 0.5). The move, press
// and release all go to the same point.
void SessionFixture::Click(int x, int y) {
    ASSERT_NE(app->inputListener, nullptr);
    const float fx = static_cast<float>(x) / 1024.0f;
    const float fy = static_cast<float>(y) / 768.0f;
    app->inputListener->MsgProc(nullptr, WM_MOUSEMOVE, 0, 0, fx, fy);
    app->inputListener->MsgProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, 0, fx, fy);
    app->inputListener->MsgProc(nullptr, WM_LBUTTONUP, 0, 0, fx, fy);
}

void SessionFixture::ClickControl(const char* menuName, const char* controlName) {
    const menusystem::CControl* control = Control(menuName, controlName);
    ASSERT_NE(control, nullptr) << menuName << " " << controlName;
    // The centre uses integer halves. For example, a control at x 100 with width 25 is clicked at
    // x 112.
    Click(control->x + control->width / 2, control->y + control->height / 2);
}

menusystem::CMenu* SessionFixture::Menu(const char* name) const {
    return manager->FindMenu(core::Crc32String(name));
}

menusystem::CControl* SessionFixture::Control(const char* menuName, const char* controlName) const {
    const menusystem::CMenu* menu = Menu(menuName);
    // A missing page gives null, the same as a missing control.
    return menu != nullptr ? menu->GetControl(core::Crc32String(controlName)) : nullptr;
}

std::u16string SessionFixture::Text(const char* menuName, const char* controlName) const {
    // A control that is not a CStatic, or one that is missing, both give the empty string.
    const auto* label = dynamic_cast<const menusystem::CStatic*>(Control(menuName, controlName));
    return label != nullptr ? std::u16string(label->GetText()) : std::u16string();
}

bool SessionFixture::Visible(const char* menuName, const char* controlName) const {
    const menusystem::CControl* control = Control(menuName, controlName);
    return control != nullptr && control->visible != 0;
}

// SetName gets the profiles path. The field writes after it change only the slot in memory. The
// returned reference points into profiles.slots and is valid only while the session lives.
ProfileSlot& SessionFixture::MakeProfile(std::int32_t coins, std::int32_t score, std::int32_t highest,
                                         std::int32_t current) {
    ProfileStore& profiles = *session->GetProfiles();
    profiles.SetName(0, u"Wren", session->GetFiles().profiles);
    ProfileSlot& slot = profiles.slots[0];
    slot.coins = coins;
    slot.score = score;
    slot.highestLevel = highest;
    slot.currentLevel = current;
    slot.lives = 3;
    return slot;
}

void SessionFixture::PassLoadingPage() {
    ASSERT_NE(session->GetOuterMenu(), nullptr);
    ASSERT_EQ(session->GetOuterMenu()->GetPage(), outerGameMenu::OuterGameMenu::kLoading);
    // The wait also lasts until the manager stops blocking input, so the click that usually
    // follows is not sent to a blocked manager.
    ASSERT_TRUE(FramesUntil([this] {
        return session->GetOuterMenu()->GetPage() != outerGameMenu::OuterGameMenu::kLoading &&
               !manager->IsInputBlocked();
    }));
}

void SessionFixture::PlayCurrentLevel() {
    PassLoadingPage();
    ClickControl("main_menu", "id_continue");
    // This waits until the level menu exists and input is unblocked before clicking its start
    // button.
    ASSERT_TRUE(FramesUntil([this] { return Menu("level_menu") != nullptr && !manager->IsInputBlocked(); }));
    ClickControl("level_menu", "id_start");
    ASSERT_TRUE(FramesUntil([this] { return session->GetState() == GameSession::kLevelIntro; }));
    // Past the tutorial pages, if the level has any: their start button ends them.
    ASSERT_TRUE(FramesUntil([this] {
        // Each frame clicks the start button of the first live menu that has one. If no live menu
        // has one, the frame simply runs, and the loop ends once the state reaches kPlay.
        if (session->GetState() == GameSession::kLevelIntro && !manager->IsInputBlocked()) {
            for (const menusystem::CMenu* menu : manager->LiveMenus()) {
                if (const menusystem::CControl* start = menu->GetControl(core::Crc32String("id_start"))) {
                    Click(start->x + start->width / 2, start->y + start->height / 2);
                    break;
                }
            }
        }
        return session->GetState() == GameSession::kPlay;
    }));
}

} // namespace gametest
