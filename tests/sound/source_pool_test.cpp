// The device's sources, shared by samples and music: the sample player stays within what the
// device gives less the music's sources, so a burst of effects never silences the music; finished
// released sources go within a frame; a tune or channel sample refused for want of a source is
// not taken as started, so asking for it again plays it.

#include <gtest/gtest.h>

#include <AL/alc.h>

#include <memory>
#include <string>
#include <vector>

#include "core/asset.h"
#include "sound/sound_openal.h"
#include "sound/sound_openal_mp3.h"
#include "sound/sound_openal_sample.h"
#include "sound/ui_sound.h"
#include "sound_test_support.h"

using namespace sound;
using soundtest::Entry;
using soundtest::GuidOf;
using soundtest::Tone;

namespace {

// Twenty distinct one-second effects, and the music channel whose current deck the tests inspect
// after PlayMusic.
constexpr int kHits = 20;
constexpr int kMusicChannel = 2;

// Each hit has its own name, and so its own GuidOf, and its own pitch of 300+20*i Hz, e.g. i=3
// gives 360 Hz.
std::string HitName(int i) {
    return "hit" + std::to_string(i) + "#";
}

// A source of 0 counts as not playing without asking OpenAL, so a deck or channel that got no
// source reads as silent.
bool Playing(ALuint source) {
    ALint state = AL_STOPPED;
    if (source != 0) {
        alGetSourcei(source, AL_SOURCE_STATE, &state);
    }
    return state == AL_PLAYING;
}

class SourcePoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.Ok());
        // tune_a lasts two seconds and tune_b one at kRate; both are stored as kAssetMp3 entries
        // although they are encoded as Ogg Vorbis; short is 2000 frames, under a tenth of a
        // second.
        std::vector<Entry> entries = {
            {"tune_a", core::kAssetMp3, soundtest::OggEntry(Tone(2, 44100, {440.0, 440.0}, 0.4))},
            {"tune_b", core::kAssetMp3, soundtest::OggEntry(Tone(2, 22050, {660.0, 660.0}, 0.4))},
            {"short", core::kAssetSamp, soundtest::SampleEntry(Tone(1, 2000, {900.0}, 0.4), false)},
        };
        // One second each: nothing is rendered during a burst, so they all keep playing.
        for (int i = 0; i < kHits; ++i) {
            entries.push_back(
                {HitName(i), core::kAssetSamp,
                 soundtest::SampleEntry(Tone(1, soundtest::kRate, {300.0 + 20 * i}, 0.2), false)});
        }
        archive_ = std::make_unique<soundtest::TestArchive>(entries);
        system_ = new CSoundOpenAL();
        ASSERT_TRUE(system_->Init(kSoundInitUseCurrentContext));
        samples_ = static_cast<CSoundSampleOpenAL*>(system_->Query(kSampleId));
        music_ = static_cast<CSoundMP3OpenAL*>(system_->Query(kMusicId));
        ASSERT_NE(samples_, nullptr);
        ASSERT_NE(music_, nullptr);
        // Fixes the frame timer's step so each Update advances the same amount whatever the test's
        // speed; TearDown sets it back to 0.
        system_->FrameTimer()->SetFixedStep(250);
    }
    void TearDown() override {
        // Taken sources are handed back before the system is released, and the archive goes last
        // so the assets stay open while the system and the current tune are freed.
        for (ALuint source : taken_) {
            alDeleteSources(1, &source);
        }
        if (system_ != nullptr) {
            system_->FrameTimer()->SetFixedStep(0);
            system_->Release();
        }
        FreeCurrentTune();
        archive_.reset();
    }

    const MusicDeck& MusicDeckNow() {
        // The deck the channel is using now, which is the one a newly started tune lands on.
        const MusicChannel& channel = music_->Channel(kMusicChannel);
        return channel.decks[channel.deck];
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            system_->Update();
        }
    }
    // Takes every source the device has left, as another part of the program might.
    void TakeAllSources() {
        // Sources are generated one at a time until OpenAL reports an error; the failed attempt
        // adds nothing to taken_, and reading alGetError also clears the error, so later checks
        // start clean.
        for (;;) {
            ALuint source = 0;
            alGenSources(1, &source);
            if (alGetError() != AL_NO_ERROR) {
                break;
            }
            taken_.push_back(source);
        }
    }
    void GiveSourcesBack() {
        alDeleteSources(static_cast<ALsizei>(taken_.size()), taken_.data());
        taken_.clear();
    }

    soundtest::LoopbackDevice device_;
    std::unique_ptr<soundtest::TestArchive> archive_;
    CSoundOpenAL* system_ = nullptr;
    CSoundSampleOpenAL* samples_ = nullptr;
    CSoundMP3OpenAL* music_ = nullptr;
    std::vector<ALuint> taken_;
};

