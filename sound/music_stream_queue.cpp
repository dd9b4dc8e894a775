/*
 * Keeps MusicStreamQueue's buffers in step with an OpenAL source: m_buffers owns every generated
 * buffer, and each is either in m_free or in m_queued with the track frame it starts at. Prime
 * decodes the first buffers and Attach queues them on the source; each Refill moves played buffers
 * from m_queued to m_free and DecodeNext fills them again at the back. Rewind returns every queued
 * buffer to m_free and decodes afresh. PositionFrames adds the source's sample offset to the front
 * buffer's start frame.
 */
#include "sound/music_stream_queue.h"

#include "core/trace.h"

namespace sound {
namespace {

// The error is cleared so that a failed query does not surface at a later alGetError check.
ALint SourceInt(ALuint source, ALenum what, ALint fallback) {
    ALint value = fallback;
    if (source != 0) {
        alGetSourcei(source, what, &value);
        alGetError();
    }
    return value;
}

constexpr auto kBufferFrames = static_cast<std::int64_t>(kOggBufferFrames);

} // namespace

bool MusicStreamQueue::Prime(OggMemStream* stream) {
    // Clear runs first, so the previous tune's source is detached and its buffers deleted before
    // new ones are made.
    Clear();
    ALuint buffers[kStartBuffers] = {};
    int filled = 0;
    if (!OggMemStreamFillBuffers(stream, buffers, kStartBuffers, &filled)) {
        return false;
    }
    m_stream = stream;
    m_buffers.assign(buffers, buffers + kStartBuffers);
    // Every buffer holds a whole buffer's frames but the last of a tune that has ended.
    for (int i = 0; i < kStartBuffers; ++i) {
        // Buffers left unfilled because the tune ended early go to the free list.
        if (i < filled) {
            m_queued.push_back({buffers[i], i * kBufferFrames});
        } else {
            m_free.push_back(buffers[i]);
        }
    }
    // The decoder's count is exact once decoding ended; otherwise every buffer is full, e.g. 2 *
    // kBufferFrames.
    m_endFrame = stream->decodeEnded ? stream->decodeFrame : filled * kBufferFrames;
    return true;
}

void MusicStreamQueue::Attach(ALuint source) {
    m_source = source;
    for (const Queued& queued : m_queued) {
        alSourceQueueBuffers(m_source, 1, &queued.buffer);
    }
}

void MusicStreamQueue::TakeBackPlayed() {
    // The source returns buffers in the order they were queued, so the front of m_queued is the
    // one unqueued; an OpenAL error stops the loop before the deque moves.
    ALint played = SourceInt(m_source, AL_BUFFERS_PROCESSED, 0);
    for (; played > 0 && !m_queued.empty(); --played) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            break;
        }
        m_free.push_back(m_queued.front().buffer);
        m_queued.pop_front();
    }
}

bool MusicStreamQueue::DecodeNext() {
    if (m_stream == nullptr || m_stream->decodeEnded) {
        return false;
    }
    ALuint buffer = 0;
    // A reused buffer is preferred; a new one is recorded in m_buffers so that Clear deletes it.
    if (!m_free.empty()) {
        buffer = m_free.back();
        m_free.pop_back();
    } else {
        alGetError();
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            return false;
        }
        m_buffers.push_back(buffer);
    }
    const std::size_t frames = OggMemStreamDecodeBuffer(m_stream, buffer);
    if (frames == 0) {
        m_free.push_back(buffer);
        return false;
    }
    // The buffer starts at the old end frame; it goes onto the source only once one is attached,
    // otherwise Attach queues it.
    m_queued.push_back({buffer, m_endFrame});
    m_endFrame += static_cast<std::int64_t>(frames);
    if (m_source != 0) {
        alSourceQueueBuffers(m_source, 1, &buffer);
    }
    return true;
}

void MusicStreamQueue::Refill(int maxBuffers) {
    if (m_source == 0 || m_stream == nullptr) {
        return;
    }
    TakeBackPlayed();
    try {
        // Example: with 15 queued and maxBuffers 2, one buffer is decoded before kMaxBuffers stops
        // the loop.
        for (int i = 0; i < maxBuffers && static_cast<int>(m_queued.size()) < kMaxBuffers; ++i) {
            if (!DecodeNext()) {
                break;
            }
        }
    } catch (const OggStreamError& error) {
        // What is queued still plays; the tune ends there.
        core::debug::TraceError("sound_openal_mp3: damaged track: %s\n", error.what());
        m_stream->decodeEnded = true;
    }
    alGetError();
    // Ran dry while there was more to come: play on with what is queued now.
    if (!m_queued.empty() && SourceInt(m_source, AL_SOURCE_STATE, AL_STOPPED) == AL_STOPPED) {
        alSourcePlay(m_source);
        alGetError();
    }
}

void MusicStreamQueue::Rewind() {
    if (m_stream == nullptr) {
        return;
    }
    if (m_source != 0) {
        alSourceStop(m_source);
        // Setting AL_BUFFER to 0 unqueues everything, so all of m_queued goes back to m_free.
        alSourcei(m_source, AL_BUFFER, 0);
        alGetError();
    }
    for (const Queued& queued : m_queued) {
        m_free.push_back(queued.buffer);
    }
    m_queued.clear();
    m_endFrame = 0;
    try {
        OggMemStreamRewind(m_stream);
        for (int i = 0; i < kStartBuffers; ++i) {
            if (!DecodeNext()) {
                break;
            }
        }
    } catch (const OggStreamError& error) {
        core::debug::TraceError("sound_openal_mp3: damaged track: %s\n", error.what());
        m_stream->decodeEnded = true;
    }
    alGetError();
}

std::int64_t MusicStreamQueue::PositionFrames() const {
    if (m_stream == nullptr) {
        return 0;
    }
    if (Finished()) {
        return m_stream->trackFrames;
    }
    std::int64_t frame = m_endFrame;
    if (!m_queued.empty()) {
        // The offset counts from the first buffer still queued, played or not.
        frame = m_queued.front().startFrame + SourceInt(m_source, AL_SAMPLE_OFFSET, 0);
    }
    // A zero length skips the modulo.
    if (m_stream->trackFrames > 0) {
        frame %= m_stream->trackFrames;
    }
    return frame;
}

bool MusicStreamQueue::Finished() const {
    if (m_stream == nullptr || !m_stream->decodeEnded) {
        return false;
    }
    // Everything is queued; once the source stops, it has played all of it (a source that ran dry
    // earlier was started again by the Refill that queued the end).
    return SourceInt(m_source, AL_SOURCE_STATE, AL_STOPPED) == AL_STOPPED;
}

void MusicStreamQueue::Clear() {
    // Stopping and detaching come first because OpenAL refuses to delete buffers still queued on a
    // source.
    if (m_source != 0) {
        alSourceStop(m_source);
        alSourcei(m_source, AL_BUFFER, 0);
        m_source = 0;
    }
    if (!m_buffers.empty()) {
        alDeleteBuffers(static_cast<ALsizei>(m_buffers.size()), m_buffers.data());
    }
    alGetError();
    m_buffers.clear();
    m_free.clear();
    m_queued.clear();
    m_endFrame = 0;
    // The stream is not owned; only the pointer is forgotten.
    m_stream = nullptr;
}

} // namespace sound
