// The sample player against OpenAL Soft's loopback device: what reaches the output, track and
// channel bookkeeping, and the AL error state it leaves behind.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/asset.h"
#include "sound/sample_entry.h"
#include "sound/sound_openal.h"
#include "sound/sound_openal_sample.h"
#include "sound_test_support.h"

using namespace sound;
using soundtest::Entry;
using soundtest::GuidOf;
using soundtest::Tone;

namespace {

// Frames in each tone sample; the upload test renders exactly this many frames and compares each
// one.
constexpr std::size_t kToneFrames = 4000;

class SamplePlayerTest : public ::testing::Test {
protected:
    // The archive of four sample entries is built before the system. The 8-bit silence has
    // amplitude 0, and "long" is 22050 frames, so it outlasts every render that is done here. Init
    // uses the current context, which is the loopback device's, so device_.Render mixes the
    // player's sources.
    void SetUp() override {
        ASSERT_TRUE(device_.Ok());
        sndconv::WavData silent = Tone(1, 2000, {440.0}, 0.0);
        archive_ = std::make_unique<soundtest::TestArchive>(std::vector<Entry>{
            {"tone8", core::kAssetSamp, soundtest::SampleEntry(Tone(1, kToneFrames, {1000.0}, 0.5), true)},
            {"tone16", core::kAssetSamp, soundtest::SampleEntry(Tone(1, kToneFrames, {1000.0}, 0.5), false)},
            {"silent8", core::kAssetSamp, soundtest::SampleEntry(silent, true)},
            {"long", core::kAssetSamp, soundtest::SampleEntry(Tone(1, 22050, {300.0}, 0.3), false)},
        });
        system_ = new CSoundOpenAL();
        ASSERT_TRUE(system_->Init(kSoundInitUseCurrentContext));
        // The player is reached through Query, and the cast takes the kSampleId interface to be a
        // CSoundSampleOpenAL.
        player_ = static_cast<CSoundSampleOpenAL*>(system_->Query(kSampleId));
        ASSERT_NE(player_, nullptr);
    }
    // The system is released first, then the archive that its samples were read from.
    void TearDown() override {
        if (system_ != nullptr) {
            system_->Release();
        }
        archive_.reset();
    }

    // The source of the busy track playing guid, 0 when none.
    ALuint SourceOf(const core::Guid& guid) const {
        // Only busy tracks are matched, so a freed track that still holds an old guid is never
        // returned.
        for (int i = 0; i < kSampleTrackCount; ++i) {
            if (player_->Track(i).busy && player_->Track(i).guid == guid) {
                return player_->Track(i).source;
            }
        }
        return 0;
    }

