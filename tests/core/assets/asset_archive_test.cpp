// The archive reader over fixtures made by the writer library: every version and packing, the
// order rule, names, metadata, variants, enumeration and the handling of damaged files.

#include "asset_test_support.h"
#include "core/asset_final.h"
#include "core/asset_format.h"
#include "core/fourcc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>

namespace {

using assettest::Bytes;
using assettest::Noise;
using assettest::Plain;
using assettest::Repetitive;
using assettest::TempWorkDir;
using assettest::TraceGuid;
using assettest::WriteArchive;
using core::FourCC;
using core::Guid;
using Blob = std::vector<std::uint8_t>;

// Header versions used by every parameterised test. Only 0x10300 accepts names. CRC checks start
// at 0x10200, and from that version on the header is 28 bytes instead of 20 (see DirEntryAt).
constexpr std::uint32_t kVersions[] = {0x10000, 0x10100, 0x10200, 0x10300};

// Copies the `dataSize` bytes that start at `Data()`, leaving out the block header.
Blob BlockBytes(const core::AssetBlock* block) {
    return Blob(block->Data(), block->Data() + block->dataSize);
}

// Words left out are zero. Guids built from a first word alone differ only in word 0.
Guid G(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0, std::uint32_t d = 0) {
    Guid g;
    g.w[0] = a;
    g.w[1] = b;
    g.w[2] = c;
    g.w[3] = d;
    return g;
}

// The fixture every round trip uses: a texture with metadata, a scrambled 'DATA' file, a
// variant entry, all named when the version has names.
struct Fixture {
    Blob texture = Repetitive(9000);
    Blob dataFile =
        Bytes("<menu name=\"main\">the data file text, long enough to be found in the file</menu>");
    Blob variantA = Noise(300, 11);
    Blob variantB = Repetitive(2000);
    Blob metaInfo = Bytes("info bytes");
    Blob metaSize = {1, 2, 3, 4};
    Guid texGuid = G(0x100, 1, 2, 3);
    Guid dataGuid = G(0x200, 1, 2, 3);
    Guid variantGuid = G(0x300, 1, 2, 3);

    // The texture carries INFO and SIZE metadata. The SAMP entry has no plain bytes, only variants
    // 7 and 0x20 and a LOOP item. Names end in '#' and are set only when `named`, because the
    // writer refuses a name below 0x10300 (see RefusesAmbiguousEntries).
    std::vector<tools::AstEntrySource> Entries(bool named) const {
        tools::AstEntrySource tex = Plain(texGuid, FourCC("TEX"), texture);
        tex.meta = {{FourCC("INFO"), metaInfo}, {FourCC("SIZE"), metaSize}};
        tools::AstEntrySource data = Plain(dataGuid, FourCC("DATA"), dataFile);
        tools::AstEntrySource var = Plain(variantGuid, FourCC("SAMP"), {});
        var.variants = {{7, variantA}, {0x20, variantB}};
        var.meta = {{FourCC("LOOP"), Bytes("yes")}};
        if (named) {
            tex.name = "tex/floor#";
            data.name = "menu.xml#";
            var.name = "snd/coin#";
        }
        return {tex, data, var};
    }
};

// Instantiated below over 4 versions × 3 packings, 12 runs in all. Each run writes one archive
// into a fresh temporary folder and opens it.
class ArchiveRoundTrip : public ::testing::TestWithParam<std::tuple<std::uint32_t, tools::AstPacking>> {
protected:
    void SetUp() override {
        options_.version = std::get<0>(GetParam());
        options_.packing = std::get<1>(GetParam());
        // Only the newest of the four versions can hold names.
        named_ = options_.version >= 0x10300;
        WriteArchive(dir_.File("one.ast"), options_, fixture_.Entries(named_));
        // The pattern "*.ast" opens every matching archive in the folder; the other arguments are
        // zero.
        assets_.Open(nullptr, dir_.File("*.ast").c_str(), 0, 0, 0);
    }

    TempWorkDir dir_;
    Fixture fixture_;
    tools::AstWriteOptions options_;
    bool named_ = false;
    core::CAssetAST assets_;
};

// Plain entries come back with a 0x24-byte (36) header, their guid and type, and variant 0.
TEST_P(ArchiveRoundTrip, PlainEntriesComeBackWithTheirHeader) {
    for (const auto& [guid, type, bytes] :
         {std::tuple{fixture_.texGuid, FourCC("TEX"), fixture_.texture},
          std::tuple{fixture_.dataGuid, FourCC("DATA"), fixture_.dataFile}}) {
        core::AssetBlock* block = assets_.Load(guid, type);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->headerSize, 0x24u);
        EXPECT_EQ(block->guid, guid);
        EXPECT_EQ(block->type, type);
        EXPECT_EQ(block->variant, 0u);
        EXPECT_EQ(BlockBytes(block), bytes);
    }
}

// Variant 0 returns whichever variant is loaded. An unknown id gives null, and GetVariants lists
// the ids in the order they were written.
TEST_P(ArchiveRoundTrip, VariantsLoadByIdAndReplaceEachOther) {
    core::AssetBlock* a = assets_.LoadVariant(fixture_.variantGuid, FourCC("SAMP"), 7);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->variant, 7u);
    EXPECT_EQ(BlockBytes(a), fixture_.variantA);
    // Variant 0 asks for "whatever is loaded".
    EXPECT_EQ(assets_.LoadVariant(fixture_.variantGuid, FourCC("SAMP"), 0), a);
    core::AssetBlock* b = assets_.LoadVariant(fixture_.variantGuid, FourCC("SAMP"), 0x20);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->variant, 0x20u);
    EXPECT_EQ(BlockBytes(b), fixture_.variantB);
    EXPECT_EQ(assets_.LoadVariant(fixture_.variantGuid, FourCC("SAMP"), 99), nullptr) << "unknown variant";
    EXPECT_EQ(assets_.GetVariants(fixture_.variantGuid), (std::vector<std::uint32_t>{7, 0x20}));
}

