/*
 * Runs one game, from intro to exit, as a state machine that Update advances each frame: intro
 * pages, the outer menu, a level's tutorial pages, a few settle frames, the countdown, play, the
 * end tally and the return to the menus. The session owns the level database, profiles, options,
 * highscores, cameras and whichever page object is live, and it points the application's input
 * listener at that page. Every page deletion first drops the listener if it still points at that
 * page. Profiles and options are saved in the destructor.
 */
#include "game/game_session.h"

#include "app/application.h"
#include "app/main_window.h"
#include "app/ui_sound.h"
#include "core/asset.h"
#include "core/crc32.h"
#include "core/trace.h"
#include "core/wide_text.h"
#include "core/xml_input.h"
#include "game/highscore_table.h"
#include "game/ingame_menu.h"
#include "game/level.h"
#include "game/level_database.h"
#include "game/objects/player.h"
#include "game/options.h"
#include "game/outer_game_menu.h"
#include "game/profile_store.h"
#include "game/saturating.h"
#include "game/saved_file.h"
#include "menus/control.h"
#include "menus/intro_loader.h"
#include "menus/menu.h"
#include "menus/menu_manager.h"
#include "menus/static_control.h"
#include "platform/win/input.h"
#include "platform/win/resources.h"
#include "platform/win/virtual_keys.h"
#include "render/app_graphics.h"
#include "render/camera.h"
#include "render/matrix4x4.h"
#include "render/render_device.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cmath>
#include <string_view>

// Set by the constructor and cleared at the end of the destructor.
GameSession* g_gameSession = nullptr;

namespace {

using game::ingame::InGameMenu;
using outerGameMenu::OuterGameMenu;

// The play keys are read from this frame's presses.
bool Pressed(int key) {
    // Out-of-range key codes and a missing application both read as not pressed.
    return g_app != nullptr && key >= 0 && key < InputState::kKeyCount && g_app->input.keyPressed[key] != 0;
}

renderengine::render::RenderDevice* Device() {
    renderengine::render::AppGraphics* display = renderengine::render::AppGraphics::Instance();
    // Null when there is no graphics object; callers treat that as no device.
    return display != nullptr ? display->GetDevice() : nullptr;
}

void SetListener(menusystem::MsgListener* listener) {
    if (g_app != nullptr) {
        g_app->inputListener = listener;
    }
}

// A page object that goes is no longer the listener.
void DropListener(const menusystem::MsgListener* listener) {
    // Clears the listener only when it is this object, so dropping an old page never disconnects a
    // newer one.
    if (g_app != nullptr && g_app->inputListener == listener) {
        g_app->inputListener = nullptr;
    }
}

// What the player reads when the save of this file failed.
std::u16string SaveFailedMessage(const std::string& file) {
    // Picks the wording by comparing the name with the three known file names; any other name
    // reads "A file".
    const std::u16string what = file == kProfileFileName     ? u"Your profiles"
                                : file == kOptionsFileName   ? u"Your options"
                                : file == kHighscoreFileName ? u"The highscores"
                                                             : u"A file";
    return what + u" could not be saved (" + core::StringToWide(file) +
           u").\nThey last only until the game ends; why is written in trace.log.";
}

std::u16string_view NameOf(const ProfileSlot& slot) {
    std::size_t length = 0;
    // The name need not end in a zero: the scan stops at kNameLength, so a full-length name is
    // taken whole.
    while (length < static_cast<std::size_t>(ProfileSlot::kNameLength) && slot.name[length] != 0) {
        ++length;
    }
    return {slot.name, length};
}

} // namespace

