// libFuzzer target: sndconv's WAV reader. The input is a WAV file; what the reader takes is made
// into sample entries of both formats, which the sound system's entry reader must take back with
// the frame count and rate of the file. A refusal must say why. Any crash, sanitizer report or
// runaway allocation is a finding.

#include "sound/sample_entry.h"
#include "tools/sndconv/sample_encoder.h"
#include "tools/sndconv/wav_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    sndconv::WavData wav;
    std::string error;
    if (!sndconv::ParseWav(bytes, &wav, &error)) {
        Check(!error.empty());
        return 0;
    }
    Check(wav.channels > 0 && wav.rate > 0 &&
          wav.samples.size() % static_cast<std::size_t>(wav.channels) == 0);
    for (sound::SampleFormat format : {sound::kSample8Bit, sound::kSample16Bit}) {
        const std::vector<std::uint8_t> entry = sndconv::MakeSampleEntry(wav, format);
        sound::SampleEntryView view;
        Check(sound::ParseSampleEntry(entry.data(), entry.size(), &view));
        Check(view.rate == wav.rate && view.format == format && view.count == wav.Frames());
    }
    return 0;
}
