// The music player: tune start and repeat rules, the cross-fade at fixed frame steps, failure
// handling, what is left playing afterwards, and a long tune streamed through the deck's queue.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/asset.h"
#include "sound/ogg_mem_stream.h"
#include "sound/sound_openal.h"
#include "sound/sound_openal_mp3.h"
#include "sound/ui_sound.h"
#include "sound_test_support.h"

using namespace sound;
using soundtest::Entry;
using soundtest::GuidOf;
using soundtest::Tone;

namespace {

constexpr int kChannel = 2;

class MusicPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.Ok());
        auto damaged = soundtest::OggEntry(Tone(2, 30000, {440.0}, 0.5));
        damaged.resize(damaged.size() / 2);
        std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(damaged.size() / 3), damaged.end(), 0x5A);
        archive_ = std::make_unique<soundtest::TestArchive>(std::vector<Entry>{
            {"tune_a", core::kAssetMp3, soundtest::OggEntry(Tone(2, 44100, {440.0, 440.0}, 0.4))},
            {"tune_b", core::kAssetMp3, soundtest::OggEntry(Tone(1, 11025, {660.0}, 0.4))},
            {"not_vorbis", core::kAssetMp3, std::vector<std::uint8_t>(3000, 0x42)},
            {"damaged", core::kAssetMp3, damaged},
        });
        system_ = new CSoundOpenAL();
        ASSERT_TRUE(system_->Init(kSoundInitUseCurrentContext));
        music_ = static_cast<CSoundMP3OpenAL*>(system_->Query(kMusicId));
        ASSERT_NE(music_, nullptr);
    }
    void TearDown() override {
        system_->FrameTimer()->SetFixedStep(0);
        if (system_ != nullptr) {
            system_->Release();
        }
        FreeCurrentTune();
        archive_.reset();
    }

    float Gain(ALuint source) {
        ALfloat gain = -1.0f;
        alGetSourcef(source, AL_GAIN, &gain);
        return gain;
    }
    const MusicDeck& Deck(int which) { return music_->Channel(kChannel).decks[which]; }
    const MusicDeck& Current() { return Deck(music_->Channel(kChannel).deck); }
    const MusicDeck& Previous() { return Deck(music_->Channel(kChannel).deck ^ 1); }

    soundtest::LoopbackDevice device_;
    std::unique_ptr<soundtest::TestArchive> archive_;
    CSoundOpenAL* system_ = nullptr;
    CSoundMP3OpenAL* music_ = nullptr;
};

TEST_F(MusicPlayerTest, LengthsComeFromTheEntries) {
    EXPECT_EQ(music_->GetLength(GuidOf("tune_a")), 2000u);
    EXPECT_EQ(music_->GetLength(GuidOf("tune_b")), 500u);
    EXPECT_EQ(music_->GetLength(GuidOf("absent")), 0u);
    EXPECT_EQ(music_->GetLength(core::Guid{}), 0u);
    EXPECT_EQ(music_->GetLength(GuidOf("not_vorbis")), 0u);
    EXPECT_EQ(core::AssetGetLockCount(GuidOf("tune_a")), 0);
}

TEST_F(MusicPlayerTest, PlayStartsTheTuneAtTheChannelVolume) {
    music_->SetVolume(kChannel, 102);
    music_->Play(kChannel, GuidOf("tune_a"), kMusicLoop);
    ASSERT_NE(Current().source, 0u);
    EXPECT_EQ(Gain(Current().source), 0.4f);
    EXPECT_EQ(core::AssetGetLockCount(GuidOf("tune_a")), 1);
    EXPECT_GT(soundtest::Peak(device_.Render(4096)), 0.1f);

    // Asking for its length while it plays leaves the playing deck's entry in place.
    EXPECT_EQ(music_->GetLength(GuidOf("tune_a")), 2000u);
    EXPECT_EQ(core::AssetGetLockCount(GuidOf("tune_a")), 1);
    EXPECT_GT(soundtest::Peak(device_.Render(4096)), 0.1f);
    EXPECT_GT(music_->GetPosition(kChannel), 0.0f);

    // The same tune with the loop flag changes nothing.
    const ALuint source = Current().source;
    music_->Play(kChannel, GuidOf("tune_a"), kMusicLoop);
    EXPECT_EQ(Current().source, source);
}

