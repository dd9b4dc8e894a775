// End to end through OpenAL Soft's wave writer: the sound system is made through the component
// registry on OpenAL's default device (configured as the wave writer), an interface sample and a
// tune play, the system shuts down, and the written WAV file is examined. Run twice, the second
// time at half the music volume.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/asset.h"
#include "core/comserv.h"
#include "sound/sound_openal.h"
#include "sound/ui_sound.h"
#include "sound_test_support.h"

using namespace sound;
using soundtest::GuidOf;
using soundtest::Tone;

namespace {

constexpr double kClickSeconds = 0.1;

struct Capture {
    sndconv::WavData wav;
    std::size_t onset = 0; // first frame above the noise floor
};

// One run of the game's sound start-up, a click and a looping tune, and shut-down.
void RunOnce(int musicVolume) {
    RegisterSoundOpenAL();
    core::CComservBase* made = core::ComservCreate(kSoundCategoryId, kSoundOpenAlId);
    ASSERT_NE(made, nullptr) << "OpenAL could not open the wave writer";
    auto* system = static_cast<CSound*>(made);
    ASSERT_TRUE(system->Init(0));
    ASSERT_NE(system->Query(kSampleId), nullptr);

    std::int32_t effects = 255;
    std::int32_t music = 255;
    SetUiVolumes(&effects, &music);
    SetMusicVolume(musicVolume);
    ASSERT_EQ(music, musicVolume);
    // Fixed frame steps: the tune's fade-in ends after two updates, whatever the wall clock does.
    static_cast<CSoundOpenAL*>(system)->FrameTimer()->SetFixedStep(500);

    ASSERT_TRUE(PlayUiSample(GuidOf("click")));
    PlayMusic(GuidOf("tune"), 1);
    // The writer renders in real time; keep the frames coming while it writes ~1.2 s.
    for (int i = 0; i < 60; ++i) {
        system->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    static_cast<CSoundOpenAL*>(system)->FrameTimer()->SetFixedStep(0);
    system->Release();
    SetUiVolumes(nullptr, nullptr);
    FreeCurrentTune();
    core::ComservShutdown();
}

Capture ReadCapture(const std::string& path) {
    Capture capture;
    std::string error;
    EXPECT_TRUE(sndconv::ReadWavFile(path, &capture.wav, &error)) << error;
    const std::size_t frames = capture.wav.Frames();
    while (capture.onset < frames && std::fabs(capture.wav.samples[capture.onset * 2]) < 0.01f) {
        ++capture.onset;
    }
    return capture;
}

// RMS of the left channel between two times after the onset.
float LevelAfterOnset(const Capture& c, double from, double to) {
    const auto rate = static_cast<double>(c.wav.rate);
    std::vector<float> left;
    const std::size_t a = c.onset + static_cast<std::size_t>(from * rate);
    const std::size_t b = std::min(c.wav.Frames(), c.onset + static_cast<std::size_t>(to * rate));
    for (std::size_t i = a; i < b; ++i) {
        left.push_back(c.wav.samples[i * 2]);
    }
    return soundtest::Rms(left);
}

TEST(WaveCaptureTest, SampleAndMusicReachTheWaveFileAtTheirVolumes) {
    const std::string folder = soundtest::MakeTempFolder();
    const std::string wavePath = folder + "/capture.wav";
    const std::string confPath = folder + "/wave.conf";
    {
        std::ofstream conf(confPath);
        conf << "[general]\ndrivers = wave\nfrequency = 22050\nchannels = stereo\nsample-type = int16\n"
             << "[wave]\nfile = " << wavePath << "\n";
    }
    // OpenAL reads its configuration once per process, at its first use: set it up before that.
    setenv("ALSOFT_CONF", confPath.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    // OpenAL also reads a configuration file beside the executable; none may be there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                                         "alsoft.conf"));

    soundtest::TestArchive archive({
        {"click", core::kAssetSamp,
         soundtest::SampleEntry(Tone(1, static_cast<std::size_t>(kClickSeconds * 22050), {1000.0}, 0.8),
                                false)},
        {"tune", core::kAssetMp3, soundtest::OggEntry(Tone(2, 44100, {300.0, 300.0}, 0.3))},
    });

    // A normal run writes nothing on standard error: what the sound system notes goes to the trace.
    ::testing::internal::CaptureStderr();
    RunOnce(255);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    std::filesystem::rename(wavePath, folder + "/full.wav");
    RunOnce(128);
    const Capture full = ReadCapture(folder + "/full.wav");
    const Capture half = ReadCapture(wavePath);

    for (const Capture* c : {&full, &half}) {
        EXPECT_EQ(c->wav.rate, 22050u);
        EXPECT_EQ(c->wav.channels, 2);
        ASSERT_LT(c->onset, c->wav.Frames()) << "nothing was heard";
        // Sound starts within the first half second of the capture and lasts past 0.6 s after it.
        EXPECT_LT(c->onset, c->wav.rate / 2);
        ASSERT_GT(c->wav.Frames(), c->onset + c->wav.rate * 6 / 10);
        // The click is on top of the tune at the onset, and gone after it.
        EXPECT_GT(LevelAfterOnset(*c, 0.01, kClickSeconds - 0.01), 1.5f * LevelAfterOnset(*c, 0.3, 0.5));
    }
    // The click plays at the same level in both runs; the tune at half the level in the second.
    const float clickFull = LevelAfterOnset(full, 0.01, kClickSeconds - 0.01);
    const float clickHalf = LevelAfterOnset(half, 0.01, kClickSeconds - 0.01);
    const float musicFull = LevelAfterOnset(full, 0.3, 0.5);
    const float musicHalf = LevelAfterOnset(half, 0.3, 0.5);
    EXPECT_GT(musicFull, 0.05f);
    EXPECT_NEAR(musicHalf / musicFull, 128.0f / 255.0f, 0.02f);
    EXPECT_GT(clickHalf, clickFull * 0.8f);
    std::printf("onsets %zu %zu, click %.4f %.4f, music %.4f %.4f\n", full.onset, half.onset, clickFull,
                clickHalf, musicFull, musicHalf);

    soundtest::RemoveFolder(folder);
}

} // namespace
