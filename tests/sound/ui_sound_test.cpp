// The interface sound calls: restarting a sample, the one-start-per-frame rule, and the mirrored
// volumes, with and without a sound system.

#include <gtest/gtest.h>

#include <memory>

#include "core/asset.h"
#include "sound/sound_openal.h"
#include "sound/sound_openal_mp3.h"
#include "sound/sound_openal_sample.h"
#include "sound/ui_sound.h"
#include "sound_test_support.h"

using namespace sound;
using soundtest::GuidOf;
using soundtest::Tone;

namespace {

// Every test starts with an open loopback device, an archive holding a sample named click and a
// tune named song, and a fresh OpenAL sound system. Both interface volume mirrors start at 255, so
// a test can tell whether a setter wrote them.
class UiSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test here, so no sound system is made when the loopback
        // device failed.
        ASSERT_TRUE(device_.Ok());
        archive_ = std::make_unique<soundtest::TestArchive>(std::vector<soundtest::Entry>{
            {"click", core::kAssetSamp, soundtest::SampleEntry(Tone(1, 22050, {800.0}, 0.5), false)},
            {"song", core::kAssetMp3, soundtest::OggEntry(Tone(1, 22050, {440.0}, 0.4))},
        });
        system_ = new CSoundOpenAL();
        ASSERT_TRUE(system_->Init(kSoundInitUseCurrentContext));
        // From here on, SetSampleVolume and SetMusicVolume also write their values into effects_
        // and music_.
        SetUiVolumes(&effects_, &music_);
    }
    void TearDown() override {
        // The mirrors point at fixture members, so they are unregistered before anything else is
        // torn down.
        SetUiVolumes(nullptr, nullptr);
        // WithoutASoundSystemNothingHappens releases the system itself, and it is then no longer
        // the current one, so this check keeps it from being released twice.
        if (GetSoundSystem() == system_) {
            system_->Release();
        }
        // The remembered tune is freed before the archive it was loaded from goes.
        FreeCurrentTune();
        archive_.reset();
    }
    CSoundSampleOpenAL* Samples() { return static_cast<CSoundSampleOpenAL*>(system_->Query(kSampleId)); }
    // Returns the source of the first busy track, or 0 when nothing plays; each test plays only
    // the click, so the first busy track is the click's.
    ALuint ClickSource() {
        for (int i = 0; i < kSampleTrackCount; ++i) {
            if (Samples()->Track(i).busy) {
                return Samples()->Track(i).source;
            }
        }
        return 0;
    }

    soundtest::LoopbackDevice device_;
    std::unique_ptr<soundtest::TestArchive> archive_;
    CSoundOpenAL* system_ = nullptr;
    std::int32_t effects_ = 255;
    std::int32_t music_ = 255;
};

// Two calls before any Update fall in one frame. The second returns true but starts no second
// track, and the first source goes on playing, as the rendered peak above 0.1 shows.
TEST_F(UiSoundTest, SecondCallInOneFrameKeepsTheFirstPlaying) {
    ASSERT_TRUE(PlayUiSample(GuidOf("click")));
    const ALuint first = ClickSource();
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(PlayUiSample(GuidOf("click")));
    EXPECT_EQ(Samples()->BusyTrackCount(), 1);
    EXPECT_EQ(ClickSource(), first);
    EXPECT_GT(soundtest::Peak(device_.Render(2048), 1024), 0.1f);
}

// Rendering and Update end the frame. The next call then reuses the click's single track and
// rewinds it, so its sample offset reads 0.
TEST_F(UiSoundTest, CallInALaterFrameRestartsInsteadOfLayering) {
    ASSERT_TRUE(PlayUiSample(GuidOf("click")));
    device_.Render(1024);
    system_->Update();
    ASSERT_TRUE(PlayUiSample(GuidOf("click")));
    EXPECT_EQ(Samples()->BusyTrackCount(), 1);
    // Starting at -1 makes a query that writes nothing fail the check.
    ALint offset = -1;
    alGetSourcei(ClickSource(), AL_SAMPLE_OFFSET, &offset);
    EXPECT_EQ(offset, 0);
}

// 51 of 255 is exactly a gain of 0.2. PlayMusic puts the tune on the interface channel at the
// mirrored music volume, with the loop and cross-fade flags. After StopMusic, the music length
// reads 0.
TEST_F(UiSoundTest, VolumesAreMirroredIntoTheApplication) {
    SetSampleVolume(51);
    EXPECT_EQ(effects_, 51);
    EXPECT_EQ(Samples()->GlobalGain(), 0.2f);
    SetMusicVolume(102);
    EXPECT_EQ(music_, 102);

    PlayMusic(GuidOf("song"), 1);
    auto* music = static_cast<CSoundMP3OpenAL*>(system_->Query(kMusicId));
    EXPECT_EQ(music->Channel(kUiMusicChannel).volume, 102);
    EXPECT_EQ(music->Channel(kUiMusicChannel).flags, kMusicLoop | kMusicCrossFade);
    EXPECT_EQ(GetCurrentTuneLength(), 1.0f);
    StopMusic();
    EXPECT_EQ(GetMusicLength(), 0.0f);
}

// Once the system is released, PlayUiSample returns false and the volume setters leave both
// mirrors at 255. PlayMusic still remembers the tune's guid while the music length reads -1, and
// StopMusic clears that guid.
TEST_F(UiSoundTest, WithoutASoundSystemNothingHappens) {
    system_->Release();
    EXPECT_FALSE(PlayUiSample(GuidOf("click")));
    SetSampleVolume(10);
    SetMusicVolume(20);
    EXPECT_EQ(effects_, 255);
    EXPECT_EQ(music_, 255);
    PlayMusic(GuidOf("song"), 1);
    EXPECT_EQ(*CurrentTune(), GuidOf("song"));
    EXPECT_EQ(GetMusicLength(), -1.0f);
    StopMusic();
    EXPECT_TRUE(CurrentTune()->IsNull());
}

} // namespace
