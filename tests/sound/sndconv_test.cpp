// The sound converters: reading WAV files, building sample entries, and encoding Ogg Vorbis.

#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <cstring>
#include <limits>

#include "sound/ogg_mem_stream.h"
#include "sound/sample_entry.h"
#include "sound_test_support.h"
#include "tools/sndconv/sample_encoder.h"
#include "tools/sndconv/vorbis_encoder.h"
#include "tools/sndconv/wav_file.h"

namespace {

// Little-endian writers put the low byte first, as WAV fields are stored.
void Put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(static_cast<std::uint8_t>(x >> 8));
}
void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    Put16(v, static_cast<std::uint16_t>(x));
    Put16(v, static_cast<std::uint16_t>(x >> 16));
}

// A WAV file with one fmt chunk (plain or extensible) and the given sample bytes.
std::vector<std::uint8_t> MakeWav(std::uint16_t format, int channels, int bits,
                                  const std::vector<std::uint8_t>& data, bool extensible = false) {
    // The fmt fields, in order: format tag (0xFFFE when extensible), channels, rate 8000, byte
    // rate, block align and bits per sample.
    std::vector<std::uint8_t> fmt;
    Put16(fmt, extensible ? 0xFFFE : format);
    Put16(fmt, static_cast<std::uint16_t>(channels));
    Put32(fmt, 8000);
    Put32(fmt, static_cast<std::uint32_t>(8000 * channels * bits / 8));
    Put16(fmt, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(fmt, static_cast<std::uint16_t>(bits));
    if (extensible) {
        // The extensible tail: extension size 22, valid bits, channel mask 0, then the real format
        // tag as the first 2 bytes of the 16-byte subformat, with the other 14 zero.
        Put16(fmt, 22);
        Put16(fmt, static_cast<std::uint16_t>(bits));
        Put32(fmt, 0);
        Put16(fmt, format);
        for (int i = 0; i < 14; ++i) {
            fmt.push_back(0);
        }
    }
    // The RIFF size field stays 0, and files built this way still parse in WavReadTest.
    std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    Put32(out, static_cast<std::uint32_t>(fmt.size()));
    out.insert(out.end(), fmt.begin(), fmt.end());
    // An unknown chunk of odd size, padded, before the data.
    out.insert(out.end(), {'L', 'I', 'S', 'T', 3, 0, 0, 0, 1, 2, 3, 0});
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

struct WavCase {
    const char* name;
    std::uint16_t format;
    int bits;
    bool extensible;
    std::vector<std::uint8_t> data;
    std::vector<float> expected;
};

class WavReadTest : public ::testing::TestWithParam<WavCase> {};

TEST_P(WavReadTest, SamplesComeOutScaled) {
    const WavCase& c = GetParam();
    sndconv::WavData wav;
    std::string error;
    // Every case is mono at 8000 Hz.
    ASSERT_TRUE(sndconv::ParseWav(MakeWav(c.format, 1, c.bits, c.data, c.extensible), &wav, &error)) << error;
    EXPECT_EQ(wav.rate, 8000u);
    EXPECT_EQ(wav.samples, c.expected);
}

std::vector<std::uint8_t> FloatBytes(float f) {
    std::vector<std::uint8_t> out(4);
    std::memcpy(out.data(), &f, 4);
    return out;
}

// Worked values: 8-bit is unsigned around 0x80, so 0xC0 is 64/128 = 0.5 and 0x00 is -1. For
// 16-bit, 0x4000 is 0.5 and 0x8000 is -1. For 24-bit, 0xC00000 is -0x400000/0x800000 = -0.5.
// Format 3 is IEEE float.
INSTANTIATE_TEST_SUITE_P(
    Formats, WavReadTest,
    ::testing::Values(WavCase{"pcm8", 1, 8, false, {0x80, 0x00, 0xC0}, {0.0f, -1.0f, 0.5f}},
                      WavCase{"pcm16", 1, 16, false, {0x00, 0x40, 0x00, 0x80}, {0.5f, -1.0f}},
                      WavCase{"pcm24", 1, 24, false, {0x00, 0x00, 0xC0}, {-0.5f}},
                      WavCase{"pcm16_extensible", 1, 16, true, {0x00, 0xC0}, {-0.5f}},
                      WavCase{"float32", 3, 32, false, FloatBytes(0.25f), {0.25f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WavRefuseTest, UnsupportedOrDamagedFilesAreRefused) {
    sndconv::WavData wav;
    std::string error;
    // Four bytes hold only the RIFF id.
    EXPECT_FALSE(sndconv::ParseWav({'R', 'I', 'F', 'F'}, &wav, &error));
    EXPECT_FALSE(sndconv::ParseWav(MakeWav(2, 1, 4, {1, 2, 3, 4}), &wav, &error)); // ADPCM
    auto noData = MakeWav(1, 1, 16, {});
    // With empty data, the last 8 bytes are the data chunk's id and size, so cutting them leaves
    // no data chunk.
    noData.resize(noData.size() - 8);
    EXPECT_FALSE(sndconv::ParseWav(noData, &wav, &error));
    // Numbers no recording holds: a float sample that is no number, a rate beyond any recording.
    std::vector<std::uint8_t> nan = FloatBytes(0.5f);
    // The NaN is the second sample, and the message counts from 0, so it reports "sample 1".
    const std::vector<std::uint8_t> notANumber = FloatBytes(std::numeric_limits<float>::quiet_NaN());
    nan.insert(nan.end(), notANumber.begin(), notANumber.end());
    EXPECT_FALSE(sndconv::ParseWav(MakeWav(3, 1, 32, nan), &wav, &error));
    EXPECT_EQ(error, "sample 1 is not a finite number");
    auto fast = MakeWav(1, 1, 16, {0, 0});
    // Bytes 24 to 27 hold the fmt rate: a 12-byte RIFF header, an 8-byte chunk header, then 2
    // bytes each of tag and channels. 0x000BB801 is 768001, one above the accepted limit.
    fast[24] = 0x01; // 768001 Hz
    fast[25] = 0xB8;
    fast[26] = 0x0B;
    EXPECT_FALSE(sndconv::ParseWav(fast, &wav, &error));
    EXPECT_EQ(error, "sample rate above 768000 Hz");
    fast[24] = 0x00; // 768000 Hz
    EXPECT_TRUE(sndconv::ParseWav(fast, &wav, &error)) << error;
}

TEST(SampleEncoderTest, SixteenBitKeepsValuesAndEightBitIsSigned) {
    sndconv::WavData wav;
    wav.rate = 11025;
    wav.channels = 2;
    // Stereo frames mix down to their mean.
    wav.samples = {0.5f, 0.5f, -1.0f, -0.5f, 0.25f, -0.25f};
    // Mixed means are 0.5, -0.75 and 0. At 16 bits they become 16384, -24576 and 0; at 8 bits, 0.5
    // × 128 = 64 and -0.75 × 128 = -96.
    const auto e16 = sndconv::MakeSampleEntry(wav, sound::kSample16Bit);
    sound::SampleEntryView v;
    ASSERT_TRUE(sound::ParseSampleEntry(e16.data(), e16.size(), &v));
    EXPECT_EQ(v.rate, 11025u);
    EXPECT_EQ(v.count, 3u);
    EXPECT_EQ(static_cast<std::int16_t>(v.pcm[0] | v.pcm[1] << 8), 16384);
    EXPECT_EQ(static_cast<std::int16_t>(v.pcm[2] | v.pcm[3] << 8), -24576);
    EXPECT_EQ(static_cast<std::int16_t>(v.pcm[4] | v.pcm[5] << 8), 0);

    const auto e8 = sndconv::MakeSampleEntry(wav, sound::kSample8Bit);
    ASSERT_TRUE(sound::ParseSampleEntry(e8.data(), e8.size(), &v));
    EXPECT_EQ(v.format, sound::kSample8Bit);
    EXPECT_EQ(static_cast<std::int8_t>(v.pcm[0]), 64);
    EXPECT_EQ(static_cast<std::int8_t>(v.pcm[1]), -96);
    EXPECT_EQ(static_cast<std::int8_t>(v.pcm[2]), 0);
}

TEST(SampleEncoderTest, LouderThanFullScaleIsClipped) {
    sndconv::WavData wav;
    wav.rate = 8000;
    wav.channels = 1;
    // 1e30 and 1.5 clip to the positive limit of each width, and -1e30 and -3.0 to the negative
    // one.
    wav.samples = {1e30f, -1e30f, 1.5f, -3.0f};
    const auto e16 = sndconv::MakeSampleEntry(wav, sound::kSample16Bit);
    const auto e8 = sndconv::MakeSampleEntry(wav, sound::kSample8Bit);
    sound::SampleEntryView v16, v8;
    ASSERT_TRUE(sound::ParseSampleEntry(e16.data(), e16.size(), &v16));
    ASSERT_TRUE(sound::ParseSampleEntry(e8.data(), e8.size(), &v8));
    const int full16[] = {32767, -32768, 32767, -32768};
    const int full8[] = {127, -128, 127, -128};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(static_cast<std::int16_t>(v16.pcm[2 * i] | v16.pcm[2 * i + 1] << 8), full16[i]) << i;
        EXPECT_EQ(static_cast<std::int8_t>(v8.pcm[i]), full8[i]) << i;
    }
}

// Encoding the same input twice gives byte-identical files, and the decoder reports the 12345
// source frames and 2 channels.
TEST(VorbisEncoderTest, SameInputGivesTheSameFileOfTheSourceLength) {
    const sndconv::WavData wav = soundtest::Tone(2, 12345, {440.0, 880.0}, 0.5);
    const auto a = soundtest::OggEntry(wav);
    const auto b = soundtest::OggEntry(wav);
    EXPECT_EQ(a, b);
    sound::OggMemStream* stream = sound::OggMemStreamOpen(a.data(), 0, a.size());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->frames, 12345);
    EXPECT_EQ(stream->channels, 2);
    sound::OggMemStreamClose(stream);
}

} // namespace
