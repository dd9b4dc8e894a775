/*
 * Decodes an Ogg Vorbis track held in memory: vorbisfile reads through callbacks that move readPos
 * over the caller's bytes. OggMemStreamOpen checks the channel layout and length. Afterwards
 * OggMemStreamDecodeAll decodes the whole track, or OggMemStreamFillBuffers and
 * OggMemStreamDecodeBuffer decode kOggBufferFrames at a time into OpenAL buffers.
 * OggMemStreamDecodeFrames handles the track's end, looping through OggMemStreamRewind. Open and
 * fill failures set g_lastError for OggLastError; decode failures throw OggStreamError.
 */
#include "sound/ogg_mem_stream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/trace.h"

namespace sound {
namespace {

// Shared by every stream; holds a kOgg code, or OpenAL's code when FillBuffers cannot generate
// buffers, and Open resets it.
int g_lastError = kOggOk;

// Decode chunk handed to ov_read.
constexpr int kReadChunk = 4096;

size_t MemRead(void* dst, size_t size, size_t count, void* source) {
    return OggMemStreamRead(dst, size, count, static_cast<OggMemStream*>(source));
}

int MemSeek(void* source, ogg_int64_t offset, int origin) {
    return OggMemStreamSeek(static_cast<OggMemStream*>(source), offset, origin);
}

long MemTell(void* source) {
    return OggMemStreamTell(static_cast<OggMemStream*>(source));
}

// ov_clear calls this; nothing is freed here, since the stream is deleted by its owner and the
// data belongs to the caller.
int MemClose(void*) {
    return 0;
}

} // namespace

std::size_t OggMemStreamRead(void* dst, std::size_t size, std::size_t count, OggMemStream* s) {
    // Whole items only, as with fread: size 4, count 10 and 9 bytes left give 2 items, 8 bytes
    // copied and the last byte unread.
    if (size == 0 || count == 0 || s->readPos >= s->size) {
        return 0;
    }
    const size_t left = s->size - s->readPos;
    const size_t items = std::min(count, left / size);
    if (items == 0) {
        return 0;
    }
    std::memcpy(dst, s->data + s->readPos, items * size);
    s->readPos += items * size;
    return items;
}

int OggMemStreamSeek(OggMemStream* s, std::int64_t offset, int origin) {
    ogg_int64_t base = 0;
    switch (origin) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = static_cast<ogg_int64_t>(s->readPos);
        break;
    case SEEK_END:
        base = static_cast<ogg_int64_t>(s->size);
        break;
    default:
        core::debug::TraceError("*** ERROR *** Unknown seek command in VorbisSeek\n");
        return -1;
    }
    // Refuse anything outside the data instead of moving the read position there.
    if ((offset < 0 && offset < -base) || (offset > 0 && offset > static_cast<ogg_int64_t>(s->size) - base)) {
        return -1;
    }
    s->readPos = static_cast<size_t>(base + offset);
    return 0;
}

long OggMemStreamTell(const OggMemStream* s) {
    return static_cast<long>(s->readPos);
}

int OggLastError() {
    return g_lastError;
}

const char* OggErrorText(int vorbisCode) {
    // Maps negative vorbisfile codes to text; any other code is unknown.
    switch (vorbisCode) {
    case OV_EVERSION:
        return "Vorbis version mismatch.";
    case OV_EBADHEADER:
        return "Invalid Vorbis header.";
    case OV_ENOTVORBIS:
        return "Not Vorbis data.";
    case OV_EFAULT:
        return "Internal logic fault (bug or heap/stack corruption.";
    case OV_EREAD:
        return "Read from media.";
    default:
        return "Unknown Ogg error.";
    }
}

void CheckAlError() {
    if (alGetError() != AL_NO_ERROR) {
        throw OggStreamError("OpenAL error was raised.");
    }
}

