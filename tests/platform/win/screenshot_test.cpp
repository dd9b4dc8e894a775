// The interim black frame on a window, read back and kept as a PNG in the build folder.

#include "platform/win/black_frame.h"
#include "platform/win/screenshot.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// The test needs an X display; without DISPLAY it skips rather than fails.
TEST(BlackFrame, WindowShowsBlackAt1024x768) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        GTEST_SKIP() << "no display";
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Proc;
    windowClass.lpszClassName = u"LayerTestFrame";
    // The registration's result is not checked; a failed registration shows up as the null window
    // below.
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, u"LayerTestFrame", u"frame", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  1024, 768, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(platform::PresentBlackFrame(window));

    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(platform::ReadWindowPixels(window, rgba, width, height));
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    ASSERT_EQ(rgba.size(), 1024u * 768u * 4u);
    std::size_t notBlack = 0;
    // Pixels are four bytes each: red, green, blue and alpha. Black here means all three colours
    // at 0 with alpha 255. Counting the misses gives one failure message instead of one per pixel.
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        if (rgba[i] != 0 || rgba[i + 1] != 0 || rgba[i + 2] != 0 || rgba[i + 3] != 255) {
            ++notBlack;
        }
    }
    EXPECT_EQ(notBlack, 0u);

    const std::filesystem::path png = std::filesystem::current_path() / "frames" / "platform_black_frame.png";
    std::filesystem::create_directories(png.parent_path());
    // Removing the old file first makes the size check depend only on this run's write.
    std::filesystem::remove(png);
    ASSERT_TRUE(platform::WritePng(png.c_str(), width, height, rgba.data()));
    EXPECT_GT(std::filesystem::file_size(png), 0u);

    platform::ReleaseBlackFrame();
    DestroyWindow(window);
}

} // namespace
