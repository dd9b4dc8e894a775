// D3DX fonts and the font registry on the recording device: layout and alignment against the
// measured rectangle, clipping, the registry's rules, and font registration.

#include "platform/d3d/font_registry.h"
#include "render/font.h"

#include "render_2d_fixture.h"

#include <fstream>
#include <iterator>

namespace {

using renderengine::render::CreateFontEntry;
using renderengine::render::FindFont;
using renderengine::render::MeasureTextOnDevice;
using renderengine::render::RenderTextOnDevice;

// Glyph quads are read back with the same vertex layout as the sprite test's quads.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

struct Box {
    // Starting inverted, with left past right, keeps Empty true until the first vertex widens the
    // box.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    bool Empty() const { return right < left; }
};

// The pixel extent of every glyph quad recorded (quads sit half a pixel up and left).
Box DrawnBox(const platform::d3d::RecordingControl& recording) {
    Box box;
    for (const auto& draw : recording.Draws()) {
        for (const ScreenVertex& v : kbtest::RecordedVertices<ScreenVertex>(draw)) {
            // Adding 0.5 undoes the half-pixel shift, so the box is in the same pixel-edge terms
            // as the RECTs it is checked against.
            box.left = std::min(box.left, v.x + 0.5f);
            box.right = std::max(box.right, v.x + 0.5f);
            box.top = std::min(box.top, v.y + 0.5f);
            box.bottom = std::max(box.bottom, v.y + 0.5f);
        }
    }
    return box;
}

// Every test starts with a 24-pixel Arial font; TearDown also empties the font registry and drops
// registered fonts so one test's registry state cannot reach the next.
class FontTextTest : public kbtest::RecordingFixture {
protected:
    void SetUp() override {
        RecordingFixture::SetUp();
        ASSERT_EQ(D3DXCreateFontA(d3d, 24, 0, FW_NORMAL, 0, FALSE, DEFAULT_CHARSET, 0, 0, 0, "Arial", &font),
                  D3D_OK);
    }
    void TearDown() override {
        SafeRelease(font);
        renderengine::render::ReleaseAllFonts();
        renderengine::render::UnregisterFonts();
        RecordingFixture::TearDown();
    }
    // From an empty rectangle at the origin, DT_CALCRECT leaves the text's width in right and its
    // height in bottom; length -1 reads to the terminator, and the colour is unused because
    // nothing is drawn.
    RECT Measure(const char16_t* text, DWORD format = 0) {
        RECT r{0, 0, 0, 0};
        font->DrawTextW(nullptr, text, -1, &r, format | DT_CALCRECT, 0);
        return r;
    }

    ID3DXFont* font = nullptr;
};

TEST_F(FontTextTest, AlignmentAgreesWithTheMeasuredRectangle) {
    const char16_t* text = u"Kestrabol";
    const RECT size = Measure(text);
    ASSERT_GT(size.right, 60);
    ASSERT_GT(size.bottom, 20);
    const int w = size.right;
    const int h = size.bottom;
    // Worked example: for a measured width of 100, centring puts the pen at 20 + (300 - 100) / 2 =
    // 120 and right alignment at 320 - 100 = 220; vertical placement uses the same sums over the
    // 100-pixel height and comes with DT_SINGLELINE.
    const RECT area{20, 10, 320, 110}; // 300 × 100
    struct Case {
        DWORD format;
        int penLeft, lineTop; // where the measured text box must start
    };
    const Case cases[] = {
        {DT_LEFT | DT_TOP, 20, 10},
        {DT_CENTER | DT_TOP, 20 + (300 - w) / 2, 10},
        {DT_RIGHT | DT_TOP, 320 - w, 10},
        {DT_LEFT | DT_VCENTER | DT_SINGLELINE, 20, 10 + (100 - h) / 2},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, 20 + (300 - w) / 2, 10 + (100 - h) / 2},
        {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 320 - w, 110 - h},
    };
    for (const Case& c : cases) {
        recording->ClearLog();
        // A fresh copy per case, since DrawTextW takes the rectangle by pointer and each case must
        // start from the full area.
        RECT rect = area;
        font->DrawTextW(nullptr, text, -1, &rect, c.format, 0xFFFFFFFF);
        const Box box = DrawnBox(*recording);
        ASSERT_FALSE(box.Empty()) << "format " << c.format;
        // The ink lies inside the measured box (a pixel of side bearing either way at most).
        EXPECT_GE(box.left, c.penLeft - 1) << "format " << c.format;
        // The left edge may sit up to 3 pixels right of the pen and the right edge up to 4 short
        // of the measured width, since ink need not fill the advance; the vertical checks allow no
        // slack.
        EXPECT_LE(box.left, c.penLeft + 3) << "format " << c.format;
        EXPECT_LE(box.right, c.penLeft + w + 1) << "format " << c.format;
        EXPECT_GE(box.right, c.penLeft + w - 4) << "format " << c.format;
        EXPECT_GE(box.top, c.lineTop) << "format " << c.format;
        EXPECT_LE(box.bottom, c.lineTop + h) << "format " << c.format;
    }
}