OggMemStream* OggMemStreamOpen(const void* data, int flag, std::size_t size) {
    g_lastError = kOggOk;
    auto* vorbis = new (std::nothrow) OggVorbis_File;
    if (vorbis == nullptr) {
        g_lastError = kOggNoMemoryHandle;
        return nullptr;
    }
    auto* stream = new (std::nothrow) OggMemStream;
    if (stream == nullptr) {
        delete vorbis;
        g_lastError = kOggNoMemoryStream;
        return nullptr;
    }
    stream->data = static_cast<const std::uint8_t*>(data);
    // Null data gives size 0, so reads return nothing and the open fails.
    stream->size = data != nullptr ? size : 0;
    stream->readPos = 0;
    stream->flag = flag;
    stream->vorbis = vorbis;

    const ov_callbacks callbacks = {MemRead, MemSeek, MemClose, MemTell};
    // vorbisfile clears the handle itself when the open fails.
    if (ov_open_callbacks(stream, vorbis, nullptr, 0, callbacks) != 0) {
        delete vorbis;
        delete stream;
        g_lastError = kOggOpenFailed;
        return nullptr;
    }

    const vorbis_info* info = ov_info(vorbis, -1);
    const ogg_int64_t frames = ov_pcm_total(vorbis, -1);
    const double seconds = ov_time_total(vorbis, -1);
    // Only one or two channels map to the 16-bit mono and stereo OpenAL formats.
    const bool layoutOk = info != nullptr && (info->channels == 1 || info->channels == 2) && info->rate > 0;
    // The length in milliseconds must fit its 32 bits too (a header may claim a tiny rate).
    const bool lengthOk = layoutOk && frames >= 0 && seconds >= 0.0 && seconds * 1000.0 < 4294967296.0 &&
                          static_cast<std::uint64_t>(frames) <=
                              kOggMaxDecodedBytes / (2u * static_cast<unsigned>(info->channels));
    if (!lengthOk) {
        // After a successful open, ov_clear releases the decoder state before the handle is
        // deleted.
        ov_clear(vorbis);
        delete vorbis;
        delete stream;
        g_lastError = kOggUnsupported;
        return nullptr;
    }
    stream->channels = info->channels;
    stream->format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    stream->rate = static_cast<std::uint32_t>(info->rate);
    stream->frames = frames;
    // trackFrames starts at the header's count; DecodeFrames replaces it with the counted frames
    // at the track's end.
    stream->trackFrames = frames;
    stream->lengthMs = static_cast<std::uint32_t>(seconds * 1000.0);
    return stream;
}

void OggMemStreamClose(OggMemStream* stream) {
    if (stream == nullptr) {
        return;
    }
    ov_clear(stream->vorbis);
    delete stream->vorbis;
    delete stream;
}

std::vector<std::uint8_t> OggMemStreamDecodeAll(OggMemStream* stream) {
    const std::size_t frameBytes = 2u * static_cast<std::size_t>(stream->channels);
    std::vector<std::uint8_t> pcm;
    // The header's count is a hint only: decode until the decoder says the stream ended.
    pcm.reserve(static_cast<std::size_t>(stream->frames) * frameBytes);
    std::size_t used = 0;
    for (;;) {
        if (pcm.size() < used + kReadChunk) {
            // The buffer grows a chunk at a time and refuses to pass kOggMaxDecodedBytes.
            if (used + kReadChunk > kOggMaxDecodedBytes) {
                throw OggStreamError("Ogg track longer than its header says.");
            }
            pcm.resize(used + kReadChunk);
        }
        int section = 0;
        // Little-endian (0), 2-byte words, signed (1): 16-bit PCM matching the OpenAL formats.
        const long got = ov_read(stream->vorbis, reinterpret_cast<char*>(pcm.data() + used), kReadChunk, 0, 2,
                                 1, &section);
        if (got < 0) {
            throw OggStreamError(OggErrorText(static_cast<int>(got)));
        }
        if (got == 0) {
            break;
        }
        // A chained stream whose later links change the layout cannot go into one buffer format.
        const vorbis_info* info = ov_info(stream->vorbis, section);
        if (info == nullptr || info->channels != stream->channels) {
            throw OggStreamError("Ogg track changes its channel count.");
        }
        used += static_cast<std::size_t>(got);
    }
    // A trailing partial frame is cut: stereo frames are 4 bytes, so 4098 bytes become 4096.
    pcm.resize(used - used % frameBytes);
    return pcm;
}

