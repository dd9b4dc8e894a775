// The image decoders: every format and variant read back exactly (JPEG within a few levels), and
// damaged or hostile files refused with a reason before any large allocation.
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/d3dx9.h"
#include "test_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using imagetest::kHeight;
using imagetest::kWidth;

// The largest difference of any channel of any pixel.
int WorstChannel(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    // Compares only as many pixels as the shorter vector holds, so callers check the sizes first.
    // Each pixel is split into its four bytes; for example, 0xFF102030 against 0xFF10202A gives
    // 0x30 - 0x2A = 6.
    int worst = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int d = static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF);
            worst = std::max(worst, std::abs(d));
        }
    }
    return worst;
}

TEST(ImageDecode, ReadsEveryFormatAndVariant) {
    for (const imagetest::GoodImage& image : imagetest::GoodImages()) {
        std::vector<std::uint32_t> pixels;
        UINT width = 0, height = 0;
        bool hasAlpha = false;
        std::string error;
        // ASSERT stops the whole test at the first image that fails to load, with the decoder's
        // error text after the image name.
        ASSERT_TRUE(platform::d3d::LoadImageMemory(image.bytes.data(), image.bytes.size(), pixels, width,
                                                   height, hasAlpha, &error))
            << image.name << ": " << error;
        EXPECT_EQ(width, kWidth) << image.name;
        EXPECT_EQ(height, kHeight) << image.name;
        EXPECT_EQ(hasAlpha, image.hasAlpha) << image.name;
        // The sizes must match before the call below, because WorstChannel ignores pixels past the
        // shorter vector.
        ASSERT_EQ(pixels.size(), image.expected.size()) << image.name;
        // Each image carries its own tolerance, so lossy formats can differ by a few levels per
        // channel.
        EXPECT_LE(WorstChannel(pixels, image.expected), image.tolerance) << image.name;
    }
}

TEST(ImageDecode, RefusesDamagedFilesWithAReason) {
    for (const imagetest::DamagedImage& image : imagetest::DamagedImages()) {
        std::vector<std::uint32_t> pixels;
        UINT width = 0, height = 0;
        bool hasAlpha = false;
        std::string error;
        EXPECT_FALSE(platform::d3d::LoadImageMemory(image.bytes.data(), image.bytes.size(), pixels, width,
                                                    height, hasAlpha, &error))
            << image.name;
        // The error only has to contain the image's reason text. If it does not, find returns npos
        // and the message prints the whole error.
        EXPECT_NE(error.find(image.reason), std::string::npos) << image.name << ": " << error;
        // The vector starts empty, so this checks that a refused file appends no pixels.
        EXPECT_TRUE(pixels.empty()) << image.name;
    }
    std::vector<std::uint32_t> pixels;
    UINT width = 0, height = 0;
    bool hasAlpha = false;
    std::string error;
    // A null buffer with size zero must be refused with exactly this message.
    EXPECT_FALSE(platform::d3d::LoadImageMemory(nullptr, 0, pixels, width, height, hasAlpha, &error));
    EXPECT_EQ(error, "no image data");
}

class ImageTexture : public ::testing::Test {
protected:
    void SetUp() override {
        // The Recording backend is chosen before the Direct3D object and device are created, so
        // both use it. TearDown restores OpenGL for later tests.
        platform::d3d::SetBackend(platform::d3d::Backend::Recording);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS p{};
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &p, &device), D3D_OK);
    }
    void TearDown() override {
        // The device is released before the Direct3D object that created it.
        SafeRelease(device);
        SafeRelease(d3d);
        platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
    }
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

TEST_F(ImageTexture, FromMemoryLoadsOrRefuses) {
    // Depends on entry 3 being a JPEG, as the format check below expects. at() throws if the list
    // is shorter.
    const imagetest::GoodImage good = imagetest::GoodImages().at(3);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(device, good.bytes.data(),
                                                static_cast<UINT>(good.bytes.size()), &texture),
              D3D_OK)
        << good.name;
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, kWidth);
    EXPECT_EQ(desc.Height, kHeight);
    EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8) << "no alpha in a JPEG";
    texture->Release();
    for (const imagetest::DamagedImage& image : imagetest::DamagedImages()) {
        // The pointer is set to a non-null value so the check below proves a failed call writes
        // nullptr.
        texture = reinterpret_cast<IDirect3DTexture9*>(&texture);
        EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device, image.bytes.data(),
                                                    static_cast<UINT>(image.bytes.size()), &texture),
                  D3DERR_NOTAVAILABLE)
            << image.name;
        EXPECT_EQ(texture, nullptr) << image.name;
    }
}

} // namespace
