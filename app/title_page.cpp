/*
 * Drives the front end before the game: a file-scope intro loader runs first, and when it ends or
 * cannot load, a TitlePage shows menu pages through the menu manager and becomes the application's
 * input listener. TitlePage keeps the player's choices (tips, difficulty, effects volume, pilot
 * name) in its own fields and writes them into the controls whenever the title or profile page is
 * shown. Control events reach OnEvent, which updates those fields and the labels that echo them.
 * The four free functions at the end own both globals, and StartTitlePage does nothing while
 * either exists.
 */
#include "app/title_page.h"

#include "app/application.h"
#include "app/ui_sound.h"
#include "core/crc32.h"
#include "core/xml_input.h"
#include "menus/check_box.h"
#include "menus/combo_box.h"
#include "menus/edit_box.h"
#include "menus/intro_loader.h"
#include "menus/list_box.h"
#include "menus/menu.h"
#include "menus/menu_description.h"
#include "menus/menu_manager.h"
#include "menus/slider.h"
#include "menus/static_control.h"

#include <algorithm>
#include <string>

namespace {

// These are created by ShowTitlePage and StartIntro and deleted by EndTitlePage and EndIntro; both
// are null when nothing runs.
TitlePage* g_titlePage = nullptr;
menusystem::IntroLoader* g_intro = nullptr;

// The session holds each frame's time to this.
constexpr double kLongestFrame = 0.1;
// As the game's profile names: 10 characters and the terminator.
constexpr std::int32_t kNameCapacity = 11;

// Pages and controls are matched by the CRC-32 of their names, computed on every call.
std::uint32_t Id(const char* name) {
    return core::Crc32String(name);
}

// Both tables are indexed by difficulty_ (0 to 2) and must stay in the same order.
const char16_t* const kDifficultyNames[3] = {u"Difficulty: Easy", u"Difficulty: Normal", u"Difficulty: Hard"};
const char* const kDifficultyButtons[3] = {"easy_radio", "normal_radio", "hard_radio"};

} // namespace

TitlePage::TitlePage(menusystem::CMenuManager* manager, const menusystem::MenuDescriptionStore* descriptions)
    : manager_(manager), descriptions_(descriptions) {}

TitlePage::~TitlePage() {
    if (manager_ != nullptr) {
        manager_->RemoveAllMenus();
    }
    // The listener is cleared only while it still points here, so a listener installed later stays
    // hooked.
    if (g_app != nullptr && g_app->inputListener == this) {
        g_app->inputListener = nullptr;
    }
}

bool TitlePage::Start() {
    if (!ShowPage(Id("title"))) {
        return false;
    }
    // The page is installed only after it shows, so a failed Start leaves the previous listener in
    // place.
    g_app->inputListener = this;
    return true;
}

bool TitlePage::ShowPage(std::uint32_t pageId) {
    if (manager_ == nullptr) {
        return false;
    }
    menusystem::CMenu* menu = nullptr;
    if (!manager_->ShowMenu(pageId, descriptions_, &menu)) {
        return false;
    }
    // The choices are reapplied on every showing, for example when Back returns from the profile
    // page.
    if (pageId == Id("title") && menu != nullptr) {
        ApplyChoices(*menu);
    }
    if (pageId == Id("profile") && menu != nullptr) {
        FillProfile(*menu);
    }
    return true;
}

void TitlePage::FillProfile(menusystem::CMenu& menu) {
    auto* edit = dynamic_cast<menusystem::CEditBox*>(menu.GetControl(Id("name_edit")));
    if (edit == nullptr) {
        return;
    }
    // The prompt is captured once, from the field's text on the first showing, and is restored
    // later when the field is left blank.
    if (namePrompt_.empty()) {
        namePrompt_ = edit->GetText();
    }
    edit->SetMaxLength(kNameCapacity);
    if (!pilotName_.empty()) {
        edit->SetText(pilotName_.c_str());
    }
    ShowSummary(menu);
}

void TitlePage::OnNameEvent(std::uint32_t eventCode, menusystem::CControl* control) {
    auto* edit = dynamic_cast<menusystem::CEditBox*>(control);
    if (edit == nullptr || edit->menu == nullptr) {
        return;
    }
    const std::u16string text = edit->GetText();
    // A field of only spaces counts as blank, so "   " is stored as an empty name and the summary
    // says "A new pilot".
    const bool blank = text.find_first_not_of(u' ') == std::u16string::npos;
    // The field is cleared only when it still holds the prompt, so a name typed earlier survives a
    // new focus.
    if (eventCode == menusystem::EventEditFocusIn && text == namePrompt_) {
        edit->SetText(u"");
    } else if (eventCode == menusystem::EventEditFocusOut && blank) {
        edit->SetText(namePrompt_.c_str());
    } else if (eventCode == menusystem::EventEditChanged || eventCode == menusystem::EventEditString) {
        // Only change and string events store the name; the focus events only swap the prompt in
        // and out.
        pilotName_ = blank ? std::u16string() : text;
    }
    ShowSummary(*edit->menu);
}

