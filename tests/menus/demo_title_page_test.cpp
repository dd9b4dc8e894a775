// The demo title page as the game shows it: "menu.xml" read from the demo archive through the XML
// input hook, its pictures and fonts, drawn on the OpenGL device at 1024 x 768 with the title
// page's own listener. Every frame is saved as build/<config>/tests/frames/DemoTitlePage_<test>.png.

#include "menu_test_support.h"

#include "app/title_page.h"
#include "core/asset.h"
#include "core/xml_input.h"
#include "menus/check_box.h"
#include "menus/slider.h"
#include "platform/d3d/d3d9.h"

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
        page->Render(dt);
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

} // namespace