// FindMeta returns the item's bytes and writes their length through `size`. It gives null for an
// unknown tag, for an entry without metadata and for an unknown guid.
TEST_P(ArchiveRoundTrip, MetadataItemsAreFound) {
    std::uint32_t size = 0;
    const void* info = assets_.FindMeta(fixture_.texGuid, FourCC("INFO"), &size);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Blob(static_cast<const std::uint8_t*>(info), static_cast<const std::uint8_t*>(info) + size),
              fixture_.metaInfo);
    const void* dims = assets_.FindMeta(fixture_.texGuid, FourCC("SIZE"), &size);
    ASSERT_NE(dims, nullptr);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::memcmp(dims, fixture_.metaSize.data(), 4), 0);
    EXPECT_NE(assets_.FindMeta(fixture_.variantGuid, FourCC("LOOP"), &size), nullptr);
    EXPECT_EQ(assets_.FindMeta(fixture_.texGuid, FourCC("NONE"), &size), nullptr);
    EXPECT_EQ(assets_.FindMeta(fixture_.dataGuid, FourCC("INFO"), &size), nullptr)
        << "entry without metadata";
    EXPECT_EQ(assets_.FindMeta(G(1), FourCC("INFO"), &size), nullptr) << "unknown entry";
}

// With a version below 0x10300 the name lookup fails and GetName is null.
TEST_P(ArchiveRoundTrip, NamesOnlyFromTheNewestVersion) {
    Guid found;
    EXPECT_EQ(assets_.FindByName("menu.xml#", &found), named_);
    if (named_) {
        EXPECT_EQ(found, fixture_.dataGuid);
        EXPECT_STREQ(assets_.GetName(fixture_.texGuid), "tex/floor#");
    } else {
        EXPECT_EQ(assets_.GetName(fixture_.texGuid), nullptr);
    }
}

// The first 40 bytes of the DATA text must not appear in the file under any packing. With Stored
// packing the first 40 texture bytes must appear.
TEST_P(ArchiveRoundTrip, DataEntriesAreScrambledOnDisk) {
    const Blob file = assettest::ReadFileBytes(dir_.File("one.ast"));
    const Blob& text = fixture_.dataFile;
    const bool plainText =
        std::search(file.begin(), file.end(), text.begin(), text.begin() + 40) != file.end();
    EXPECT_FALSE(plainText);
    if (options_.packing == tools::AstPacking::Stored) {
        const Blob& tex = fixture_.texture;
        EXPECT_NE(std::search(file.begin(), file.end(), tex.begin(), tex.begin() + 40), file.end())
            << "a stored texture is kept as it is";
    }
}

INSTANTIATE_TEST_SUITE_P(VersionsAndPacking, ArchiveRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kVersions),
                                            ::testing::Values(tools::AstPacking::Stored,
                                                              tools::AstPacking::Lz,
                                                              tools::AstPacking::Auto)));

// Write puts one archive in the fixture's folder with the given order and version (0x10300 unless
// given). Open opens every "*.ast" there.
class AssetManager : public ::testing::Test {
protected:
    void Open() { assets_.Open(nullptr, dir_.File("*.ast").c_str(), 0, 0, 0); }
    void Write(const std::string& name, std::uint32_t order, std::vector<tools::AstEntrySource> entries,
               std::uint32_t version = 0x10300) {
        tools::AstWriteOptions options;
        options.version = version;
        options.order = order;
        WriteArchive(dir_.File(name), options, std::move(entries));
    }

    TempWorkDir dir_;
    core::CAssetAST assets_;
};

// Two archives hold the same guid with different bytes. The higher order wins: 2 over 1 from
// either file, and on a tie (3 and 3) the entry of b.ast wins. Each case uses its own folder so
// the archives of earlier cases are not opened.
TEST_F(AssetManager, HigherOrderWinsWhateverTheFileOrder) {
    const Guid g = G(5);
    struct Case {
        std::uint32_t firstOrder, secondOrder;
        const char* expected;
    };
    for (const Case c : {Case{2, 1, "first"}, Case{1, 2, "second"}, Case{3, 3, "second"}}) {
        TempWorkDir dir;
        tools::AstWriteOptions options;
        options.order = c.firstOrder;
        WriteArchive(dir.File("a.ast"), options, {Plain(g, FourCC("DATA"), Bytes("first"))});
        options.order = c.secondOrder;
        WriteArchive(dir.File("b.ast"), options, {Plain(g, FourCC("DATA"), Bytes("second"))});
        core::CAssetAST assets;
        assets.Open(nullptr, dir.File("*.ast").c_str(), 0, 0, 0);
        // Type 0 accepts the entry whatever its type.
        core::AssetBlock* block = assets.Load(g, 0);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(BlockBytes(block), Bytes(c.expected)) << c.firstOrder << " then " << c.secondOrder;
    }
}