TEST_F(SourcePoolTest, SamplesGetTheDevicesSourcesLessTheMusics) {
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    ALCint mono = 0;
    ALCint stereo = 0;
    alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
    alcGetIntegerv(device, ALC_STEREO_SOURCES, 1, &stereo);
    // The budget is every mono and stereo source the device reports, less the kMusicSourceCount
    // kept for music.
    EXPECT_EQ(samples_->SourceBudget(), mono + stereo - kMusicSourceCount);
}

// Channels playing and released to finish, then 300 one-shots over 15 frames: the samples stop
// at their share, the music plays on, and a new tune still gets its source and cross-fades in.
TEST_F(SourcePoolTest, BurstOfEffectsLeavesTheMusicPlaying) {
    PlayMusic(GuidOf("tune_a"), kMusicLoop);
    Frames(4);
    // Sixty channels each queue a hit; even-indexed ones are freed at once and become released
    // sources that finish on their own, while odd ones stay held.
    std::vector<std::int32_t> channels(60, -1);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        ASSERT_TRUE(samples_->CreateChannel2d(&channels[i], true));
        samples_->QueueSample(channels[i], GuidOf(HitName(static_cast<int>(i) % kHits)), false);
        if (i % 2 == 0) {
            samples_->FreeChannel(&channels[i]);
        }
    }
    int started = 0;
    // 15 frames of 20 one-shots make 300 attempts; with nothing rendered the hits keep playing, so
    // the budget fills and some are refused, leaving started below 300 and the live count exactly
    // at the budget.
    for (int frame = 0; frame < 15; ++frame) {
        for (int i = 0; i < kHits; ++i) {
            started += samples_->PlaySample2d(GuidOf(HitName(i)), 255, 0, 1.0f, false) ? 1 : 0;
        }
        Frames(1);
        EXPECT_LE(samples_->LiveSourceCount(), samples_->SourceBudget());
    }
    EXPECT_EQ(samples_->LiveSourceCount(), samples_->SourceBudget());
    EXPECT_LT(started, 300);
    EXPECT_TRUE(Playing(MusicDeckNow().source));

    PlayMusic(GuidOf("tune_b"), kMusicLoop);
    // The new tune gets a source at once even though the samples hold their whole budget.
    ASSERT_NE(MusicDeckNow().source, 0u);
    Frames(5);
    EXPECT_TRUE(Playing(MusicDeckNow().source));
    EXPECT_EQ(music_->Channel(kMusicChannel).current, GuidOf("tune_b"));
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(SourcePoolTest, FinishedReleasedSourcesGoWithinAFrame) {
    std::vector<std::int32_t> channels(20, -1);
    for (std::int32_t& handle : channels) {
        ASSERT_TRUE(samples_->CreateChannel2d(&handle, true));
        samples_->QueueSample(handle, GuidOf("short"), false);
        samples_->FreeChannel(&handle);
    }
    EXPECT_EQ(samples_->ReleasedSourceCount(), 20u);
    // 4000 rendered frames outlast the 2000 of short, so every released source has finished and
    // one Update removes them all.
    device_.Render(4000);
    Frames(1);
    EXPECT_EQ(samples_->ReleasedSourceCount(), 0u);
    EXPECT_EQ(samples_->LiveSourceCount(), 0);
}

TEST_F(SourcePoolTest, TuneRefusedASourceIsPlayedWhenAskedForAgain) {
    TakeAllSources();
    PlayMusic(GuidOf("tune_a"), kMusicLoop);
    // A refused tune gets no source, is not recorded as current and leaves its asset unlocked, so
    // the next PlayMusic of it is not taken as a repeat.
    EXPECT_EQ(MusicDeckNow().source, 0u);
    EXPECT_FALSE(music_->Channel(kMusicChannel).current == GuidOf("tune_a"));
    EXPECT_EQ(core::AssetGetLockCount(GuidOf("tune_a")), 0);
    GiveSourcesBack();

    PlayMusic(GuidOf("tune_a"), kMusicLoop);
    ASSERT_NE(MusicDeckNow().source, 0u);
    Frames(4);
    EXPECT_TRUE(Playing(MusicDeckNow().source));
    // The tone's amplitude is 0.4, so a peak above 0.1 in the rendered output shows the tune is
    // audible.
    EXPECT_GT(soundtest::Peak(device_.Render(2048)), 0.1f);
}

TEST_F(SourcePoolTest, ChannelSampleRefusedASourceIsPlayedWhenQueuedAgain) {
    std::int32_t handle = -1;
    ASSERT_TRUE(samples_->CreateChannel2d(&handle, true));
    TakeAllSources();
    samples_->QueueSample(handle, GuidOf(HitName(0)), false);
    EXPECT_EQ(samples_->Channel(handle).source, 0u);
    // The refused sample is not recorded as current on the channel, so queueing it again below
    // starts it.
    EXPECT_FALSE(samples_->Channel(handle).current == GuidOf(HitName(0)));
    GiveSourcesBack();

    samples_->QueueSample(handle, GuidOf(HitName(0)), false);
    EXPECT_TRUE(Playing(samples_->Channel(handle).source));
    EXPECT_EQ(samples_->Channel(handle).current, GuidOf(HitName(0)));
}

} // namespace
