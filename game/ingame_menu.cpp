/*
 * Drives the in-game pages through the menu manager, addressing every menu and control by the
 * CRC-32 of its name. The constructor shows the level's first tutorial page, or builds the display
 * at once. OnEvent walks the tutorial, pause and help pages, and when a page's out-transition ends
 * it turns the button pressed before it into a result. The per-frame calls UpdateHud and
 * CountdownStep write the display from the session's player and level, then hand back the pending
 * result through TakeResult, which clears it so that each result is seen once.
 */
#include "game/ingame_menu.h"

#include "core/crc32.h"
#include "core/wide_text.h"
#include "game/game_session.h"
#include "game/level.h"
#include "game/level_database.h"
#include "game/objects/object_data.h"
#include "game/objects/player.h"
#include "game/options.h"
#include "game/ui_text.h"
#include "menus/menu.h"
#include "menus/menu_description.h"
#include "menus/menu_manager.h"
#include "menus/static_control.h"
#include "menus/transition_effect.h"

#include <algorithm>
#include <cstdio>

namespace game::ingame {

namespace {

using menusystem::CControl;

std::uint32_t Id(const char* name) {
    return core::Crc32String(name);
}

// Names are formatted into 64 chars before hashing, so "tut_%d_%d" with 2 and 0 hashes "tut_2_0".
std::uint32_t Id(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return core::Crc32String(name);
}

std::uint32_t Id(const char* format, int a, int b) {
    char name[64];
    std::snprintf(name, sizeof name, format, a, b);
    return core::Crc32String(name);
}

// Seconds shown as whole seconds, rounded half up.
std::int32_t RoundedSeconds(float seconds) {
    // 12.4 s shows 12 and 12.5 s shows 13.
    return menusystem::TruncateToInt(static_cast<double>(seconds + 0.5f));
}

// The controls the display starts without.
const char* const kHiddenAtStart[] = {
    "id_winner",    "id_stcompl",   "id_gsaved", "id_lvcompl", "id_gameover", "id_lvstart_0", "id_lvstart_1",
    "id_lvstart_2", "id_lvstart_3", "id_timer",  "id_sptfig",  "id_gpaused",  "id_extralife", "id_sptimer",
};

// The countdown numbers are "id_lvstart_0" to "id_lvstart_3"; the countdown starts at the last
// one.
constexpr int kCountdownControls = 4;
// Volume points: "id_vpoints<i>" shows from this volume on.
constexpr std::int32_t kVolumePoints[] = {1, 63, 127, 191, 255};

} // namespace

InGameMenu::InGameMenu(menusystem::CMenuManager* manager, menusystem::MenuDescriptionStore* descriptions,
                       GameSession* session)
    : manager_(manager), descriptions_(descriptions), session_(session) {
    // When a tutorial page shows, the page mode stays kTutorial with no result; the display is
    // built only once the pages end.
    if (!ShowNextTutorialPage()) {
        BuildDisplay();
        result_ = kResultPagesDone;
        pageMode_ = kDisplay;
    }
}

InGameMenu::~InGameMenu() {
    // Every menu goes, the display and any overlay with it, so no page outlives the listener.
    if (manager_ != nullptr) {
        manager_->RemoveAllMenus();
    }
}

bool InGameMenu::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, float x, float y) {
    return manager_ != nullptr && manager_->MsgProc(window, message, wParam, lParam, x, y);
}

std::int32_t InGameMenu::TakeResult() {
    const std::int32_t result = result_;
    result_ = kResultNone;
    return result;
}

bool InGameMenu::ShowNextTutorialPage() {
    if (manager_ == nullptr) {
        return false;
    }
    // Without a session, the pages of level 0 are asked for.
    const std::int32_t level = session_ != nullptr ? session_->GetCurrentLevel() : 0;
    if (!manager_->ShowMenu(Id("tut_%d_%d", level, tutorialPage_), descriptions_)) {
        return false;
    }
    // The page number advances only after a page has shown, so tutorialPage_ counts the pages
    // shown.
    ++tutorialPage_;
    return true;
}

CControl* InGameMenu::DisplayControl(const char* name) const {
    return display_ != nullptr ? display_->GetControl(Id(name)) : nullptr;
}

void InGameMenu::SetText(const char* name, const char16_t* text) const {
    // Only static controls take text; a control of another kind, or no control, is passed over.
    if (auto* label = dynamic_cast<menusystem::CStatic*>(DisplayControl(name))) {
        label->SetText(text);
    }
}

void InGameMenu::SetVisible(const char* name, bool visible) const {
    if (CControl* control = DisplayControl(name)) {
        control->SetVisible(visible);
    }
}