GameSession::GameSession(menusystem::CMenuManager* manager, menusystem::MenuDescriptionStore* descriptions,
                         SessionFiles files)
    : manager_(manager), descriptions_(descriptions), files_(std::move(files)) {
    // Set first, so it already points at this session while the pages below are built.
    g_gameSession = this;
    StartIntro();
    MakeCameras();

    levelDatabase_ = new LevelDatabase();
    // A failed load is traced, and the session goes on with no levels.
    if (!levelDatabase_->Load(files_.levels.c_str())) {
        core::debug::TraceError("%s: can't read the file (missing or not XML); there are no levels to play\n",
                                files_.levels.c_str());
    }
    // Records the current count of failed saves, so only failures from here on raise the notice.
    failedSavesSeen_ = FailedSaveCount();
    profiles_ = new ProfileStore();
    profiles_->Load(files_.profiles);
    options_ = Options::Get();
    highscores_ = new HighscoreTable();
    // Needs the level database loaded first, because its game record supplies the defaults when
    // the highscore file can't be read.
    LoadHighscores();
    CurrentTune();
    ApplyVolumes();

    // Without intro pages the front end comes at once.
    if (intro_ == nullptr) {
        // The same opening that the kIntro case uses once the intro ends.
        OpenOuterMenu(OuterGameMenu::kLoading);
        SetState(kOuterMenu);
    }
}

GameSession::~GameSession() {
    // Music and page objects go first, then the level and the cameras. Profiles and options are
    // saved only after the level is gone, and the options singleton is released after its save.
    StopMusic();
    FreeCurrentTune();
    DeleteOuterMenu();
    if (intro_ != nullptr) {
        DropListener(intro_);
        delete intro_;
        intro_ = nullptr;
    }
    DeleteLevelAndMenu();
    delete levelDatabase_;
    levelDatabase_ = nullptr;
    delete gameCamera_;
    delete camera3D_;
    delete shadowCamera_;
    gameCamera_ = nullptr;
    camera3D_ = nullptr;
    shadowCamera_ = nullptr;
    profiles_->Save(files_.profiles);
    delete profiles_;
    profiles_ = nullptr;
    options_->Save(files_.options);
    Options::Release();
    options_ = nullptr;
    delete highscores_;
    highscores_ = nullptr;
    g_gameSession = nullptr;
}

void GameSession::StartIntro() {
    intro_ = new menusystem::IntroLoader();
    SetListener(intro_);
    // "intro.xml" is a plain file beside the game, never an archive entry.
    core::RemoveXmlInputHook();
    // Read with no parser options. A null document is still handed to the loader below, and its
    // false result removes the intro.
    xmlDocPtr document = xmlReadFile(files_.intro.c_str(), nullptr, 0);
    if (document == nullptr) {
        core::debug::TraceError(
            "%s: can't read the file (missing or not XML); the game starts without its intro\n",
            files_.intro.c_str());
    }
    const bool loaded = intro_->LoadDocument(document);
    // Reinstalled straight after loading, so every later read goes through the archive hook again.
    core::InstallXmlInputHook();
    if (loaded) {
        intro_->SetMenuDescriptions(descriptions_);
        return;
    }
    // No intro: the listener set above is dropped with it and intro_ stays null, which the
    // constructor takes as the cue to open the front end.
    DropListener(intro_);
    delete intro_;
    intro_ = nullptr;
}

void GameSession::MakeCameras() {
    const renderengine::render::RenderDevice* device = Device();
    // Without a device, the cameras are built for a 1024 x 768 screen.
    const float w = device != nullptr ? static_cast<float>(device->GetWidth()) : 1024.0f;
    const float h = device != nullptr ? static_cast<float>(device->GetHeight()) : 768.0f;
    gameCamera_ = new renderengine::render::CameraIso();
    gameCamera_->CreateProjection(w, h, -1000.0f, 1000.0f);
    // The isometric camera is tilted 30 degrees and turned 45 degrees, the same angle by which
    // Play rotates the mouse offset.
    gameCamera_->SetAngles({-30.0f, -45.0f, 0.0f});
    shadowCamera_ = new renderengine::render::Camera2DShadow();
    shadowCamera_->CreateProjection(w, h, -1000.0f, 1000.0f);
    // The shadow camera looks straight down.
    shadowCamera_->SetAngles({-90.0f, 0.0f, 0.0f});
    camera3D_ = new renderengine::render::Camera3D();
    camera3D_->CreateProjection(90.0f, 0.75f, 0.0f, 100.0f);
    camera3D_->SetAngles({-45.0f, 45.0f, 0.0f});
    camera3D_->SetPosition({20.0f, 20.0f, -20.0f});
    camera3D_->UpdateView();
}

