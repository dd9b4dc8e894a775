/*
 * Builds a sample entry: a header holding the rate, format and frame count as 32-bit words, then
 * one mono PCM value per frame, made by averaging the frame's channels.
 */
#include "tools/sndconv/sample_encoder.h"

#include <algorithm>
#include <cmath>

namespace sndconv {

std::vector<std::uint8_t> MakeSampleEntry(const WavData& wav, sound::SampleFormat format) {
    const std::size_t frames = wav.Frames();
    // A 16-bit format takes two bytes per frame; any other format takes one.
    const std::size_t width = format == sound::kSample16Bit ? 2 : 1;
    std::vector<std::uint8_t> out(sound::kSampleHeaderBytes + frames * width);
    sound::WriteLe32(out.data(), wav.rate);
    sound::WriteLe32(out.data() + 4, format);
    // The cast keeps 32 bits; sndconv's main refuses more frames than that before calling.
    sound::WriteLe32(out.data() + 8, static_cast<std::uint32_t>(frames));
    std::uint8_t* pcm = out.data() + sound::kSampleHeaderBytes;
    for (std::size_t i = 0; i < frames; ++i) {
        double sum = 0.0;
        for (int c = 0; c < wav.channels; ++c) {
            // Samples are interleaved: in stereo, frame 3 reads indices 6 and 7.
            sum += wav.samples[i * static_cast<std::size_t>(wav.channels) + static_cast<std::size_t>(c)];
        }
        // Louder than full scale is clipped; clipping before the scaling keeps it a number that
        // rounds to a whole one.
        const double v = std::clamp(sum / wav.channels, -1.0, 1.0);
        if (format == sound::kSample16Bit) {
            // Full scale 1.0 rounds to 32768 and is clamped to 32767; -1.0 gives -32768.
            const long s = std::clamp(std::lround(v * 32768.0), -32768L, 32767L);
            // Low byte first; masking the long keeps the two's-complement bytes, so -1 writes FF
            // FF.
            pcm[2 * i] = static_cast<std::uint8_t>(s & 0xFF);
            pcm[2 * i + 1] = static_cast<std::uint8_t>((s >> 8) & 0xFF);
        } else {
            const long s = std::clamp(std::lround(v * 128.0), -128L, 127L);
            // The signed value is stored as its two's-complement byte: -1 becomes 0xFF and -128
            // becomes 0x80.
            pcm[i] = static_cast<std::uint8_t>(static_cast<std::int8_t>(s));
        }
    }
    return out;
}

} // namespace sndconv