void InGameMenu::BuildDisplay() {
    // Both pointers are cleared first, so a failed build leaves neither pointing at a menu that
    // has gone.
    display_ = nullptr;
    endPageControl_ = nullptr;
    // ShowMenu hands the new menu back through display_; a true result with no menu is also taken
    // as failure.
    if (manager_ == nullptr || !manager_->ShowMenu(Id("ingame_menu"), descriptions_, &display_) ||
        display_ == nullptr) {
        display_ = nullptr;
        return;
    }
    // The display shows; it takes no input.
    display_->keyboardInput = 0;
    display_->mouseInput = 0;

    if (session_ != nullptr && session_->GetLevelDatabase() != nullptr) {
        if (const LevelRecord* record =
                session_->GetLevelDatabase()->FindLevel(session_->GetCurrentLevel())) {
            SetText("id_leveldisplay", core::StringToWide(record->name).c_str());
        }
    }
    // The bar's full size and its texture width are kept here, and ShowLifeBar scales both from
    // them.
    if (CControl* bar = DisplayControl("id_livebar")) {
        lifeBarWidth_ = bar->width;
        lifeBarHeight_ = bar->height;
        if (const menusystem::CElement* element = bar->GetElement(Id("livebar"))) {
            lifeBarTextureWidth_ = element->textureRect.right - element->textureRect.left;
        }
    }
    for (const char* name : kHiddenAtStart) {
        SetVisible(name, false);
    }
    // The volume points follow the effects volume; without options none show.
    const Options* options = session_ != nullptr ? session_->GetOptions() : nullptr;
    ShowVolume(options != nullptr ? options->effectsVolume : 0);
}

void InGameMenu::ClosePausePage() {
    if (manager_ != nullptr) {
        manager_->RemoveMenu(Id("ingame_pause"));
    }
    // Input goes back to the display, which OpenPausePage turned off.
    if (display_ != nullptr) {
        display_->inputEnabled = 1;
    }
}

void InGameMenu::OnEvent(std::uint32_t eventCode, std::uint32_t controlId, CControl* control) {
    if (eventCode == menusystem::EventMenuTransitionDone) {
        // The id is read and cleared, so a later transition end does not act on the same press
        // twice.
        const std::uint32_t pressed = lastControlId;
        lastControlId = 0;
        if (pressed == Id("id_quit")) {
            // The display has gone out and the manager deletes it: nothing may reach it now.
            if (display_ != nullptr && controlId == display_->GetId()) {
                display_ = nullptr;
                endPageControl_ = nullptr;
            }
            result_ = kResultQuit;
        } else if (pressed == Id("id_continue")) {
            result_ = kResultResume;
        } else if (pressed == Id("id_start") || (pressed == Id("id_next") && lastTutorialPage_ != 0)) {
            // The tutorial pages go first, and the display is built in their place.
            if (manager_ != nullptr) {
                manager_->RemoveAllMenus();
            }
            BuildDisplay();
            result_ = kResultPagesDone;
        }
        return;
    }
    // The base listener sees every event except the transition end, which returns above.
    MsgListener::OnEvent(eventCode, controlId, control);

    // While a help overlay is open, only its start and next buttons act; every other control is
    // ignored.
    if (pageMode_ == kHelp) {
        if (controlId == Id("id_start")) {
            manager_->RemoveMenu(helpPageId_);
            helpPageId_ = 0;
            pageMode_ = kDisplay;
            result_ = kResultPagesDone;
        } else if (controlId == Id("id_next")) {
            manager_->RemoveMenu(helpPageId_);
            helpPageId_ = 0;
            result_ = kResultNone;
            // Past the last help page the help closes, as its start button does.
            if (!ShowHelpPage(helpPage_ + 1)) {
                pageMode_ = kDisplay;
                result_ = kResultPagesDone;
            }
        }
        return;
    }

    // Outside help, presses belong either to the pause page (quit, continue) or to a tutorial page
    // (start, next).
    if (controlId == Id("id_quit")) {
        ClosePausePage();
        // The display goes out; the end of its transition gives the quit result.
        manager_->ShowMenu(0, descriptions_);
    } else if (controlId == Id("id_continue")) {
        ClosePausePage();
        result_ = kResultResume;
    } else if (controlId == Id("id_start")) {
        // Start marks the last tutorial page and sends the page out; the transition end then
        // builds the display.
        lastTutorialPage_ = 1;
        manager_->ShowMenu(0, descriptions_);
    } else if (controlId == Id("id_next")) {
        // Another page shows in place of this one; only when none is left does the page go out as
        // the last.
        if (!ShowNextTutorialPage()) {
            manager_->ShowMenu(0, descriptions_);
            lastTutorialPage_ = 1;
        }
    }
}

