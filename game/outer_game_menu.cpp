/*
 * Runs the menus shown outside play as a set of pages, with page_ naming the active one. ShowPage
 * shows the page's menu through the manager and fills its controls from the session. Update
 * advances pageTime_, polls the page (loading progress, the saved notice's timeout, the level
 * under the mouse) and hands result_ back once. OnEvent routes menu events by page and records the
 * pressed control in lastControlId. A later transition-done event acts on that control, which is
 * how quitting and starting a level wait for the menu transition. Menus and controls are found by
 * the CRC-32 of their names, and a control that is not found is skipped.
 */
#include "game/outer_game_menu.h"

#include "app/application.h"
#include "core/asset.h"
#include "core/crc32.h"
#include "core/int_range.h"
#include "core/trace.h"
#include "core/wide_text.h"
#include "game/game_session.h"
#include "game/highscore_table.h"
#include "game/level_database.h"
#include "game/options.h"
#include "game/profile_store.h"
#include "game/ui_text.h"
#include "menus/check_box.h"
#include "menus/edit_box.h"
#include "menus/menu.h"
#include "menus/menu_description.h"
#include "menus/menu_manager.h"
#include "menus/slider.h"
#include "menus/static_control.h"

#include <cstdio>

namespace outerGameMenu {

namespace {

using menusystem::CControl;
using menusystem::CEditBox;
using menusystem::CMenu;

// Menus and controls are keyed by the CRC-32 of their name, so a name must match the menu
// description exactly to be found.
std::uint32_t Id(const char* name) {
    return core::Crc32String(name);
}

// Formats the numbered name before hashing, e.g. ("id_text%d", 3) hashes "id_text3"; snprintf cuts
// a name longer than 63 characters before it is hashed.
std::uint32_t Id(const char* format, int n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return core::Crc32String(name);
}

// Profile slots 0..4, each with an edit box id_textN and the buttons id_profileN_select and
// id_profileN_delete.
const std::int32_t kSlotCount = 5;

// Level buttons are "id_start1", "id_start2", ...; the number of the one with this id, or 0.
std::int32_t LevelButtonNumber(const CMenu* menu, std::uint32_t controlId) {
    if (menu == nullptr) {
        return 0;
    }
    // Counts upward until a number has no control, so the buttons must be numbered without gaps:
    // with id_start1..id_start3 present, the id of id_start2 gives 2, and an unknown id gives 0
    // after three checks.
    for (std::int32_t n = 1; menu->GetControl(Id("id_start%d", n)) != nullptr; ++n) {
        if (Id("id_start%d", n) == controlId) {
            return n;
        }
    }
    return 0;
}

} // namespace

OuterGameMenu::OuterGameMenu(menusystem::CMenuManager* manager,
                             menusystem::MenuDescriptionStore* descriptions, GameSession* session, Page first)
    : manager_(manager), descriptions_(descriptions), session_(session) {
    // The first page is shown at once, so the manager and descriptions must already be usable
    // here.
    ShowPage(first);
}

OuterGameMenu::~OuterGameMenu() {
    // Takes every menu off the manager when the object goes.
    if (manager_ != nullptr) {
        manager_->RemoveAllMenus();
    }
}

bool OuterGameMenu::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, float x, float y) {
    // Input is forwarded only when there is a manager; false tells the caller the message was not
    // used.
    return manager_ != nullptr && manager_->MsgProc(window, message, wParam, lParam, x, y);
}

std::int32_t OuterGameMenu::VolumeFromSlider(std::int32_t sliderValue) {
    // The slider's range comes from menu.xml: beyond the int range the volume is held at its end.
    return core::TruncateToInt(static_cast<double>(sliderValue) * static_cast<double>(kSliderFactor));
}

std::int32_t OuterGameMenu::SliderFromVolume(std::int32_t volume) {
    // This is the inverse conversion, truncated toward zero, so a volume and its slider value need
    // not round-trip exactly.
    return static_cast<std::int32_t>(static_cast<double>(volume) / static_cast<double>(kSliderFactor));
}

