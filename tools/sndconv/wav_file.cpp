/*
 * Turns a RIFF WAVE image into interleaved floats. ParseWav walks the chunks after the 12-byte
 * RIFF header and keeps the fields of the fmt chunk and the span of the data chunk; when an id
 * repeats, the later chunk wins. It then checks them and converts each sample. ReadWavFile reads
 * the file with ReadWholeFile and passes the bytes to ParseWav. Fail gives every failure its
 * message when error is non-null, and *out is written only on success.
 */
#include "tools/sndconv/wav_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace sndconv {
namespace {

std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The highest sample rate taken: above what any recording uses, and far inside the 31 bits the
// sound system hands its rates on in.
constexpr std::uint32_t kMaxRate = 768000;

bool Fail(std::string* error, const std::string& text) {
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

} // namespace

bool ParseWav(const std::vector<std::uint8_t>& bytes, WavData* out, std::string* error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return Fail(error, "not a RIFF WAVE file");
    }
    std::uint16_t format = 0;
    int channels = 0;
    std::uint32_t rate = 0;
    int bits = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataBytes = 0;
    std::size_t pos = 12;
    // Each chunk starts with an 8-byte header: a four-character id and a little-endian body size.
    while (pos + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + pos;
        std::size_t size = Le32(chunk + 4);
        const std::size_t body = pos + 8;
        const std::size_t left = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below sit at body offsets 0 (format), 2 (channels), 4 (rate) and 14
            // (bits per sample), so at least 16 bytes are needed.
            if (size < 16 || size > left) {
                return Fail(error, "damaged fmt chunk");
            }
            format = Le16(chunk + 8);
            channels = Le16(chunk + 10);
            rate = Le32(chunk + 12);
            bits = Le16(chunk + 22);
            if (format == kFormatExtensible) {
                if (size < 40) {
                    return Fail(error, "damaged extensible fmt chunk");
                }
                // The sub-format GUID is at body offset 24, which is why the extensible layout
                // needs at least 40 bytes.
                format = Le16(chunk + 8 + 24); // first two bytes of the sub-format GUID
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Writers that stream sometimes leave the size open; take what is there.
            if (size > left) {
                size = left;
            }
            data = bytes.data() + body;
            dataBytes = size;
        }
        // Bodies of odd size are followed by one pad byte. For example, a 15-byte body puts the
        // next chunk at body + 16.
        pos = body + size + (size & 1u);
    }
    // A zero channel count or rate means no usable fmt chunk was seen, since both start at zero.
    if (channels <= 0 || rate == 0) {
        return Fail(error, "no fmt chunk");
    }
    if (rate > kMaxRate) {
        return Fail(error, "sample rate above 768000 Hz");
    }
    if (data == nullptr) {
        return Fail(error, "no data chunk");
    }
    const bool intOk = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floatOk = format == kFormatFloat && bits == 32;
    if (!intOk && !floatOk) {
        return Fail(error, "unsupported sample format (integer PCM or 32-bit float only)");
    }
    // With the formats accepted above, step is 1 to 4 bytes, so frameBytes is never zero. A
    // trailing partial frame is dropped. For example, 2 channels of 16 bits with 10 data bytes
    // give 2 frames, so 4 samples.
    const std::size_t step = static_cast<std::size_t>(bits / 8);
    const std::size_t frameBytes = step * static_cast<std::size_t>(channels);
    const std::size_t count = (dataBytes / frameBytes) * static_cast<std::size_t>(channels);
    WavData wav;
    wav.rate = rate;
    wav.channels = channels;
    wav.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = data + i * step;
        float v = 0.0f;
        if (floatOk) {
            std::memcpy(&v, p, 4);
            // NaN and infinities are refused, and the message names the index of the bad sample.
            if (!std::isfinite(v)) {
                return Fail(error, "sample " + std::to_string(i) + " is not a finite number");
            }
        } else if (bits == 8) {
            // 8-bit samples are unsigned and centred on 128: byte 0 gives -1.0 and byte 255 gives
            // 127/128.
            v = static_cast<float>(static_cast<int>(p[0]) - 128) / 128.0f;
        } else if (bits == 16) {
            v = static_cast<float>(static_cast<std::int16_t>(Le16(p))) / 32768.0f;
        } else if (bits == 24) {
            // The three bytes are moved to the top of a 32-bit word so the sign bit lands in bit
            // 31. Dividing by 2^31 then scales the value the same way as 32-bit input. For
            // example, bytes 00 00 80 give -1.0.
            const std::int32_t s = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8 |
                                                             static_cast<std::uint32_t>(p[1]) << 16 |
                                                             static_cast<std::uint32_t>(p[2]) << 24);
            v = static_cast<float>(static_cast<double>(s) / 2147483648.0);
        } else {
            v = static_cast<float>(static_cast<double>(static_cast<std::int32_t>(Le32(p))) / 2147483648.0);
        }
        wav.samples[i] = v;
    }
    *out = std::move(wav);
    return true;
}

// Reads in 64 KiB pieces. The vector is cleared only after the open succeeds, and after a read
// error it may hold part of the file.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    bytes->clear();
    std::uint8_t chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

bool WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs before ok is tested, so the file is closed even when the write fell short. A
    // failure while flushing at close also counts as failure.
    return std::fclose(f) == 0 && ok;
}

bool ReadWavFile(const std::string& path, WavData* out, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, &bytes)) {
        // Only open and read failures get this message; parse failures keep ParseWav's own text.
        return Fail(error, "cannot read the file");
    }
    return ParseWav(bytes, out, error);
}

} // namespace sndconv
