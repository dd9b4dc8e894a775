// The demo title page as the game shows it: "menu.xml" read from the demo archive through the XML
// input hook, its pictures and fonts, drawn on the OpenGL device at 1024 x 768 with the title
// page's own listener. Every frame is saved as build/<config>/tests/frames/DemoTitlePage_<test>.png.

#include "menu_test_support.h"

#include "app/title_page.h"
#include "core/asset.h"
#include "core/xml_input.h"
#include "menus/check_box.h"
#include "menus/combo_box.h"
#include "menus/edit_box.h"
#include "menus/intro_loader.h"
#include "menus/list_box.h"
#include "menus/slider.h"
#include "platform/d3d/d3d9.h"
#include "platform/win/clipboard.h"
#include "platform/win/input.h"
#include "platform/win/virtual_keys.h"

#include <cstdlib>
#include <filesystem>

namespace {

using mtest::Id;

class DemoTitlePage : public ::testing::Test {
protected:
    void SetUp() override {
        const char* x11 = std::getenv("DISPLAY");
        const char* bin = std::getenv("KB_BIN_DIR");
        if (x11 == nullptr || *x11 == 0) {
            GTEST_SKIP() << "no X display";
        }
        ASSERT_NE(bin, nullptr);
        // Mesa's software rasteriser then draws on the calling thread (the leak checker of the
        // sanitizer build stops the process while its workers still run otherwise).
        setenv("LP_NUM_THREADS", "0", 0);
        platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
        app = std::make_unique<Application>();
        g_app = app.get();
        const std::string archive = std::string(bin) + "/demo.ast";
        ASSERT_TRUE(std::filesystem::exists(archive)) << archive;
        core::AssetSystemInit("kestrabol", archive.c_str(), 0, 0, 0);
        core::InstallXmlInputHook();
        store = std::make_unique<menusystem::MenuDescriptionStore>();
        ASSERT_TRUE(store->Load(xmlReadFile("menu.xml", nullptr, 0)));
        display = new renderengine::render::AppGraphics();
        ASSERT_TRUE(display->CreateDevice(nullptr, 1024, 768, true));
        manager = std::make_unique<menusystem::CMenuManager>(nullptr);
        manager->SetClock(&clock.Watch());
        page = std::make_unique<TitlePage>(manager.get(), store.get());
        ASSERT_TRUE(page->Start());
        ASSERT_EQ(app->inputListener, page.get());
    }
    void TearDown() override {
        SetModifiers(false, false);
        platform::KeepClipboardInProcess(false);
        intro.reset();
        page.reset();
        manager.reset();
        renderengine::render::ClearTextureCache();
        if (display != nullptr) {
            display->Destroy();
        }
        store.reset();
        core::RemoveXmlInputHook();
        core::AssetSystemShutdown();
        g_app = nullptr;
        app.reset();
    }

