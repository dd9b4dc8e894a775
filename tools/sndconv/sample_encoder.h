#pragma once
// Builds the data of a sample entry ('SAMP'): the twelve-byte header and mono PCM. Several
// channels are mixed down to one by averaging.

#include <cstdint>
#include <vector>

#include "sound/sample_entry.h"
#include "tools/sndconv/wav_file.h"

namespace sndconv {

std::vector<std::uint8_t> MakeSampleEntry(const WavData& wav, sound::SampleFormat format);

} // namespace sndconv
