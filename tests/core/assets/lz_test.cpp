// The blob unpacker against hand-made token streams, and the encoder against the unpacker.

#include "asset_test_support.h"
#include "core/lz_unpack.h"
#include "tools/lib/lz_pack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using assettest::Noise;
using assettest::Repetitive;
using Blob = std::vector<std::uint8_t>;

// A blob header for N and the method, followed by `body`.
Blob MakeBlob(std::uint32_t n, std::uint8_t method, const Blob& body) {
    // Stores N as four little-endian bytes ahead of the method byte, so N = 0x00000103 becomes 03
    // 01 00 00; the method therefore sits at index 4, which is where the packing test below reads
    // it.
    Blob blob = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                 static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24), method};
    blob.insert(blob.end(), body.begin(), body.end());
    return blob;
}

// Unpacks into a buffer of exactly the announced size; -1 and an empty result when damaged.
std::int64_t Unpack(const Blob& blob, Blob* out, std::size_t room) {
    // Filling with 0xCC before each run lets a test tell the bytes the unpacker wrote from the
    // bytes it left alone, as the empty-blob test does.
    out->assign(room, 0xCC);
    return core::AssetUnpackLz(blob.data(), blob.size(), out->data(), out->size());
}

TEST(AssetUnpackLz, EmptyBlobWritesNothing) {
    Blob out;
    // N = 0 with method 2 and no body at all: no flag word is read, the call returns 0 and the
    // four prefilled bytes stay 0xCC.
    EXPECT_EQ(Unpack(MakeBlob(0, 2, {}), &out, 4), 0);
    EXPECT_EQ(out, Blob(4, 0xCC));
}

TEST(AssetUnpackLz, StoredBlobCopiesItsBytes) {
    Blob out;
    // Method 1 keeps the body as it is, so the three bytes after the header are the whole output.
    ASSERT_EQ(Unpack(MakeBlob(3, 1, {'x', 'y', 'z'}), &out, 3), 3);
    EXPECT_EQ(out, (Blob{'x', 'y', 'z'}));
}

TEST(AssetUnpackLz, OverlappingReferenceRepeatsTheLastByte) {
    // Flag 0x0002: literal 'a', then a reference of distance 1, length 2.
    Blob out;
    // The flag word is little-endian with one bit per token, bit 0 for the first; a set bit marks
    // a two-byte reference. The low nibble of the reference's first byte is the length minus one
    // (0x01 gives 2). The second byte gives the distance, with the first byte's high nibble as its
    // top four bits (1 here). Copying from one byte back while writing reads bytes the copy has
    // just produced, so 'a' comes out three times.
    ASSERT_EQ(Unpack(MakeBlob(3, 2, {0x02, 0x00, 'a', 0x01, 0x01}), &out, 3), 3);
    EXPECT_EQ(out, (Blob{'a', 'a', 'a'}));
}

TEST(AssetUnpackLz, ReferenceIsCutAtTheAnnouncedSize) {
    // Literal 'a', then distance 1 with length 16, but only 3 bytes are wanted.
    Blob out;
    // Low nibble 0x0F means length 16; the unpacker stops at N = 3 instead of refusing the
    // overlong copy.
    ASSERT_EQ(Unpack(MakeBlob(3, 2, {0x02, 0x00, 'a', 0x0F, 0x01}), &out, 3), 3);
    EXPECT_EQ(out, (Blob{'a', 'a', 'a'}));
}

TEST(AssetUnpackLz, LongestDistanceAndLength) {
    // 4095 literals, then distance 4095 with length 16 (b0 0xFF, b1 0xFF).
    const Blob head = Noise(4095, 7);
    Blob body;
    // Lays out 18-byte groups: a zero flag word, meaning all literals, followed by up to 16
    // literal bytes.
    for (std::size_t i = 0; i < head.size(); ++i) {
        if (i % 16 == 0) {
            body.push_back(0);
            body.push_back(0);
        }
        body.push_back(head[i]);
    }
    // Token 4096 is the 16th of its group: set bit 15 of the last flag word.
    body[(4095 / 16) * 18 + 1] |= 0x80;
    // 0xFF 0xFF gives length 16 and distance 4095, reaching from output position 4095 back to
    // position 0, so the copy repeats the first 16 literals.
    body.push_back(0xFF);
    body.push_back(0xFF);
    Blob out;
    ASSERT_EQ(Unpack(MakeBlob(4095 + 16, 2, body), &out, 4095 + 16), 4095 + 16);
    Blob expected = head;
    expected.insert(expected.end(), head.begin(), head.begin() + 16);
    EXPECT_EQ(out, expected);
}

TEST(AssetUnpackLz, FlagWordsAtSixteenTokenBoundaries) {
    struct Case {
        std::size_t literals;
    };
    // 15, 16, 17, 32 and 33 sit on either side of the points where a new flag word has to be read.
    for (const Case c : {Case{15}, Case{16}, Case{17}, Case{32}, Case{33}}) {
        const Blob data = Noise(c.literals, static_cast<std::uint32_t>(c.literals));
        Blob body;
        for (std::size_t i = 0; i < data.size(); ++i) {
            if (i % 16 == 0) {
                body.push_back(0);
                body.push_back(0);
            }
            body.push_back(data[i]);
        }
        // The stream ends right after the last token: no spare flag word may be needed.
        Blob out;
        // With 16 literals the body is one flag word and 16 bytes; the unpacker has to stop once N
        // bytes are out rather than fetch a flag word for a 17th token.
        ASSERT_EQ(Unpack(MakeBlob(static_cast<std::uint32_t>(data.size()), 2, body), &out, data.size()),
                  static_cast<std::int64_t>(data.size()))
            << c.literals << " literals";
        EXPECT_EQ(out, data) << c.literals << " literals";
    }
}

