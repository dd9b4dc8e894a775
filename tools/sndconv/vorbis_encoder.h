#pragma once
// Encodes PCM into an Ogg Vorbis file (the data of a music entry, type 'MP3') with libvorbisenc.
// The stream serial number is fixed so the same input always gives the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sndconv/wav_file.h"

namespace sndconv {

// quality: libvorbisenc's VBR quality, -0.1 .. 1.0.
bool EncodeOggVorbis(const WavData& wav, float quality, std::vector<std::uint8_t>* out, std::string* error);

} // namespace sndconv