void OuterGameMenu::Show(const char* menuName) {
    // Cleared first so that, if the manager is missing or does not set it, later Control lookups
    // find nothing instead of the previous page's controls.
    currentMenu_ = nullptr;
    if (manager_ != nullptr) {
        manager_->ShowMenu(Id(menuName), descriptions_, &currentMenu_);
    }
}

CControl* OuterGameMenu::Control(const char* name) const {
    return currentMenu_ != nullptr ? currentMenu_->GetControl(Id(name)) : nullptr;
}

CControl* OuterGameMenu::Control(const char* format, int n) const {
    return currentMenu_ != nullptr ? currentMenu_->GetControl(Id(format, n)) : nullptr;
}

void OuterGameMenu::SetText(const char* name, const std::u16string& text) const {
    // Only static text controls take text; a missing control or a control of another type is
    // skipped.
    if (auto* label = dynamic_cast<menusystem::CStatic*>(Control(name))) {
        label->SetText(text.c_str());
    }
}

void OuterGameMenu::SetVisible(const char* name, bool visible) const {
    if (CControl* control = Control(name)) {
        control->SetVisible(visible);
    }
}

void OuterGameMenu::ShowPage(Page p) {
    // Asking for the current page again does nothing: its controls are not refilled and pageTime_
    // keeps running.
    if (p == page_) {
        return;
    }
    pageTime_ = 0.0f;
    page_ = p;
    switch (p) {
    case kLevelSelection:
        Show("level_menu");
        FillLevelSelection();
        break;
    case kProfiles:
        Show("profiles_menu");
        FillProfiles();
        break;
    case kLoading:
        // Preloading restarts before the loading menu shows; UpdateLoading then polls it every
        // frame.
        if (descriptions_ != nullptr) {
            descriptions_->RestartPreload();
        }
        Show("level_load");
        break;
    case kMainMenu: {
        Show("main_menu");
        const ProfileSlot* profile = session_ != nullptr ? session_->GetCurrentProfile() : nullptr;
        // Continue is enabled only for a profile with coins, score or a level reached;
        // OnMainMenuEvent reads this flag to decide whether a new game needs the confirmation
        // page.
        const bool progress =
            profile != nullptr && (profile->coins > 0 || profile->score > 0 || profile->highestLevel > 0);
        if (CControl* resume = Control("id_continue")) {
            resume->SetEnabled(progress);
        }
        break;
    }
    case kNewGame:
        if (manager_ != nullptr) {
            // The question is added over the main menu instead of replacing it, so currentMenu_ is
            // still the main menu, which stops taking input until OnNewGameEvent handles the
            // answer.
            manager_->AddMenu(Id("on_newgame"), descriptions_);
        }
        if (currentMenu_ != nullptr) {
            currentMenu_->inputEnabled = 0;
        }
        break;
    case kOptions:
        Show("options_menu");
        FillOptions();
        break;
    case kHighscores:
        Show("highscore_menu");
        FillHighscores();
        break;
    case kCredits:
        Show("credits_menu");
        break;
    case kSavedNotice:
        // The notice goes on the level selection menu, which is still current; Update returns to
        // the main menu once kSavedNoticeTime has passed.
        SetVisible("id_gsaved", true);
        // The level selection has been left: it stays on screen with the notice but takes no
        // more clicks (a Start now would have no level to open).
        if (currentMenu_ != nullptr) {
            currentMenu_->inputEnabled = 0;
        }
        break;
    case kNoPage:
        break;
    }
}

std::int32_t OuterGameMenu::Update(double dt) {
    // Time since the page last changed; ShowPage resets it.
    pageTime_ += static_cast<float>(dt);
    switch (page_) {
    case kLoading:
        UpdateLoading();
        break;
    case kSavedNotice:
        if (pageTime_ > kSavedNoticeTime) {
            ShowPage(kMainMenu);
        }
        break;
    case kLevelSelection:
        UpdateLevelInfo();
        break;
    default:
        break;
    }
    // Each result is reported once: it is read and then cleared, so kResultLevelChosen, for
    // example, reaches the caller on a single Update.
    const std::int32_t result = result_;
    result_ = kResultNone;
    return result;
}