// a.ast and b.AST open but c.bin does not. The second Open is ignored, so d.ast's guid stays
// unknown and two archives are counted.
TEST_F(AssetManager, OnlyMatchingFilesOpenAndASecondOpenDoesNothing) {
    Write("a.ast", 0, {Plain(G(1), FourCC("DATA"), Bytes("a"))});
    Write("b.AST", 0, {Plain(G(2), FourCC("DATA"), Bytes("b"))});
    Write("c.bin", 0, {Plain(G(3), FourCC("DATA"), Bytes("c"))});
    Open();
    EXPECT_TRUE(assets_.Exists(G(1)));
    EXPECT_TRUE(assets_.Exists(G(2))) << "the extension matches without regard to case";
    EXPECT_FALSE(assets_.Exists(G(3)));
    Write("d.ast", 0, {Plain(G(4), FourCC("DATA"), Bytes("d"))});
    Open();
    EXPECT_FALSE(assets_.Exists(G(4)));
    EXPECT_EQ(assets_.ArchiveCount(), 2u);
}

// A type that differs refuses the load only while the entry is not loaded. Once loaded, the same
// call with SAMP returns the MP3 block, and an unknown guid has type 0.
TEST_F(AssetManager, TypeIsCheckedOnlyBeforeLoading) {
    Write("a.ast", 0, {Plain(G(1), FourCC("MP3"), Bytes("music"))});
    Open();
    EXPECT_EQ(assets_.Load(G(1), FourCC("SAMP")), nullptr);
    core::AssetBlock* block = assets_.Load(G(1), FourCC("MP3"));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(assets_.Load(G(1), FourCC("SAMP")), block);
    EXPECT_EQ(assets_.GetType(G(1)), FourCC("MP3"));
    EXPECT_EQ(assets_.GetType(G(2)), 0u);
}

// Lookups are case-insensitive prefixes of the stored names. When several names match, the lowest
// guid wins, with word 3 deciding here. "menu" matches Menu.xml# (word 3 = 2) and menus#main.xml#
// (word 3 = 1), so G(1, 0, 0, 1) wins. The empty query also picks word 3 = 1.
TEST_F(AssetManager, FindByNameMatchesCaseInsensitivePrefixesInGuidOrder) {
    // Guid order: word 3 decides.
    Write("a.ast", 0,
          {[] {
               auto e = Plain(G(9, 0, 0, 2), FourCC("DATA"), Bytes("x"));
               e.name = "Menu.xml#";
               return e;
           }(),
           [] {
               auto e = Plain(G(1, 0, 0, 1), FourCC("DATA"), Bytes("y"));
               e.name = "menus#main.xml#";
               return e;
           }(),
           [] {
               auto e = Plain(G(5, 0, 0, 3), FourCC("TEX"), Bytes("z"));
               e.name = "levels.xml#";
               return e;
           }()});
    Open();
    struct Case {
        const char* query;
        bool found;
        Guid guid;
    };
    const Case cases[] = {
        {"menu", true, G(1, 0, 0, 1)},        // both Menu.xml# and menus#... match: first in guid order
        {"MENU.XML", true, G(9, 0, 0, 2)},    // prefix, either case
        {"menu.xml#", true, G(9, 0, 0, 2)},   // the full name
        {"menu.xml#x", false, Guid{}},        // longer than the name
        {"levels.xml#", true, G(5, 0, 0, 3)}, // any type
        {"", true, G(1, 0, 0, 1)},            // the empty query matches every name
        {"objects.xml#", false, Guid{}},
    };
    for (const Case& c : cases) {
        Guid found;
        EXPECT_EQ(assets_.FindByName(c.query, &found), c.found) << c.query;
        if (c.found) {
            EXPECT_EQ(found, c.guid) << c.query;
        }
    }
}

// Entry i + 1 gets types[i], so word 3 tells which type came back. Expected: type 0 gives all
// eight. TEX gives words 1 and 2, so ATEX matches too, while ATEX gives only 2. AM* gives 3 to 6
// but not AMZ (7). FONT gives nothing.
TEST_F(AssetManager, EnumerateFiltersByTypeWithWildcards) {
    const std::uint32_t types[] = {FourCC("TEX"), FourCC("ATEX"), FourCC("AMR"), FourCC("AMB"),
                                   FourCC("AMX"), FourCC("AMT"),  FourCC("AMZ"), FourCC("DATA")};
    std::vector<tools::AstEntrySource> entries;
    for (std::uint32_t i = 0; i < std::size(types); ++i) {
        entries.push_back(Plain(G(0, 0, 0, i + 1), types[i], Bytes("e")));
    }
    Write("a.ast", 0, entries);
    Open();
    struct Case {
        std::uint32_t type;
        std::vector<std::uint32_t> words;
    };
    const Case cases[] = {
        {0, {1, 2, 3, 4, 5, 6, 7, 8}}, {FourCC("TEX"), {1, 2}}, {FourCC("ATEX"), {2}},
        {FourCC("AM*"), {3, 4, 5, 6}}, {FourCC("DATA"), {8}},   {FourCC("FONT"), {}},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> seen;
        int started = 0;
        Guid g;
        // `started` is the cursor, starting at 0; once Enumerate returns false it keeps returning
        // false.
        while (assets_.Enumerate(&started, &g, c.type)) {
            seen.push_back(g.w[3]);
        }
        EXPECT_EQ(seen, c.words) << std::hex << c.type;
        EXPECT_FALSE(assets_.Enumerate(&started, &g, c.type)) << "stays at the end";
    }
}