void GameSession::LoadHighscores() {
    if (highscores_->Load(files_.highscores)) {
        return;
    }
    // Defaults come from the game record when the saved table can't be loaded.
    highscores_->SetDefaults(levelDatabase_->GetGameRecord());
}

void GameSession::ApplyVolumes() {
    SetSampleVolume(options_->effectsVolume);
    ::SetMusicVolume(options_->musicVolume);
}

void GameSession::SetState(std::int32_t state) {
    if (state != state_) {
        state_ = state;
    }
}

ProfileSlot* GameSession::GetCurrentProfile() const {
    return profiles_ != nullptr ? profiles_->GetCurrentSlot() : nullptr;
}

const LevelRecord* GameSession::GetLevelRecord() const {
    return level_ != nullptr ? level_->record : nullptr;
}

// ---- page objects and the cursor -------------------------------------------------------------

void GameSession::OpenOuterMenu(std::int32_t page) {
    // Overwrites outerMenu_ without deleting it, so callers open it only when none is live.
    outerMenu_ = new OuterGameMenu(manager_, descriptions_, this, static_cast<OuterGameMenu::Page>(page));
    SetListener(outerMenu_);
}

void GameSession::DeleteOuterMenu() {
    if (outerMenu_ != nullptr) {
        DropListener(outerMenu_);
        delete outerMenu_;
        outerMenu_ = nullptr;
    }
}

void GameSession::DeleteLevelAndMenu() {
    if (inGameMenu_ != nullptr) {
        DropListener(inGameMenu_);
        delete inGameMenu_;
        inGameMenu_ = nullptr;
    }
    // player_ belongs to the level, so it is cleared along with it.
    delete level_;
    level_ = nullptr;
    player_ = nullptr;
}