TEST_F(FontTextTest, DescriptionShapesTheText) {
    struct Case {
        INT height;
        UINT width, weight;
        BOOL italic;
    };
    // Each case builds, measures and releases its own font, leaving the fixture font untouched.
    auto measure = [&](const Case& c) {
        ID3DXFont* f = nullptr;
        EXPECT_EQ(D3DXCreateFontA(d3d, c.height, c.width, c.weight, 0, c.italic, DEFAULT_CHARSET, 0, 0, 0,
                                  "Arial", &f),
                  D3D_OK);
        RECT r{0, 0, 0, 0};
        f->DrawTextW(nullptr, u"Kestrabol", -1, &r, DT_CALCRECT, 0);
        f->Release();
        return r;
    };
    const RECT normal = measure({24, 0, FW_NORMAL, FALSE});
    EXPECT_EQ(normal.bottom, 24); // a positive height is the cell height
    EXPECT_GT(measure({24, 0, FW_BOLD, FALSE}).right, normal.right);
    EXPECT_EQ(measure({48, 0, FW_NORMAL, FALSE}).bottom, 48);
    EXPECT_GT(measure({-24, 0, FW_NORMAL, FALSE}).bottom, 24); // a negative height is the em height
    // Width 0 keeps the face's own proportions; an explicit 5 must narrow the text and 20 widen
    // it, both judged against that default.
    EXPECT_LT(measure({24, 5, FW_NORMAL, FALSE}).right, normal.right);
    EXPECT_GT(measure({24, 20, FW_NORMAL, FALSE}).right, normal.right);
    // The description reads back the face name and the positive height exactly as given at
    // creation.
    D3DXFONT_DESCA desc{};
    ASSERT_EQ(font->GetDescA(&desc), D3D_OK);
    EXPECT_STREQ(desc.FaceName, "Arial");
    EXPECT_EQ(desc.Height, 24);
    // Italic and bold pick the family's own faces.
    platform::fonts::FaceSource source;
    ASSERT_TRUE(platform::fonts::FindFace("Arial", FW_BOLD, true, &source));
    EXPECT_NE(source.path.find("BoldItalic"), std::string::npos) << source.path;
    EXPECT_FALSE(source.syntheticBold);
    EXPECT_FALSE(source.syntheticItalic);
}

TEST_F(FontTextTest, LinesStackAndMeasureTogether) {
    const RECT one = Measure(u"Ag");
    const RECT two = Measure(u"Ag\nAg");
    const RECT wide = Measure(u"Ag\nAgAgAg");
    // Two lines stack to exactly twice one line's height, and the width is the widest line's, not
    // the sum.
    EXPECT_EQ(two.bottom, 2 * one.bottom);
    EXPECT_EQ(two.right, one.right);
    EXPECT_EQ(wide.right, Measure(u"AgAgAg").right);
    // A single line ignores the line feed.
    EXPECT_EQ(Measure(u"Ag\nAg", DT_SINGLELINE).bottom, one.bottom);
    EXPECT_EQ(Measure(u"Ag\nAg", DT_SINGLELINE).right, Measure(u"AgAg").right);
}