// The trace below lists what happens, in order. Two locks give count 2, so Free refuses with a
// trace. Two unlocks bring it to 0, and a third traces "already unlocked" and stays 0. Free,
// Unlock and Lock of the unloaded G(2) do nothing, apart from Free's "not loaded" trace. FreeBlock
// frees G(1) at count 0, so a later Free traces "not loaded".
TEST_F(AssetManager, LockAndFreeRules) {
    Write("a.ast", 0, {Plain(G(1), FourCC("DATA"), Bytes("one")), Plain(G(2), FourCC("DATA"), Bytes("two"))});
    Open();
    core::AssetBlock* one = assets_.Load(G(1), 0);
    ASSERT_NE(one, nullptr);
    assets_.LockBlock(one);
    assets_.Lock(G(1));
    EXPECT_EQ(assets_.GetLockCountBlock(one), 2);
    assets_.Free(G(1));
    EXPECT_EQ(assets_.GetLockCount(G(1)), 2) << "a locked asset stays loaded";
    assets_.Unlock(G(1));
    assets_.UnlockBlock(one);
    assets_.Unlock(G(1));
    EXPECT_EQ(assets_.GetLockCount(G(1)), 0) << "never below 0";
    assets_.Free(G(2));
    assets_.Unlock(G(2)); // not loaded: nothing
    assets_.Lock(G(2));
    EXPECT_EQ(assets_.GetLockCount(G(2)), 0);
    assets_.FreeBlock(one);
    EXPECT_EQ(assets_.GetLockCount(G(1)), 0);
    assets_.Free(G(1));

    const std::string g1 = TraceGuid(G(1));
    const std::string expected = "assetFree: Can't free locked GUID " + g1 + " (count 2)\n" +
                                 "assetUnlock: GUID " + g1 + " already unlocked\n" + "assetFree: GUID " +
                                 TraceGuid(G(2)) + " not loaded\n" + "assetFree: GUID " + g1 +
                                 " not loaded\n";
    EXPECT_EQ(dir_.TraceText(), expected);
}

// Entries 1 to 4 are loaded, G(3) is locked and G(50) is a block not owned by the manager. The
// keep list holds G(1) and the unknown G(77). Only G(2) and G(4) should be freed, and nothing is
// traced.
TEST_F(AssetManager, FreeAllExceptKeepsTheListedAndTheLocked) {
    std::vector<tools::AstEntrySource> entries;
    for (std::uint32_t i = 1; i <= 4; ++i) {
        entries.push_back(Plain(G(i), FourCC("DATA"), Bytes("x")));
    }
    Write("a.ast", 0, entries);
    Open();
    for (std::uint32_t i = 1; i <= 4; ++i) {
        ASSERT_NE(assets_.Load(G(i), 0), nullptr);
    }
    assets_.Lock(G(3));
    // The empty block is registered with `false`, so the manager holds the caller's block itself.
    core::AssetBlock generated{};
    assets_.Gen(G(50), &generated, false); // not owned: never freed by the manager
    const Guid keep[] = {G(1), G(77)};
    assets_.FreeAllExcept(2, keep);
    EXPECT_EQ(assets_.GetLockCount(G(1)), 0) << "the extra lock is taken off again";
    // Lock counts only loaded entries, so it tells without loading again.
    assets_.Lock(G(1));
    EXPECT_EQ(assets_.GetLockCount(G(1)), 1) << "the listed entry stays loaded";
    assets_.Unlock(G(1));
    EXPECT_EQ(assets_.GetLockCount(G(3)), 1);
    EXPECT_TRUE(assets_.Exists(G(50)));
    EXPECT_EQ(dir_.TraceText(), "");
    assets_.Free(G(2));
    EXPECT_NE(dir_.TraceText().find("assetFree: GUID " + TraceGuid(G(2)) + " not loaded"), std::string::npos);
    assets_.Free(G(50));
}

// The data follows the header in the same struct, so a dataSize of 4 covers the array. With `true`
// the manager keeps its own copy under the guid. With `false` it registers the caller's header
// itself and writes the guid into it, unless the guid is locked, which is refused with a trace.
TEST_F(AssetManager, GenRegistersCallerBlocks) {
    Open();
    struct {
        core::AssetBlock header;
        std::uint8_t data[4] = {9, 8, 7, 6};
    } made;
    made.header.type = FourCC("TEX");
    made.header.dataSize = 4;
    assets_.Gen(G(7), &made.header, true);
    core::AssetBlock* copy = assets_.Load(G(7), 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &made.header);
    EXPECT_EQ(copy->guid, G(7));
    EXPECT_EQ(BlockBytes(copy), (Blob{9, 8, 7, 6}));
    EXPECT_EQ(assets_.GetType(G(7)), FourCC("TEX"));
    assets_.Lock(G(7));
    assets_.Gen(G(7), &made.header, false);
    EXPECT_EQ(assets_.Load(G(7), 0), copy) << "a locked block is not replaced";
    assets_.Unlock(G(7));
    assets_.Gen(G(7), &made.header, false);
    EXPECT_EQ(assets_.Load(G(7), 0), &made.header);
    EXPECT_EQ(made.header.guid, G(7));
    assets_.Free(G(7));
    EXPECT_EQ(dir_.TraceText(), "assetGen: Can't re-gen locked GUID " + TraceGuid(G(7)) + " (count 1)\n");
}