    // One frame of dt seconds after the clock moved on by dt; saved under the test's name and
    // the given suffix.
    void Frame(double dt, const std::string& suffix) {
        clock.Advance(dt);
        ASSERT_TRUE(display->BeginFrame(0xFF000000u));
        if (intro) {
            intro->Render();
        } else {
            page->Render(dt);
        }
        IDirect3DDevice9* device = display->GetDevice()->GetD3DDevice();
        device->EndScene();
        ASSERT_TRUE(platform::d3d::ReadBackBuffer(device, pixels, width, height));
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // The screen shows no alpha: the file is saved opaque, as the window shows it.
        for (std::uint32_t& pixel : pixels) {
            pixel |= 0xFF000000u;
        }
        std::filesystem::create_directories("frames");
        const std::string name = std::string("frames/DemoTitlePage_") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix +
                                 ".png";
        platform::d3d::SavePng(name.c_str(), pixels.data(), width, height);
    }
    // Frames until the page's transition has ended and its colours have blended in.
    void Settle(const std::string& suffix) {
        // Every blend time of the demo pages is at most 0.3 s.
        for (int i = 0; i < 2; ++i) {
            Frame(0.3, i == 1 ? suffix : "_settling");
        }
        std::filesystem::remove(std::string("frames/DemoTitlePage_") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                "_settling.png");
    }
    bool Mouse(UINT message, int x, int y, WPARAM wParam = 0) {
        return app->inputListener->MsgProc(nullptr, message, wParam, 0, static_cast<float>(x) / 1024.0f,
                                           static_cast<float>(y) / 768.0f);
    }
    void Click(int x, int y) {
        Mouse(WM_MOUSEMOVE, x, y);
        Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x, y);
    }
    bool Key(UINT message, WPARAM key) {
        return app->inputListener->MsgProc(nullptr, message, key, 0, 0.0f, 0.0f);
    }
    void Type(const std::u16string& text) {
        for (char16_t c : text) {
            Key(WM_CHAR, c);
        }
    }
    static void SetModifiers(bool shift, bool control) {
        BYTE keys[256] = {};
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        keys[VK_CONTROL] = control ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    template <typename Control> Control* Find(const char* page, const char* control) {
        menusystem::CMenu* menu = manager->FindMenu(Id(page));
        return menu != nullptr ? dynamic_cast<Control*>(menu->GetControl(Id(control))) : nullptr;
    }
    // The mean of each channel over a rectangle.
    std::uint32_t Mean(int left, int top, int right, int bottom) const {
        std::uint64_t sum[3] = {0, 0, 0};
        std::uint64_t n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const std::uint32_t c = At(x, y);
                sum[0] += static_cast<std::uint32_t>(Red(c));
                sum[1] += static_cast<std::uint32_t>(Green(c));
                sum[2] += static_cast<std::uint32_t>(Blue(c));
                ++n;
            }
        }
        return n == 0 ? 0 : static_cast<std::uint32_t>((sum[0] / n) << 16 | (sum[1] / n) << 8 | sum[2] / n);
    }
    std::uint32_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu;
    }
    static int Red(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
    static int Green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
    static int Blue(std::uint32_t c) { return static_cast<int>(c & 0xFF); }
    // Gold: strong red and green, little blue.
    static bool IsGold(std::uint32_t c) { return Red(c) > 180 && Green(c) > 120 && Blue(c) < 110; }
    // The teal of a button face.
    static bool IsTeal(std::uint32_t c) { return Blue(c) > Red(c) + 40 && Green(c) > Red(c); }
    // The light rim of a hovered button: bright, yellower than white.
    static bool IsRim(std::uint32_t c) { return Red(c) > 170 && Green(c) > 170 && Blue(c) + 30 < Red(c); }
    // Pixels of light text in a rectangle: every channel above the level.
    int LightPixels(int left, int top, int right, int bottom, int level = 170) const {
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const std::uint32_t c = At(x, y);
                n += Red(c) > level && Green(c) > level && Blue(c) > level ? 1 : 0;
            }
        }
        return n;
    }

    mtest::RecordingSound sound;
    std::unique_ptr<Application> app;
    std::unique_ptr<menusystem::MenuDescriptionStore> store;
    renderengine::render::AppGraphics* display = nullptr;
    mtest::FakeClock clock;
    std::unique_ptr<menusystem::CMenuManager> manager;
    std::unique_ptr<TitlePage> page;
    // When set, frames draw the intro instead of the menus.
    std::unique_ptr<menusystem::IntroLoader> intro;
    std::vector<std::uint32_t> pixels;
    UINT width = 0;
    UINT height = 0;
};

TEST_F(DemoTitlePage, ShowsPictureButtonsAndOptions) {
    Settle("");
    ASSERT_EQ(width, 1024u);
    ASSERT_EQ(height, 768u);
    // The name in gold letters at the top, the buttons' teal faces with their white labels.
    EXPECT_TRUE(IsGold(At(166, 112))) << std::hex << At(166, 112);
    for (int top : {300, 380, 460}) {
        EXPECT_TRUE(IsTeal(At(160, top + 42))) << top << " " << std::hex << At(160, top + 42);
        EXPECT_GT(LightPixels(200, top + 10, 380, top + 50), 40) << top;
    }
    // Options: the tips box is checked (gold tick), "Normal" holds the gold dot, the knob sits at
    // the right end of the track (100%).
    EXPECT_TRUE(IsGold(At(617, 348))) << std::hex << At(617, 348);
    EXPECT_TRUE(IsGold(At(627, 465))) << std::hex << At(627, 465);
    EXPECT_FALSE(IsGold(At(627, 429))) << std::hex << At(627, 429);
    EXPECT_TRUE(IsGold(At(886, 586))) << std::hex << At(886, 586);
    EXPECT_GT(LightPixels(596, 380, 896, 410), 30);
    // The tip line.
    EXPECT_GT(LightPixels(96, 672, 928, 720, 140), 100);
}