void OuterGameMenu::UpdateLoading() {
    int progress = 0;
    // With no descriptions there is nothing to preload, so loading counts as done at 100 percent.
    const bool done = descriptions_ == nullptr || descriptions_->PreloadTextures(&progress);
    if (descriptions_ == nullptr) {
        progress = 100;
    }
    if (CControl* bar = Control("id_bar")) {
        // The width grows in proportion to progress: at 50 the bar is half of kLoadingBarWidth.
        bar->width = static_cast<std::int32_t>(static_cast<double>(progress) * kLoadingBarWidth / 100.0);
        bar->height = kLoadingBarHeight;
        bar->UpdateRects();
    }
    if (done) {
        // Without a current profile the player is sent to pick or name one before reaching the
        // main menu.
        if (session_ == nullptr || session_->GetCurrentProfile() == nullptr) {
            ShowPage(kProfiles);
        } else {
            ShowPage(kMainMenu);
        }
    }
}

void OuterGameMenu::UpdateLevelInfo() {
    if (session_ == nullptr || session_->GetLevelDatabase() == nullptr) {
        return;
    }
    const LevelDatabase& levels = *session_->GetLevelDatabase();
    CMenu* menu = manager_ != nullptr ? manager_->FindMenu(Id("level_menu")) : nullptr;
    // The level button under the mouse chooses the level described; with none under it, the
    // current level (0-based, hence the + 1) is described.
    std::int32_t n = LevelButtonNumber(
        menu, menu != nullptr && menu->GetMouseOver() != nullptr ? menu->GetMouseOver()->id : 0);
    if (n == 0) {
        n = session_->GetCurrentLevel() + 1;
    }
    const std::int32_t count = levels.GetLevelCount();
    // A number outside the list makes the first level current, unless the list is empty, and
    // nothing is shown this frame.
    if (n < 1 || n > count) {
        if (count > 0) {
            session_->SetCurrentLevel(0);
        }
        return;
    }
    const LevelRecord* record = levels.FindLevel(n - 1);
    if (record == nullptr) {
        return;
    }
    SetText("id_leveldisplay", core::StringToWide(record->name));
    SetText("id_difficulty", core::StringToWide(record->difficulty));
    if (CControl* price = Control("id_price")) {
        SetText("id_price", NumberText("%d", record->price));
        const ProfileSlot* profile = session_->GetCurrentProfile();
        // The price takes the pressed-state colour when the profile has fewer coins than the
        // price, otherwise the focus-state colour.
        const bool tooDear = profile != nullptr && profile->coins < record->price;
        price->SetTextColor(
            price->GetTextColor(tooDear ? menusystem::STATE_PRESSED : menusystem::STATE_FOCUS));
    }
    for (int i = 1; i <= 6; ++i) {
        if (CControl* figure = Control("id_figur%d", i)) {
            // Bit 5 of figureMask drives id_figur1 and bit 0 drives id_figur6, so a mask of
            // 0b100001 shows figures 1 and 6.
            figure->SetVisible((record->figureMask & (1 << (6 - i))) != 0);
        }
    }
}

