// The astpack manifest: what a line turns into, and the errors it reports with their line.

#include "asset_test_support.h"
#include "core/asset_final.h"
#include "tools/lib/ast_manifest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using assettest::Bytes;
using assettest::TempWorkDir;
using core::FourCC;

// SetUp writes the files the manifests name into the temporary folder. Parse reads manifest text
// with that folder as base and "m" as the name that starts each error, adding entries and settings
// to writer_.
class Manifest : public ::testing::Test {
protected:
    void SetUp() override {
        assettest::WriteFileBytes(dir_.File("menu.xml"), Bytes("<menu/>"));
        assettest::WriteFileBytes(dir_.File("a b.bin"), Bytes("spaced"));
        assettest::WriteFileBytes(dir_.File("v1.bin"), Bytes("one"));
        assettest::WriteFileBytes(dir_.File("v2.bin"), Bytes("two"));
        assettest::WriteFileBytes(dir_.File("info.bin"), Bytes("meta"));
        assettest::WriteFileBytes(dir_.File("empty.bin"), {});
    }
    bool Parse(const std::string& text, std::string* error) {
        return tools::ParseManifest(text, dir_.Path(), "m", &writer_, error);
    }

    TempWorkDir dir_;
    tools::AstWriter writer_;
};

TEST_F(Manifest, EntriesSettingsAndIncludes) {
    // The included file's entry must come after every entry of the main text.
    assettest::WriteFileBytes(dir_.File("more.manifest"), Bytes("v1.bin extra# DATA\n"));
    const std::string text = "# content\n"
                             "version 0x10300\n"
                             "order 2\n"
                             "pack stored\n"
                             "menu.xml menu.xml# DATA meta=INFO:info.bin meta=0x10:info.bin\n"
                             "\"a b.bin\" \"spaced name#\" TEX   # trailing comment\n"
                             "- snd/coin# SAMP variant=1:v1.bin variant=0x20:v2.bin\n"
                             "v2.bin - MP3 guid=1-2-3-abc\n"
                             "include more.manifest\n";
    std::string error;
    ASSERT_TRUE(Parse(text, &error)) << error;
    EXPECT_EQ(writer_.Options().order, 2u);
    EXPECT_EQ(writer_.Options().packing, tools::AstPacking::Stored);
    const auto& entries = writer_.Entries();
    // Four entry lines in the main text plus one from the include; the version, order and pack
    // lines add no entries.
    ASSERT_EQ(entries.size(), 5u);
    // The guid comes from the archive name in the second column, not from the file name.
    EXPECT_EQ(entries[0].guid, tools::GuidFromName("menu.xml#"));
    EXPECT_EQ(entries[0].type, FourCC("DATA"));
    ASSERT_EQ(entries[0].meta.size(), 2u);
    EXPECT_EQ(entries[0].meta[0].id, FourCC("INFO"));
    // A numeric meta id is kept as the number, while a four-letter one goes through FourCC.
    EXPECT_EQ(entries[0].meta[1].id, 0x10u);
    EXPECT_EQ(entries[1].name, "spaced name#");
    EXPECT_EQ(entries[1].data, Bytes("spaced"));
    ASSERT_EQ(entries[2].variants.size(), 2u);
    EXPECT_EQ(entries[2].variants[1].id, 0x20u);
    // A "-" in the name column leaves the name empty, and guid= sets the words directly, the last
    // one read as hex abc.
    EXPECT_EQ(entries[3].name, "");
    EXPECT_EQ(entries[3].guid.w[3], 0xABCu);
    EXPECT_EQ(entries[4].name, "extra#");
}

TEST_F(Manifest, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {"menu.xml menu.xml#\n", "m:1: "},
        {"\n\nmissing.bin x# DATA\n", "m:3: "},
        {"menu.xml x# TOOLONG\n", "m:1: "},
        {"menu.xml x# DATA bogus=1\n", "m:1: "},
        {"menu.xml x# DATA meta=INFO\n", "m:1: "},
        {"menu.xml x# DATA variant=1:v1.bin\n", "m:1: "},
        {"- x# DATA\n", "m:1: "},
        {"menu.xml - DATA\n", "m:1: "},
        {"menu.xml a# DATA\nempty.bin b# DATA\n", "m:2: "},
        {"menu.xml - DATA guid=0-0-0-0\n", "m:1: "},
        {"menu.xml a# DATA\nmenu.xml A#B DATA\n", "m:2: "},
        {"menu.xml a# DATA\nversion 0x10300\n", "m:2: "},
        {"version 0x10400\n", "m:1: "},
        {"version 0x10200\nmenu.xml a# DATA\n", "m:2: "},
        {"pack fast\n", "m:1: "},
        {"\"menu.xml a# DATA\n", "m:1: "},
        {"include nowhere.manifest\n", "m:1: "},
    };
    for (const Case& c : cases) {
        // A fresh writer per case, so entries left from an earlier case can't cause or hide a
        // duplicate error.
        writer_ = tools::AstWriter();
        std::string error;
        EXPECT_FALSE(Parse(c.text, &error)) << c.text;
        // rfind at position 0 matches only at the start, so the location must prefix the error,
        // not merely occur in it.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << " gave: " << error;
    }
}

TEST_F(Manifest, BuiltArchiveReadsBackThroughTheGame) {
    std::string error;
    ASSERT_TRUE(Parse("menu.xml menu.xml# DATA meta=INFO:info.bin\n- snd# SAMP variant=5:v2.bin\n", &error))
        << error;
    ASSERT_TRUE(writer_.WriteFile(dir_.File("out.ast"), &error)) << error;
    core::CAssetAST assets;
    // The written file is read back through the game-side CAssetAST, not through the writer's own
    // state.
    assets.Open(nullptr, dir_.File("out.ast").c_str(), 0, 0, 0);
    core::AssetBlock* menu = assets.Load(tools::GuidFromName("menu.xml#"), FourCC("DATA"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(std::string(menu->Data(), menu->Data() + menu->dataSize), "<menu/>");
    // Variant 5 of "snd#" must give the v2.bin bytes named by variant=5.
    core::AssetBlock* snd = assets.LoadVariant(tools::GuidFromName("snd#"), FourCC("SAMP"), 5);
    ASSERT_NE(snd, nullptr);
    EXPECT_EQ(std::string(snd->Data(), snd->Data() + snd->dataSize), "two");
}

} // namespace