TEST_F(DemoTitlePage, HoverLightsTheButtonAndTheClickFadesToHelp) {
    Settle("");
    const std::uint32_t titleSky = At(40, 300);
    EXPECT_FALSE(IsRim(At(290, 382)));
    Mouse(WM_MOUSEMOVE, 290, 410);
    Frame(0.2, "_hover");
    // The hovered "Credits" button gets its light rim; the others do not.
    EXPECT_TRUE(IsRim(At(290, 382))) << std::hex << At(290, 382);
    EXPECT_FALSE(IsRim(At(290, 302)));

    Mouse(WM_MOUSEMOVE, 290, 330);
    Mouse(WM_LBUTTONDOWN, 290, 330, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 290, 330);
    ASSERT_NE(manager->FindMenu(Id("help")), nullptr);
    EXPECT_TRUE(manager->IsInputBlocked());
    // The page's own samples from the archive: the hover tick on entering each button, the click.
    core::Guid click;
    core::Guid hover;
    ASSERT_TRUE(core::AssetFindByName("ui/click#", &click));
    ASSERT_TRUE(core::AssetFindByName("ui/hover#", &hover));
    EXPECT_EQ(sound.samples.Count(click.w[0]), 1);
    EXPECT_EQ(sound.samples.Count(hover.w[0]), 2);
    Frame(0.125, "_halfway");
    const std::uint32_t halfway = At(40, 300);
    // Half way the help page's darker background covers the title page at half opacity; the
    // title page stays until the end (its out-effects went with the end of its own coming in).
    EXPECT_TRUE(IsTeal(At(160, 342))) << std::hex << At(160, 342);
    Frame(0.2, "_ended");
    EXPECT_EQ(manager->FindMenu(Id("title")), nullptr);
    EXPECT_FALSE(manager->IsInputBlocked());
    Settle("_help");
    const std::uint32_t helpSky = At(40, 300);
    EXPECT_LT(Green(helpSky), Green(halfway)) << std::hex << helpSky << " " << halfway;
    EXPECT_LT(Green(halfway), Green(titleSky)) << std::hex << halfway << " " << titleSky;
    // The help page: its text on the panel, the back button.
    EXPECT_GT(LightPixels(176, 268, 856, 580), 400);
    EXPECT_TRUE(IsTeal(At(380, 662))) << std::hex << At(380, 662);
}

TEST_F(DemoTitlePage, SliderSetsTheEffectsVolumeAndUnchecksTips) {
    Settle("");
    // Drag the knob from the right end to the middle of the track.
    Mouse(WM_LBUTTONDOWN, 886, 586, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 748, 586, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 748, 586);
    auto* slider =
        dynamic_cast<menusystem::CSlider*>(manager->FindMenu(Id("title"))->GetControl(Id("effects_slider")));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetValue(), 50);
    EXPECT_EQ(app->effectsVolume, 127);
    // The tips box toggles the tip line off.
    Mouse(WM_LBUTTONDOWN, 612, 348, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 612, 348);
    Frame(0.2, "_changed");
    EXPECT_EQ(LightPixels(96, 672, 928, 720), 0);
    EXPECT_TRUE(IsGold(At(750, 586))) << std::hex << At(750, 586);
    EXPECT_FALSE(IsGold(At(617, 348)));
}