void OuterGameMenu::FillLevelSelection() {
    if (session_ == nullptr || session_->GetLevelDatabase() == nullptr) {
        return;
    }
    const LevelDatabase& levels = *session_->GetLevelDatabase();
    const ProfileSlot* profile = session_->GetCurrentProfile();
    std::int32_t highest = profile != nullptr ? profile->highestLevel : 0;
    // The cap keeps the unlock tests below within the list.
    if (highest > levels.GetLevelCount()) {
        highest = levels.GetLevelCount();
    }

    const std::int32_t stages = session_->CountStagesReached();
    // With any stage reached the background changes: one stage gives the jungle picture, more give
    // the underwater one, and a failed lookup keeps the background as it is.
    if (currentMenu_ != nullptr && currentMenu_->GetBackground() != nullptr && stages > 0) {
        core::Guid picture;
        const char* name = stages == 1 ? "levelmenu_bg02_jungle.tga" : "levelmenu_bg03_underwater.tga";
        if (core::AssetFindByName(name, &picture) && !picture.IsNull()) {
            currentMenu_->GetBackground()->texture = picture;
        }
    }

    SetText("id_coins", NumberText("%04d", profile != nullptr ? profile->coins : 0));
    SetText("id_score", NumberText("%07d", profile != nullptr ? profile->score : 0));
    SetVisible("id_gsaved", false);

    // A current level beyond the list (the unlock name's highest level, which a won bonus level
    // hands on) shows as the first level: the profile takes the level it shows, so that Start
    // and a click on the checked button start it.
    const std::int32_t current = session_->GetCurrentLevel();
    if (profile != nullptr && profile->currentLevel != current) {
        session_->SetCurrentLevel(current);
    }
    for (std::int32_t n = 1; CControl* button = Control("id_start%d", n); ++n) {
        // A button without a level to start stays hidden.
        const LevelRecord* record = levels.FindLevel(n - 1);
        // Levels up to one past the highest reached are shown: with highest 2, buttons 1 to 3
        // appear.
        button->SetVisible(record != nullptr && n <= highest + 1);
        // A bonus level also appears once its bonus number lies within that range, even when its
        // own number is beyond it.
        if (record != nullptr && record->bonus > 0 && record->bonus <= highest + 1) {
            button->SetVisible(true);
        }
        const bool chosen = n == current + 1;
        if (auto* radio = dynamic_cast<menusystem::CRadioButton*>(button); radio != nullptr && chosen) {
            radio->SetCheckedInternal(true, true, false);
        }
        // Only the chosen button holds its own number in userData; OnLevelButton treats a click on
        // a button that already holds it as Start.
        button->userData = chosen ? static_cast<std::uint32_t>(n) : 0u;
    }
}

void OuterGameMenu::FillProfiles() {
    const ProfileStore* store = session_ != nullptr ? session_->GetProfiles() : nullptr;
    for (std::int32_t i = 0; i < kSlotCount; ++i) {
        auto* edit = dynamic_cast<CEditBox*>(Control("id_text%d", i));
        // A null store or a free slot leaves the edit box showing its prompt text.
        const ProfileSlot* slot = store != nullptr ? &store->slots[i] : nullptr;
        const bool named = slot != nullptr && !slot->IsFree();
        if (edit != nullptr) {
            edit->SetMaxLength(kNameLength);
            // The text of the first edit box, read before any name is put in, becomes the prompt;
            // IsValidName rejects it and a delete puts it back.
            if (!namePromptKept_) {
                namePrompt_ = edit->GetText();
                namePromptKept_ = true;
            }
            if (named) {
                edit->SetText(slot->name, false);
            }
            // The mark goes on the store's current slot only.
            edit->SetSelectedMark(store != nullptr && store->currentSlot == i);
        }
        ShowSlotButtons(i, named);
    }
}

void OuterGameMenu::ShowSlotButtons(std::int32_t slot, bool visible) const {
    if (CControl* select = Control("id_profile%d_select", slot)) {
        select->SetVisible(visible);
    }
    if (CControl* remove = Control("id_profile%d_delete", slot)) {
        remove->SetVisible(visible);
    }
}

void OuterGameMenu::FillOptions() {
    const Options* options = session_ != nullptr ? session_->GetOptions() : nullptr;
    if (options == nullptr) {
        return;
    }
    if (auto* effects = dynamic_cast<menusystem::CSlider*>(Control("id_slider0"))) {
        effects->SetValueInternal(SliderFromVolume(options->effectsVolume));
    }
    if (auto* music = dynamic_cast<menusystem::CSlider*>(Control("id_slider1"))) {
        music->SetValueInternal(SliderFromVolume(options->musicVolume));
    }
    // Only the button that would change the mode is shown: when windowed, id_fullscreen; when full
    // screen, id_window.
    SetVisible("id_fullscreen", options->IsWindowed());
    SetVisible("id_window", !options->IsWindowed());
}

