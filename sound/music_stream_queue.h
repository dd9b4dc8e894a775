#pragma once
// The queue of OpenAL buffers that one music deck plays from. A tune is never decoded whole:
// when it starts, its first kStartBuffers buffers are decoded; from then on, once a frame, the
// buffers the source has finished are taken back and refilled with what follows, a few at a time,
// until kMaxBuffers buffers are queued. A looping tune's decode goes on from its start, so the
// source itself never loops. A source that ran dry (the frames came too slowly) is started again
// as soon as there is something to play.

#include <AL/al.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "sound/ogg_mem_stream.h"

namespace sound {

class MusicStreamQueue {
public:
    // Buffers decoded when a tune starts, at most decoded by one Refill, and queued at most.
    static constexpr int kStartBuffers = 2;
    static constexpr int kRefillBuffers = 2;
    static constexpr int kMaxBuffers = 16;

    MusicStreamQueue() = default;
    ~MusicStreamQueue() { Clear(); }
    MusicStreamQueue(const MusicStreamQueue&) = delete;
    MusicStreamQueue& operator=(const MusicStreamQueue&) = delete;

    // Decodes the first buffers of the stream (which must outlive the queue's use of it). False
    // when OpenAL refused the buffers or the track gave no frames (OggLastError says which).
    // Throws OggStreamError on a damaged stream; nothing is left behind then.
    bool Prime(OggMemStream* stream);
    // Queues what Prime decoded on the source; the source is the caller's, stopped, and plays
    // from this queue until Clear.
    void Attach(ALuint source);
    // Once a frame: takes back the buffers the source has played, decodes at most maxBuffers
    // more, and starts the source again when it ran dry. A decode that fails ends the tune where
    // it is (traced).
    void Refill(int maxBuffers = kRefillBuffers);
    // Back to the first frame: the source is stopped and its queue replaced by freshly decoded
    // first buffers; the caller plays it.
    void Rewind();
    // The frame of the track that the source plays now; the track's length once a tune that does
    // not loop has been played to its end.
    std::int64_t PositionFrames() const;
    // A tune that does not loop has been played to its end.
    bool Finished() const;
    // Stops the source (when attached), takes its buffers back and deletes them.
    void Clear();

    // For inspection.
    int GeneratedBuffers() const { return static_cast<int>(m_buffers.size()); }
    int QueuedBuffers() const { return static_cast<int>(m_queued.size()); }

private:
    // Frames are counted from the tune's start on, through every loop.
    struct Queued {
        ALuint buffer;
        std::int64_t startFrame;
    };

    // Decodes the next frames into a free buffer (made when none is free) and queues it on the
    // source; false at the end of a tune that does not loop.
    bool DecodeNext();
    void TakeBackPlayed();

    OggMemStream* m_stream = nullptr;
    ALuint m_source = 0;
    std::vector<ALuint> m_buffers; // every buffer generated, deleted by Clear
    std::vector<ALuint> m_free;    // generated and holding nothing to play
    std::deque<Queued> m_queued;   // in the order the source plays them
    std::int64_t m_endFrame = 0;   // the frame after the last one queued
};

} // namespace sound