TEST_F(DemoTitlePage, ProfilePageTakesANameACraftAndAStage) {
    // The clipboard of the process: other tests on the display use the desktop's at the same time.
    platform::KeepClipboardInProcess(true);
    Settle("");
    Click(290, 250); // "Pilot profile"
    Frame(0.3, "_leaving");
    Settle("");
    auto* name = Find<menusystem::CEditBox>("profile", "name_edit");
    auto* crafts = Find<menusystem::CListBox>("profile", "craft_list");
    auto* stages = Find<menusystem::CComboBox>("profile", "stage_combo");
    auto* summary = Find<menusystem::CStatic>("profile", "pilot_summary");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(crafts, nullptr);
    ASSERT_NE(stages, nullptr);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(std::u16string(name->GetText()), u"Your name");
    EXPECT_EQ(name->GetMaxLength(), 11);
    // The prompt, the first rows of the list and the first stage are drawn in light text.
    EXPECT_GT(LightPixels(330, 266, 610, 294), 40);
    EXPECT_GT(LightPixels(330, 334, 600, 444), 60);
    EXPECT_GT(LightPixels(670, 308, 840, 336), 30);

    // A click into the field clears the prompt; a name longer than 10 characters is cut.
    Click(470, 280);
    EXPECT_EQ(std::u16string(name->GetText()), u"");
    Type(u"Ada Lovelace");
    EXPECT_EQ(std::u16string(name->GetText()), u"Ada Lovela");
    EXPECT_EQ(std::u16string(summary->GetText()), u"Ada Lovela flies a craft still to pick from the jungle.");
    // Shift with Left six times selects "Lovela"; Ctrl+C copies it.
    SetModifiers(true, false);
    for (int i = 0; i < 6; ++i) {
        Key(WM_KEYDOWN, VK_LEFT);
    }
    SetModifiers(false, false);
    Key(WM_CHAR, 3);
    Frame(0.05, "_selection");
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL copied = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(copied))), u"Lovela");
    GlobalUnlock(copied);
    CloseClipboard();
    // The selection is a warm tint behind "Lovela"; "Ada " before it is on the dark well.
    int adaWidth = 0;
    display->MeasureText(name->ElementAt(0)->font, u"Ada ", 0, &adaWidth, nullptr);
    const int textLeft = name->TextRect().left;
    const std::uint32_t selected = Mean(textLeft + adaWidth + 2, 270, textLeft + adaWidth + 40, 290);
    const std::uint32_t plain = Mean(560, 270, 600, 290);
    EXPECT_GT(Red(selected), Red(plain) + 30) << std::hex << selected << " " << plain;
    EXPECT_GT(Red(selected), Blue(selected)) << std::hex << selected;

    // Pasted back at the end of the name after cutting it: the whole name again.
    Key(WM_CHAR, 24); // Ctrl+X
    EXPECT_EQ(std::u16string(name->GetText()), u"Ada ");
    Key(WM_KEYDOWN, VK_END);
    Key(WM_CHAR, 22); // Ctrl+V
    EXPECT_EQ(std::u16string(name->GetText()), u"Ada Lovela");

    // A craft from the list, a stage from the combo box's list.
    Click(400, 324 + 6 + 2 * 22 + 10); // "Spo", the third row
    EXPECT_EQ(crafts->GetSelectedIndex(), 2);
    Click(760, 322); // opens the list
    ASSERT_TRUE(stages->IsOpened());
    Frame(0.2, "_open");
    const RECT rows = stages->DropDownTextRect();
    Click(740, rows.top + 22 + 10); // "the deep"
    EXPECT_EQ(stages->GetSelectedIndex(), 1);
    EXPECT_FALSE(stages->IsOpened());
    EXPECT_EQ(std::u16string(summary->GetText()), u"Ada Lovela flies Spo from the deep.");
    Frame(0.3, "_chosen");
    // The chosen row's gold bar right of its text.
    EXPECT_TRUE(IsGold(Mean(450, 378, 580, 386))) << std::hex << Mean(450, 378, 580, 386);
}

TEST_F(DemoTitlePage, IntroPagesFadeInShowTheirItemsAndGiveWayToTheTitle) {
    const char* bin = std::getenv("KB_BIN_DIR");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(bin);
    intro = std::make_unique<menusystem::IntroLoader>();
    core::RemoveXmlInputHook();
    const bool loaded = intro->Load();
    core::InstallXmlInputHook();
    std::filesystem::current_path(previous);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(intro->PageCount(), 3u);
    // Half way into the first page's fade-in, then shown: the badge's gold ring brightens.
    intro->Update(0.5);
    Frame(0.5, "_engine_fading");
    const std::uint32_t fading = At(512, 185);
    intro->Update(1.0);
    Frame(1.0, "_engine");
    const std::uint32_t shown = At(512, 185);
    EXPECT_TRUE(IsGold(shown)) << std::hex << shown;
    EXPECT_NEAR(Red(fading) * 2, Red(shown), 8) << std::hex << fading << " " << shown;
    // Esc fades the page out; the second page shows the craft and the coins placed on it.
    EXPECT_TRUE(intro->MsgProc(nullptr, WM_KEYDOWN, VK_ESCAPE, 0, 0.0f, 0.0f));
    for (double t = 0.0; t < 2.5; t += 0.1) {
        ASSERT_TRUE(intro->Update(0.1));
    }
    ASSERT_EQ(intro->CurrentPage(), 1u);
    ASSERT_EQ(intro->CurrentPhase(), menusystem::IntroLoader::kShow);
    Frame(0.1, "_mission");
    EXPECT_GT(LightPixels(505, 420, 535, 460, 200), 40); // the craft's white hull
    EXPECT_TRUE(IsGold(At(690, 405))) << std::hex << At(690, 405);
    // The rest runs out and the intro ends.
    int frames = 0;
    while (intro->Update(0.1) && frames < 200) {
        ++frames;
    }
    EXPECT_LT(frames, 200);
    EXPECT_EQ(intro->CurrentPage(), 3u);
}

} // namespace
