// GDI drawing on bitmaps in memory contexts: handles that are checked before use, copies and
// fills, the edges, and one-line text with its alignment, background and ellipsis.

#include "platform/win/gdi.h"

#include <gtest/gtest.h>

namespace {

// A memory context with a bitmap of its own, filled with one colour.
struct Canvas {
    Canvas(int width, int height, COLORREF colour) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(width, height, 1, 32, nullptr);
        previous = SelectObject(dc, bitmap);
        RECT all{0, 0, width, height};
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    ~Canvas() {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Pixels in the rectangle that differ from the colour.
    int Differing(const RECT& r, COLORREF colour) const {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                n += GetPixel(dc, x, y) != colour ? 1 : 0;
            }
        }
        return n;
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
};

TEST(Gdi, HandlesAreCheckedBeforeUse) {
    int bogus = 0;
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_FALSE(DeleteObject(&bogus));
    EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(&bogus)));
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(&bogus), GetStockObject(BLACK_BRUSH)), nullptr);
    EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
    for (const auto& [w, h, bits] :
         {std::tuple{0, 4, 32u}, std::tuple{4, -1, 32u}, std::tuple{20000, 4, 32u}, std::tuple{4, 4, 24u}}) {
        EXPECT_EQ(CreateBitmap(w, h, 1, bits, nullptr), nullptr) << w << "x" << h << "x" << bits;
    }
    Canvas a(8, 8, RGB(1, 2, 3));
    Canvas b(8, 8, RGB(4, 5, 6));
    // A new memory context holds a stock 1 x 1 bitmap and the system font, which stay.
    BITMAP first{};
    ASSERT_EQ(GetObjectW(a.previous, sizeof first, &first), static_cast<int>(sizeof first));
    EXPECT_EQ(first.bmWidth, 1);
    EXPECT_TRUE(DeleteObject(a.previous));
    EXPECT_TRUE(DeleteObject(GetStockObject(SYSTEM_FONT)));
    EXPECT_EQ(GetObjectW(a.previous, sizeof first, &first), static_cast<int>(sizeof first));
    // A bitmap sits in one context at a time and is not deleted while it does.
    EXPECT_EQ(SelectObject(b.dc, a.bitmap), nullptr);
    EXPECT_FALSE(DeleteObject(a.bitmap));
    // Stock brushes survive a delete.
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    EXPECT_TRUE(DeleteObject(face));
    RECT r{0, 0, 2, 2};
    EXPECT_EQ(FillRect(a.dc, &r, face), 1);
    EXPECT_EQ(GetPixel(a.dc, 1, 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_FALSE(BitBlt(a.dc, 0, 0, 4, 4, reinterpret_cast<HDC>(&bogus), 0, 0, SRCCOPY));
}

TEST(Gdi, BitBltCopiesWhatOverlapsBothBitmaps) {
    const std::uint32_t pixels[4] = {0x00112233u, 0x00445566u, 0x00778899u, 0xFFAABBCCu};
    HBITMAP small = CreateBitmap(2, 2, 1, 32, pixels);
    HDC from = CreateCompatibleDC(nullptr);
    SelectObject(from, small);
    Canvas to(4, 4, RGB(0, 0, 0));
    EXPECT_TRUE(BitBlt(to.dc, 3, -1, 4, 4, from, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(to.dc, 3, 0), RGB(0x77, 0x88, 0x99)); // the source's second row
    EXPECT_EQ(GetPixel(to.dc, 2, 0), RGB(0, 0, 0));
    EXPECT_TRUE(BitBlt(to.dc, 0, 0, 2, 2, from, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(to.dc, 1, 1), RGB(0xAA, 0xBB, 0xCC)); // the alpha is not kept
    BITMAP description{};
    EXPECT_EQ(GetObjectW(small, sizeof description, &description), static_cast<int>(sizeof description));
    EXPECT_EQ(description.bmWidth, 2);
    EXPECT_EQ(description.bmBitsPixel, 32);
    DeleteDC(from);
    EXPECT_TRUE(DeleteObject(small));
}

TEST(Gdi, EdgesAreLightAboveAndDarkBelowWhenRaised) {
    Canvas c(10, 10, GetSysColor(COLOR_BTNFACE));
    RECT r{0, 0, 10, 10};
    EXPECT_TRUE(DrawEdge(c.dc, &r, EDGE_BUMP, BF_RECT));
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF dark = GetSysColor(COLOR_BTNSHADOW);
    struct Case {
        int x, y;
        COLORREF colour;
    };
    // The bump: a raised outer line and a sunken inner one.
    for (const Case& k :
         {Case{5, 0, light}, Case{0, 5, light}, Case{5, 9, dark}, Case{9, 5, dark}, Case{5, 1, dark},
          Case{1, 5, dark}, Case{5, 8, light}, Case{8, 5, light}, Case{5, 5, GetSysColor(COLOR_BTNFACE)}}) {
        EXPECT_EQ(GetPixel(c.dc, k.x, k.y), k.colour) << k.x << "," << k.y;
    }
}

TEST(Gdi, OneLineTextIsPlacedCutAndEndedWithDots) {
    HFONT font = CreateFontW(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
    ASSERT_NE(font, nullptr);
    const COLORREF paper = RGB(255, 255, 255);
    struct Case {
        UINT format;
        int bkMode;
        RECT inkIn;   // every changed pixel lies in here
        RECT blankIn; // and none in here
    };
    const Case cases[] = {
        {DT_LEFT | DT_SINGLELINE, TRANSPARENT, {0, 0, 60, 20}, {100, 0, 200, 40}},
        {DT_RIGHT | DT_SINGLELINE, TRANSPARENT, {140, 0, 200, 20}, {0, 0, 100, 40}},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, TRANSPARENT, {60, 10, 140, 30}, {0, 0, 50, 40}},
        // Opaque: the background fills the text's cell only.
        {DT_CENTER | DT_SINGLELINE, OPAQUE, {60, 0, 140, 20}, {0, 0, 50, 40}},
    };
    for (const Case& k : cases) {
        Canvas c(200, 40, paper);
        SelectObject(c.dc, font);
        SetTextColor(c.dc, RGB(0, 0, 0));
        SetBkColor(c.dc, RGB(255, 0, 0));
        SetBkMode(c.dc, k.bkMode);
        RECT r{0, 0, 200, 40};
        EXPECT_GT(DrawTextW(c.dc, u"Kestrabol", -1, &r, k.format), 10) << k.format;
        EXPECT_GT(c.Differing(k.inkIn, paper), 20) << k.format;
        EXPECT_EQ(c.Differing(k.blankIn, paper), 0) << k.format;
    }
    {
        // A text too long for its rectangle keeps what fits with "..." and nothing crosses the
        // edge.
        Canvas c(200, 20, paper);
        SelectObject(c.dc, font);
        SetBkMode(c.dc, TRANSPARENT);
        RECT narrow{0, 0, 80, 20};
        DrawTextW(c.dc, u"The status of a very long start-up step", -1, &narrow,
                  DT_SINGLELINE | DT_NOPREFIX | DT_WORD_ELLIPSIS);
        EXPECT_GT(c.Differing(RECT{60, 0, 80, 20}, paper), 3); // the dots at the end
        EXPECT_EQ(c.Differing(RECT{80, 0, 200, 20}, paper), 0);
        // A font selected somewhere is not deleted.
        EXPECT_FALSE(DeleteObject(font));
    }
    EXPECT_TRUE(DeleteObject(font));
}

} // namespace