TEST(AssetUnpackLz, DamagedBlobsAreRefused) {
    struct Case {
        const char* what;
        Blob blob;
        std::size_t room;
    };
    // Each case cuts the header or the stream at a different point or breaks a reference's bounds:
    // a distance of 0, a distance past the bytes written so far (2 after one literal), and a
    // reference as the first token with nothing behind it to copy.
    const Case cases[] = {
        {"header cut short", {3, 0, 0, 0}, 3},
        {"announced size above the room", MakeBlob(4, 1, {1, 2, 3, 4}), 3},
        {"stored bytes missing", MakeBlob(4, 1, {1, 2}), 4},
        {"flag word missing", MakeBlob(2, 2, {}), 2},
        {"flag word cut", MakeBlob(2, 2, {0x00}), 2},
        {"literal missing", MakeBlob(2, 2, {0x00, 0x00, 'a'}), 2},
        {"reference cut", MakeBlob(3, 2, {0x02, 0x00, 'a', 0x01}), 3},
        {"distance zero", MakeBlob(2, 2, {0x02, 0x00, 'a', 0x00, 0x00}), 2},
        {"distance before the start", MakeBlob(3, 2, {0x02, 0x00, 'a', 0x01, 0x02}), 3},
        {"reference first", MakeBlob(3, 2, {0x01, 0x00, 0x01, 0x01}), 3},
        {"second flag word missing",
         MakeBlob(17, 2,
                  [] {
                      // Sixteen literals fill the first flag word's group, so the 17th announced
                      // byte needs a second flag word that is not there.
                      Blob b = {0, 0};
                      for (int i = 0; i < 16; ++i) {
                          b.push_back('q');
                      }
                      return b;
                  }()),
         17},
    };
    // Every case has to fail with -1, whichever check catches it.
    for (const Case& c : cases) {
        Blob out;
        EXPECT_EQ(Unpack(c.blob, &out, c.room), -1) << c.what;
    }
}

TEST(AssetBlobMaxUnpacked, BoundsWhatAStreamCanProduce) {
    // The densest stream: one literal then references of length 16, distance 1.
    Blob body = {0xFE, 0xFF, 'z'};
    for (int i = 0; i < 15; ++i) {
        body.push_back(0x0F);
        body.push_back(0x01);
    }
    const std::uint32_t n = 1 + 15 * 16;
    const Blob blob = MakeBlob(n, 2, body);
    EXPECT_LE(n, core::AssetBlobMaxUnpacked(blob.size()));
    Blob out;
    EXPECT_EQ(Unpack(blob, &out, n), n);
}

TEST(LzCompress, RoundTripsThroughTheUnpacker) {
    struct Case {
        const char* what;
        Blob data;
    };
    // 4095 noise bytes followed by themselves put every repeat at exactly the longest distance a
    // reference can hold; with a period of 4096 the repeat is one byte out of reach.
    Blob period4095 = Noise(4095, 3);
    period4095.insert(period4095.end(), period4095.begin(), period4095.end());
    Blob period4096 = Noise(4096, 4);
    period4096.insert(period4096.end(), period4096.begin(), period4096.end());
    const Case cases[] = {
        {"one byte", {'k'}},
        {"two bytes", {'k', 'k'}},
        {"run of one byte", Blob(1000, 'a')},
        {"zeros", Blob(70000, 0)},
        {"noise", Noise(20000, 1)},
        {"text", Repetitive(50000)},
        {"repeat at distance 4095", period4095},
        {"repeat just out of reach", period4096},
        {"sixteen literals", Noise(16, 5)},
        {"seventeen literals", Noise(17, 6)},
    };
    for (const Case& c : cases) {
        // Every input goes through all three packings, and each result must unpack back to the
        // input and fit within the bound AssetBlobMaxUnpacked gives for that blob size.
        for (tools::AstPacking packing :
             {tools::AstPacking::Lz, tools::AstPacking::Auto, tools::AstPacking::Stored}) {
            const Blob blob = tools::PackBlob(c.data.data(), c.data.size(), packing);
            Blob out;
            ASSERT_EQ(Unpack(blob, &out, c.data.size()), static_cast<std::int64_t>(c.data.size())) << c.what;
            EXPECT_EQ(out, c.data) << c.what;
            EXPECT_LE(c.data.size(), core::AssetBlobMaxUnpacked(blob.size())) << c.what;
        }
    }
}

TEST(LzCompress, ShrinksRedundantDataAndStoresNoise) {
    const Blob zeros(70000, 0);
    // 70000 zeros must pack below 10000 bytes, and the 50000-byte text below a third of its size.
    EXPECT_LT(tools::LzCompress(zeros.data(), zeros.size()).size(), zeros.size() / 7);
    const Blob text = Repetitive(50000);
    EXPECT_LT(tools::LzCompress(text.data(), text.size()).size(), text.size() / 3);
    const Blob noise = Noise(5000, 9);
    // For noise, Auto picks method 1, read from byte 4 of the blob, which leaves the data plus the
    // 5 header bytes.
    const Blob blob = tools::PackBlob(noise.data(), noise.size(), tools::AstPacking::Auto);
    EXPECT_EQ(blob[4], 1) << "noise is stored, not LZ";
    EXPECT_EQ(blob.size(), noise.size() + 5);
}

} // namespace
