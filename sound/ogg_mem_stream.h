#pragma once
// Ogg Vorbis tracks decoded from memory. A music entry's bytes stay where the asset manager put
// them; vorbisfile reads them through our read, seek and tell callbacks. A track is decoded whole
// into 16-bit PCM and spread over a few OpenAL buffers when it starts; nothing is refilled while
// it plays.
//
// Decoder and OpenAL failures inside a decode throw OggStreamError; callers that open tracks
// catch it and leave the channel silent.

#include <AL/al.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

struct OggVorbis_File;

namespace sound {

// Values of OggLastError.
enum OggErrorCode : int {
    kOggOk = 0,
    kOggNoMemoryHandle = 1, // no memory for the vorbisfile handle
    kOggNoMemoryStream = 2, // no memory for the stream record, or a buffer fill that failed
    kOggOpenFailed = 3,     // vorbisfile refused the data
    kOggUnsupported = 4,    // more than two channels, or a length we will not decode
};

// Largest decoded size of one track in bytes; longer tracks are refused when they are opened.
constexpr std::size_t kOggMaxDecodedBytes = std::size_t{1} << 28;

class OggStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OggMemStream {
    const std::uint8_t* data = nullptr;
    OggVorbis_File* vorbis = nullptr;
    std::size_t size = 0;
    std::size_t readPos = 0;
    std::uint32_t lengthMs = 0; // total time x 1000, truncated
    std::uint32_t rate = 0;     // samples per second
    std::int64_t frames = 0;    // samples per channel
    int channels = 0;           // 1 or 2
    float position[2] = {0.0f, 0.0f};
    int flag = 0; // the caller's flag, kept for it
    ALenum format = AL_FORMAT_MONO16;
};

// Opens a stream over size bytes at data (not copied; they must outlive the stream).
// Null on failure, with the reason in OggLastError.
OggMemStream* OggMemStreamOpen(const void* data, int flag, std::size_t size);

// Decodes the whole track from the start and uploads it spread over n fresh buffers (each gets a
// contiguous run of whole frames, in order). *filled receives how many buffers got data: fewer than
// n only for tracks shorter than n frames. False when nothing could be decoded or OpenAL refused
// the buffers (OggLastError gives the reason); the buffers are deleted then. Throws
// OggStreamError on a damaged stream (the buffers are deleted first).
bool OggMemStreamFillBuffers(OggMemStream* stream, ALuint* buffers, int n, int* filled);

// Decodes from the current decoder position until the end of the track into 16-bit signed
// little-endian interleaved PCM. Throws OggStreamError on a damaged stream.
std::vector<std::uint8_t> OggMemStreamDecodeAll(OggMemStream* stream);

// Uploads bytes of PCM into buffer and checks OpenAL (throws on an AL error).
void OggMemStreamDecodeBuffer(ALuint buffer, const std::uint8_t* pcm, std::size_t bytes, ALenum format,
                              std::uint32_t rate);

void OggMemStreamClose(OggMemStream* stream);

// The memory callbacks vorbisfile reads through. Reads never pass the end of the data; seeks
// outside it are refused (-1) and leave the read position where it was.
std::size_t OggMemStreamRead(void* destination, std::size_t size, std::size_t count, OggMemStream* stream);
int OggMemStreamSeek(OggMemStream* stream, std::int64_t offset, int origin);
long OggMemStreamTell(const OggMemStream* stream);

int OggLastError();
const char* OggErrorText(int vorbisCode);

// Throws OggStreamError("OpenAL error was raised.") when alGetError reports an error.
void CheckAlError();

} // namespace sound