TEST_F(FontTextTest, WordBreakWrapsAtSpaces) {
    const RECT line = Measure(u"alpha beta gamma");
    // Half the one-line width cannot hold the phrase, so breaking must give at least two lines;
    // bottom 0 is fine because DT_CALCRECT computes the height.
    RECT narrow{0, 0, line.right / 2, 0};
    const int height =
        font->DrawTextW(nullptr, u"alpha beta gamma", -1, &narrow, DT_WORDBREAK | DT_CALCRECT, 0);
    // DrawTextW returns the laid-out height, compared with two lines of the same font.
    EXPECT_GE(height, 2 * Measure(u"a").bottom);
    EXPECT_LE(narrow.right, line.right / 2);
}

TEST_F(FontTextTest, ClipsToTheRectangleUnlessAskedNotTo) {
    const char16_t* text = u"Clipped text that is long";
    for (DWORD format : {DWORD{0}, DT_NOCLIP}) {
        recording->ClearLog();
        // 50 × 10 pixels is smaller than the 24-pixel text, so clipping shows on both axes; with
        // DT_NOCLIP the ink must spill past the right and bottom edges.
        RECT rect{10, 10, 60, 20};
        font->DrawTextW(nullptr, text, -1, &rect, format, 0xFFFFFFFF);
        const Box box = DrawnBox(*recording);
        ASSERT_FALSE(box.Empty());
        if (format == 0) {
            EXPECT_GE(box.left, 10);
            EXPECT_LE(box.right, 60);
            EXPECT_GE(box.top, 10);
            EXPECT_LE(box.bottom, 20);
        } else {
            EXPECT_GT(box.right, 60);
            EXPECT_GT(box.bottom, 20);
        }
    }
}

TEST_F(FontTextTest, SizesAndRectanglesAtTheEndsOfTheRangeDrawOnlyWhatFits) {
    // Formed as -kMax - 1 because 2147483648 does not fit in INT as a literal.
    constexpr INT kMax = 2147483647;
    constexpr INT kMin = -kMax - 1;
    struct Size {
        INT height;
        UINT width;
    };
    // Heights reach 30000 and both INT extremes and widths reach 0x7FFFFFFF; a negative height
    // asks for the em height as in the previous test.
    for (const Size size : {Size{24, 0}, Size{24, 0x7FFFFFFFu}, Size{30000, 0}, Size{kMax, 0}, Size{kMin, 9},
                            Size{-30000, 30000}}) {
        // No size is refused: a size beyond the largest em the fonts draw is held at it.
        ID3DXFont* f = nullptr;
        ASSERT_EQ(D3DXCreateFontA(d3d, size.height, size.width, FW_NORMAL, 0, FALSE, DEFAULT_CHARSET, 0, 0, 0,
                                  "Arial", &f),
                  D3D_OK)
            << size.height << " x " << size.width;
        ASSERT_NE(f, nullptr);
        // Rectangles pressed against either end of the range, the whole range, an inverted one, an
        // ordinary one and one with the minimum left, where sums of edges and text sizes could
        // overflow.
        const RECT rects[] = {{kMax - 5, kMax - 5, kMax, kMax},
                              {kMin, kMin, kMin + 5, kMin + 5},
                              {kMin, kMin, kMax, kMax},
                              {kMax, kMax, kMin, kMin},
                              {0, 0, 100, 40},
                              {kMin, 0, 100, 40}};
        for (const RECT& area : rects) {
            for (DWORD format : {DWORD{0}, DWORD{DT_CENTER | DT_VCENTER}, DWORD{DT_RIGHT | DT_BOTTOM},
                                 DWORD{DT_WORDBREAK}, DWORD{DT_NOCLIP}, DWORD{DT_CALCRECT}}) {
                recording->ClearLog();
                RECT rect = area;
                f->DrawTextW(nullptr, u"W a\nW\tW", -1, &rect, format, 0xFFFFFFFF);
                const Box box = DrawnBox(*recording);
                // Compared with the untouched area rather than rect, which DrawTextW may rewrite
                // under DT_CALCRECT; only horizontal containment is checked.
                if (!box.Empty() && (format & DT_NOCLIP) == 0) {
                    // What is drawn stays inside the rectangle.
                    EXPECT_GE(box.left, static_cast<float>(area.left)) << size.height << " " << format;
                    EXPECT_LE(box.right, static_cast<float>(area.right)) << size.height << " " << format;
                }
            }
        }
        f->Release();
    }
}