void TitlePage::ShowSummary(menusystem::CMenu& menu) const {
    auto* summary = dynamic_cast<menusystem::CStatic*>(menu.GetControl(Id("pilot_summary")));
    const auto* crafts = dynamic_cast<menusystem::CListBox*>(menu.GetControl(Id("craft_list")));
    const auto* stages = dynamic_cast<menusystem::CComboBox*>(menu.GetControl(Id("stage_combo")));
    if (summary == nullptr || crafts == nullptr || stages == nullptr) {
        return;
    }
    // An index of -1 means no selection. The summary then names no craft, or leaves out "from":
    // "Ana flies Hawk." when no stage is picked.
    const menusystem::ListBoxItem* craft =
        crafts->GetSelectedIndex() >= 0
            ? crafts->GetItem(static_cast<std::size_t>(crafts->GetSelectedIndex()))
            : nullptr;
    const menusystem::ListBoxItem* stage =
        stages->GetSelectedIndex() >= 0
            ? stages->GetItem(static_cast<std::size_t>(stages->GetSelectedIndex()))
            : nullptr;
    std::u16string line = pilotName_.empty() ? u"A new pilot" : pilotName_;
    line += u" flies ";
    line += craft != nullptr ? craft->text : u"a craft still to pick";
    if (stage != nullptr) {
        line += u" from ";
        line += stage->text;
    }
    line += u".";
    summary->SetText(line.c_str());
}

void TitlePage::Render(double dt) {
    if (manager_ != nullptr) {
        manager_->Render(dt);
    }
}

bool TitlePage::MsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, float x, float y) {
    return manager_ != nullptr && manager_->MsgProc(window, message, wParam, lParam, x, y);
}

// Any control missing from the page is skipped, while the rest are still filled.
void TitlePage::ApplyChoices(menusystem::CMenu& menu) {
    if (auto* tips = dynamic_cast<menusystem::CCheckBox*>(menu.GetControl(Id("tips_check")))) {
        tips->SetCheckedInternal(tipsShown_, false);
    }
    if (auto* tip = menu.GetControl(Id("tip_text"))) {
        tip->SetVisible(tipsShown_);
    }
    if (auto* radio =
            dynamic_cast<menusystem::CRadioButton*>(menu.GetControl(Id(kDifficultyButtons[difficulty_])))) {
        radio->SetCheckedInternal(true, true, false);
    }
    if (auto* slider = dynamic_cast<menusystem::CSlider*>(menu.GetControl(Id("effects_slider")))) {
        slider->SetValueInternal(effectsPercent_);
    }
    ShowDifficulty(menu);
    ShowVolume(menu);
}

void TitlePage::ShowDifficulty(menusystem::CMenu& menu) const {
    if (auto* label = dynamic_cast<menusystem::CStatic*>(menu.GetControl(Id("difficulty_text")))) {
        label->SetText(kDifficultyNames[difficulty_]);
    }
}

void TitlePage::ShowVolume(menusystem::CMenu& menu) const {
    if (auto* label = dynamic_cast<menusystem::CStatic*>(menu.GetControl(Id("effects_text")))) {
        // The ASCII text is widened one char at a time, so 75 gives "Effects volume: 75%".
        const std::string text = "Effects volume: " + std::to_string(effectsPercent_) + "%";
        label->SetText(std::u16string(text.begin(), text.end()).c_str());
    }
}