TEST_F(MusicPlayerTest, ChannelOutOfRangeIsIgnoredAndStopAllSilencesEveryChannel) {
    music_->Play(kMusicChannelCount, GuidOf("tune_a"), 0);
    EXPECT_EQ(core::AssetGetLockCount(GuidOf("tune_a")), 0);
    music_->Play(0, GuidOf("tune_a"), kMusicLoop);
    music_->Play(5, GuidOf("tune_b"), kMusicLoop);
    EXPECT_GT(soundtest::Peak(device_.Render(2048)), 0.1f);
    music_->Stop(kAllMusicChannels);
    EXPECT_EQ(soundtest::Peak(device_.Render(2048)), 0.0f);
    EXPECT_EQ(core::AssetGetLockCount(GuidOf("tune_a")), 0);
    EXPECT_EQ(core::AssetGetLockCount(GuidOf("tune_b")), 0);
}

struct FadeCase {
    const char* name;
    int volume;
    int steps;     // frame steps of 250 ms after the cross-fading Play
    float oldGain; // -1: the old deck is gone
    float newGain;
};

class MusicCrossFadeTest : public MusicPlayerTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(MusicCrossFadeTest, GainsFollowTheFadeAtFixedSteps) {
    const FadeCase& c = GetParam();
    music_->SetVolume(kChannel, c.volume);
    music_->Play(kChannel, GuidOf("tune_a"), kMusicLoop);
    music_->Play(kChannel, GuidOf("tune_b"), kMusicLoop | kMusicCrossFade);
    EXPECT_EQ(Gain(Current().source), 0.0f);

