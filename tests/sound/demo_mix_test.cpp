// The demo's sounds against the mix: with both volumes at their maximum, the music and any four
// samples at once stay under full scale. Each built tune and sample plays alone at the maximum
// volume through OpenAL (so that its panning counts) and its loudest output value is held to a
// share of full scale: a tune to kTuneShare, a sample to a quarter of what is left. Needs the
// built demo (KB_BIN_DIR).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/asset.h"
#include "core/asset_manager.h"
#include "sound/sound_openal.h"
#include "sound/sound_openal_mp3.h"
#include "sound/sound_openal_sample.h"
#include "sound/ui_sound.h"
#include "sound_test_support.h"

using namespace sound;

namespace {

constexpr float kTuneShare = 0.25f;
constexpr int kSamplesAtOnce = 4;
constexpr float kSampleShare = (1.0f - kTuneShare) / kSamplesAtOnce;
constexpr int kMusicChannel = 2;

struct Loudness {
    std::string name;
    core::Guid guid;
    float peak = 0.0f;
};

class DemoMix : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("KB_BIN_DIR");
        if (bin == nullptr) {
            GTEST_SKIP() << "needs KB_BIN_DIR";
        }
        core::AssetSystemInit("kestrabol", (std::string(bin) + "/*.ast").c_str(), 0, 0, 0);
        ASSERT_TRUE(device_.Ok());
        system_ = new CSoundOpenAL();
        ASSERT_TRUE(system_->Init(kSoundInitUseCurrentContext));
        samples_ = static_cast<CSoundSampleOpenAL*>(system_->Query(kSampleId));
        music_ = static_cast<CSoundMP3OpenAL*>(system_->Query(kMusicId));
        ASSERT_NE(samples_, nullptr);
        ASSERT_NE(music_, nullptr);
        SetSampleVolume(255);
        SetMusicVolume(255);
    }
    void TearDown() override {
        if (system_ != nullptr) {
            system_->Release();
        }
        core::AssetSystemShutdown();
    }

    // Renders frame by frame updates, as the game's frames would; the loudest output value.
    float PeakOver(int frames) {
        float peak = 0.0f;
        for (; frames > 0; frames -= 512) {
            peak = std::max(peak, soundtest::Peak(device_.Render(std::min(frames, 512))));
            system_->Update();
        }
        return peak;
    }

    std::vector<Loudness> Entries(core::AssetType type) {
        std::vector<Loudness> entries;
        int started = 0;
        core::Guid guid;
        while (core::AssetSystem()->Enumerate(&started, &guid, type)) {
            const char* name = core::AssetGetName(guid);
            entries.push_back({name != nullptr ? name : "?", guid});
        }
        return entries;
    }

    soundtest::LoopbackDevice device_;
    CSoundOpenAL* system_ = nullptr;
    CSoundSampleOpenAL* samples_ = nullptr;
    CSoundMP3OpenAL* music_ = nullptr;
};

TEST_F(DemoMix, MusicAndAnyFourSamplesStayUnderFullScale) {
    std::vector<Loudness> tunes = Entries(core::kAssetMp3);
    std::vector<Loudness> samples = Entries(core::kAssetSamp);
    ASSERT_FALSE(tunes.empty());
    ASSERT_GE(samples.size(), static_cast<std::size_t>(kSamplesAtOnce));
    for (Loudness& tune : tunes) {
        music_->Play(kMusicChannel, tune.guid, 0);
        const auto frames = static_cast<int>(music_->GetLength(tune.guid) * soundtest::kRate / 1000);
        tune.peak = PeakOver(frames + 2048);
        music_->Stop(kAllMusicChannels);
        EXPECT_GT(tune.peak, 0.05f) << tune.name << " is not heard";
        EXPECT_LT(tune.peak, kTuneShare) << tune.name;
    }
    for (Loudness& sample : samples) {
        ASSERT_TRUE(PlayUiSample(sample.guid));
        sample.peak = PeakOver(512);
        while (samples_->BusyTrackCount() > 0) {
            sample.peak = std::max(sample.peak, PeakOver(512));
        }
        EXPECT_GT(sample.peak, 0.02f) << sample.name << " is not heard";
        EXPECT_LT(sample.peak, kSampleShare) << sample.name;
    }

    // What a player hears of it: the loudest tune with the four loudest samples started in one
    // frame.
    auto louder = [](const Loudness& a, const Loudness& b) { return a.peak > b.peak; };
    std::sort(tunes.begin(), tunes.end(), louder);
    std::sort(samples.begin(), samples.end(), louder);
    music_->Play(kMusicChannel, tunes[0].guid, kMusicLoop);
    for (int i = 0; i < kSamplesAtOnce; ++i) {
        PlayUiSample(samples[static_cast<std::size_t>(i)].guid);
    }
    EXPECT_LT(PeakOver(soundtest::kRate), 1.0f)
        << tunes[0].name << " with " << samples[0].name << ", " << samples[1].name << ", " << samples[2].name
        << ", " << samples[3].name;
}

} // namespace