void TitlePage::OnEvent(std::uint32_t eventCode, std::uint32_t controlId, menusystem::CControl* control) {
    // The base listener handles every event first.
    MsgListener::OnEvent(eventCode, controlId, control);
    menusystem::CMenu* menu = control != nullptr ? control->menu : nullptr;
    switch (eventCode) {
    case menusystem::EventButtonClicked:
        // Every click is remembered, so the later transition-done event can tell whether Quit
        // started it.
        pressed_ = controlId;
        if (controlId == Id("profile_button")) {
            ShowPage(Id("profile"));
        } else if (controlId == Id("help_button")) {
            ShowPage(Id("help"));
        } else if (controlId == Id("credits_button")) {
            ShowPage(Id("credits"));
        } else if (controlId == Id("back_button")) {
            ShowPage(Id("title"));
        } else if (controlId == Id("quit_button")) {
            // The page goes out with nothing coming in; the end of its transition quits.
            manager_->ShowMenu(0, descriptions_);
        }
        break;
    case menusystem::EventMenuTransitionDone:
        // Only a transition that follows a Quit click ends the program; the other transitions are
        // ignored.
        if (pressed_ == Id("quit_button") && g_app != nullptr) {
            g_app->quit = 1;
        }
        break;
    case menusystem::EventCheckBoxChanged:
        if (auto* tips = dynamic_cast<menusystem::CCheckBox*>(control); tips != nullptr && menu != nullptr) {
            tipsShown_ = tips->GetChecked();
            if (auto* tip = menu->GetControl(Id("tip_text"))) {
                tip->SetVisible(tipsShown_);
            }
        }
        break;
    case menusystem::EventRadioChanged:
        // An id that matches no button leaves difficulty_ unchanged, but the label is still
        // refreshed.
        for (int i = 0; i < 3; ++i) {
            if (controlId == Id(kDifficultyButtons[i])) {
                difficulty_ = i;
            }
        }
        if (menu != nullptr) {
            ShowDifficulty(*menu);
        }
        break;
    case menusystem::EventSliderValueChanged:
        if (auto* slider = dynamic_cast<menusystem::CSlider*>(control);
            slider != nullptr && menu != nullptr) {
            // The slider percent is scaled to 0..255 with integer division, so 50 gives 127.
            effectsPercent_ = slider->GetValue();
            // The slider has played its click already; the next sounds come at the new volume.
            SetSampleVolume(effectsPercent_ * 255 / 100);
            ShowVolume(*menu);
        }
        break;
    case menusystem::EventEditFocusIn:
    case menusystem::EventEditFocusOut:
    case menusystem::EventEditChanged:
    case menusystem::EventEditString:
        OnNameEvent(eventCode, control);
        break;
    case menusystem::EventListSelection:
    case menusystem::EventComboSelectionChanged:
        if (menu != nullptr) {
            ShowSummary(*menu);
        }
        break;
    default:
        break;
    }
}

namespace {

void ShowTitlePage() {
    auto* page = new TitlePage(g_app->menuManager, g_app->menuDescriptions);
    // When Start fails, the page is deleted and g_titlePage stays null, so nothing is drawn and
    // UpdateTitlePage does nothing.
    if (!page->Start()) {
        delete page;
        return;
    }
    g_titlePage = page;
}

// As the game session starts it: the input listener first, then "intro.xml" from the plain file.
bool StartIntro() {
    auto* intro = new menusystem::IntroLoader();
    // The previous listener is kept so a failed load can put it back.
    menusystem::MsgListener* previous = g_app->inputListener;
    g_app->inputListener = intro;
    core::RemoveXmlInputHook();
    const bool loaded = intro->Load();
    // The hook is reinstalled whether the load succeeds or not; it is off only around Load.
    core::InstallXmlInputHook();
    if (!loaded) {
        g_app->inputListener = previous;
        delete intro;
        return false;
    }
    // Only a loaded intro gets the descriptions and becomes g_intro.
    intro->SetMenuDescriptions(g_app->menuDescriptions);
    g_intro = intro;
    return true;
}

void EndIntro() {
    if (g_app != nullptr && g_app->inputListener == g_intro) {
        g_app->inputListener = nullptr;
    }
    // Deleting a null pointer does nothing, so EndIntro also works when no intro exists.
    delete g_intro;
    g_intro = nullptr;
}

} // namespace

void StartTitlePage() {
    // Repeated calls are ignored while an intro or a page exists.
    if (g_app == nullptr || g_titlePage != nullptr || g_intro != nullptr) {
        return;
    }
    if (!StartIntro()) {
        ShowTitlePage();
    }
}

void UpdateTitlePage(double dt) {
    // A 0.35 s hitch reaches the intro as 0.1 s. Once Update returns false, the title page
    // replaces the intro in the same frame.
    if (g_intro != nullptr && !g_intro->Update(std::min(dt, kLongestFrame))) {
        EndIntro();
        ShowTitlePage();
    }
}

void RenderTitlePage(double dt) {
    // The intro is drawn in place of the menus while it exists.
    if (g_intro != nullptr) {
        g_intro->Render();
    } else if (g_titlePage != nullptr) {
        g_titlePage->Render(dt);
    }
}

// This works whether the intro, the page or neither exists, and both globals end null.
void EndTitlePage() {
    EndIntro();
    delete g_titlePage;
    g_titlePage = nullptr;
}