void InGameMenu::OpenPausePage() {
    if (manager_ != nullptr) {
        manager_->AddMenu(Id("ingame_pause"), descriptions_);
    }
    // The display takes no input while the overlay is up; ClosePausePage gives it back.
    if (display_ != nullptr) {
        display_->inputEnabled = 0;
    }
}

bool InGameMenu::ShowHelpPage(std::int32_t n) {
    const std::uint32_t page = Id("tut_help_%d", n);
    // On failure helpPageId_ is cleared, but helpPage_ and the page mode stay as they were.
    if (manager_ == nullptr || !manager_->AddMenu(page, descriptions_)) {
        helpPageId_ = 0;
        return false;
    }
    helpPageId_ = page;
    helpPage_ = n;
    pageMode_ = kHelp;
    return true;
}

void InGameMenu::PrepareCountdown() {
    countdownTime_ = 0.0f;
    // Starts at the last number, index 3, and re-enables all four numbers, which the previous
    // countdown left dimmed.
    countdownStep_ = kCountdownControls - 1;
    for (int i = 0; i < kCountdownControls; ++i) {
        if (CControl* number = display_ != nullptr ? display_->GetControl(Id("id_lvstart_%d", i)) : nullptr) {
            number->SetEnabled(true);
        }
    }
}

std::int32_t InGameMenu::CountdownStep(double dt) {
    countdownTime_ += static_cast<float>(dt);
    // Each step lasts at least kCountdownStep, because the time is reset to 0 and the rest of the
    // frame is dropped. Steps 3, 2, 1 and 0 take at least 4.8 s, and reaching step -1 sets
    // kResultResume.
    if (countdownTime_ >= kCountdownStep) {
        --countdownStep_;
        if (countdownStep_ < 0) {
            result_ = kResultResume;
        }
        countdownTime_ = 0.0f;
    }
    CControl* numbers[kCountdownControls] = {};
    bool all = display_ != nullptr;
    // All four controls are needed; with one missing the count still runs, but no number is shown
    // or hidden.
    for (int i = 0; i < kCountdownControls && all; ++i) {
        numbers[i] = display_->GetControl(Id("id_lvstart_%d", i));
        all = numbers[i] != nullptr;
    }
    if (all) {
        for (int i = 0; i < kCountdownControls; ++i) {
            // Only the current number shows, and it dims after kCountdownDim: at step 2,
            // "id_lvstart_2" shows and is disabled from 0.6 s on. At step -1 no number shows.
            const bool shown = i == countdownStep_;
            numbers[i]->SetVisible(shown);
            if (shown && countdownTime_ > kCountdownDim) {
                numbers[i]->SetEnabled(false);
            }
        }
    }
    return TakeResult();
}

std::int32_t InGameMenu::UpdateHud(double dt) {
    objects::Player* player = session_ != nullptr ? session_->GetPlayer() : nullptr;
    if (display_ != nullptr) {
        const LevelRecord* record = session_ != nullptr ? session_->GetLevelRecord() : nullptr;
        const Level* level = session_ != nullptr ? session_->GetLevel() : nullptr;
        // The timer shows only for time-limit goals, as the time left: 60 s allowed with 15.3 s
        // elapsed shows 45.
        if (record != nullptr && level != nullptr && record->goal == kGoalTimeLimit) {
            ShowTimer(record->time - level->elapsed);
        }
        if (player != nullptr) {
            // The bar is redrawn only when the health differs from what was last shown.
            if (player->health != player->shownHealth) {
                const objects::PlayerData* data = player->GetPlayerData();
                const float maximum = data != nullptr ? data->maxHealth : 0.0f;
                // Never beyond full: a hit of negative damage (objects.xml) can raise the health.
                ShowLifeBar(maximum > 0.0f ? std::clamp(player->health / maximum, 0.0f, 1.0f) : 0.0f);
                player->shownHealth = player->health;
            }
            // newPlayer_ forces both numbers once, and it is cleared only when there is a player
            // to draw.
            if (player->coins != player->shownCoins || newPlayer_) {
                SetText("id_coins", NumberText("%04d", player->coins).c_str());
                player->shownCoins = player->coins;
            }
            if (player->score != player->shownScore || newPlayer_) {
                SetText("id_score", NumberText("%07d", player->score).c_str());
                player->shownScore = player->score;
            }
            newPlayer_ = false;
        }
        // The lives text is rewritten every frame, and reads 0 without a player.
        SetText("id_lives", NumberText("%d", player != nullptr ? player->lives : 0).c_str());
        // The sign counts down only while the display exists; reaching 0 hides it and stops the
        // count.
        if (extraLifeTimer_ != 0.0f) {
            extraLifeTimer_ -= static_cast<float>(dt);
            if (extraLifeTimer_ <= 0.0f) {
                extraLifeTimer_ = 0.0f;
                SetVisible("id_extralife", false);
            }
        }
    }
    return TakeResult();
}