TEST_F(FontTextTest, RegistryKeepsTheFirstFaceAndRejectsLongNames) {
    const core::Guid id = kbtest::MakeGuid(7);
    // Entries are keyed by GUID: a second creation under the same id returns the first entry,
    // keeping its face and height, instead of replacing it.
    auto* first = CreateFontEntry(device.get(), "Arial", id, 20, 400, 0, 0);
    ASSERT_NE(first, nullptr);
    auto* second = CreateFontEntry(device.get(), "Liberation Serif", id, 30, 700, 0, 1);
    EXPECT_EQ(second, first);
    EXPECT_STREQ(FindFont(id)->faceName, "Arial");
    EXPECT_EQ(FindFont(id)->height, 20);
    // 260 characters are refused while 259 are accepted, marking the limit on face-name length.
    const std::string longName(260, 'x');
    EXPECT_EQ(CreateFontEntry(device.get(), longName.c_str(), kbtest::MakeGuid(8), 20, 400, 0, 0), nullptr);
    EXPECT_NE(CreateFontEntry(device.get(), longName.substr(1).c_str(), kbtest::MakeGuid(9), 20, 400, 0, 0),
              nullptr);
}

TEST_F(FontTextTest, FailedFontCreationStoresNothing) {
    // With resource creation failing, nothing is stored under the id and rendering text with it
    // reports E_FAIL.
    platform::d3d::RecordingConfig().failCreateResources = true;
    EXPECT_EQ(CreateFontEntry(device.get(), "Arial", kbtest::MakeGuid(11), 20, 400, 0, 0), nullptr);
    EXPECT_EQ(FindFont(kbtest::MakeGuid(11)), nullptr);
    RECT rect{0, 0, 100, 100};
    EXPECT_EQ(RenderTextOnDevice(device.get(), kbtest::MakeGuid(11), u"x", &rect, 0, 0xFFFFFFFF), E_FAIL);
}

TEST_F(FontTextTest, DisplayTextCallsDrawAndMeasure) {
    const core::Guid id = kbtest::MakeGuid(12);
    ASSERT_NE(CreateFontEntry(device.get(), "Arial", id, 24, 400, 0, 0), nullptr);
    // Spaces measure as wide as they are drawn, trailing ones included (not as a "w").
    auto width = [&](const char16_t* text) {
        int w = 0, h = 0;
        EXPECT_GT(MeasureTextOnDevice(device.get(), id, text, 0, &w, &h), 0) << static_cast<int>(text[0]);
        EXPECT_EQ(h, Measure(u"a").bottom);
        return w;
    };
    EXPECT_GT(width(u" "), 0);
    // Widths must add exactly, trailing space included, and a space must stay narrower than "w",
    // so no wider glyph stands in for it.
    EXPECT_EQ(width(u"a "), width(u"a") + width(u" "));
    EXPECT_EQ(width(u"a b"), width(u"a ") + width(u"b"));
    EXPECT_LT(width(u"a b"), width(u"awb"));
    // -5 is a sentinel passed for both outputs: measuring under an unregistered id must return
    // E_FAIL and write neither.
    int untouched = -5;
    EXPECT_EQ(MeasureTextOnDevice(device.get(), kbtest::MakeGuid(13), u"x", 0, &untouched, &untouched),
              E_FAIL);
    EXPECT_EQ(untouched, -5);

    RECT rect{0, 0, 200, 50};
    recording->ClearLog();
    EXPECT_EQ(RenderTextOnDevice(device.get(), id, u"Hi", &rect, DT_CENTER, 0xFFFF0000), S_OK);
    ASSERT_FALSE(recording->Draws().empty());
    EXPECT_EQ(kbtest::RecordedVertices<ScreenVertex>(recording->Draws()[0])[0].colour, 0xFFFF0000u);
    // The text sprite leaves its states set (it does not save them), except the filtering of stage
    // 0: linear, it would blur every screen quad drawn at its size after the text.
    DWORD blend = 0;
    d3d->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, static_cast<DWORD>(TRUE));
    // During the draw stage 0 filtered linearly; afterwards it must read back point for
    // magnification and minification and none for mipmaps.
    EXPECT_EQ(recording->Draws()[0].samplerStates[0][D3DSAMP_MAGFILTER], D3DTEXF_LINEAR);
    for (D3DSAMPLERSTATETYPE filter : {D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER}) {
        DWORD value = 99;
        d3d->GetSamplerState(0, filter, &value);
        EXPECT_EQ(value, filter == D3DSAMP_MIPFILTER ? D3DTEXF_NONE : D3DTEXF_POINT) << filter;
    }
}

