/*
 * Helpers for the sound tests: an OpenAL Soft loopback device whose context is made current on
 * construction and which mixes only when Render is called, measures over rendered samples, sine
 * tones fed through the sndconv encoders into archive entries, and temporary folders that hold
 * either an archive opened as the asset system or a redirected trace log. The RAII classes each
 * undo in their destructor what their constructor set up, so a fixture keeps them alive for as
 * long as the sound system uses the context, the assets or the trace.
 */
#include "sound_test_support.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/asset.h"
#include "core/trace.h"
#include "tools/lib/ast_writer.h"
#include "tools/sndconv/sample_encoder.h"
#include "tools/sndconv/vorbis_encoder.h"

namespace soundtest {

LoopbackDevice::LoopbackDevice() {
    // The loopback functions are an OpenAL Soft extension looked up at run time; when it is
    // absent, or the device or context cannot be made, context_ stays null and Ok() reports false.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (open == nullptr) {
        return;
    }
    device_ = open(nullptr);
    if (device_ == nullptr) {
        return;
    }
    // Stereo float output at kRate with HRTF off, so rendered frames are plain interleaved
    // left/right floats; the list ends with 0.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 kRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    context_ = alcCreateContext(device_, attributes);
    if (context_ != nullptr) {
        alcMakeContextCurrent(context_);
    }
}

LoopbackDevice::~LoopbackDevice() {
    if (context_ != nullptr) {
        // The context is made non-current before it is destroyed, and the device is closed only
        // after its context is gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
    }
    if (device_ != nullptr) {
        alcCloseDevice(device_);
    }
}

std::vector<float> LoopbackDevice::Render(int frames) {
    // The render function is looked up on every call and is only meaningful when Ok(); out holds
    // two floats per frame, e.g. 4000 frames give 8000 values.
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device_, "alcRenderSamplesSOFT"));
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    render(device_, out.data(), frames);
    return out;
}

float Peak(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    float peak = 0.0f;
    // The end is clamped to samples.size(), so the default SIZE_MAX means to the end; a from at or
    // past the end leaves the peak at 0.
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i) {
        peak = std::max(peak, std::fabs(samples[i]));
    }
    return peak;
}

float Rms(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    to = std::min(to, samples.size());
    // An empty or inverted range returns 0 rather than dividing by zero; the squares are summed in
    // double.
    if (to <= from) {
        return 0.0f;
    }
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

sndconv::WavData Tone(int channels, std::size_t frames, const std::vector<double>& freqs, double amplitude,
                      std::uint32_t rate) {
    sndconv::WavData wav;
    wav.rate = rate;
    wav.channels = channels;
    wav.samples.resize(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // Frequencies are reused cyclically when there are fewer than channels: two channels
            // with freqs {440} both get 440 Hz. Channel c of frame i is stored at i*channels+c,
            // interleaved.
            const double f = freqs[static_cast<std::size_t>(c) % freqs.size()];
            wav.samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(amplitude * std::sin(2.0 * 3.14159265358979323846 * f *
                                                        static_cast<double>(i) / static_cast<double>(rate)));
        }
    }
    return wav;
}

std::vector<std::uint8_t> SampleEntry(const sndconv::WavData& wav, bool eightBit) {
    return sndconv::MakeSampleEntry(wav, eightBit ? sound::kSample8Bit : sound::kSample16Bit);
}

std::vector<std::uint8_t> OggEntry(const sndconv::WavData& wav) {
    std::vector<std::uint8_t> out;
    std::string error;
    // An encoding failure becomes an exception carrying the encoder's message, failing the test
    // that builds the entry.
    if (!sndconv::EncodeOggVorbis(wav, 0.4f, &out, &error)) {
        throw std::runtime_error(error);
    }
    return out;
}

core::Guid GuidOf(const std::string& name) {
    return tools::GuidFromName(name);
}

std::string MakeTempFolder() {
    // mkdtemp replaces the trailing XXXXXX in place, so on success pattern holds the path of the
    // folder it created.
    std::string pattern = (std::filesystem::temp_directory_path() / "kb-sound-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

void RemoveFolder(const std::string& folder) {
    // Removal errors are swallowed, so destructors calling this never throw.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// Each entry's guid is derived from its name with GuidOf, so tests look assets up by GuidOf(name);
// any writer error throws before the asset system is touched.
TestArchive::TestArchive(const std::vector<Entry>& entries) : folder_(MakeTempFolder()) {
    tools::AstWriter writer;
    std::string error;
    for (const Entry& e : entries) {
        tools::AstEntrySource source;
        source.guid = GuidOf(e.name);
        source.type = e.type;
        source.name = e.name;
        source.data = e.data;
        if (!writer.Add(std::move(source), &error)) {
            throw std::runtime_error(error);
        }
    }
    const std::string path = folder_ + "/test.ast";
    if (!writer.WriteFile(path, &error)) {
        throw std::runtime_error(error);
    }
    // The asset system is opened on the written file; the destructor shuts it down before it
    // deletes the folder.
    core::AssetSystemInit("test", path.c_str(), 0, 0, 0);
}

TestArchive::~TestArchive() {
    core::AssetSystemShutdown();
    RemoveFolder(folder_);
}

TraceCapture::TraceCapture(const char* pattern)
    : pattern_(pattern), folder_(MakeTempFolder()), previous_(std::filesystem::current_path().string()) {
    // Trace outputs are closed before the current folder changes, so trace.log is written afresh
    // in the temporary folder.
    core::debug::CloseTraceOutputs();
    std::filesystem::current_path(folder_);
    core::debug::AddTracePattern(pattern_.c_str(), true, 0);
}

TraceCapture::~TraceCapture() {
    // Undone in reverse order: the pattern is removed, outputs are closed so the file is complete,
    // the previous folder is restored, and then the temporary folder is deleted.
    core::debug::AddTracePattern(pattern_.c_str(), false, 0);
    core::debug::CloseTraceOutputs();
    std::filesystem::current_path(previous_);
    RemoveFolder(folder_);
}

std::string TraceCapture::Text() const {
    // Outputs are closed first so that everything traced so far is in the file before it is read.
    core::debug::CloseTraceOutputs();
    std::ifstream in(folder_ + "/trace.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace soundtest
