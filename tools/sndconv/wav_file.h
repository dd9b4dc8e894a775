#pragma once
// Reading RIFF WAVE files for the sound converters: integer PCM of 8, 16, 24 or 32 bits and
// 32-bit float, plain or in the extensible layout. Samples come out as floats, 8-bit scaled by
// 1/128 and 16-bit by 1/32768, so 16-bit input converts back to the same integers.

#include <cstdint>
#include <string>
#include <vector>

namespace sndconv {

struct WavData {
    std::uint32_t rate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved, frames x channels

    std::size_t Frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
};

bool ParseWav(const std::vector<std::uint8_t>& bytes, WavData* out, std::string* error);
bool ReadWavFile(const std::string& path, WavData* out, std::string* error);

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes);
bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace sndconv
