#pragma once
// Ogg Vorbis tracks decoded from memory. A music entry's bytes stay where the asset manager put
// them; vorbisfile reads them through our read, seek and tell callbacks. A playing track is
// decoded a buffer at a time (kOggBufferFrames frames) as its player asks for more; a looping
// track goes on from its start when it reaches its end.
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

// Frames decoded into one buffer of a playing track.
constexpr std::size_t kOggBufferFrames = 8192;

// Bit of the caller's flag that makes a stream loop (the music player passes loop x 2).
constexpr int kOggLoopFlag = 2;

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
    int flag = 0; // the caller's flag; kOggLoopFlag makes the decode go on from the start
    ALenum format = AL_FORMAT_MONO16;
    // The buffer-at-a-time decode: the track's frame that comes next, whether a stream that does
    // not loop has given its last frame, and the length in frames (the header's count until the
    // end has been reached once, then what was really decoded).
    std::int64_t decodeFrame = 0;
    bool decodeEnded = false;
    std::int64_t trackFrames = 0;
    std::vector<std::uint8_t> work; // one buffer's PCM
};

// Opens a stream over size bytes at data (not copied; they must outlive the stream).
// Null on failure, with the reason in OggLastError.
OggMemStream* OggMemStreamOpen(const void* data, int flag, std::size_t size);

// Generates n buffers and fills them in turn with the next frames of the stream
// (OggMemStreamDecodeBuffer). *filled receives how many got data: fewer than n only when a track
// that does not loop ends; the others stay generated and empty. False when OpenAL refused the
// buffers or nothing could be decoded (OggLastError gives the reason); the buffers are deleted
// then. Throws OggStreamError on a damaged stream (the buffers are deleted first).
bool OggMemStreamFillBuffers(OggMemStream* stream, ALuint* buffers, int n, int* filled);

// Decodes the next frames (kOggBufferFrames at most) into buffer; returns how many, 0 once a
// track that does not loop has ended (the buffer is left as it was). Throws OggStreamError on a
// damaged stream or an OpenAL error.
std::size_t OggMemStreamDecodeBuffer(OggMemStream* stream, ALuint buffer);

// Decodes at most maxFrames frames from the stream's position into pcm (16-bit signed
// little-endian interleaved); a looping stream goes on from the start at the end of the track.
// Returns the frames decoded: fewer than maxFrames only at the end of a track that does not loop.
// Throws OggStreamError on a damaged stream.
std::size_t OggMemStreamDecodeFrames(OggMemStream* stream, std::uint8_t* pcm, std::size_t maxFrames);

// Back to the first frame of the track. Throws OggStreamError when the decoder cannot seek.
void OggMemStreamRewind(OggMemStream* stream);

// Decodes from the current decoder position until the end of the track into 16-bit signed
// little-endian interleaved PCM, in one piece. Throws OggStreamError on a damaged stream.
std::vector<std::uint8_t> OggMemStreamDecodeAll(OggMemStream* stream);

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