void OuterGameMenu::FillHighscores() {
    const HighscoreTable* table = session_ != nullptr ? session_->GetHighscores() : nullptr;
    if (table == nullptr) {
        return;
    }
    for (int i = 0; i < HighscoreTable::kEntryCount; ++i) {
        if (auto* name = dynamic_cast<menusystem::CStatic*>(Control("id_name%d", i))) {
            name->SetText(std::u16string(table->Name(i)).c_str());
        }
        if (auto* points = dynamic_cast<menusystem::CStatic*>(Control("id_point%d", i))) {
            points->SetText(NumberText("%07d", table->points[i]).c_str());
        }
    }
}

bool OuterGameMenu::IsValidName(const std::u16string& text) const {
    // A name needs at least one character other than a space and must differ from the prompt, so
    // both "   " and the empty string fail.
    bool printable = false;
    for (char16_t c : text) {
        printable = printable || c != u' ';
    }
    return printable && text != namePrompt_;
}

bool OuterGameMenu::SaveProfiles() const {
    // False without a session or store, as well as when the store's save fails.
    return session_ != nullptr && session_->GetProfiles() != nullptr &&
           session_->GetProfiles()->Save(session_->GetFiles().profiles);
}

void OuterGameMenu::OnEvent(std::uint32_t eventCode, std::uint32_t controlId, CControl* control) {
    // A finished transition acts on the control pressed before it, which the end of the previous
    // event stored in lastControlId.
    if (eventCode == menusystem::EventMenuTransitionDone) {
        const std::uint32_t pressed = lastControlId;
        lastControlId = 0;
        // Quitting waits for the main menu's own transition to end; OnMainMenuEvent starts it by
        // showing no menu.
        if (pressed == Id("id_quit") && controlId == Id("main_menu")) {
            if (g_app != nullptr) {
                g_app->quit = 1;
            }
        } else if (pressed == Id("id_start") && !chosenLevel_.empty()) {
            // Only a level start names a level; a Start without one leaves the page as it is.
            result_ = kResultLevelChosen;
        }
        return;
    }

    switch (page_) {
    case kProfiles:
        OnProfilesEvent(eventCode, controlId, control);
        break;
    case kMainMenu:
        if (eventCode == menusystem::EventButtonClicked) {
            OnMainMenuEvent(controlId);
        }
        break;
    case kNewGame:
        if (eventCode == menusystem::EventButtonClicked) {
            OnNewGameEvent(controlId);
        }
        break;
    case kLevelSelection:
        OnLevelSelectionEvent(controlId);
        break;
    case kOptions:
        OnOptionsEvent(eventCode, controlId, control);
        break;
    case kCredits:
        if (controlId == Id("id_back_cr")) {
            ShowPage(kOptions);
        }
        break;
    case kHighscores:
        if (controlId == Id("id_back")) {
            result_ = kResultHighscoresLeft;
            ShowPage(kMainMenu);
        }
        break;
    case kLoading:
        if (controlId == Id("id_back")) {
            result_ = kResultNone;
            ShowPage(kMainMenu);
        }
        break;
    default:
        break;
    }
    // A level start acts when the page it started has come in, as a click on "id_start" does.
    lastControlId = startRequested_ ? Id("id_start") : controlId;
    startRequested_ = false;
}

