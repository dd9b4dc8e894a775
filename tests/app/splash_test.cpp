// The splash window on a real window (the test run provides Xvfb): its bitmap chosen among the
// executable's resources, its size and place on the screen, the status strip, and what it paints,
// saved as build/<config>/tests/frames/Splash_<test>.png.

#include "app/resources.h"
#include "app/splash.h"
#include "platform/sys/crt_rand.h"
#include "platform/win/resources.h"
#include "platform/win/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Bitmaps of one flat colour each, told apart by their sizes.
struct Flat {
    std::vector<std::uint32_t> pixels;
    Flat(int width, int height, std::uint32_t colour)
        : pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour) {}
};

const Flat kOne(100, 50, 0xFF204060u);
const Flat kTwo(120, 60, 0xFF204060u);
const Flat kThree(140, 70, 0xFF204060u);
const Flat kFive(300, 150, 0xFF204060u);
const Flat kPlain(200, 80, 0xFF102030u);

const platform::BitmapResource kNumbered[] = {
    {u"SPLASH1", 100, 50, kOne.pixels.data()},
    {u"splash2", 120, 60, kTwo.pixels.data()},
    {u"SPLASH3", 140, 70, kThree.pixels.data()},
    // Never shown: the count stops at the missing number 4.
    {u"SPLASH5", 300, 150, kFive.pixels.data()},
};
const platform::BitmapResource kPlainAndNumbered[] = {
    {u"SPLASH1", 100, 50, kOne.pixels.data()},
    {u"SPLASH", 200, 80, kPlain.pixels.data()},
};
const platform::ModuleResources kNumberedModule{{}, {}, kNumbered};
const platform::ModuleResources kPlainModule{{}, {}, kPlainAndNumbered};
const platform::ModuleResources kNoBitmaps{};

class Splash : public testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            GTEST_SKIP() << "no display";
        }
    }
    void TearDown() override {
        SplashDestroy();
        platform::SetModuleResources(nullptr);
    }

    // The splash made with these resources; its window rectangle.
    RECT Create(const platform::ModuleResources& resources) {
        platform::SetModuleResources(&resources);
        SplashCreate(GetModuleHandleW(nullptr));
        RECT rect{0, 0, 0, 0};
        EXPECT_NE(g_splashWindow, nullptr);
        GetWindowRect(g_splashWindow, &rect);
        return rect;
    }
    static void ExpectCentred(const RECT& rect, int width, int height) {
        EXPECT_EQ(rect.right - rect.left, width);
        EXPECT_EQ(rect.bottom - rect.top, height);
        EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
        EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    }
    void SaveFrame(const std::vector<std::uint32_t>& pixels, int width, int height) {
        std::vector<std::uint8_t> rgba;
        for (std::uint32_t pixel : pixels) {
            rgba.insert(rgba.end(),
                        {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                         static_cast<std::uint8_t>(pixel), 0xFF});
        }
        std::filesystem::create_directories("frames");
        const std::string name = std::string("frames/Splash_") +
                                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
        EXPECT_TRUE(platform::WritePng(name.c_str(), width, height, rgba.data()));
    }
};

TEST_F(Splash, NumberedBitmapsAreChosenAtRandomUpToTheFirstMissingNumber) {
    std::set<int> widths;
    for (unsigned seed = 0; seed < 24; ++seed) {
        platform::srand(seed);
        const RECT rect = Create(kNumberedModule);
        const int width = rect.right - rect.left;
        widths.insert(width);
        ExpectCentred(rect, width, width / 2 + 20);
        SplashDestroy();
    }
    EXPECT_EQ(widths, (std::set<int>{100, 120, 140}));
}

TEST_F(Splash, TheUnnumberedBitmapComesFirst) {
    ExpectCentred(Create(kPlainModule), 200, 100);
}

TEST_F(Splash, WithoutBitmapsAStripAloneIsCentred) {
    ExpectCentred(Create(kNoBitmaps), 400, 20);
    EXPECT_EQ(g_splashBitmap, nullptr);
}

TEST_F(Splash, StatusKeepsItsFirst511UnitsAndComesOnlyThroughSplashSetStatus) {
    Create(kNoBitmaps);
    EXPECT_EQ(std::u16string(SplashStatus()), u"Brannock Engine System v2.0.0");
    std::u16string longText;
    for (int i = 0; i < 600; ++i) {
        longText.push_back(static_cast<char16_t>(u'a' + i % 26));
    }
    SplashSetStatus(longText.c_str());
    EXPECT_EQ(std::u16string(SplashStatus()), longText.substr(0, 511));
    // A message carrying a text pointer changes nothing.
    const char16_t* other = u"from a message";
    SendMessageW(g_splashWindow, WM_USER, 0, reinterpret_cast<LPARAM>(other));
    EXPECT_EQ(std::u16string(SplashStatus()), longText.substr(0, 511));
    SplashSetStatus(nullptr);
    EXPECT_EQ(std::u16string(SplashStatus()), u"");
}

TEST_F(Splash, PaintsTheBitmapTheStripWithItsEdgeAndTheVersion) {
    platform::srand(1);
    Create(GameResources());
    SplashSetStatus(u"Loading the menus");
    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(platform::ReadPaintedPixels(g_splashWindow, pixels, width, height));
    SaveFrame(pixels, width, height);
    ASSERT_EQ(width, 400);
    ASSERT_EQ(height, 260);
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; };
    // The picture is one of the resources, copied as it is (the top-left corner is not drawn on).
    const int h = height - 20;
    bool matches = false;
    for (const platform::BitmapResource& bitmap : BitmapResourceTable()) {
        matches =
            matches || (bitmap.height == h && (bitmap.pixels[5 * bitmap.width + 5] & 0xFFFFFFu) == at(5, 5));
    }
    EXPECT_TRUE(matches);
    // The strip: button face, a bump edge (light then dark along the top, dark then light along
    // the bottom), dark text in the middle.
    EXPECT_EQ(at(3, h + 5), 0xF0F0F0u);
    EXPECT_EQ(at(100, h), 0xFFFFFFu);
    EXPECT_EQ(at(100, h + 1), 0xA0A0A0u);
    EXPECT_EQ(at(100, h + 19), 0xA0A0A0u);
    EXPECT_EQ(at(100, h + 18), 0xFFFFFFu);
    int ink = 0;
    for (int y = h + 2; y < h + 18; ++y) {
        for (int x = 120; x < 280; ++x) {
            ink += (at(x, y) & 0xFF) < 0x60 ? 1 : 0;
        }
    }
    EXPECT_GT(ink, 40);
    for (int x = 2; x < 60; ++x) {
        EXPECT_EQ(at(x, h + 10), 0xF0F0F0u) << x; // centred: nothing at the far left
    }
    // The version "0.1" in white at the right of the picture's last 15 rows.
    int white = 0;
    for (int y = h - 15; y < h; ++y) {
        for (int x = width - 40; x < width; ++x) {
            white += at(x, y) == 0xFFFFFFu ? 1 : 0;
        }
    }
    EXPECT_GT(white, 4);
}

} // namespace