// Damage: each case spoils one archive; a second, healthy archive must be untouched by it.
class DamagedArchive : public AssetManager {
protected:
    // A healthy archive sorts after "a.ast" by name. Every damage case must leave its entry
    // loadable.
    void SetUp() override { Write("z-healthy.ast", 0, {Plain(G(0xAA), FourCC("DATA"), Bytes("healthy"))}); }
    // Writes the damaged archive "a.ast" from `bytes` and opens both.
    void OpenWith(const Blob& bytes) {
        // Writes the damaged bytes as a.ast and opens it together with the healthy archive; the
        // healthy entry must still load with its bytes.
        assettest::WriteFileBytes(dir_.File("a.ast"), bytes);
        Open();
        core::AssetBlock* healthy = assets_.Load(G(0xAA), 0);
        ASSERT_NE(healthy, nullptr);
        EXPECT_EQ(BlockBytes(healthy), Bytes("healthy"));
    }
    // Builds an archive in memory, Lz-packed unless told otherwise; every entry must be accepted.
    static Blob Build(std::uint32_t version, std::vector<tools::AstEntrySource> entries,
                      tools::AstPacking packing = tools::AstPacking::Lz) {
        tools::AstWriteOptions options;
        options.version = version;
        options.packing = packing;
        tools::AstWriter writer(options);
        for (auto& e : entries) {
            EXPECT_TRUE(writer.Add(std::move(e), nullptr));
        }
        return writer.Build();
    }
    // The directory starts right after the header (28 bytes from 0x10200, else 20) and holds
    // 36-byte entries, copied raw.
    static core::AstDirEntry DirEntryAt(const Blob& file, std::uint32_t version, std::size_t index) {
        core::AstDirEntry entry;
        std::memcpy(&entry, file.data() + (version >= 0x10200 ? 28 : 20) + index * 36, 36);
        return entry;
    }
};

// With Stored packing a flipped data byte still unpacks, so only the CRC can catch it. Below
// 0x10200 the block loads anyway. From 0x10200 on it is null, and the trace starts with the
// entry's damage line and ends with the DAMAGED notice.
TEST_F(DamagedArchive, CrcMismatchIsReportedFromVersion0x10200) {
    for (std::uint32_t version : kVersions) {
        TempWorkDir dir;
        Blob file = Build(version, {Plain(G(1), FourCC("TEX"), Repetitive(500))}, tools::AstPacking::Stored);
        const core::AstDirEntry entry = DirEntryAt(file, version, 0);
        file[entry.dataOffset + 10] ^= 0x55; // a stored byte: unpacks fine, only the CRC can tell
        assettest::WriteFileBytes(dir.File("a.ast"), file);
        core::CAssetAST assets;
        assets.Open(nullptr, dir.File("a.ast").c_str(), 0, 0, 0);
        core::AssetBlock* block = assets.Load(G(1), 0);
        if (version < 0x10200) {
            EXPECT_NE(block, nullptr) << std::hex << version << ": no CRC check";
            continue;
        }
        EXPECT_EQ(block, nullptr);
        const std::string trace = dir.TraceText();
        EXPECT_EQ(trace.rfind("assetLoad: entry " + TraceGuid(G(1)) + " is damaged (CRC ", 0), 0u) << trace;
        EXPECT_NE(trace.find(") - AST file is DAMAGED!\n"), std::string::npos) << trace;
    }
}

// The four bytes at +8 of the entry's data are read as the variant's offset, and one byte 20 bytes
// past it is flipped. The trace names the variant in eight hex digits.
TEST_F(DamagedArchive, VariantCrcMismatchNamesTheVariant) {
    tools::AstEntrySource e = Plain(G(1), FourCC("SAMP"), {});
    e.variants = {{3, Noise(100, 1)}};
    Blob file = Build(0x10300, {e}, tools::AstPacking::Stored);
    const core::AstDirEntry entry = DirEntryAt(file, 0x10300, 0);
    std::uint32_t variantOffset;
    std::memcpy(&variantOffset, file.data() + entry.dataOffset + 8, 4);
    file[variantOffset + 20] ^= 1;
    OpenWith(file);
    EXPECT_EQ(assets_.LoadVariant(G(1), 0, 3), nullptr);
    const std::string trace = dir_.TraceText();
    EXPECT_EQ(trace.rfind("assetLoad: entry " + TraceGuid(G(1)) + " (variant 00000003) is damaged (CRC ", 0),
              0u)
        << trace;
}

// The first five packed bytes are kept and all later ones overwritten.
TEST_F(DamagedArchive, BadTokenStreamWithoutCrcGivesNullAndATrace) {
    // Version 0x10100 has no CRC: a reference reaching before the start must be caught by the unpacker.
    Blob file = Build(0x10100, {Plain(G(1), FourCC("TEX"), Repetitive(3000))});
    const core::AstDirEntry entry = DirEntryAt(file, 0x10100, 0);
    for (std::uint32_t i = 5; i < entry.packedSize; ++i) {
        file[entry.dataOffset + i] = 0xFF; // every token a reference of distance 4095
    }
    OpenWith(file);
    EXPECT_EQ(assets_.Load(G(1), 0), nullptr);
    EXPECT_NE(dir_.TraceText().find("assetLoad: entry " + TraceGuid(G(1)) + " is damaged"),
              std::string::npos);
}