std::size_t OggMemStreamDecodeFrames(OggMemStream* stream, std::uint8_t* pcm, std::size_t maxFrames) {
    const std::size_t frameBytes = 2u * static_cast<std::size_t>(stream->channels);
    const std::size_t capacity = maxFrames * frameBytes;
    std::size_t used = 0;
    while (used < capacity && !stream->decodeEnded) {
        // Reads never run past the caller's capacity.
        const int ask = static_cast<int>(std::min<std::size_t>(capacity - used, kReadChunk));
        int section = 0;
        const long got = ov_read(stream->vorbis, reinterpret_cast<char*>(pcm + used), ask, 0, 2, 1, &section);
        if (got < 0) {
            throw OggStreamError(OggErrorText(static_cast<int>(got)));
        }
        if (got == 0) {
            // The end of the track. A looping one goes on from its start, unless a pass gave
            // nothing at all (it would never fill a buffer).
            if ((stream->flag & kOggLoopFlag) == 0 || stream->decodeFrame == 0) {
                stream->decodeEnded = true;
                break;
            }
            // The counted length, not the header's, becomes the loop length; after the rewind
            // decoding continues into the same buffer, with no gap at the seam.
            stream->trackFrames = stream->decodeFrame;
            OggMemStreamRewind(stream);
            continue;
        }
        const vorbis_info* info = ov_info(stream->vorbis, section);
        if (info == nullptr || info->channels != stream->channels) {
            throw OggStreamError("Ogg track changes its channel count.");
        }
        used += static_cast<std::size_t>(got);
        stream->decodeFrame += static_cast<std::int64_t>(static_cast<std::size_t>(got) / frameBytes);
    }
    if (stream->decodeEnded && stream->decodeFrame > 0) {
        stream->trackFrames = stream->decodeFrame;
    }
    // Whole frames only.
    return used / frameBytes;
}

void OggMemStreamRewind(OggMemStream* stream) {
    // The counters are reset only after a successful seek.
    if (ov_pcm_seek(stream->vorbis, 0) != 0) {
        throw OggStreamError("Ogg track cannot be rewound.");
    }
    stream->decodeFrame = 0;
    stream->decodeEnded = false;
}

std::size_t OggMemStreamDecodeBuffer(OggMemStream* stream, ALuint buffer) {
    const std::size_t frameBytes = 2u * static_cast<std::size_t>(stream->channels);
    // The work buffer is reused across calls and sized for one full buffer, e.g. kOggBufferFrames
    // * 4 bytes for stereo.
    stream->work.resize(kOggBufferFrames * frameBytes);
    const std::size_t frames = OggMemStreamDecodeFrames(stream, stream->work.data(), kOggBufferFrames);
    // Nothing is uploaded for zero frames; CheckAlError throws when alBufferData failed.
    if (frames > 0) {
        alBufferData(buffer, stream->format, stream->work.data(), static_cast<ALsizei>(frames * frameBytes),
                     static_cast<ALsizei>(stream->rate));
        CheckAlError();
    }
    return frames;
}

bool OggMemStreamFillBuffers(OggMemStream* stream, ALuint* buffers, int n, int* filled) {
    *filled = 0;
    alGetError();
    // All n are generated at once; a failure stores OpenAL's code.
    alGenBuffers(n, buffers);
    if (const ALenum code = alGetError(); code != AL_NO_ERROR) {
        g_lastError = code;
        return false;
    }
    int count = 0;
    try {
        // The loop stops at the first buffer that gets no frames; the buffers after it stay
        // generated but empty for the caller.
        while (count < n && OggMemStreamDecodeBuffer(stream, buffers[count]) > 0) {
            ++count;
        }
    } catch (...) {
        // On any exception all n buffers are deleted and zeroed, so the caller holds no stale
        // names, and the exception is passed on.
        alDeleteBuffers(n, buffers);
        for (int i = 0; i < n; ++i) {
            buffers[i] = 0;
        }
        g_lastError = kOggNoMemoryStream;
        throw;
    }
    // The track gave no frames at all.
    if (count == 0) {
        alDeleteBuffers(n, buffers);
        for (int i = 0; i < n; ++i) {
            buffers[i] = 0;
        }
        g_lastError = kOggNoMemoryStream;
        return false;
    }
    *filled = count;
    stream->position[0] = 0.0f;
    stream->position[1] = 0.0f;
    return true;
}

} // namespace sound
