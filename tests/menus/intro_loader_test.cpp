// The intro pages on the recording device: reading "intro.xml", the phases and their timing,
// Esc, the brightness and where pictures land, the tunes, and an intro without pages.

#include "menu_test_support.h"

#include "app/ui_sound.h"
#include "menus/intro_loader.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/win/virtual_keys.h"
#include "render/quad.h"
#include "render/texture_cache.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

using menusystem::IntroLoader;
using renderengine::render::ColorArgb;
using renderengine::render::QuadVertex2DTextured;

// Reads the markup from memory under the name "intro.xml", with no encoding given and no parser
// options; the broken-document case below depends on LoadDocument returning false for what this
// gives back on unclosed markup.
xmlDocPtr Parse(const std::string& xml) {
    return xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "intro.xml", nullptr, 0);
}

// Each test gets a folder of its own with two small pictures, and the music is stopped on both
// sides so that CurrentTune only shows tunes started by the intro under test.
class Intro : public mtest::MenuFixture {
protected:
    void SetUp() override {
        mtest::MenuFixture::SetUp();
        // The process id in the name keeps test processes that run at the same time from sharing
        // or deleting each other's pictures.
        folder = std::filesystem::temp_directory_path() / ("kb_intro_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // A 4 x 2 page picture and a 2 x 2 item picture.
        const std::vector<std::uint32_t> page(8, 0xFF3060A0u);
        const std::vector<std::uint32_t> item(4, 0xFFFFFFFFu);
        // The pixel counts match the sizes: 8 pixels for 4 x 2 and 4 pixels for 2 x 2.
        ASSERT_TRUE(platform::d3d::SavePng((folder / "page.png").c_str(), page.data(), 4, 2));
        ASSERT_TRUE(platform::d3d::SavePng((folder / "item.png").c_str(), item.data(), 2, 2));
        StopMusic();
    }
    void TearDown() override {
        StopMusic();
        std::filesystem::remove_all(folder);
        mtest::MenuFixture::TearDown();
    }
    std::string File(const char* name) const { return (folder / name).string(); }
    // Sends a key-down of Esc with no window and a zero pointer position; the result says whether
    // the intro took the message.
    bool Escape(IntroLoader& intro) { return intro.MsgProc(nullptr, WM_KEYDOWN, VK_ESCAPE, 0, 0.0f, 0.0f); }

    std::filesystem::path folder;
};

// Each page lasts 1 + 2 + 1 = 4 seconds, so page "b" begins at 4.0 and the intro ends at 8.0; the
// `<note/>` element is not counted as a page.
TEST_F(Intro, PagesOfOneTwoOneSecondsLastFourSeconds) {
    IntroLoader intro;
    ASSERT_TRUE(intro.LoadDocument(Parse(R"(<Intro>
        <intro name="a" fadeIn="1" showtime="2" fadeOut="1"/>
        <note/>
        <intro name="b" fadeIn="1" showtime="2" fadeOut="1"/></Intro>)")));
    ASSERT_EQ(intro.PageCount(), 2u);
    EXPECT_EQ(intro.Page(0)->name, "a");
    struct Moment {
        double time;
        std::uint32_t page;
        std::int32_t phase;
        double brightness;
    };
    const Moment moments[] = {
        {0.5, 0, IntroLoader::kFadeIn, 0.5},  {1.0, 0, IntroLoader::kShow, 1.0},
        {2.5, 0, IntroLoader::kShow, 1.0},    {3.0, 0, IntroLoader::kFadeOut, 1.0},
        {3.5, 0, IntroLoader::kFadeOut, 0.5}, {4.0, 1, IntroLoader::kFadeIn, 0.0},
        {7.5, 1, IntroLoader::kFadeOut, 0.5},
    };
    double now = 0.0;
    for (const Moment& m : moments) {
        // Time moves in half-second steps up to each moment; Update returns true while a page is
        // still running.
        while (now < m.time) {
            EXPECT_TRUE(intro.Update(0.5)) << now;
            now += 0.5;
        }
        EXPECT_EQ(intro.CurrentPage(), m.page) << m.time;
        EXPECT_EQ(intro.CurrentPhase(), m.phase) << m.time;
        EXPECT_DOUBLE_EQ(intro.Brightness(), m.brightness) << m.time;
    }
    // Once the intro has ended, Update keeps returning false and Esc is still taken.
    EXPECT_FALSE(intro.Update(0.5)); // 8 seconds: both pages done
    EXPECT_FALSE(intro.Update(0.5));
    EXPECT_TRUE(Escape(intro));
}

TEST_F(Intro, EscapeStartsTheFadeOutOnce) {
    IntroLoader intro;
    ASSERT_TRUE(intro.LoadDocument(Parse(R"(<Intro><intro fadeIn="2" showtime="5" fadeOut="1.5"/>
        <intro fadeIn="0" showtime="1" fadeOut="1"/></Intro>)")));
    // Half a second into a 2-second fade-in, Esc jumps straight to the fade-out with its full 1.5
    // seconds, whatever part of the fade-in has passed.
    intro.Update(0.5);
    EXPECT_TRUE(Escape(intro));
    EXPECT_EQ(intro.CurrentPhase(), IntroLoader::kFadeOut);
    EXPECT_DOUBLE_EQ(intro.Countdown(), 1.5); // the fade-out at full length
    intro.Update(1.0);
    // A second Esc does not restart the countdown: 1.5 - 1.0 leaves 0.5.
    EXPECT_TRUE(Escape(intro)); // during the fade-out: nothing changes
    EXPECT_DOUBLE_EQ(intro.Countdown(), 0.5);
    // Every message is taken, keys and clicks alike.
    EXPECT_TRUE(intro.MsgProc(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, 0, 0.5f, 0.5f));
    EXPECT_TRUE(intro.MsgProc(nullptr, WM_KEYDOWN, VK_SPACE, 0, 0.0f, 0.0f));
    // The next page has no fade-in: it starts at full brightness.
    intro.Update(0.5);
    EXPECT_EQ(intro.CurrentPage(), 1u);
    EXPECT_DOUBLE_EQ(intro.Brightness(), 1.0);
}

// NaN and both infinities all become 0 seconds, and a page with all phases at zero is fully
// bright; the intro ends on the third small update.
TEST_F(Intro, DurationsThatAreNoNumbersCountAsNothing) {
    IntroLoader intro;
    ASSERT_TRUE(
        intro.LoadDocument(Parse(R"(<Intro><intro fadeIn="nan" showtime="inf" fadeOut="-inf"/></Intro>)")));
    for (float seconds : intro.Page(0)->durations) {
        EXPECT_EQ(seconds, 0.0f);
    }
    EXPECT_DOUBLE_EQ(intro.Brightness(), 1.0);
    EXPECT_TRUE(intro.Update(0.01));
    EXPECT_TRUE(intro.Update(0.01));
    EXPECT_FALSE(intro.Update(0.01));
}

TEST_F(Intro, LongFadesAreHeldSoEscAlwaysLeavesThePageSoon) {
    for (const char* seconds : {"100000", "4294967295", "1e30"}) {
        IntroLoader intro;
        ASSERT_TRUE(
            intro.LoadDocument(Parse(std::string(R"(<Intro><intro fadeIn=")") + seconds + R"(" showtime=")" +
                                     seconds + R"(" fadeOut=")" + seconds + R"("/></Intro>)")));
        // Each fade is capped at 5 seconds while the show time keeps the parsed float; std::stof
        // gives the same rounding, for example 4294967296 for "4294967295".
        EXPECT_EQ(intro.Page(0)->durations[IntroLoader::kFadeIn], 5.0f) << seconds;
        EXPECT_EQ(intro.Page(0)->durations[IntroLoader::kShow], std::stof(seconds)) << seconds;
        EXPECT_EQ(intro.Page(0)->durations[IntroLoader::kFadeOut], 5.0f) << seconds;
        // Esc once a second: the intro is over after the fade-out it starts.
        int steps = 0;
        // Trace: step 0 moves the fade-in on by 1 second, then Esc starts the 5-second fade-out;
        // steps 1 to 4 leave 4, 3, 2 and 1 seconds, and the next Update ends the intro, so steps
        // is 5. The limit of 45 stops the loop if Esc did nothing.
        for (; steps < 45 && intro.Update(1.0); ++steps) {
            Escape(intro);
        }
        EXPECT_EQ(steps, 5) << seconds;
    }
}

TEST_F(Intro, WithoutPagesItEndsAtOnceAndDrawsNothing) {
    IntroLoader empty;
    // A document with no intro elements loads but has no pages; the unclosed document and the
    // missing file both fail to load.
    EXPECT_TRUE(empty.LoadDocument(Parse("<Intro><page/></Intro>")));
    IntroLoader broken;
    EXPECT_FALSE(broken.LoadDocument(Parse("<Intro>")));
    IntroLoader missing;
    const std::filesystem::path previous = std::filesystem::current_path();
    // Load looks for "intro.xml" in the current directory, so the test switches to the empty
    // folder and then switches back before anything can fail and leave the directory changed.
    std::filesystem::current_path(folder);
    EXPECT_FALSE(missing.Load()); // no "intro.xml" here
    std::filesystem::current_path(previous);
    // All three must end at once, take Esc, and record no draws.
    for (IntroLoader* intro : {&empty, &broken, &missing}) {
        EXPECT_EQ(intro->PageCount(), 0u);
        EXPECT_FALSE(intro->Update(0.1));
        EXPECT_TRUE(Escape(*intro));
        Rec()->ClearLog();
        intro->Render();
        EXPECT_TRUE(Rec()->Draws().empty());
    }
}

// rcBkg of 512 x 384 against the 1024 x 768 back buffer scales everything by 2. The 2 x 2 item at
// (100, 50) becomes 4 x 4 centred on (200, 100), which gives 198..202. The missing picture's 8 x 8
// substitute at (10, 10) becomes 16 x 16 centred on (20, 20), which gives 12..28.
TEST_F(Intro, PicturesFillTheScreenAndItemsSitOnTheirPlaces) {
    IntroLoader intro;
    ASSERT_TRUE(intro.LoadDocument(Parse(R"(<Intro><intro rcBkg="0,0,512,384" texture=")" + File("page.png") +
                                         R"(" fadeIn="2" showtime="1" fadeOut="1" color_left="255,1,2,3">
        <item texture=")" + File("item.png") +
                                         R"(" px="100" py="50"/>
        <item texture=")" + File("none.png") +
                                         R"(" px="10" py="10"/></intro></Intro>)")));
    ASSERT_EQ(intro.Page(0)->items.size(), 2u);
    EXPECT_EQ(intro.Page(0)->colorLeft, 0xFF010203u);
    // The page texture's identifier carries the CRC-32 of the picture path in its fourth word.
    EXPECT_EQ(intro.Page(0)->texture.w[3], core::Crc32String(File("page.png").c_str()));
    // 0.5 seconds of a 2-second fade-in is 0.25, and 0.25 * 255 = 63.75, which is kept as 63
    // (0x3F) in each colour channel.
    intro.Update(0.5); // a quarter of the fade-in: 63 of 255
    Rec()->ClearLog();
    intro.Render();
    const auto& draws = Rec()->Draws();
    ASSERT_EQ(draws.size(), 3u);
    struct Quad {
        float left, top, right, bottom;
    };
    // The page over the whole back buffer; the item (2 x 2, scaled by 2) centred on (200, 100);
    // the missing picture as the magenta substitute (8 x 8).
    const Quad expected[3] = {{0, 0, 1024, 768}, {198, 98, 202, 102}, {12, 12, 28, 28}};
    for (std::size_t i = 0; i < 3; ++i) {
        // The recorded vertex bytes are copied into typed vertices; v[0] is the top-left corner
        // and v[2] the bottom-right.
        std::vector<QuadVertex2DTextured> v(draws[i].vertices.size() / sizeof(QuadVertex2DTextured));
        ASSERT_EQ(v.size(), 4u) << i;
        std::memcpy(static_cast<void*>(v.data()), draws[i].vertices.data(), v.size() * sizeof(v[0]));
        EXPECT_FLOAT_EQ(v[0].x, expected[i].left) << i;
        EXPECT_FLOAT_EQ(v[0].y, expected[i].top) << i;
        EXPECT_FLOAT_EQ(v[2].x, expected[i].right) << i;
        EXPECT_FLOAT_EQ(v[2].y, expected[i].bottom) << i;
        EXPECT_FLOAT_EQ(v[2].u, 1.0f) << i; // the whole picture
        for (const auto& vertex : v) {
            EXPECT_EQ(vertex.colour, 0xFF3F3F3Fu) << i;
        }
    }
}

// The intro's pictures are shown once: the cache lets them go with the intro.
TEST_F(Intro, ItsPicturesLeaveTheCacheWithIt) {
    const std::size_t before = renderengine::render::TextureCacheSize();
    auto intro = std::make_unique<IntroLoader>();
    ASSERT_TRUE(intro->LoadDocument(Parse(R"(<Intro><intro texture=")" + File("page.png") +
                                          R"(" fadeIn="1" showtime="1" fadeOut="1"><item texture=")" +
                                          File("item.png") + R"(" px="1" py="1"/></intro></Intro>)")));
    // Loading adds one cache entry for the page and one for the item; destroying the intro removes
    // both, so looking the page up afterwards yields no texture or only the fallback.
    EXPECT_EQ(renderengine::render::TextureCacheSize(), before + 2);
    const core::Guid page = intro->Page(0)->texture;
    intro.reset();
    EXPECT_EQ(renderengine::render::TextureCacheSize(), before);
    renderengine::render::TextureHandle handle;
    renderengine::render::GetCachedTexture(page, &handle);
    EXPECT_TRUE(handle.Get() == nullptr || handle.IsFallback());
}

TEST_F(Intro, EachPageStartsItsOwnTune) {
    IntroLoader intro;
    ASSERT_TRUE(intro.LoadDocument(Parse(R"(<Intro>
        <intro fadeIn="1" showtime="1" fadeOut="1" music="a1-0-0-0"/>
        <intro fadeIn="1" showtime="1" fadeOut="1"/>
        <intro fadeIn="1" showtime="1" fadeOut="1" music="b2-0-0-0"/></Intro>)")));
    // The first page's tune starts during LoadDocument, before any Update.
    ASSERT_NE(CurrentTune(), nullptr);
    EXPECT_EQ(CurrentTune()->w[0], 0xA1u);
    // Three seconds finish the first 1 + 1 + 1 page, so the second page is showing.
    for (int i = 0; i < 3; ++i) {
        intro.Update(1.0);
    }
    EXPECT_EQ(intro.CurrentPage(), 1u);
    EXPECT_EQ(CurrentTune()->w[0], 0xA1u); // no tune of its own: the first plays on
    for (int i = 0; i < 3; ++i) {
        intro.Update(1.0);
    }
    EXPECT_EQ(CurrentTune()->w[0], 0xB2u);
}

} // namespace