// The directory of a 0x10100 archive starts at 20, and inside the entry 20 is the data offset, 24
// the packed size and 28 the unpacked size. Each bad value still leaves the entry listed, but its
// load gives null.
TEST_F(DamagedArchive, SizesThatDisagreeAreRefused) {
    struct Case {
        const char* what;
        std::size_t field; // byte offset inside the directory entry
        std::uint32_t value;
    };
    const Case cases[] = {
        {"unpacked size other than the blob's", 28, 2999},
        {"unpacked size beyond what the blob can hold", 28, 0x7FFFFFF0},
        {"packed size beyond the file", 24, 0xFFFFFFF0},
        {"data offset beyond the file", 20, 0xFFFFFFF0},
        {"data offset inside the header", 20, 2},
    };
    for (const Case& c : cases) {
        TempWorkDir dir;
        Blob file = Build(0x10100, {Plain(G(1), FourCC("TEX"), Repetitive(3000))});
        std::memcpy(file.data() + 20 + c.field, &c.value, 4);
        assettest::WriteFileBytes(dir.File("a.ast"), file);
        core::CAssetAST assets;
        assets.Open(nullptr, dir.File("a.ast").c_str(), 0, 0, 0);
        EXPECT_TRUE(assets.Exists(G(1))) << c.what;
        EXPECT_EQ(assets.Load(G(1), 0), nullptr) << c.what;
    }
}

// Both cases change the entry count at header offset 24. The first claims 3 and cuts the file to
// 28 + 72 + 10 = 110 bytes; (110 − 28) / 36 leaves room for 2. The second sets all four bytes,
// 0xFFFFFFFF, in a 1 GiB file: (2^30 − 28) / 36 = 29826161. Either way no entry or name is kept
// and the trace starts "assetOpen: ".
TEST_F(DamagedArchive, DirectoryLongerThanTheFileIsRefusedWhole) {
    const Blob good =
        Build(0x10300, {Plain("a#", FourCC("DATA"), Bytes("1")), Plain("b#", FourCC("DATA"), Bytes("2"))});
    struct Case {
        const char* what;
        std::uint8_t countByte; // the top or bottom byte of the count at offset 24
        std::uint64_t fileSize;
        const char* trace;
    };
    const Case cases[] = {
        {"a third entry claimed, the file cut inside it", 3, 28 + 2 * 36 + 10,
         "(3 directory entries, room for 2)"},
        // Sparse: the size costs no disk, and reading 29 million entries of zeros would take seconds.
        {"count 0xFFFFFFFF in a 1 GiB file", 0xFF, std::uint64_t{1} << 30,
         "(4294967295 directory entries, room for 29826161)"},
    };
    for (const Case& c : cases) {
        TempWorkDir dir;
        Blob file = good;
        if (c.countByte == 0xFF) {
            std::memset(file.data() + 24, 0xFF, 4);
        } else {
            file[24] = c.countByte;
        }
        // Cuts the file only when it is longer than the case's size; resize_file then extends it
        // to exactly that size.
        file.resize(std::min<std::uint64_t>(file.size(), c.fileSize));
        assettest::WriteFileBytes(dir.File("a.ast"), file);
        std::filesystem::resize_file(dir.File("a.ast"), c.fileSize);
        core::CAssetAST assets;
        assets.Open(nullptr, dir.File("a.ast").c_str(), 0, 0, 0);
        EXPECT_FALSE(assets.Exists(tools::GuidFromName("a#"))) << c.what << ": no entry is listed";
        Guid found;
        EXPECT_FALSE(assets.FindByName("a#", &found)) << c.what;
        const std::string trace = dir.TraceText();
        EXPECT_EQ(trace.rfind("assetOpen: ", 0), 0u) << trace;
        EXPECT_NE(trace.find(std::string(c.trace) + " - AST file is DAMAGED!\n"), std::string::npos) << trace;
    }
}

// An empty file, a wrong first byte, a changed version byte or a header cut to 20 bytes all skip
// the file: no archive is counted and no entry is known.
TEST_F(DamagedArchive, BadHeadersSkipTheFile) {
    const Blob good = Build(0x10300, {Plain(G(1), FourCC("DATA"), Bytes("1"))});
    struct Case {
        const char* what;
        Blob bytes;
    };
    Blob badMagic = good;
    badMagic[0] = 'X';
    Blob badVersion = good;
    badVersion[9] = 0x05;
    const Case cases[] = {
        {"empty file", {}},
        {"wrong magic", badMagic},
        {"unknown version", badVersion},
        {"header cut", Blob(good.begin(), good.begin() + 20)},
    };
    for (const Case& c : cases) {
        TempWorkDir dir;
        assettest::WriteFileBytes(dir.File("a.ast"), c.bytes);
        core::CAssetAST assets;
        assets.Open(nullptr, dir.File("a.ast").c_str(), 0, 0, 0);
        EXPECT_EQ(assets.ArchiveCount(), 0u) << c.what;
        EXPECT_FALSE(assets.Exists(G(1))) << c.what;
    }
}