TEST_F(FontTextTest, TextSurvivesADeviceReset) {
    const core::Guid id = kbtest::MakeGuid(14);
    ASSERT_NE(CreateFontEntry(device.get(), "Arial", id, 24, 400, 0, 0), nullptr);
    RECT rect{0, 0, 200, 50};
    ASSERT_EQ(RenderTextOnDevice(device.get(), id, u"Before", &rect, 0, 0xFFFFFFFF), S_OK);
    // Resetting the device to 320 × 240 between draws checks a registered font still renders
    // afterwards.
    device->Reset(320, 240);
    recording->ClearLog();
    EXPECT_EQ(RenderTextOnDevice(device.get(), id, u"After", &rect, 0, 0xFFFFFFFF), S_OK);
    EXPECT_FALSE(recording->Draws().empty());
}

std::vector<std::uint8_t> ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector, which callers assert against.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// A fixed system path, so these tests need the Liberation fonts installed there.
constexpr char kSerifItalic[] = "/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf";

TEST_F(FontTextTest, MemoryFontsCopyTheirBytes) {
    auto bytes = ReadFile(kSerifItalic);
    ASSERT_FALSE(bytes.empty());
    DWORD count = 0;
    void* handle = AddFontMemResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &count);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(count, 1u);
    // The caller's copy goes away at once, as an asset block may.
    std::fill(bytes.begin(), bytes.end(), 0);
    bytes = {};
    platform::fonts::FaceSource source;
    // The lower-case family name still finds the face, so lookup does not depend on case.
    ASSERT_TRUE(platform::fonts::FindFace("liberation serif", 400, true, &source));
    EXPECT_NE(source.bytes, nullptr);
    ID3DXFont* serif = nullptr;
    ASSERT_EQ(
        D3DXCreateFontA(d3d, 30, 0, FW_NORMAL, 0, TRUE, DEFAULT_CHARSET, 0, 0, 0, "Liberation Serif", &serif),
        D3D_OK);
    RECT rect{0, 0, 200, 60};
    EXPECT_GT(serif->DrawTextW(nullptr, u"Serif", -1, &rect, 0, 0xFFFFFFFF), 0);
    serif->Release();
    // The first removal succeeds and a second of the same handle fails; afterwards the family is
    // gone, and bytes that are not a font are refused with a null handle.
    EXPECT_TRUE(RemoveFontMemResourceEx(handle));
    EXPECT_FALSE(RemoveFontMemResourceEx(handle));
    EXPECT_FALSE(platform::fonts::IsFamilyRegistered("Liberation Serif"));
    EXPECT_EQ(AddFontMemResourceEx("not a font", 10, nullptr, &count), nullptr);
}

TEST_F(FontTextTest, FontAssetsAndFilesRegisterOnce) {
    const core::Guid asset = kbtest::MakeGuid(21);
    assets.Add(asset, core::FourCC("DATA"), ReadFile(kSerifItalic));
    // Registering the same asset twice loads and frees it once, so the repeat does nothing; an
    // unknown asset id returns false.
    EXPECT_TRUE(renderengine::render::RegisterMemoryFont(asset));
    EXPECT_TRUE(renderengine::render::RegisterMemoryFont(asset));
    EXPECT_EQ(assets.loads, 1);
    EXPECT_EQ(assets.frees, 1);
    EXPECT_FALSE(renderengine::render::RegisterMemoryFont(kbtest::MakeGuid(22)));
    renderengine::render::RegisterFontFile(kSerifItalic);
    renderengine::render::RegisterFontFile(kSerifItalic);
    // Two resources, the asset and the file, whose repeated registration is not counted again;
    // UnregisterFonts drops both and the family with them.
    EXPECT_EQ(renderengine::render::FontResourceCount(), 2);
    EXPECT_TRUE(platform::fonts::IsFamilyRegistered("Liberation Serif"));
    renderengine::render::UnregisterFonts();
    EXPECT_EQ(renderengine::render::FontResourceCount(), 0);
    EXPECT_FALSE(platform::fonts::IsFamilyRegistered("Liberation Serif"));
}

} // namespace