void InGameMenu::ShowLifeBar(float fraction) {
    CControl* bar = DisplayControl("id_livebar");
    if (bar == nullptr) {
        return;
    }
    // The texture rectangle is cut to the same fraction, so the image is cropped, not squeezed:
    // with 128 texture units and half health, right = left + 64.
    if (menusystem::CElement* element = bar->GetElement(Id("livebar"))) {
        element->textureRect.right =
            element->textureRect.left + menusystem::TruncateToInt(static_cast<double>(
                                            static_cast<float>(lifeBarTextureWidth_) * fraction));
    }
    // 200 pixels at 0.33 give 66; the rectangles are updated only when that width changes.
    const std::int32_t width =
        menusystem::TruncateToInt(static_cast<double>(static_cast<float>(lifeBarWidth_) * fraction));
    if (width != lifeBarShown_) {
        bar->width = width;
        bar->height = lifeBarHeight_;
        bar->UpdateRects();
        lifeBarShown_ = width;
    }
}

void InGameMenu::ShowVolume(std::int32_t volume) {
    // With volume 100, points 0 and 1 show (1 and 63 are reached) and points 2 to 4 hide; volume 0
    // hides them all.
    for (int i = 0; i < 5; ++i) {
        if (CControl* point = display_ != nullptr ? display_->GetControl(Id("id_vpoints%d", i)) : nullptr) {
            point->SetVisible(volume >= kVolumePoints[i]);
        }
    }
}

void InGameMenu::ShowFigures(std::int32_t figureMask) {
    if (display_ == nullptr) {
        return;
    }
    for (int i = 0; i < kFigureCount; ++i) {
        // Figure i reads bit 5 - i: a mask of 32 allows only figure 0, and a mask of 16 allows
        // only figure 1.
        const bool allowed = (figureMask & (1 << (5 - i))) != 0;
        if (CControl* icon = display_->GetControl(Id("id_char%d", i))) {
            icon->SetVisible(allowed);
        }
        // The key controls are numbered from 1, so figure 0 goes with "id_figur1".
        if (CControl* key = display_->GetControl(Id("id_figur%d", i + 1))) {
            key->SetVisible(allowed);
        }
    }
}

void InGameMenu::ShowTimer(float seconds) {
    // Text and visibility change only when "id_timer" exists.
    if (CControl* timer = DisplayControl("id_timer")) {
        SetText("id_timer", NumberText("%d", RoundedSeconds(seconds)).c_str());
        timer->SetVisible(true);
    }
}

void InGameMenu::ShowSpecialTimer(bool active, float seconds) {
    CControl* timer = DisplayControl("id_sptimer");
    if (timer == nullptr) {
        return;
    }
    // An inactive special timer is hidden, and its text is left as it was.
    if (!active) {
        timer->SetVisible(false);
        return;
    }
    SetText("id_sptimer", NumberText("%d", RoundedSeconds(seconds)).c_str());
    timer->SetVisible(true);
}

void InGameMenu::ShowEndPage(std::int32_t endKind, bool gameOver) {
    countdownTime_ = 3.0f;
    // The display is no longer updated after the level's end, so a blinking "Extra life!" would
    // stay over the end message: it goes now.
    extraLifeTimer_ = 0.0f;
    SetVisible("id_extralife", false);
    // Game over takes precedence over the end kind; a kind that is neither stage complete nor
    // level complete shows the winner message.
    const char* name = gameOver                                 ? "id_gameover"
                       : endKind == GameSession::kStageComplete ? "id_stcompl"
                       : endKind == GameSession::kLevelComplete ? "id_lvcompl"
                                                                : "id_winner";
    // The control is kept for GetEndPageControl, and is null when the display lacks it.
    endPageControl_ = DisplayControl(name);
    if (endPageControl_ != nullptr) {
        endPageControl_->SetVisible(true);
    }
}

void InGameMenu::ShowExtraLife() {
    // Without the sign the timer is not started, so UpdateHud has nothing to count down.
    if (CControl* sign = DisplayControl("id_extralife")) {
        sign->SetVisible(true);
        extraLifeTimer_ = kExtraLifeTime;
    }
}

bool InGameMenu::GetSpecialIconPlace(std::int32_t& x, std::int32_t& y) const {
    const CControl* place = DisplayControl("id_sptfig");
    if (place == nullptr) {
        return false;
    }
    // The control's design-pixel position; x and y are left untouched when the result is false.
    x = place->x;
    y = place->y;
    return true;
}

} // namespace game::ingame