// Offsets after the one directory entry at 64: +4 metadata unpacked size, +8 metadata offset, +12
// name count, +16 and +20 name table packed and unpacked sizes. The last two cases damage the
// metadata block itself. The entry must load every time. Broken metadata loses only FindMeta, a
// broken name table loses only FindByName, and the two oversized counts lose neither.
TEST_F(DamagedArchive, BrokenMetadataOrNamesKeepTheDirectory) {
    auto entry = [] {
        auto e = Plain("tex#", FourCC("TEX"), Bytes("pixels"));
        e.meta = {{FourCC("INFO"), Bytes("meta")}};
        return e;
    };
    const Blob good = Build(0x10300, {entry()}, tools::AstPacking::Stored);
    // Header 28 bytes, one entry, then metadata sizes and offset, then the name table header.
    const std::size_t metaHead = 28 + 36;
    std::uint32_t metaOffset;
    std::memcpy(&metaOffset, good.data() + metaHead + 8, 4);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool meta, names;
    };
    const Case cases[] = {
        {"metadata unpacked size wrong", metaHead + 4, 999, false, true},
        {"metadata offset beyond the file", metaHead + 8, 0xFFFFFF00, false, true},
        {"name table packed size beyond the file", metaHead + 16, 0x7FFFFFFF, true, false},
        {"name table unpacked size wrong", metaHead + 20, 3, true, false},
        {"name count too large", metaHead + 12, 1000, true, true},
        {"metadata table count too large", metaOffset + 5, 0x10000000, true, true},
        {"metadata item beyond the block", metaOffset + 5 + 8, 0xFFFFFF00, false, true},
    };
    for (const Case& c : cases) {
        TempWorkDir dir;
        Blob file = good;
        std::memcpy(file.data() + c.at, &c.value, 4);
        assettest::WriteFileBytes(dir.File("a.ast"), file);
        core::CAssetAST assets;
        assets.Open(nullptr, dir.File("a.ast").c_str(), 0, 0, 0);
        const Guid g = tools::GuidFromName("tex#");
        ASSERT_NE(assets.Load(g, 0), nullptr) << c.what;
        std::uint32_t size = 0;
        EXPECT_EQ(assets.FindMeta(g, FourCC("INFO"), &size) != nullptr, c.meta) << c.what;
        Guid found;
        EXPECT_EQ(assets.FindByName("tex#", &found), c.names) << c.what;
    }
}

// The presence of assetdev.cfg turns dev mode on. When the manager is destroyed at the end of the
// inner block, assetload.dat is rewritten. The old readable guid is kept and the unreadable line
// dropped. Each guid loaded is recorded once, even an unknown one. The list is sorted by word 3
// first: 1, 2, 3, 5.
TEST(AssetDevMode, RecordsLoadsIntoAssetloadDat) {
    TempWorkDir dir;
    WriteArchive(
        dir.File("a.ast"), {},
        {Plain(G(1, 0, 0, 2), FourCC("DATA"), Bytes("1")), Plain(G(2, 0, 0, 1), FourCC("DATA"), Bytes("2"))});
    assettest::WriteFileBytes(dir.File("assetdev.cfg"), {});
    assettest::WriteFileBytes(dir.File("assetload.dat"),
                              Bytes("00000009-00000000-00000000-00000005\nnot a guid\n"));
    {
        core::CAssetAST assets;
        assets.Open(nullptr, dir.File("*.ast").c_str(), 0, 0, 0);
        EXPECT_TRUE(assets.IsDevMode());
        assets.Load(G(1, 0, 0, 2), 0);
        assets.Load(G(2, 0, 0, 1), 0);
        assets.Load(G(2, 0, 0, 1), 0); // loaded already: not recorded again
        assets.Load(G(3, 0, 0, 3), 0); // unknown, still recorded
    }
    const Blob record = assettest::ReadFileBytes(dir.File("assetload.dat"));
    EXPECT_EQ(std::string(record.begin(), record.end()), "00000002-00000000-00000000-00000001\n"
                                                         "00000001-00000000-00000000-00000002\n"
                                                         "00000003-00000000-00000000-00000003\n"
                                                         "00000009-00000000-00000000-00000005\n");
}

// Without the config file, dev mode stays off and a load creates no assetload.dat.
TEST(AssetDevMode, OffWithoutTheConfigFile) {
    TempWorkDir dir;
    {
        core::CAssetAST assets;
        EXPECT_FALSE(assets.IsDevMode());
        assets.Load(G(1), 0);
    }
    EXPECT_FALSE(assettest::FileExists(dir.File("assetload.dat")));
}

// With assetdbg.cfg present, each block made is written as "<guid>.bin", with " <variant id>"
// added for a variant. The file holds an 8-byte head with the type in bytes 0–3 and the data size
// at byte 4, then the data: 8 + 2 = 10 bytes for the variant.
TEST(AssetDump, WritesEveryMadeBlock) {
    TempWorkDir dir;
    auto var = Plain(G(0xC), FourCC("SAMP"), {});
    var.variants = {{0x21, Bytes("vv")}};
    WriteArchive(dir.File("a.ast"), {}, {Plain(G(0xB, 1, 2, 3), FourCC("TEX"), Bytes("tex!")), var});
    assettest::WriteFileBytes(dir.File("assetdbg.cfg"), {});
    core::CAssetAST assets;
    assets.Open(nullptr, dir.File("*.ast").c_str(), 0, 0, 0);
    ASSERT_NE(assets.Load(G(0xB, 1, 2, 3), 0), nullptr);
    ASSERT_NE(assets.LoadVariant(G(0xC), 0, 0x21), nullptr);
    const Blob plain = assettest::ReadFileBytes(dir.File("0000000b-00000001-00000002-00000003.bin"));
    const std::uint32_t tex = FourCC("TEX");
    Blob expected(8);
    std::memcpy(expected.data(), &tex, 4);
    expected[4] = 4;
    for (char c : std::string("tex!")) {
        expected.push_back(static_cast<std::uint8_t>(c));
    }
    EXPECT_EQ(plain, expected);
    const Blob variant =
        assettest::ReadFileBytes(dir.File("0000000c-00000000-00000000-00000000 00000021.bin"));
    ASSERT_EQ(variant.size(), 10u);
    EXPECT_EQ(variant[4], 2);
}