void GameSession::ShowArrowCursor() {
    // ShowCursor keeps a display count; the flag keeps the calls balanced, so one show and one
    // hide cancel out.
    if (!cursorShown_) {
        cursorShown_ = true;
        ShowCursor(TRUE);
    }
    if (g_mainWindow != nullptr) {
        g_mainWindow->cursorShown = 1;
    }
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void GameSession::HideCursor() {
    if (cursorShown_) {
        cursorShown_ = false;
        ShowCursor(FALSE);
    }
    if (g_mainWindow != nullptr) {
        g_mainWindow->cursorShown = 0;
    }
    SetCursor(nullptr);
}

void GameSession::PlayLevelMusic() {
    core::Guid music;
    if (level_ != nullptr) {
        // With no level, the Guid keeps its default and is passed on as it is.
        level_->GetMusicGuid(music);
    }
    PlayMusic(music, 1);
}

// ---- the state machine -----------------------------------------------------------------------

bool GameSession::Update(double dt) {
    // Caps the step so that a long stall doesn't advance the game in one large jump.
    dt = std::min(dt, kLongestFrame);
    switch (state_) {
    case kIntro:
        // A null intro and an intro that reports it is done both lead to the front end.
        if (intro_ == nullptr || !intro_->Update(dt)) {
            if (intro_ != nullptr) {
                DropListener(intro_);
                delete intro_;
                intro_ = nullptr;
            }
            OpenOuterMenu(OuterGameMenu::kLoading);
            SetState(kOuterMenu);
        }
        break;
    case kOuterMenu:
        if (outerMenu_ != nullptr && outerMenu_->Update(dt) == OuterGameMenu::kResultLevelChosen) {
            // The level key is kept for LoadLevel; it is read first because the outer menu is
            // deleted just after.
            levelKey_ = outerMenu_->GetChosenLevel();
            settleFrames_ = kSettleFrames;
            // The listener is cleared before the outer menu goes and set again once the in-game
            // menu exists.
            SetListener(nullptr);
            DeleteOuterMenu();
            // May show the level's tutorial pages at once.
            inGameMenu_ = new InGameMenu(manager_, descriptions_, this);
            SetListener(inGameMenu_);
            SetState(kLevelIntro);
        }
        break;
    case kLevelIntro:
        if (inGameMenu_ != nullptr && inGameMenu_->TakeResult() == InGameMenu::kResultPagesDone) {
            HideCursor();
            // The state is set before StartLevel, because a failed load there switches to
            // kOuterMenu, and that switch must not be overwritten.
            SetState(kSettle);
            StartLevel();
        }
        break;
    case kSettle:
        // With settleFrames_ set to N, the countdown begins on frame N+1 of kSettle; Render draws
        // those frames with no time step.
        if (--settleFrames_ < 0) {
            SetState(kCountdown);
        }
        break;
    case kCountdown:
        if (inGameMenu_ != nullptr && inGameMenu_->CountdownStep(dt) == InGameMenu::kResultResume) {
            SetState(kPlay);
            inputEnabled_ = 1;
            // The cursor is centred so that the first play frame reads no steering offset.
            SetCursorRelative(0.5f, 0.5f);
        }
        break;
    case kPlay:
        Play(dt);
        break;
    case kEndTally:
        UpdateEndTally(dt);
        break;
    case kLeaveLevel:
        // endWait_ carries over from the end tally: if the fade ended first, the rest of the end
        // music is waited out here.
        endWait_ -= static_cast<float>(dt);
        if (endWait_ <= 0.0f) {
            LeaveLevel();
        }
        break;
    case kHighscorePage:
        // Stays on the same outer menu object; only its result moves the state back.
        if (outerMenu_ != nullptr && outerMenu_->Update(dt) == OuterGameMenu::kResultHighscoresLeft) {
            SetState(kOuterMenu);
        }
        break;
    case kHelpShown:
        if (inGameMenu_ != nullptr && inGameMenu_->TakeResult() == InGameMenu::kResultPagesDone) {
            HideCursor();
            SetState(kPlay);
            inputEnabled_ = 1;
            PlayLevelMusic();
        }
        break;
    case kPaused:
        // These are the same keys PlayKeys uses to pause, so one key toggles the pause.
        if (Pressed('P') || Pressed(VK_PAUSE)) {
            inputEnabled_ = 1;
            HideCursor();
            if (inGameMenu_ != nullptr) {
                if (menusystem::CControl* sign = inGameMenu_->DisplayControl("id_gpaused")) {
                    sign->SetVisible(false);
                }
                inGameMenu_->SetPageMode(InGameMenu::kDisplay);
            }
            SetState(kPlay);
            PlayLevelMusic();
        }
        break;
    default:
        break;
    }
    // Runs in every state, after that state's own work.
    UpdateSaveFailedNotice(dt);
    return true;
}

void GameSession::UpdateSaveFailedNotice(double dt) {
    // Any change in the failure count, not only a rise, marks a notice as pending.
    if (const std::uint32_t failed = FailedSaveCount(); failed != failedSavesSeen_) {
        failedSavesSeen_ = failed;
        saveFailedPending_ = true;
    }
    if (manager_ == nullptr) {
        return;
    }
    // The id is computed once for the life of the process.
    static const std::uint32_t id = core::Crc32String(kSaveFailedMenu);
    menusystem::CMenu* notice = manager_->FindMenu(id);
    if (outerMenu_ == nullptr) {
        // The in-game pages have no place for it: a new one waits for the front end, one shown
        // went with the front end's pages.
        saveFailedLeft_ = 0.0f;
        return;
    }
    if (saveFailedPending_) {
        saveFailedPending_ = false;
        // A pending notice restarts the full display time; otherwise the remaining time counts
        // down.
        saveFailedLeft_ = kSaveFailedTime;
    } else if (saveFailedLeft_ > 0.0f) {
        saveFailedLeft_ -= static_cast<float>(dt);
    }
    if (saveFailedLeft_ <= 0.0f) {
        if (notice != nullptr) {
            manager_->RemoveMenu(id);
        }
        return;
    }
    // Over every page: a page shown since comes in above it, so it is put back on top.
    const std::vector<menusystem::CMenu*>& live = manager_->LiveMenus();
    // The notice is re-added when it is missing or is no longer the last live menu, and its text
    // is set again each time.
    if (notice == nullptr || live.empty() || live.back() != notice) {
        if (notice != nullptr) {
            manager_->RemoveMenu(id);
        }
        if (!manager_->AddMenu(id, descriptions_)) {
            // A failed add leaves the notice missing, so the next frame tries again.
            return;
        }
        notice = manager_->FindMenu(id);
        if (auto* text = notice != nullptr ? dynamic_cast<menusystem::CStatic*>(
                                                 notice->GetControl(core::Crc32String(kSaveFailedText)))
                                           : nullptr) {
            text->SetText(SaveFailedMessage(LastFailedSaveName()).c_str());
        }
    }
}

void GameSession::StartLevel() {
    // On failure, the in-game menu is deleted and the player goes back to the level list.
    if (!LoadLevel()) {
        AbandonLevel();
        return;
    }
    if (inGameMenu_ != nullptr) {
        inGameMenu_->ShowNewPlayer();
        inGameMenu_->UpdateHud(0.0);
    }
    SetCursorRelative(0.5f, 0.5f);
    if (inGameMenu_ != nullptr) {
        const LevelRecord* record = GetLevelRecord();
        inGameMenu_->ShowFigures(record != nullptr ? record->figureMask : 0);
        inGameMenu_->PrepareCountdown();
    }
    // One update with zero time runs before the first frame of play, and the camera starts on the
    // player.
    level_->Update(true, 0.0);
    gameCamera_->SetPosition(player_->position);
}

void GameSession::AbandonLevel() {
    SetListener(nullptr);
    DeleteLevelAndMenu();
    ShowArrowCursor();
    // Goes back to the level list rather than to the loading page.
    OpenOuterMenu(OuterGameMenu::kLevelSelection);
    SetState(kOuterMenu);
}

bool GameSession::LoadLevel() {
    // The key is narrowed and hashed with CRC-32 to find its record in the database.
    const std::string key = core::ToNarrow(levelKey_.c_str(), static_cast<int>(levelKey_.size()));
    const LevelRecord* record =
        levelDatabase_ != nullptr ? levelDatabase_->FindOrNull(core::Crc32String(key.c_str())) : nullptr;
    if (record == nullptr) {
        core::debug::TraceError("game: no level record for \"%s\"; back to the level list\n", key.c_str());
        return false;
    }
    level_ = Level::Load(key, record, Device());
    // A level without a player can't be played, so it is freed just like a failed load.
    if (level_ == nullptr || level_->player == nullptr) {
        core::debug::TraceError("game: level \"%s\" could not be loaded; back to the level list\n",
                                key.c_str());
        delete level_;
        level_ = nullptr;
        return false;
    }
    player_ = level_->player.get();
    // Without a current profile, the craft keeps the level's own values and no level music is
    // started here.
    if (ProfileSlot* profile = GetCurrentProfile()) {
        CarryProfileIntoCraft(*profile, record->price, *player_);
        PlayMusic(record->music, 1);
    }
    return true;
}

void CarryProfileIntoCraft(const ProfileSlot& profile, std::int32_t price,
                           game::ingame::objects::Player& craft) {
    // A profile energy of 0 or less leaves the craft's own health.
    if (profile.energy > 0.0f) {
        // The craft never carries more than its most (a profile's energy above it is damage).
        const float most = craft.data != nullptr ? craft.data->maxHealth : 0.0f;
        // Example: an energy of 150 with a maxHealth of 100 gives 100; a maxHealth of 0, or no
        // data, takes the energy as it is.
        craft.health = most > 0.0f ? std::min(profile.energy, most) : profile.energy;
    }
    craft.score = profile.score;
    // The level price is paid from the profile's coins: 100 coins and a price of 30 add 70 to the
    // craft's coins, and the difference may be negative.
    craft.coins = SaturatingAdd(craft.coins, static_cast<std::int64_t>(profile.coins) - price);
    if (profile.lives > 0) {
        craft.lives = profile.lives;
    }
}

void GameSession::RestartLevel() {
    // Only the level is replaced; the in-game menu stays, and StartLevel shows a new player on it.
    delete level_;
    level_ = nullptr;
    player_ = nullptr;
    settleFrames_ = kSettleFrames;
    SetState(kSettle);
    StartLevel();
}

void GameSession::Play(double dt) {
    if (inGameMenu_ == nullptr || player_ == nullptr) {
        return;
    }
    const std::int32_t result = inGameMenu_->UpdateHud(dt);
    // Running out of lives ends the level, just as a level-ended result does.
    if (result == InGameMenu::kResultLevelEnded || player_->lives <= 0) {
        // The level ends once: nothing else of this frame can end it again.
        EndLevel();
        return;
    }
    if (result == InGameMenu::kResultQuit) {
        SetListener(nullptr);
        DeleteLevelAndMenu();
        OpenOuterMenu(OuterGameMenu::kLevelSelection);
        ShowArrowCursor();
        SetState(kOuterMenu);
        return;
    }
    if (result == InGameMenu::kResultResume) {
        inputEnabled_ = 1;
        PlayLevelMusic();
        HideCursor();
    }
    // PlayKeys returns false when a key has moved the game out of play, and the rest of the frame
    // is then skipped.
    if (inputEnabled_ == 0 || !PlayKeys()) {
        return;
    }

    // These are the cursor's offsets from the screen centre. Re-centring right after makes each
    // frame's offset the movement since the last frame.
    const float dx = g_app != nullptr ? g_app->input.mouseX - 0.5f : 0.0f;
    const float dy = g_app != nullptr ? g_app->input.mouseY - 0.5f : 0.0f;
    SetCursorRelative(0.5f, 0.5f);
    SwitchFigureFromInput();
    if (g_app != nullptr && g_app->input.buttonsThisFrame[0] != 0) {
        player_->Fire();
    }
    // Rotates the offset by 45 degrees (pi/4) into world x and z: dx 0.5 and dy 0 give about
    // (0.354, 0, -0.354).
    const float c = 0.7853982f;
    const float cosC = std::cos(c);
    const float sinC = std::sin(c);
    player_->Accelerate({dx * cosC - dy * sinC, 0.0f, -dy * cosC - dx * sinC});
    // A positive result is handed to the in-game menu as level ended, rather than ending the level
    // in the middle of this update.
    if (level_->Update(true, dt) > 0) {
        inGameMenu_->SetResult(InGameMenu::kResultLevelEnded);
    }
    gameCamera_->SetPosition(player_->position);
    inGameMenu_->ShowSpecialTimer(player_->specialActive, player_->specialTime);
}

bool GameSession::PlayKeys() {
    // Keys are checked in order, and the first one that leaves play wins: pause page, help, pause,
    // then one of the volume or restart keys.
    if (Pressed(VK_ESCAPE) || Pressed('X')) {
        ShowArrowCursor();
        inputEnabled_ = 0;
        inGameMenu_->OpenPausePage();
        return false;
    }
    if (Pressed('H')) {
        // If the help page can't be shown, the key is ignored and play goes on.
        if (inGameMenu_->ShowHelpPage(1)) {
            ShowArrowCursor();
            inputEnabled_ = 0;
            SetState(kHelpShown);
            return false;
        }
        return true;
    }
    if (Pressed('P') || Pressed(VK_PAUSE)) {
        inputEnabled_ = 0;
        ShowArrowCursor();
        SetState(kPaused);
        if (menusystem::CControl* sign = inGameMenu_->DisplayControl("id_gpaused")) {
            sign->SetVisible(true);
        }
        inGameMenu_->SetPageMode(InGameMenu::kPaused);
        return false;
    }
    if (Pressed('M')) {
        ChangeVolumes(kVolumeStep);
    } else if (Pressed('L')) {
        ChangeVolumes(-kVolumeStep);
    } else if (Pressed('R')) {
        // RestartLevel has replaced the level, so false makes Play stop before it touches the new
        // level this frame.
        RestartLevel();
        return false;
    }
    return true;
}

void GameSession::ChangeVolumes(std::int32_t step) {
    // Both volumes move together, and each is held within 0..255: at 250, a step of 10 gives 255.
    options_->effectsVolume = std::clamp(options_->effectsVolume + step, 0, 255);
    SetSampleVolume(options_->effectsVolume);
    inGameMenu_->ShowVolume(options_->effectsVolume);
    options_->musicVolume = std::clamp(options_->musicVolume + step, 0, 255);
    ::SetMusicVolume(options_->musicVolume);
}

void GameSession::SwitchFigureFromInput() {
    const LevelRecord* record = GetLevelRecord();
    auto allowed = [record](int figure) { return record != nullptr && record->IsFigureAllowed(figure); };
    // Number keys from '1' upwards pick a figure directly. Only the first pressed key counts, and
    // a figure the level doesn't allow stops the key scan and falls through to the wheel.
    for (int figure = 0; figure < kFigureCount; ++figure) {
        if (Pressed('1' + figure)) {
            if (allowed(figure)) {
                player_->SetFigure(figure, true);
                return;
            }
            break;
        }
    }
    const std::int16_t wheel = g_app != nullptr ? g_app->input.wheelDelta : 0;
    const int current = player_->shapeType;
    // The wheel moves to the nearest allowed figure below or above the current one; if there is
    // none in that direction, the figure stays as it is.
    if (wheel < 0) {
        for (int figure = current - 1; figure >= 0; --figure) {
            if (allowed(figure)) {
                player_->SetFigure(figure, true);
                return;
            }
        }
    } else if (wheel > 0) {
        for (int figure = current + 1; figure < kFigureCount; ++figure) {
            if (allowed(figure)) {
                player_->SetFigure(figure, true);
                return;
            }
        }
    }
}

void GameSession::EndLevel() {
    ProfileSlot* profile = GetCurrentProfile();
    if (profile != nullptr) {
        profile->energy = player_->health;
        profile->score = player_->score;
        profile->coins = player_->coins;
        profile->lives = player_->lives;
        const std::int32_t current = profile->currentLevel;
        // A bonus level returns the profile to its highest level rather than advancing it.
        if (IsBonusLevel(current)) {
            profile->currentLevel = profile->highestLevel;
        } else {
            const std::int32_t next = NextRegularLevel(current + 1);
            // With no further regular level, current becomes 0. A next level beyond highest raises
            // both values; otherwise currentLevel stays as it was.
            if (next < 0) {
                profile->currentLevel = 0;
            } else if (next > profile->highestLevel) {
                profile->highestLevel = next;
                profile->currentLevel = next;
            }
        }
    }
    const LevelRecord* record = GetLevelRecord();
    // A level without a record ends as a level complete.
    endKind_ = record != nullptr ? record->complete : kLevelComplete;
    const bool gameOver = player_->lives <= 0;
    inGameMenu_->ShowEndPage(endKind_, gameOver);
    endTimer_ = kEndFadeTime;
    // The craft is slowed to a tenth of its speed and given a friction of 1.5 for the tally.
    player_->velocity.x *= 0.1f;
    player_->velocity.y *= 0.1f;
    player_->velocity.z *= 0.1f;
    player_->friction = 1.5f;

    // Without a game record there is no end music and endWait_ stays 0, so the tally leaves on its
    // next update.
    endWait_ = 0.0f;
    if (const GameRecord* game = levelDatabase_->GetGameRecord()) {
        // Only game over and game complete enter a score.
        auto insertScore = [this, profile] {
            // Without a profile there is no name to enter.
            if (profile != nullptr) {
                highscores_->Insert(profile->score, NameOf(*profile), files_.highscores);
            }
        };
        if (!gameOver) {
            if (endKind_ == kStageComplete) {
                PlayMusic(game->musicStageCompl, 0);
            } else if (endKind_ == kLevelComplete) {
                PlayMusic(game->musicLevelCompl, 0);
            } else if (endKind_ == kGameComplete) {
                insertScore();
                PlayMusic(game->musicGameCompl, 0);
            }
        } else {
            insertScore();
            PlayMusic(game->musicGameOver, 0);
            endKind_ = kGameOver;
            if (profile != nullptr) {
                // Game over wipes the profile's progress and its highest level.
                ResetProfileProgress(profiles_->currentSlot);
                profile->highestLevel = 0;
            }
        }
        // The end waits as long as the end tune plays; a length above kLongestEndWait, or near
        // zero, uses kLongestEndWait.
        endWait_ = GetCurrentTuneLength();
        if (endWait_ > kLongestEndWait || endWait_ < 0.00001f) {
            endWait_ = kLongestEndWait;
        }
    }
    SetState(kEndTally);
}

void GameSession::UpdateEndTally(double dt) {
    endWait_ -= static_cast<float>(dt);
    // While waiting, the level keeps updating without play input, and the craft fades from full
    // alpha over kEndFadeTime.
    if (endWait_ > 0.0f && level_ != nullptr) {
        level_->Update(false, dt);
        if (player_ != nullptr) {
            player_->SetAlpha(endTimer_ / kEndFadeTime);
        }
        endTimer_ -= static_cast<float>(dt);
        // The end-page message is disabled once less than one second of the fade remains.
        if (endTimer_ < 1.0f && inGameMenu_ != nullptr) {
            if (menusystem::CControl* message = inGameMenu_->GetEndPageControl();
                message != nullptr && message->GetEnabled()) {
                message->SetEnabled(false);
            }
        }
    }
    // Either the music wait running out or the fade ending moves on to kLeaveLevel.
    if (endWait_ <= 0.0f || endTimer_ < 0.0f) {
        SetState(kLeaveLevel);
    }
}

void GameSession::LeaveLevel() {
    ShowArrowCursor();
    SetListener(nullptr);
    DeleteLevelAndMenu();
    // Game complete and game over go to the highscore page; every other end goes back to the level
    // list.
    if (endKind_ == kGameComplete || endKind_ == kGameOver) {
        OpenOuterMenu(OuterGameMenu::kHighscores);
        SetState(kHighscorePage);
    } else {
        OpenOuterMenu(OuterGameMenu::kLevelSelection);
        SetState(kOuterMenu);
    }
    const std::size_t played = static_cast<std::size_t>(GetCurrentLevel());
    // levelsPlayed_ grows with zeros to cover the current level's index before that entry is
    // marked.
    if (levelsPlayed_.size() <= played) {
        levelsPlayed_.resize(played + 1, 0);
    }
    levelsPlayed_[played] = 1;
}

void GameSession::Render(double dt) {
    if (state_ == kSettle) {
        // Settle frames are drawn without advancing time.
        dt = 0.0;
    }
    renderengine::render::RenderDevice* device = Device();
    if (level_ != nullptr && device != nullptr) {
        core::Guid background;
        if (level_->GetBackgroundGuid(background)) {
            renderengine::render::AppGraphics::Instance()->DrawQuad2D(
                0.0f, 0.0f, static_cast<float>(device->GetWidth()), static_cast<float>(device->GetHeight()),
                nullptr, background, nullptr);
        }
        device->SetCamera(gameCamera_);
        device->SetWorld(renderengine::render::Matrix4x4::Identity());
        // The level is drawn with zero time while play input is off, as during pause or help.
        level_->Render(inputEnabled_ != 0 ? dt : 0.0);
    }
    // Intro pages are drawn in place of the menu manager.
    if (intro_ != nullptr) {
        intro_->Render();
    } else if ((outerMenu_ != nullptr || inGameMenu_ != nullptr) && manager_ != nullptr) {
        manager_->Render(dt);
    }
    if (state_ == kPlay && player_ != nullptr) {
        player_->DrawHudIcons();
    }
}