    system_->FrameTimer()->SetFixedStep(250);
    for (int i = 0; i < c.steps; ++i) {
        system_->Update();
    }
    EXPECT_EQ(Gain(Current().source), c.newGain);
    if (c.oldGain < 0.0f) {
        EXPECT_EQ(Previous().source, 0u);
        EXPECT_EQ(Previous().stream, nullptr);
        EXPECT_EQ(core::AssetGetLockCount(GuidOf("tune_a")), 0);
    } else {
        ASSERT_NE(Previous().source, 0u);
        EXPECT_EQ(Gain(Previous().source), c.oldGain);
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, MusicCrossFadeTest,
    ::testing::Values(FadeCase{"quarter", 255, 1, 191.0f / 255.0f, 63.0f / 255.0f},
                      FadeCase{"half", 255, 2, 127.0f / 255.0f, 127.0f / 255.0f},
                      FadeCase{"three_quarters", 255, 3, 63.0f / 255.0f, 191.0f / 255.0f},
                      FadeCase{"done", 255, 4, -1.0f, 1.0f},
                      FadeCase{"half_at_volume_100", 100, 2, 50.0f / 255.0f, 50.0f / 255.0f},
                      FadeCase{"done_at_volume_100", 100, 5, -1.0f, 100.0f / 255.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// A, nothing, A again within the fade, then stop: nothing may be left playing or locked.
TEST_F(MusicPlayerTest, ThirdPlayWithinTheFadeThenStopLeavesSilence) {
    system_->FrameTimer()->SetFixedStep(100);
    PlayMusic(GuidOf("tune_a"), kMusicLoop);
    system_->Update();
    PlayMusic(core::Guid{}, kMusicLoop);
    system_->Update();
    PlayMusic(GuidOf("tune_a"), kMusicLoop);
    system_->Update();
    EXPECT_GT(soundtest::Peak(device_.Render(2048)), 0.01f);
    EXPECT_EQ(core::AssetGetLockCount(GuidOf("tune_a")), 1);

    StopMusic();
    system_->Update();
    EXPECT_EQ(soundtest::Peak(device_.Render(4096)), 0.0f);
    EXPECT_EQ(core::AssetGetLockCount(GuidOf("tune_a")), 0);
    EXPECT_EQ(GetCurrentTuneLength(), 0.0f);
}

struct BadTuneCase {
    const char* name;
    bool marked; // the channel's current tune is marked as failed (an entry that would not open)
};

class MusicBadTuneTest : public MusicPlayerTest, public ::testing::WithParamInterface<BadTuneCase> {};

// A tune that cannot be played leaves the channel silent and usable and holds on to nothing. One
// that would not open is marked, so the next Play tries it again; a missing one stays current.
TEST_P(MusicBadTuneTest, LeavesTheChannelSilentAndUsable) {
    const core::Guid bad = GuidOf(GetParam().name);
    music_->Play(kChannel, bad, kMusicLoop);
    EXPECT_EQ(Current().source, 0u);
    EXPECT_EQ(Current().block, nullptr);
    EXPECT_EQ(Current().stream, nullptr);
    EXPECT_EQ(core::AssetGetLockCount(bad), 0);
    EXPECT_EQ(soundtest::Peak(device_.Render(1024)), 0.0f);
    EXPECT_EQ(music_->Channel(kChannel).current == bad, !GetParam().marked);
    const int deck = music_->Channel(kChannel).deck;
    music_->Play(kChannel, bad, kMusicLoop);
    EXPECT_EQ(music_->Channel(kChannel).deck, GetParam().marked ? deck ^ 1 : deck);

    // Its length is asked for (the entry is loaded and freed again) before the channel stops.
    music_->GetLength(bad);
    music_->Stop(kChannel);
    music_->Play(kChannel, bad, kMusicLoop);
    music_->Stop(kChannel);

    music_->Play(kChannel, GuidOf("tune_b"), kMusicLoop);
    EXPECT_GT(soundtest::Peak(device_.Render(2048)), 0.1f);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

INSTANTIATE_TEST_SUITE_P(Tunes, MusicBadTuneTest,
                         ::testing::Values(BadTuneCase{"absent", false}, BadTuneCase{"not_vorbis", true},
                                           BadTuneCase{"damaged", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicPlayerTest, VolumeOnSilentChannelsLeavesNoPendingError) {
    music_->SetVolume(kAllMusicChannels, 100);
    music_->Pause(kAllMusicChannels);
    music_->Resume(kAllMusicChannels);
    system_->Update();
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(MusicPlayerTest, PauseAndResumeHoldTheTune) {
    music_->Play(kChannel, GuidOf("tune_a"), kMusicLoop);
    device_.Render(1024);
    music_->Pause(kChannel);
    EXPECT_EQ(soundtest::Peak(device_.Render(2048), 1024), 0.0f);
    music_->Resume(kChannel);
    EXPECT_GT(soundtest::Peak(device_.Render(2048)), 0.1f);
}

// A tune much longer than a deck's queue of buffers, at the loopback device's own rate, so that
// what the device renders is the tune's samples themselves.
constexpr std::size_t kLongFrames = 12 * soundtest::kRate;

const std::vector<std::uint8_t>& LongTune() {
    static const std::vector<std::uint8_t> ogg =
        soundtest::OggEntry(Tone(2, kLongFrames, {440.0, 554.37}, 0.4));
    return ogg;
}

struct StreamCase {
    const char* name;
    bool loop;
};

class MusicStreamTest : public ::testing::TestWithParam<StreamCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.Ok());
        archive_ = std::make_unique<soundtest::TestArchive>(
            std::vector<Entry>{{"long_tune", core::kAssetMp3, LongTune()}});
        system_ = new CSoundOpenAL();
        ASSERT_TRUE(system_->Init(kSoundInitUseCurrentContext));
        music_ = static_cast<CSoundMP3OpenAL*>(system_->Query(kMusicId));
        ASSERT_NE(music_, nullptr);
    }
    void TearDown() override {
        if (system_ != nullptr) {
            system_->Release();
        }
        archive_.reset();
    }

    soundtest::LoopbackDevice device_;
    std::unique_ptr<soundtest::TestArchive> archive_;
    CSoundOpenAL* system_ = nullptr;
    CSoundMP3OpenAL* music_ = nullptr;
};

// Played through the deck's queue with an update every 1000 frames, the tune comes out sample for
// sample as its whole decode; a looping one starts again exactly at its end and knows where it
// is. The queue never holds more than its buffers.
TEST_P(MusicStreamTest, PlaysTheWholeDecodeSampleForSample) {
    const bool loop = GetParam().loop;
    OggMemStream* whole = OggMemStreamOpen(LongTune().data(), 0, LongTune().size());
    ASSERT_NE(whole, nullptr);
    const std::vector<std::uint8_t> pcm = OggMemStreamDecodeAll(whole);
    OggMemStreamClose(whole);
    ASSERT_EQ(pcm.size(), kLongFrames * 4);

    music_->Play(kChannel, GuidOf("long_tune"), loop ? kMusicLoop : 0);
    const MusicDeck& deck = music_->Channel(kChannel).decks[music_->Channel(kChannel).deck];
    ASSERT_NE(deck.source, 0u);
    const std::size_t total = loop ? kLongFrames * 5 / 2 : kLongFrames + 4000;
    const int step = 1000;
    std::size_t mismatches = 0;
    std::size_t firstMismatch = SIZE_MAX;
    int mostBuffers = 0;
    for (std::size_t at = 0; at < total; at += step) {
        const std::vector<float> out = device_.Render(step);
        for (std::size_t i = 0; i < static_cast<std::size_t>(step) * 2; ++i) {
            const std::size_t frame = at + i / 2;
            float expected = 0.0f;
            if (loop || frame < kLongFrames) {
                const std::size_t at16 = ((frame % kLongFrames) * 2 + i % 2) * 2;
                std::int16_t value = 0;
                std::memcpy(&value, &pcm[at16], 2);
                expected = static_cast<float>(value) / 32768.0f;
            }
            if (out[i] != expected) {
                ++mismatches;
                firstMismatch = std::min(firstMismatch, frame);
            }
        }
        system_->Update();
        mostBuffers = std::max(mostBuffers, deck.queue.GeneratedBuffers());
    }
    EXPECT_EQ(mismatches, 0u) << "first at frame " << firstMismatch;
    EXPECT_LE(mostBuffers, MusicStreamQueue::kMaxBuffers);
    if (loop) {
        // Rendered: two and a half lengths, rounded up to the step.
        const double expected =
            static_cast<double>((total + step - 1) / step * step - 2 * kLongFrames) / soundtest::kRate;
        EXPECT_NEAR(music_->GetPosition(kChannel), expected, 0.001);
    } else {
        EXPECT_EQ(music_->GetPosition(kChannel), 0.0f); // played to its end
        EXPECT_TRUE(deck.queue.Finished());
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

INSTANTIATE_TEST_SUITE_P(Tunes, MusicStreamTest,
                         ::testing::Values(StreamCase{"once", false}, StreamCase{"looping", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Frames that come too slowly (no update for longer than the queue lasts) leave a gap, not a
// stopped tune: the next update queues more and plays on from where the tune ran dry.
TEST_P(MusicStreamTest, RunsDryThenPlaysOnAfterTheNextUpdate) {
    music_->Play(kChannel, GuidOf("long_tune"), GetParam().loop ? kMusicLoop : 0);
    const MusicDeck& deck = music_->Channel(kChannel).decks[music_->Channel(kChannel).deck];
    const int started = MusicStreamQueue::kStartBuffers * static_cast<int>(kOggBufferFrames);
    device_.Render(started + 1000);
    EXPECT_EQ(soundtest::Peak(device_.Render(1000)), 0.0f);
    system_->Update();
    EXPECT_GT(soundtest::Peak(device_.Render(1000)), 0.1f);
    EXPECT_NEAR(music_->GetPosition(kChannel), static_cast<double>(started + 1000) / soundtest::kRate, 0.001);
    EXPECT_FALSE(deck.queue.Finished());
}

} // namespace
