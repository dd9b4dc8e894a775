#pragma once
// Shared pieces of the sound tests: an OpenAL loopback device that renders on demand, generated
// tones, sound entries made with the sndconv converters, and a temporary archive opened as the
// asset system.

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/guid.h"
#include "tools/sndconv/wav_file.h"

namespace soundtest {

constexpr int kRate = 22050;

// An OpenAL Soft loopback device with a current context: renders stereo float frames exactly when
// asked, without a sound card or configuration.
class LoopbackDevice {
public:
    LoopbackDevice();
    ~LoopbackDevice();
    LoopbackDevice(const LoopbackDevice&) = delete;
    LoopbackDevice& operator=(const LoopbackDevice&) = delete;

    bool Ok() const { return context_ != nullptr; }
    // Interleaved left/right frames.
    std::vector<float> Render(int frames);

private:
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
};

// Peak of the absolute values, and the root mean square, of every sample in [from, to).
float Peak(const std::vector<float>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX);
float Rms(const std::vector<float>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX);

// A sine tone; each channel gets its own frequency (freqs[c]).
sndconv::WavData Tone(int channels, std::size_t frames, const std::vector<double>& freqs, double amplitude,
                      std::uint32_t rate = kRate);

std::vector<std::uint8_t> SampleEntry(const sndconv::WavData& wav, bool eightBit);
std::vector<std::uint8_t> OggEntry(const sndconv::WavData& wav);

struct Entry {
    std::string name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
};

core::Guid GuidOf(const std::string& name);

// Writes the entries into a fresh archive in a temporary folder and opens it as the asset
// system; the destructor shuts the asset system down and removes the folder.
class TestArchive {
public:
    explicit TestArchive(const std::vector<Entry>& entries);
    ~TestArchive();
    TestArchive(const TestArchive&) = delete;
    TestArchive& operator=(const TestArchive&) = delete;
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

// The trace of the ids that match pattern (a trace filter pattern such as "sound_openal_sample"),
// written to trace.log in a temporary folder that is the current folder meanwhile.
class TraceCapture {
public:
    explicit TraceCapture(const char* pattern);
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;
    std::string Text() const;

private:
    std::string pattern_;
    std::string folder_;
    std::string previous_;
};

// A fresh temporary folder (removed by the caller with RemoveFolder).
std::string MakeTempFolder();
void RemoveFolder(const std::string& folder);

} // namespace soundtest
