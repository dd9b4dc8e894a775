// Ogg Vorbis tracks decoded from memory: lengths, a full decode against the source, refused and
// damaged data, and the memory callbacks' bounds.

#include <gtest/gtest.h>

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "sound/ogg_mem_stream.h"
#include "sound_test_support.h"

using namespace sound;
using soundtest::Tone;

namespace {

struct LengthCase {
    const char* name;
    int channels;
    std::size_t frames;
    std::uint32_t rate;
};

class OggLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(OggLengthTest, OpensWithTheSourceLengthAndLayout) {
    const LengthCase& c = GetParam();
    const auto ogg = soundtest::OggEntry(Tone(c.channels, c.frames, {440.0, 660.0}, 0.5, c.rate));
    OggMemStream* stream = OggMemStreamOpen(ogg.data(), 0, ogg.size());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->frames, static_cast<std::int64_t>(c.frames));
    EXPECT_EQ(stream->lengthMs, static_cast<std::uint32_t>(static_cast<double>(c.frames) * 1000.0 / c.rate));
    EXPECT_EQ(stream->rate, c.rate);
    EXPECT_EQ(stream->format, c.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16);
    OggMemStreamClose(stream);
}

INSTANTIATE_TEST_SUITE_P(Tracks, OggLengthTest,
                         ::testing::Values(LengthCase{"mono_one_second", 1, 22050, 22050},
                                           LengthCase{"stereo_half_second", 2, 11025, 22050},
                                           LengthCase{"mono_shorter_than_2048", 1, 1000, 22050},
                                           LengthCase{"stereo_44k", 2, 44100, 44100}),
                         [](const auto& info) { return std::string(info.param.name); });

std::int32_t TailPeak(const std::vector<std::uint8_t>& pcm, int channels) {
    std::int32_t peak = 0;
    for (std::size_t i = pcm.size() - 2000u * static_cast<std::size_t>(channels); i + 1 < pcm.size();
         i += 2) {
        std::int16_t v = 0;
        std::memcpy(&v, &pcm[i], 2);
        peak = std::max<std::int32_t>(peak, std::abs(v));
    }
    return peak;
}

struct DecodeCase {
    const char* name;
    int channels;
    bool loop;
};

class OggDecodeTest : public ::testing::TestWithParam<DecodeCase> {
protected:
    soundtest::LoopbackDevice device_;
};

// A playing track is decoded a piece at a time; the pieces together are exactly its whole decode
// (a looping track's again and again), and the first buffers hold one buffer's frames each.
TEST_P(OggDecodeTest, PiecesMakeTheWholeDecode) {
    ASSERT_TRUE(device_.Ok());
    const DecodeCase& c = GetParam();
    const std::size_t frames = 30000;
    const std::size_t frameBytes = 2u * static_cast<std::size_t>(c.channels);
    const auto ogg = soundtest::OggEntry(Tone(c.channels, frames, {440.0, 550.0}, 0.5));

    OggMemStream* whole = OggMemStreamOpen(ogg.data(), 0, ogg.size());
    ASSERT_NE(whole, nullptr);
    const std::vector<std::uint8_t> reference = OggMemStreamDecodeAll(whole);
    OggMemStreamClose(whole);
    ASSERT_EQ(reference.size(), frames * frameBytes);
    EXPECT_GT(TailPeak(reference, c.channels), 12000); // the tail carries the tone too

    const int flag = c.loop ? kOggLoopFlag : 0;
    OggMemStream* stream = OggMemStreamOpen(ogg.data(), flag, ogg.size());
    ASSERT_NE(stream, nullptr);
    ALuint buffers[2] = {0, 0};
    int filled = 0;
    ASSERT_TRUE(OggMemStreamFillBuffers(stream, buffers, 2, &filled));
    EXPECT_EQ(filled, 2);
    for (ALuint buffer : buffers) {
        ALint size = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
        EXPECT_EQ(static_cast<std::size_t>(size), kOggBufferFrames * frameBytes);
    }
    alDeleteBuffers(2, buffers);
    EXPECT_EQ(stream->decodeFrame, static_cast<std::int64_t>(2 * kOggBufferFrames));

    // Back to the start, then pieces of an odd size for two and a half lengths.
    OggMemStreamRewind(stream);
    const std::size_t piece = 4999;
    const std::size_t wanted = frames * 5 / 2;
    std::vector<std::uint8_t> played;
    std::vector<std::uint8_t> chunk(piece * frameBytes);
    while (played.size() < wanted * frameBytes) {
        const std::size_t got = OggMemStreamDecodeFrames(stream, chunk.data(), piece);
        played.insert(played.end(), chunk.begin(),
                      chunk.begin() + static_cast<std::ptrdiff_t>(got * frameBytes));
        if (got < piece) {
            break;
        }
    }
    std::vector<std::uint8_t> expected;
    while (expected.size() < played.size() || (!c.loop && expected.empty())) {
        expected.insert(expected.end(), reference.begin(), reference.end());
    }
    expected.resize(c.loop ? played.size() : reference.size());
    EXPECT_EQ(played.size(), c.loop ? (wanted + piece - wanted % piece) * frameBytes : reference.size());
    EXPECT_TRUE(played == expected);
    EXPECT_EQ(stream->decodeEnded, !c.loop);
    EXPECT_EQ(stream->trackFrames, static_cast<std::int64_t>(frames));
    OggMemStreamClose(stream);
}