void OuterGameMenu::OnProfilesEvent(std::uint32_t eventCode, std::uint32_t controlId, CControl* control) {
    ProfileStore* store = session_ != nullptr ? session_->GetProfiles() : nullptr;
    if (eventCode == menusystem::EventEditFocusIn || eventCode == menusystem::EventEditFocusOut ||
        eventCode == menusystem::EventEditChanged) {
        auto* edit = dynamic_cast<CEditBox*>(control);
        if (edit == nullptr) {
            return;
        }
        const bool valid = IsValidName(edit->GetText());
        // Focus on an edit box without a valid name clears it for typing, and leaving it invalid
        // puts the prompt back; while typing, the slot's buttons show only as long as the name is
        // valid.
        if (!valid && eventCode == menusystem::EventEditFocusIn) {
            edit->SetText(u"", false);
        } else if (!valid && eventCode == menusystem::EventEditFocusOut) {
            edit->SetText(namePrompt_.c_str(), false);
        } else if (eventCode == menusystem::EventEditChanged) {
            for (std::int32_t i = 0; i < kSlotCount; ++i) {
                if (Id("id_text%d", i) == controlId) {
                    ShowSlotButtons(i, valid);
                }
            }
        }
        return;
    }
    if (eventCode != menusystem::EventButtonClicked) {
        return;
    }
    for (std::int32_t i = 0; i < kSlotCount; ++i) {
        auto* edit = dynamic_cast<CEditBox*>(Control("id_text%d", i));
        if (controlId == Id("id_profile%d_select", i)) {
            // Select stores the typed name in that slot and opens the main menu; with an invalid
            // name the page stays as it is.
            if (edit != nullptr && store != nullptr && IsValidName(edit->GetText())) {
                store->SetName(i, edit->GetText(), session_->GetFiles().profiles);
                result_ = kResultNone;
                ShowPage(kMainMenu);
            }
            return;
        }
        if (controlId == Id("id_profile%d_delete", i)) {
            if (edit != nullptr) {
                // Delete returns the edit box to the prompt, hides the slot's buttons and frees
                // the slot in the store.
                edit->SetText(namePrompt_.c_str(), false);
                edit->SetSelectedMark(false);
            }
            ShowSlotButtons(i, false);
            if (store != nullptr) {
                store->DeleteSlot(i);
            }
            return;
        }
    }
    // Back works only once a profile is current, so the main menu never opens without one.
    if (controlId == Id("id_back") && session_ != nullptr && session_->GetCurrentProfile() != nullptr) {
        ShowPage(kMainMenu);
    }
}

void OuterGameMenu::OnMainMenuEvent(std::uint32_t controlId) {
    if (controlId == Id("id_quit")) {
        // The page goes out with nothing coming in; the end of its transition quits.
        if (manager_ != nullptr) {
            manager_->ShowMenu(0, descriptions_);
        }
    } else if (controlId == Id("id_game1")) {
        const CControl* resume = Control("id_continue");
        // With progress, a new game first asks for confirmation; without any, the level selection
        // opens directly.
        ShowPage(resume != nullptr && resume->enabled != 0 ? kNewGame : kLevelSelection);
    } else if (controlId == Id("id_continue")) {
        ShowPage(kLevelSelection);
    } else if (controlId == Id("id_profile")) {
        ShowPage(kProfiles);
    } else if (controlId == Id("id_options")) {
        ShowPage(kOptions);
    } else if (controlId == Id("id_highscore")) {
        ShowPage(kHighscores);
    } else {
        return;
    }
    result_ = kResultNone;
}

void OuterGameMenu::OnNewGameEvent(std::uint32_t controlId) {
    if (controlId == Id("id_continue")) {
        if (session_ != nullptr && session_->GetProfiles() != nullptr) {
            // Yes clears the current slot's progress before the level selection is filled from it.
            session_->ResetProfileProgress(session_->GetProfiles()->currentSlot);
        }
        // The question goes with its answer, so it does not stay over the level selection.
        if (manager_ != nullptr) {
            manager_->RemoveMenu(Id("on_newgame"));
        }
        ShowPage(kLevelSelection);
    } else if (controlId == Id("id_cancel")) {
        if (manager_ != nullptr) {
            manager_->RemoveMenu(Id("on_newgame"));
        }
        // Input returns to the main menu, which stayed the current menu beneath the question.
        if (currentMenu_ != nullptr) {
            currentMenu_->inputEnabled = 1;
        }
        // The main menu stays on screen.
        page_ = kMainMenu;
    }
}