    soundtest::LoopbackDevice device_;
    std::unique_ptr<soundtest::TestArchive> archive_;
    CSoundOpenAL* system_ = nullptr;
    CSoundSampleOpenAL* player_ = nullptr;
};

struct UploadCase {
    const char* name;
    bool eightBit;
};

class SampleUploadTest : public SamplePlayerTest, public ::testing::WithParamInterface<UploadCase> {};

// The output is the entry's PCM times one gain: the upload kept every sample's value and sign.
TEST_P(SampleUploadTest, OutputFollowsTheEntrysSamples) {
    const bool eightBit = GetParam().eightBit;
    const core::Guid guid = GuidOf(eightBit ? "tone8" : "tone16");
    ASSERT_TRUE(player_->PlaySample2d(guid, 255, 0, 1.0f, false));
    const std::vector<float> out = device_.Render(static_cast<int>(kToneFrames));

    // The same tone and width are rebuilt, so the expected values are the bytes of the entry that
    // was played.
    const std::vector<std::uint8_t> entry =
        soundtest::SampleEntry(Tone(1, kToneFrames, {1000.0}, 0.5), eightBit);
    std::vector<double> expected(kToneFrames);
    for (std::size_t i = 0; i < kToneFrames; ++i) {
        const std::uint8_t* p = entry.data() + kSampleHeaderBytes;
        // 8-bit entries hold signed bytes scaled by 128, and 16-bit ones hold little-endian signed
        // words scaled by 32768; for example, byte 0xC0 is -64 and gives -0.5.
        expected[i] = eightBit ? static_cast<std::int8_t>(p[i]) / 128.0
                               : static_cast<std::int16_t>(p[2 * i] | (p[2 * i + 1] << 8)) / 32768.0;
    }
    // Leave out the start, where the mixer ramps the new voice in.
    const std::size_t from = 512;
    const std::size_t to = kToneFrames - 64;
    double dot = 0.0;
    double norm = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        dot += out[2 * i] * expected[i];
        norm += expected[i] * expected[i];
    }
    // Least-squares gain: dot/norm is the one scale that best maps the expected samples onto the
    // left channel, which is out[2*i] in the interleaved stereo output.
    const double gain = dot / norm;
    EXPECT_GT(gain, 0.3);
    double worst = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        worst = std::max(worst, std::fabs(out[2 * i] - gain * expected[i]));
        // The mono 2D sample must render the same on left and right.
        EXPECT_EQ(out[2 * i], out[2 * i + 1]) << "frame " << i;
    }
    // Every frame lies within 1e-4 of one scaled copy of the entry, so no sample's value or sign
    // changed on the way to the output.
    EXPECT_LT(worst, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Formats, SampleUploadTest,
                         ::testing::Values(UploadCase{"eight_bit", true}, UploadCase{"sixteen_bit", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SamplePlayerTest, SilentEightBitSampleStaysSilent) {
    ASSERT_TRUE(player_->PlaySample2d(GuidOf("silent8"), 255, 0, 1.0f, false));
    // A peak of exactly 0.0 means the 8-bit zero bytes reached the mixer as silence and not as an
    // offset.
    EXPECT_EQ(soundtest::Peak(device_.Render(2000)), 0.0f);
}

// What each start came to is a note on the trace, never on a player's terminal.
TEST_F(SamplePlayerTest, OneSampleStartsOncePerFrame) {
    const core::Guid guid = GuidOf("long");
    // The trace category is collected while stderr is captured, to show each outcome is traced and
    // nothing is printed.
    soundtest::TraceCapture trace("sound_openal_sample");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(player_->PlaySample2d(guid, 255, 0, 1.0f, false));
    // A second start of the same guid in the same frame still returns true, but it takes no second
    // track.
    EXPECT_TRUE(player_->PlaySample2d(guid, 255, 0, 1.0f, false));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(trace.Text(), "sound_openal_sample: PlaySample2d ok\n"
                            "sound_openal_sample: PlaySample2d already playing\n");
    EXPECT_EQ(player_->BusyTrackCount(), 1);
    EXPECT_TRUE(player_->WasStartedThisFrame(guid));
    EXPECT_TRUE(player_->IsPlaying(guid, 0));

    // Update ends the frame. The started-this-frame mark clears while the source keeps playing, so
    // the same guid may now take a second track.
    system_->Update();
    EXPECT_FALSE(player_->WasStartedThisFrame(guid));
    EXPECT_TRUE(player_->IsPlaying(guid, 0)); // its source still plays
    EXPECT_TRUE(player_->PlaySample2d(guid, 255, 0, 1.0f, false));
    EXPECT_EQ(player_->BusyTrackCount(), 2);
}

TEST_F(SamplePlayerTest, AllTracksBusyRefusesTheNextSample) {
    const core::Guid guid = GuidOf("long");
    for (int i = 0; i < kSampleTrackCount; ++i) {
        ASSERT_TRUE(player_->PlaySample2d(guid, 255, 0, 1.0f, false)) << i;
        // Each Update clears the same-frame mark, so the same guid can take every track in turn.
        system_->Update(); // nothing is rendered, so every source keeps playing
    }
    EXPECT_EQ(player_->BusyTrackCount(), kSampleTrackCount);
    soundtest::TraceCapture trace("sound_openal_sample");
    ::testing::internal::CaptureStderr();
    // With every track busy, the start returns false, traces "out of tracks" and leaves nothing
    // playing.
    EXPECT_FALSE(player_->PlaySample2d(GuidOf("tone16"), 255, 0, 1.0f, false));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(trace.Text(), "sound_openal_sample: PlaySample2d out of tracks\n");
    EXPECT_FALSE(player_->IsPlaying(GuidOf("tone16"), 0));
    EXPECT_EQ(player_->BusyTrackCount(), kSampleTrackCount);

    // StopSample frees each track that plays guid, which here is all of them.
    player_->StopSample(guid);
    EXPECT_EQ(player_->BusyTrackCount(), 0);
}

TEST_F(SamplePlayerTest, FinishedTracksAreFreedByUpdate) {
    ASSERT_TRUE(player_->PlaySample2d(GuidOf("tone16"), 255, 0, 1.0f, false));
    // 1024 frames beyond the sample's length let its source finish before Update frees the track.
    device_.Render(static_cast<int>(kToneFrames) + 1024);
    system_->Update();
    EXPECT_EQ(player_->BusyTrackCount(), 0);
}

struct GainCase {
    const char* name;
    int volume;
    float pitch;
    int globalVolume;
    bool useGlobal;
    float gain;
    float sourcePitch;
};

class SampleGainTest : public SamplePlayerTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(SampleGainTest, SourceGetsClampedGainAndPitch) {
    const GainCase& c = GetParam();
    // SetVolume answers 255 for each value set here, -5 and 102 included.
    EXPECT_EQ(player_->SetVolume(c.globalVolume), 255);
    ASSERT_TRUE(player_->PlaySample2d(GuidOf("long"), c.volume, 0, c.pitch, c.useGlobal));
    const ALuint source = SourceOf(GuidOf("long"));
    ASSERT_NE(source, 0u);
    ALfloat gain = -1.0f;
    ALfloat pitch = -1.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    alGetSourcef(source, AL_PITCH, &pitch);
    EXPECT_EQ(gain, c.gain);
    EXPECT_EQ(pitch, c.sourcePitch);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

// Gain is the volume over 255, clamped to 0..1, and the player volume replaces the argument when
// useGlobal is set: 51 gives 0.2, 300 gives 1, global 102 gives 0.4 over volume 10, and global -5
// gives 0. A pitch of 0 becomes 1.
INSTANTIATE_TEST_SUITE_P(Gains, SampleGainTest,
                         ::testing::Values(GainCase{"full", 255, 1.0f, 255, false, 1.0f, 1.0f},
                                           GainCase{"over_full_clamped", 300, 1.0f, 255, false, 1.0f, 1.0f},
                                           GainCase{"half", 51, 1.5f, 255, false, 0.2f, 1.5f},
                                           GainCase{"zero_pitch_is_one", 255, 0.0f, 255, false, 1.0f, 1.0f},
                                           GainCase{"negative_global_is_silent", 255, 1.0f, -5, true, 0.0f,
                                                    1.0f},
                                           GainCase{"global_used", 10, 1.0f, 102, true, 0.4f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SamplePlayerTest, MissingSampleIsNotAFailureButPlaysNothing) {
    // An unknown guid returns true but takes no track.
    EXPECT_TRUE(player_->PlaySample2d(GuidOf("nothing-here"), 255, 0, 1.0f, false));
    EXPECT_EQ(player_->BusyTrackCount(), 0);
}

TEST_F(SamplePlayerTest, FullChannelTableTakesOverTheQuietestChannel) {
    // Each CreateChannel2d fills the next index, so the handles run from 0 to kSampleChannelCount
    // - 1.
    std::vector<std::int32_t> handles(kSampleChannelCount, -1);
    for (int i = 0; i < kSampleChannelCount; ++i) {
        ASSERT_TRUE(player_->CreateChannel2d(&handles[static_cast<std::size_t>(i)], true));
        EXPECT_EQ(handles[static_cast<std::size_t>(i)], i);
    }
    // Channels 57 and 90 become the quietest at 10; the rest stay at 255.
    player_->SetChannelVolume(handles[57], 10);
    player_->SetChannelVolume(handles[90], 10);
    std::int32_t newcomer = -1;
    // With no free slot, the quietest channel with the lowest index, 57, is taken over. The handle
    // variable it was made with is set to -1, and the channel is reset to volume 255 and made 3D.
    ASSERT_TRUE(player_->CreateChannel3d(&newcomer, false, false));
    EXPECT_EQ(newcomer, 57); // the first of the two quietest
    EXPECT_EQ(handles[57], -1);
    EXPECT_EQ(handles[90], 90);
    EXPECT_EQ(player_->Channel(57).volume, 255);
    EXPECT_TRUE(player_->Channel(57).is3d);
}

TEST_F(SamplePlayerTest, ChannelQueuePlaysOneSampleAFrame) {
    std::int32_t handle = -1;
    ASSERT_TRUE(player_->CreateChannel2d(&handle, true));
    // A guid equal to the last queued one is dropped. A non-empty queue already counts as playing
    // before any Update.
    player_->QueueSample(handle, GuidOf("long"), true);
    player_->QueueSample(handle, GuidOf("long"), true); // same as the last queued: not added again
    player_->QueueSample(handle, GuidOf("tone16"), true);
    EXPECT_EQ(player_->Channel(handle).queue.size(), 2u);
    EXPECT_TRUE(player_->IsChannelPlaying(handle));

    // One Update starts one queued sample: "long" becomes current and leaves the queue, and
    // "tone16" waits for a later frame.
    system_->Update();
    EXPECT_EQ(player_->Channel(handle).current, GuidOf("long"));
    EXPECT_EQ(player_->Channel(handle).queue.size(), 1u);
    EXPECT_GT(soundtest::Peak(device_.Render(1024)), 0.1f);

    // SetChannelLevel(1) stores 128 in level.
    player_->SetChannelLevel(handle, 1);
    EXPECT_EQ(player_->Channel(handle).level, 128);
    std::int32_t copy = handle;
    // DeleteChannel writes -1 into the handle it is given. A copy is passed so the old number can
    // still be asked about, and the channel no longer plays.
    player_->DeleteChannel(&copy);
    EXPECT_EQ(copy, -1);
    EXPECT_FALSE(player_->IsChannelPlaying(handle));
}

TEST_F(SamplePlayerTest, ChannelGainUsesTheVolumeAndNoSourceLeavesNoError) {
    std::int32_t handle = -1;
    ASSERT_TRUE(player_->CreateChannel2d(&handle, true));
    // Setting the volume before the channel has a source must leave no AL error behind.
    player_->SetChannelVolume(handle, 100); // no source yet
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    player_->QueueSample(handle, GuidOf("long"), false);
    ALfloat gain = 0.0f;
    // Queued with false, the sample gives the channel a source without an Update, and its gain is
    // the channel volume over 255.
    alGetSourcef(player_->Channel(handle).source, AL_GAIN, &gain);
    EXPECT_EQ(gain, 100.0f / 255.0f);

    // FreeChannel clears the handle and hands back the channel's one source, which
    // ReleasedSourceCount counts.
    player_->FreeChannel(&handle);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(player_->ReleasedSourceCount(), 1u);
}

} // namespace