INSTANTIATE_TEST_SUITE_P(Layouts, OggDecodeTest,
                         ::testing::Values(DecodeCase{"mono", 1, false}, DecodeCase{"stereo", 2, false},
                                           DecodeCase{"mono_looping", 1, true},
                                           DecodeCase{"stereo_looping", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OggRefuseTest, MoreThanTwoChannelsIsRefused) {
    const auto ogg = soundtest::OggEntry(Tone(3, 4000, {440.0}, 0.5));
    EXPECT_EQ(OggMemStreamOpen(ogg.data(), 0, ogg.size()), nullptr);
    EXPECT_EQ(OggLastError(), kOggUnsupported);
}

// Sets the CRC of the page at offset again after its bytes were changed.
void ResealPage(std::vector<std::uint8_t>& file, std::size_t at) {
    const std::size_t segments = file[at + 26];
    long body = 0;
    for (std::size_t i = 0; i < segments; ++i) {
        body += file[at + 27 + i];
    }
    ogg_page page;
    page.header = file.data() + at;
    page.header_len = static_cast<long>(27 + segments);
    page.body = file.data() + at + 27 + segments;
    page.body_len = body;
    ogg_page_checksum_set(&page);
}

// A header claiming one sample a second and a last page claiming 10^8 samples: within the decode
// limit, but 10^11 ms do not fit the length in milliseconds. (Ten seconds of tone, so that the
// first audio page, which gives the start offset, is not the last.)
TEST(OggRefuseTest, LengthBeyondTheMillisecondCountIsRefused) {
    auto ogg = soundtest::OggEntry(Tone(1, 80000, {440.0}, 0.5, 8000));
    // The first page holds the identification header alone; its rate is at byte 12 of the packet.
    ASSERT_EQ(ogg[26], 1);
    const std::size_t rateAt = 27 + 1 + 12;
    ogg[rateAt] = 1;
    ogg[rateAt + 1] = ogg[rateAt + 2] = ogg[rateAt + 3] = 0;
    ResealPage(ogg, 0);
    std::size_t last = ogg.size() - 4;
    while (last > 0 && std::memcmp(&ogg[last], "OggS", 4) != 0) {
        --last;
    }
    ASSERT_GT(last, 0u);
    const std::uint64_t granule = 100000000;
    for (std::size_t i = 0; i < 8; ++i) {
        ogg[last + 6 + i] = static_cast<std::uint8_t>(granule >> (8 * i));
    }
    ResealPage(ogg, last);

    EXPECT_EQ(OggMemStreamOpen(ogg.data(), 0, ogg.size()), nullptr);
    EXPECT_EQ(OggLastError(), kOggUnsupported);
}

TEST(OggRefuseTest, DataThatIsNotOggIsRefused) {
    std::vector<std::uint8_t> junk(5000);
    for (std::size_t i = 0; i < junk.size(); ++i) {
        junk[i] = static_cast<std::uint8_t>(i * 37u);
    }
    EXPECT_EQ(OggMemStreamOpen(junk.data(), 0, junk.size()), nullptr);
    EXPECT_EQ(OggLastError(), kOggOpenFailed);
    EXPECT_EQ(OggMemStreamOpen(nullptr, 0, 0), nullptr);
}

struct DamageCase {
    const char* name;
    double cutAt;    // keep this fraction of the file (1.0: all)
    double zeroFrom; // zero 200 bytes from this fraction (negative: none)
};

class OggDamageTest : public ::testing::TestWithParam<DamageCase> {
protected:
    soundtest::LoopbackDevice device_;
};

// A damaged track is refused at open, refused by the fill, or throws OggStreamError (at the start
// or as it plays on); it never reads outside its data and never leaves buffers behind.
TEST_P(OggDamageTest, FailsCleanly) {
    ASSERT_TRUE(device_.Ok());
    const DamageCase& c = GetParam();
    auto ogg = soundtest::OggEntry(Tone(2, 40000, {440.0}, 0.5));
    if (c.zeroFrom >= 0.0) {
        const std::size_t from = static_cast<std::size_t>(c.zeroFrom * static_cast<double>(ogg.size()));
        std::fill(ogg.begin() + static_cast<std::ptrdiff_t>(from),
                  ogg.begin() + static_cast<std::ptrdiff_t>(from + 200), 0);
    }
    ogg.resize(static_cast<std::size_t>(c.cutAt * static_cast<double>(ogg.size())));
    ogg.shrink_to_fit();
    OggMemStream* stream = OggMemStreamOpen(ogg.data(), 0, ogg.size());
    if (stream == nullptr) {
        SUCCEED();
        return;
    }
    ALuint buffers[2] = {0, 0};
    int filled = 0;
    bool ok = false;
    try {
        ok = OggMemStreamFillBuffers(stream, buffers, 2, &filled);
    } catch (const OggStreamError&) {
        ok = false;
    }
    if (ok) {
        alDeleteBuffers(2, buffers);
        // The damage may lie further in: the rest of the track, a buffer at a time, as it plays.
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        try {
            while (OggMemStreamDecodeBuffer(stream, buffer) > 0) {
            }
        } catch (const OggStreamError&) {
            SUCCEED();
        }
        alDeleteBuffers(1, &buffer);
    } else {
        EXPECT_EQ(alIsBuffer(buffers[0]), AL_FALSE);
        EXPECT_EQ(alIsBuffer(buffers[1]), AL_FALSE);
    }
    OggMemStreamClose(stream);
}

INSTANTIATE_TEST_SUITE_P(Damage, OggDamageTest,
                         ::testing::Values(DamageCase{"cut_in_headers", 0.02, -1.0},
                                           DamageCase{"cut_half_way", 0.5, -1.0},
                                           DamageCase{"zeroed_audio_page", 1.0, 0.5},
                                           DamageCase{"zeroed_and_cut", 0.7, 0.3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SeekCase {
    const char* name;
    std::size_t startPos;
    std::int64_t offset;
    int origin;
    int result;
    std::size_t endPos;
};

class OggSeekTest : public ::testing::TestWithParam<SeekCase> {};

TEST_P(OggSeekTest, StaysWithinTheData) {
    const SeekCase& c = GetParam();
    std::uint8_t data[100] = {};
    OggMemStream stream;
    stream.data = data;
    stream.size = sizeof data;
    stream.readPos = c.startPos;
    EXPECT_EQ(OggMemStreamSeek(&stream, c.offset, c.origin), c.result);
    EXPECT_EQ(OggMemStreamTell(&stream), static_cast<long>(c.endPos));
}

INSTANTIATE_TEST_SUITE_P(Seeks, OggSeekTest,
                         ::testing::Values(SeekCase{"set_inside", 0, 40, SEEK_SET, 0, 40},
                                           SeekCase{"set_to_end", 0, 100, SEEK_SET, 0, 100},
                                           SeekCase{"set_past_end", 10, 101, SEEK_SET, -1, 10},
                                           SeekCase{"set_negative", 10, -1, SEEK_SET, -1, 10},
                                           SeekCase{"cur_forward", 30, 20, SEEK_CUR, 0, 50},
                                           SeekCase{"cur_before_start", 30, -31, SEEK_CUR, -1, 30},
                                           SeekCase{"cur_past_end", 30, 71, SEEK_CUR, -1, 30},
                                           SeekCase{"end_back", 0, -10, SEEK_END, 0, 90},
                                           SeekCase{"end_forward", 0, 1, SEEK_END, -1, 0},
                                           SeekCase{"end_huge_back", 5, INT64_MIN, SEEK_END, -1, 5},
                                           SeekCase{"unknown_origin", 5, 0, 99, -1, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OggReadTest, StopsAtTheEndOfTheData) {
    std::uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    OggMemStream stream;
    stream.data = data;
    stream.size = sizeof data;
    stream.readPos = 7;
    std::uint8_t out[16] = {};
    EXPECT_EQ(OggMemStreamRead(out, 1, 16, &stream), 3u);
    EXPECT_EQ(out[0], 8);
    EXPECT_EQ(out[2], 10);
    EXPECT_EQ(OggMemStreamRead(out, 1, 16, &stream), 0u);
    stream.readPos = 1000;
    EXPECT_EQ(OggMemStreamRead(out, 1, 16, &stream), 0u);
}

} // namespace