void OuterGameMenu::StartChosenLevel() {
    // A level the profile cannot afford is not started.
    if (session_ == nullptr || !session_->CanAffordCurrentLevel()) {
        return;
    }
    // Setting chosenLevel_ lets the coming transition-done event report kResultLevelChosen; the
    // loading menu is shown directly, not through ShowPage, so page_ stays on the level selection.
    chosenLevel_ = core::StringToWide(LevelDatabase::LevelName(session_->GetCurrentLevel()));
    Show("level_load");
    // OnEvent then stores id_start as the pressed control, so the end of this transition counts as
    // a Start.
    startRequested_ = true;
}

void OuterGameMenu::OnLevelButton(std::int32_t clicked) {
    bool start = false;
    for (std::int32_t n = 1; CControl* button = Control("id_start%d", n); ++n) {
        // Disabled buttons are left untouched, neither cleared nor chosen.
        if (button->enabled == 0) {
            continue;
        }
        if (n != clicked) {
            if (auto* radio = dynamic_cast<menusystem::CRadioButton*>(button)) {
                radio->SetCheckedInternal(false, false, false);
            }
            button->userData = 0;
        } else if (button->userData == static_cast<std::uint32_t>(n)) {
            start = true;
        } else {
            // A first click makes the level current but marks the button chosen only when the
            // level is affordable, so clicks on a level that costs too much never start it.
            session_->SetCurrentLevel(n - 1);
            button->userData = session_->CanAffordCurrentLevel() ? static_cast<std::uint32_t>(n) : 0u;
        }
    }
    if (start) {
        StartChosenLevel();
    }
}

void OuterGameMenu::OnLevelSelectionEvent(std::uint32_t controlId) {
    if (session_ == nullptr) {
        return;
    }
    if (controlId == Id("id_start")) {
        StartChosenLevel();
    } else if (controlId == Id("id_back")) {
        result_ = kResultNone;
        // "Progress saved" only when it was; the session tells a save that failed.
        ShowPage(SaveProfiles() ? kSavedNotice : kMainMenu);
    } else if (const std::int32_t n = LevelButtonNumber(currentMenu_, controlId); n > 0) {
        // Any other id that names a level button is handled as a click on that level.
        OnLevelButton(n);
    }
}

void OuterGameMenu::OnOptionsEvent(std::uint32_t eventCode, std::uint32_t controlId, CControl* control) {
    if (session_ == nullptr) {
        return;
    }
    if (eventCode == menusystem::EventSliderValueChanged) {
        const auto* slider = dynamic_cast<const menusystem::CSlider*>(control);
        if (slider == nullptr) {
            return;
        }
        // Slider 0 sets the effects volume and slider 1 the music volume, both converted through
        // kSliderFactor.
        const std::int32_t value = VolumeFromSlider(slider->GetValue());
        if (controlId == Id("id_slider0")) {
            session_->SetEffectsVolume(value, true);
        } else if (controlId == Id("id_slider1")) {
            session_->SetMusicVolume(value);
        }
        return;
    }
    if (controlId == Id("id_window") || controlId == Id("id_fullscreen")) {
        if (Options* options = session_->GetOptions()) {
            // A true result from ToggleFullscreen stores 1, which IsWindowed reads as windowed,
            // and false stores 0, full screen; FillOptions then swaps which button shows.
            options->displayMode = ToggleFullscreen() ? 1 : 0;
        }
        result_ = kResultNone;
        FillOptions();
    } else if (controlId == Id("id_credits")) {
        ShowPage(kCredits);
    } else if (controlId == Id("id_back")) {
        // Options are saved only when the page is left with Back, so volume and display changes
        // made here are written together.
        session_->SaveOptions();
        ShowPage(kMainMenu);
    }
}

} // namespace outerGameMenu
