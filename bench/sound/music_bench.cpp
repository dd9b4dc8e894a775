// Music on the main thread. A 3-minute 44.1 kHz stereo tune starts, plays for ten seconds, and a
// second one cross-fades over it and plays on, in frames of 16 ms whose sound is rendered between
// frames by OpenAL Soft's loopback device (the rendering is not counted: a sound card's mixer runs
// on its own thread). Counted is what the game's main thread spends on music in a frame: the
// sound system's Update, and the PlayMusic call in the frames that start a tune.
//
// Goals: no frame above 5 ms; the music's resident memory (both tunes' entries, decoders and
// buffers, measured as the process's growth from before the first tune) under 10 MB.
// BM_WholeTuneDecode gives, for comparison, what decoding such a tune whole costs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/asset.h"
#include "sound/ogg_mem_stream.h"
#include "sound/sound_mp3.h"
#include "sound/sound_openal.h"
#include "sound/ui_sound.h"
#include "sound_test_support.h"

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::size_t kTuneSeconds = 180;
constexpr int kFrameMs = 16;

// Three minutes of something like music: a chord that changes every two seconds, each voice with
// a few harmonics and a slow tremolo, the channels a little apart, over a quiet noise floor.
sndconv::WavData MakeTune() {
    sndconv::WavData wav;
    wav.rate = kRate;
    wav.channels = 2;
    const std::size_t frames = kTuneSeconds * kRate;
    wav.samples.resize(frames * 2);
    const double roots[8] = {130.81, 146.83, 164.81, 174.61, 196.00, 220.00, 246.94, 261.63};
    std::uint32_t noise = 12345;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double root = roots[(i / (2 * kRate)) % 8];
        const double tremolo = 0.75 + 0.25 * std::sin(2.0 * M_PI * 3.0 * t);
        for (int c = 0; c < 2; ++c) {
            double v = 0.0;
            for (double ratio : {1.0, 1.25, 1.5}) {
                const double f = root * ratio * (c == 0 ? 1.0 : 1.003);
                for (int h = 1; h <= 4; ++h) {
                    v += std::sin(2.0 * M_PI * f * h * t) / (h * 4.0);
                }
            }
            noise = noise * 1664525u + 1013904223u;
            v += (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 0.04;
            wav.samples[i * 2 + static_cast<std::size_t>(c)] = static_cast<float>(0.3 * tremolo * v);
        }
    }
    return wav;
}

const std::vector<std::uint8_t>& Tune() {
    static const std::vector<std::uint8_t> ogg = soundtest::OggEntry(MakeTune());
    return ogg;
}

double ResidentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
        }
    }
    return 0.0;
}

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Run {
    double worst = 0.0;     // the dearest frame
    double start = 0.0;     // the frame that starts the first tune
    double crossFade = 0.0; // the frame that starts the second
    double mean = 0.0;
    double grownMb = 0.0; // resident growth from before the first tune, at its most
};

// One scenario, frames in the main loop's order: the sound system's update, then the frame, in
// which the game starts its tunes.
Run PlayScenario(soundtest::LoopbackDevice& device) {
    auto* system = new sound::CSoundOpenAL();
    system->Init(sound::kSoundInitUseCurrentContext);
    system->Query(sound::kMusicId);
    system->FrameTimer()->SetFixedStep(kFrameMs);
    const int renderFrames = soundtest::kRate * kFrameMs / 1000;
    const int frames = 30 * 1000 / kFrameMs; // 30 s
    const int crossFadeAt = 10 * 1000 / kFrameMs;
    Run run;
    const double before = ResidentMb();
    for (int frame = 0; frame < frames; ++frame) {
        const auto begin = std::chrono::steady_clock::now();
        system->Update();
        if (frame == 0) {
            sound::PlayMusic(soundtest::GuidOf("tune_a#"), sound::kMusicLoop);
        } else if (frame == crossFadeAt) {
            sound::PlayMusic(soundtest::GuidOf("tune_b#"), sound::kMusicLoop);
        }
        const double ms = Ms(std::chrono::steady_clock::now() - begin);
        run.start = frame == 0 ? ms : run.start;
        run.crossFade = frame == crossFadeAt ? ms : run.crossFade;
        run.worst = std::max(run.worst, ms);
        run.mean += ms / frames;
        device.Render(renderFrames);
        run.grownMb = std::max(run.grownMb, ResidentMb() - before);
    }
    sound::StopMusic();
    system->Release();
    sound::FreeCurrentTune();
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The scenario five times over; the medians (a busy machine makes single frames dear now and
// then).
void BM_StartAndCrossFade(benchmark::State& state) {
    const std::vector<std::uint8_t>& tune = Tune();
    soundtest::LoopbackDevice device;
    if (!device.Ok()) {
        state.SkipWithError("no OpenAL Soft loopback device");
        return;
    }
    soundtest::TestArchive archive({{"tune_a#", core::kAssetMp3, tune}, {"tune_b#", core::kAssetMp3, tune}});
    std::vector<double> worst, start, crossFade, mean, grown;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) {
            const Run run = PlayScenario(device);
            worst.push_back(run.worst);
            start.push_back(run.start);
            crossFade.push_back(run.crossFade);
            mean.push_back(run.mean);
            grown.push_back(run.grownMb);
        }
        state.SetIterationTime(Median(worst) / 1000.0);
    }
    state.counters["worst_frame_ms"] = Median(worst);
    state.counters["start_frame_ms"] = Median(start);
    state.counters["crossfade_frame_ms"] = Median(crossFade);
    state.counters["mean_frame_ms"] = Median(mean);
    state.counters["music_rss_mb"] = *std::max_element(grown.begin(), grown.end());
    state.counters["tune_mb"] = static_cast<double>(tune.size()) / (1024.0 * 1024.0);
}

void BM_WholeTuneDecode(benchmark::State& state) {
    const std::vector<std::uint8_t>& tune = Tune();
    std::size_t bytes = 0;
    for (auto _ : state) {
        sound::OggMemStream* stream = sound::OggMemStreamOpen(tune.data(), 0, tune.size());
        bytes = sound::OggMemStreamDecodeAll(stream).size();
        sound::OggMemStreamClose(stream);
    }
    state.counters["pcm_mb"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

BENCHMARK(BM_StartAndCrossFade)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeTuneDecode)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