// Every case holds at least one entry the writer must refuse, with a non-empty error message.
TEST(AstWriter, RefusesAmbiguousEntries) {
    struct Case {
        const char* what;
        std::vector<tools::AstEntrySource> entries;
        std::uint32_t version;
    };
    auto named = [](const char* name) { return Plain(name, FourCC("DATA"), Bytes("x")); };
    auto nullGuid = Plain(Guid{}, FourCC("DATA"), Bytes("x"));
    auto repeatedVariant = Plain(G(1), FourCC("SAMP"), {});
    repeatedVariant.variants = {{1, Bytes("a")}, {1, Bytes("b")}};
    const Case cases[] = {
        {"a name is a prefix of another", {named("menu.xml"), named("menu.xml#")}, 0x10300},
        {"prefix ignoring case", {named("Tex/Floor#2"), named("tex/floor#")}, 0x10300},
        {"the same name twice", {named("a#"), named("a#")}, 0x10300},
        {"the same guid twice",
         {Plain(G(1), FourCC("DATA"), Bytes("x")), Plain(G(1), FourCC("TEX"), Bytes("y"))},
         0x10300},
        {"a plain entry without bytes", {Plain(G(1), FourCC("DATA"), {})}, 0x10300},
        {"a null guid", {nullGuid}, 0x10300},
        {"a name in a version without names", {named("a#")}, 0x10200},
        {"a repeated variant id", {repeatedVariant}, 0x10300},
    };
    for (const Case& c : cases) {
        tools::AstWriteOptions options;
        options.version = c.version;
        tools::AstWriter writer(options);
        bool all = true;
        std::string error;
        for (const auto& e : c.entries) {
            // Add comes before `&&` so every entry of a case is still offered after a refusal.
            all = writer.Add(e, &error) && all;
        }
        EXPECT_FALSE(all) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// GuidFromName gives the same guid for the same name and a different one for "menu.xml#2"; even
// the empty name gives a non-null guid.
TEST(AstWriter, NamedGuidsAreStableAndNeverNull) {
    EXPECT_EQ(tools::GuidFromName("menu.xml#"), tools::GuidFromName("menu.xml#"));
    EXPECT_FALSE(tools::GuidFromName("menu.xml#") == tools::GuidFromName("menu.xml#2"));
    EXPECT_FALSE(tools::GuidFromName("").IsNull());
}

} // namespace

namespace {

// Expects that no manager exists at the start; every call then returns null, zero or false, or
// does nothing.
TEST(AssetApi, EveryCallIsHarmlessWithoutAManager) {
    ASSERT_EQ(core::AssetSystem(), nullptr);
    const Guid g = G(1);
    EXPECT_FALSE(core::AssetExists(g));
    EXPECT_EQ(core::assetLoad(g, 0), nullptr);
    core::assetFree(g);
    core::AssetFreeBlock(nullptr);
    core::AssetLock(g);
    core::AssetLockBlock(nullptr);
    core::assetUnlock(g);
    core::AssetUnlockBlock(nullptr);
    EXPECT_EQ(core::AssetGetType(g), 0u);
    EXPECT_EQ(core::AssetGetLockCount(g), 0);
    EXPECT_EQ(core::AssetGetLockCountBlock(nullptr), 0);
    std::uint32_t size = 0;
    EXPECT_EQ(core::AssetFindMeta(g, 1, &size), nullptr);
    Guid found;
    EXPECT_FALSE(core::AssetFindByName("x", &found));
    EXPECT_EQ(core::AssetGetName(g), nullptr);
    core::AssetSystemShutdown();
}

// The second init also returns 0 but keeps the first manager, so only the first folder's guid is
// known. Shutdown with a block still locked must release it and clear the manager.
TEST(AssetApi, OnlyTheFirstInitOpensArchives) {
    TempWorkDir first;
    WriteArchive(first.File("a.ast"), {}, {Plain(G(1), FourCC("DATA"), Bytes("1"))});
    TempWorkDir second;
    WriteArchive(second.File("b.ast"), {}, {Plain(G(2), FourCC("DATA"), Bytes("2"))});
    EXPECT_EQ(core::AssetSystemInit("kestrabol", first.File("*.ast").c_str(), 0, 0, 0), 0);
    core::CAsset* manager = core::AssetSystem();
    EXPECT_EQ(core::AssetSystemInit("kestrabol", second.File("*.ast").c_str(), 0, 0, 0), 0);
    EXPECT_EQ(core::AssetSystem(), manager);
    EXPECT_TRUE(core::AssetExists(G(1)));
    EXPECT_FALSE(core::AssetExists(G(2)));
    core::AssetBlock* block = core::assetLoad(G(1), FourCC("DATA"));
    ASSERT_NE(block, nullptr);
    core::AssetLockBlock(block);
    EXPECT_EQ(core::AssetGetLockCountBlock(block), 1);
    core::AssetSystemShutdown(); // releases locked blocks too (the leak checker would tell)
    EXPECT_EQ(core::AssetSystem(), nullptr);
}

} // namespace
