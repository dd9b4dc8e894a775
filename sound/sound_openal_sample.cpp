/*
 * Plays sound effects through OpenAL in two ways. One-shots take a slot in a fixed table of tracks
 * and are freed once their source stops. Channels, addressed by integer handles, play a queue of
 * samples one after another. Every source comes from NewSource and is removed by DeleteSource, and
 * together they keep m_liveSources counted against a budget from the owner, so no new source is
 * made once the budget is reached. Once per frame, Update frees tracks whose source has stopped,
 * starts the next queued sample on each channel, and refreshes one channel's gain from the gain
 * callback. It then deletes released sources that have finished and clears the set of samples
 * started this frame.
 */
#include "sound/sound_openal_sample.h"

#include <algorithm>
#include <cmath>

#include "core/trace.h"
#include "sound/sound_openal.h"

namespace sound {
namespace {

// What each one-shot came to ("sound_openal_sample: PlaySample2d ok"): a developer's note, on the
// trace when its filter asks for this file.
const char* const kTraceId = ".\\sound_openal_sample.cpp";

// Clamps to 0..255 and scales to 0..1. For example, 300 gives 1.0 and -5 gives 0.
float ClampVolume(int volume) {
    return static_cast<float>(std::clamp(volume, 0, 255)) / 255.0f;
}

// Reports the pending AL error of the call just made; true when there was one.
bool AlFailed(const char* format, int index) {
    const ALenum code = alGetError();
    if (code == AL_NO_ERROR) {
        return false;
    }
    // A negative index means the format takes only the error code.
    if (index >= 0) {
        core::debug::TraceError(format, index, static_cast<int>(code));
    } else {
        core::debug::TraceError(format, static_cast<int>(code));
    }
    return true;
}

bool SourcePlaying(ALuint source) {
    if (source == 0) {
        return false;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    alGetError();
    return state == AL_PLAYING;
}

} // namespace

// Without an owner the budget falls back to kSampleSourceLimit.
CSoundSampleOpenAL::CSoundSampleOpenAL(CSoundOpenAL* owner)
    : m_owner(owner), m_sourceBudget(owner != nullptr ? owner->SampleSourceBudget() : kSampleSourceLimit) {}

CSoundSampleOpenAL::~CSoundSampleOpenAL() {
    StopAll();
    // Released sources belong to no track or channel, so only this loop deletes them. Each one is
    // a copy, so DeleteSource zeroes the copy.
    for (ALuint source : m_released) {
        DeleteSource(&source);
    }
    m_released.clear();
}

ALenum CSoundSampleOpenAL::NewSource(ALuint* source) {
    *source = 0;
    // At the budget, finished sources are reclaimed first, and the call fails only if the count is
    // still at the budget.
    if (m_liveSources >= m_sourceBudget) {
        ReclaimFinishedSources();
        if (m_liveSources >= m_sourceBudget) {
            // The rest of the device's sources belong to the music.
            return AL_OUT_OF_MEMORY;
        }
    }
    alGetError();
    alGenSources(1, source);
    const ALenum code = alGetError();
    if (code != AL_NO_ERROR) {
        *source = 0;
        return code;
    }
    ++m_liveSources;
    return AL_NO_ERROR;
}

void CSoundSampleOpenAL::DeleteSource(ALuint* source) {
    // A zero source changes no count, so deleting an already zeroed source cannot lower the count
    // twice.
    if (*source != 0) {
        alSourceStop(*source);
        alDeleteSources(1, source);
        alGetError();
        *source = 0;
        --m_liveSources;
    }
}

void CSoundSampleOpenAL::DrainReleased() {
    for (auto it = m_released.begin(); it != m_released.end();) {
        if (SourcePlaying(*it)) {
            ++it;
            continue;
        }
        // The id is copied so that DeleteSource zeroes the copy and not the element that is about
        // to be erased.
        ALuint source = *it;
        DeleteSource(&source);
        it = m_released.erase(it);
    }
}

void CSoundSampleOpenAL::ReclaimFinishedSources() {
    DrainReleased();
    for (int i = 0; i < kSampleTrackCount; ++i) {
        // Stopped one-shots give back both their source and their track.
        if (m_tracks[i].busy && !SourcePlaying(m_tracks[i].source)) {
            DeleteSource(&m_tracks[i].source);
            FreeTrack(i);
        }
    }
}

core::ComservId CSoundSampleOpenAL::GetCategoryId() {
    return kSoundCategoryId;
}
core::ComservId CSoundSampleOpenAL::GetInterfaceId() {
    return kSampleId;
}
core::ComservId CSoundSampleOpenAL::GetImplementationId() {
    return kSoundOpenAlId;
}

void CSoundSampleOpenAL::Release() {
    if (m_owner != nullptr) {
        m_owner->ForgetSubComponent(this);
    }
    delete this;
}

void CSoundSampleOpenAL::SetContextParams(float a, float b) {
    SetContextParamA(a);
    SetContextParamB(b);
}

void CSoundSampleOpenAL::SetContextParamA(float a) {
    // The speed of sound; OpenAL takes only positive values.
    if (a > 0.0f) {
        alSpeedOfSound(a);
    }
    alGetError();
}

void CSoundSampleOpenAL::SetContextParamB(float b) {
    // The Doppler velocity is clamped to 1..10000, and the distance model is set to
    // inverse-clamped on every call.
    alDopplerVelocity(std::clamp(b, 1.0f, 10000.0f));
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alGetError();
}

void CSoundSampleOpenAL::SetDopplerFactor(float factor) {
    alDopplerFactor(factor);
    alGetError();
}

void CSoundSampleOpenAL::SetListener(const SoundVec& position, const SoundVec& velocity, const SoundVec& at,
                                     const SoundVec& up) {
    // These are stored for GetListener and for the gain callback, which is given
    // m_listenerPosition.
    m_listenerPosition = position;
    m_listenerVelocity = velocity;
    m_listenerAt = at;
    m_listenerUp = up;
    // OpenAL takes the orientation as the "at" vector followed by the "up" vector.
    const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    alListener3f(AL_POSITION, position.x, position.y, position.z);
    alListener3f(AL_VELOCITY, velocity.x, velocity.y, velocity.z);
    alListenerfv(AL_ORIENTATION, orientation);
    alGetError();
}

void CSoundSampleOpenAL::GetListener(SoundVec* position, SoundVec* velocity, SoundVec* at, SoundVec* up) {
    if (position != nullptr) {
        *position = m_listenerPosition;
    }
    if (velocity != nullptr) {
        *velocity = m_listenerVelocity;
    }
    if (at != nullptr) {
        *at = m_listenerAt;
    }
    if (up != nullptr) {
        *up = m_listenerUp;
    }
}

int CSoundSampleOpenAL::SetVolume(int volume) {
    // This stores the gain for one-shots that ask for the global volume, and it returns 255
    // whatever was passed.
    m_globalGain = ClampVolume(volume);
    return 255;
}

void CSoundSampleOpenAL::FreeTrack(int index) {
    SampleTrack& track = m_tracks[index];
    // The count drops only for a busy track. The source id is cleared without being deleted, so
    // callers delete it or hand it on first.
    if (track.busy) {
        --m_busyTracks;
    }
    track.busy = false;
    track.source = 0;
    track.guid = core::Guid{};
}

bool CSoundSampleOpenAL::StartOneShot(const core::Guid& guid, bool is3d, float gain, float pitch,
                                      const SoundVec* position, const SoundVec* velocity,
                                      float referenceDistance, float maxDistance, float rolloff) {
    if (m_busyTracks >= kSampleTrackCount) {
        NoteOnTrace(kTraceId, "out of tracks\n");
        return false;
    }
    // A sample asked for twice in one frame gets no second track and counts as success. It is
    // added to the set before the buffer lookup, so a missing sample is not looked up again that
    // frame.
    if (m_startedThisFrame.count(guid) != 0) {
        NoteOnTrace(kTraceId, "already playing\n");
        return true;
    }
    m_startedThisFrame.insert(guid);
    const SampleBuffer* buffer = m_owner->GetSampleBuffer(guid, is3d ? kSampleCache3d : kSampleCache2d);
    if (buffer == nullptr) {
        NoteOnTrace(kTraceId, "sample not found\n");
        return true;
    }
    int index = 0;
    // Takes the first free track.
    while (index < kSampleTrackCount && m_tracks[index].busy) {
        ++index;
    }
    if (index == kSampleTrackCount) {
        NoteOnTrace(kTraceId, "out of static buffers\n");
        return false;
    }
    SampleTrack& track = m_tracks[index];
    track.busy = true;
    track.guid = guid;
    ++m_busyTracks;

    ALuint source = 0;
    // If no source can be made, the track just taken is freed again.
    if (const ALenum code = NewSource(&source); code != AL_NO_ERROR) {
        core::debug::TraceError(is3d ? "Couldn't init 3D source at track %i (code %i)"
                                     : "Couldn't 2D init source at track %i (code %i)",
                                index, static_cast<int>(code));
        FreeTrack(index);
        return false;
    }
    track.source = source;
    alSourcef(source, AL_GAIN, gain);
    // These errors are only traced. Only a failure to attach the buffer undoes the start.
    AlFailed("Couldn't set source volume at track %i (code %i)", index);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    AlFailed("Couldn't set source looping at track %i (code %i)", index);
    if (is3d) {
        // position and velocity must not be null for 3D, and PlaySample3d always passes them.
        alSource3f(source, AL_POSITION, position->x, position->y, position->z);
        AlFailed("Couldn't set source position at track %i (code %i)", index);
        alSource3f(source, AL_VELOCITY, velocity->x, velocity->y, velocity->z);
        AlFailed("Couldn't set source vel at track %i (code %i)", index);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        AlFailed("Couldn't init 3D source at track %i (code %i)", index);
    } else {
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        alSource3f(source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        AlFailed("Couldn't set any at 2D track %i (code %i)", index);
    }
    // A pitch of 0 or less plays at 1.0.
    alSourcef(source, AL_PITCH, pitch > 0.0f ? pitch : 1.0f);
    AlFailed("Couldn't set source pitch at 2D track %i (code %i)", index);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer->buffer));
    if (AlFailed("Couldn't set buffer to source at track %i (code %i)", index)) {
        DeleteSource(&source);
        FreeTrack(index);
        return false;
    }
    alSourcePlay(source);
    AlFailed("Couldn't play source at track %i (code %i)", index);
    if (is3d) {
        // A distance of zero keeps OpenAL's default.
        if (referenceDistance != 0.0f) {
            alSourcef(source, AL_REFERENCE_DISTANCE, referenceDistance);
        }
        if (maxDistance != 0.0f) {
            alSourcef(source, AL_MAX_DISTANCE, maxDistance);
        }
        if (rolloff != 0.0f) {
            alSourcef(source, AL_ROLLOFF_FACTOR, rolloff);
        }
        alGetError();
    }
    NoteOnTrace(kTraceId, "ok\n");
    return true;
}

bool CSoundSampleOpenAL::PlaySample2d(const core::Guid& guid, int volume, std::uint32_t, float pitch,
                                      bool useGlobalVolume) {
    NoteOnTrace(kTraceId, "sound_openal_sample: PlaySample2d ");
    const float gain = useGlobalVolume ? m_globalGain : ClampVolume(volume);
    return StartOneShot(guid, false, gain, pitch, nullptr, nullptr, 0.0f, 0.0f, 0.0f);
}

bool CSoundSampleOpenAL::PlaySample3d(const core::Guid& guid, const SoundVec& position,
                                      const SoundVec& velocity, int volume, std::uint32_t,
                                      float referenceDistance, float maxDistance, float rolloff,
                                      bool useGlobalVolume, bool useGainCallback) {
    NoteOnTrace(kTraceId, "sound_openal_sample: PlaySample3d ");
    float gain = useGlobalVolume ? m_globalGain : ClampVolume(volume);
    // The callback's factor multiplies the gain. For example, volume 200 gives about 0.784, and a
    // factor of 0.5 makes that 0.392.
    if (useGainCallback && m_gainCallback != nullptr) {
        gain *= m_gainCallback(position, m_listenerPosition);
    }
    return StartOneShot(guid, true, gain, 1.0f, &position, &velocity, referenceDistance, maxDistance,
                        rolloff);
}

bool CSoundSampleOpenAL::IsPlaying(const core::Guid& guid, std::uint32_t) {
    // A sample started this frame counts as playing before its source state is asked for.
    if (m_startedThisFrame.count(guid) != 0) {
        return true;
    }
    for (const SampleTrack& track : m_tracks) {
        if (track.busy && track.guid == guid && SourcePlaying(track.source)) {
            return true;
        }
    }
    return false;
}

bool CSoundSampleOpenAL::WasStartedThisFrame(const core::Guid& guid) {
    return m_startedThisFrame.count(guid) != 0;
}

void CSoundSampleOpenAL::StopSample(const core::Guid& guid) {
    for (int i = 0; i < kSampleTrackCount; ++i) {
        if (m_tracks[i].busy && m_tracks[i].guid == guid) {
            DeleteSource(&m_tracks[i].source);
            FreeTrack(i);
        }
    }
}

void CSoundSampleOpenAL::ReleaseFirstTrack() {
    if (m_tracks[0].busy) {
        if (m_tracks[0].source != 0) {
            // The source plays to its end and is deleted by a later DrainReleased.
            m_released.push_back(m_tracks[0].source);
        }
        FreeTrack(0);
    }
}

SampleChannel* CSoundSampleOpenAL::ChannelAt(std::int32_t handle) {
    // A handle is valid only when it is in range and its slot is active.
    if (handle < 0 || handle >= kSampleChannelCount || !m_channels[handle].active) {
        return nullptr;
    }
    return &m_channels[handle];
}

void CSoundSampleOpenAL::ReleaseChannel(SampleChannel& channel) {
    if (channel.source != 0) {
        // Turning looping off makes the source end, and DrainReleased deletes it after that.
        alSourcei(channel.source, AL_LOOPING, AL_FALSE);
        m_released.push_back(channel.source);
        alGetError();
    }
    if (channel.owner != nullptr) {
        *channel.owner = -1;
    }
    channel = SampleChannel{};
}

std::int32_t CSoundSampleOpenAL::AllocateChannel() {
    int index = 0;
    while (index < kSampleChannelCount && m_channels[index].active) {
        ++index;
    }
    if (index == kSampleChannelCount) {
        // All taken: the quietest channel (the first of equals) gets a new owner.
        index = 0;
        // Loudness is volume times gain factor. For example, 100 x 0.5 = 50 is chosen over 60 x 1
        // = 60. The strict < keeps the lower index on a tie.
        float quietest = static_cast<float>(m_channels[0].volume) * m_channels[0].gainFactor;
        for (int i = 1; i < kSampleChannelCount; ++i) {
            const float loudness = static_cast<float>(m_channels[i].volume) * m_channels[i].gainFactor;
            if (loudness < quietest) {
                quietest = loudness;
                index = i;
            }
        }
        ReleaseChannel(m_channels[index]);
    }
    return index;
}

void CSoundSampleOpenAL::ResetChannel(SampleChannel& channel, std::int32_t* handle, bool is3d, bool relative,
                                      bool useCallback) {
    // A reset drops everything the slot held before.
    channel = SampleChannel{};
    channel.active = true;
    channel.owner = handle;
    channel.is3d = is3d;
    channel.relative = relative;
    channel.useGainCallback = useCallback;
}

bool CSoundSampleOpenAL::CreateChannel2d(std::int32_t* handle, bool relative) {
    // This always succeeds, taking over the quietest channel when all are in use.
    const std::int32_t index = AllocateChannel();
    ResetChannel(m_channels[index], handle, false, relative, false);
    if (handle != nullptr) {
        *handle = index;
    }
    return true;
}

bool CSoundSampleOpenAL::CreateChannel3d(std::int32_t* handle, bool relative, bool useGainCallback) {
    const std::int32_t index = AllocateChannel();
    ResetChannel(m_channels[index], handle, true, relative, useGainCallback);
    if (handle != nullptr) {
        *handle = index;
    }
    return true;
}

void CSoundSampleOpenAL::ApplyChannelGain(SampleChannel& channel) {
    // No source, no gain to set (and no AL error left behind for a later check).
    if (channel.source == 0) {
        return;
    }
    // The product is truncated and then scaled. For example, 200 x 0.7 = 140 gives 140/255, about
    // 0.549.
    const float gain = std::trunc(static_cast<float>(channel.volume) * channel.gainFactor) / 255.0f;
    alGetError();
    alSourcef(channel.source, AL_GAIN, gain);
    AlFailed("Couldn't set source volume at track (code %i)", -1);
}

void CSoundSampleOpenAL::StartOnChannel(SampleChannel& channel, const core::Guid& guid) {
    // The sample becomes current only once it plays, so a start that failed can be asked for
    // again.
    channel.current = core::Guid{};
    const SampleBuffer* buffer =
        m_owner->GetSampleBuffer(guid, channel.is3d ? kSampleCache3d : kSampleCache2d);
    // The old source goes even when the new buffer is missing, so the channel falls silent.
    DeleteSource(&channel.source);
    if (buffer == nullptr) {
        return;
    }
    ALuint source = 0;
    if (const ALenum code = NewSource(&source); code != AL_NO_ERROR) {
        core::debug::TraceError("Couldn't init channel source (code %i)", static_cast<int>(code));
        return;
    }
    channel.source = source;
    alSourcei(source, AL_LOOPING, AL_FALSE);
    if (channel.is3d) {
        alSourcei(source, AL_SOURCE_RELATIVE, channel.relative ? AL_TRUE : AL_FALSE);
        alSource3f(source, AL_POSITION, channel.position.x, channel.position.y, channel.position.z);
        alSource3f(source, AL_VELOCITY, channel.velocity.x, channel.velocity.y, channel.velocity.z);
        if (channel.referenceDistance != 0.0f) {
            alSourcef(source, AL_REFERENCE_DISTANCE, channel.referenceDistance);
        }
        if (channel.maxDistance != 0.0f) {
            alSourcef(source, AL_MAX_DISTANCE, channel.maxDistance);
        }
        if (channel.rolloff != 0.0f) {
            alSourcef(source, AL_ROLLOFF_FACTOR, channel.rolloff);
        }
    } else {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    }
    alSourcef(source, AL_PITCH, channel.pitch > 0.0f ? channel.pitch : 1.0f);
    AlFailed("Couldn't set channel source (code %i)", -1);
    // This comes after the source is stored, because ApplyChannelGain reads channel.source.
    ApplyChannelGain(channel);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer->buffer));
    if (AlFailed("Couldn't set buffer to channel source (code %i)", -1)) {
        DeleteSource(&channel.source);
        return;
    }
    alSourcePlay(source);
    if (!AlFailed("Couldn't play channel source (code %i)", -1)) {
        channel.current = guid;
    }
}

void CSoundSampleOpenAL::QueueSample(std::int32_t handle, const core::Guid& guid, bool append) {
    SampleChannel* channel = ChannelAt(handle);
    // Asking for the current sample again does nothing, whether or not append is set.
    if (channel == nullptr || channel->current == guid) {
        return;
    }
    if (append) {
        // A sample equal to the last one queued is not added again.
        if (channel->queue.empty() || !(channel->queue.back() == guid)) {
            channel->queue.push_back(guid);
        }
        return;
    }
    // Started at once; it does not stay in the queue.
    channel->queue.clear();
    StartOnChannel(*channel, guid);
}

bool CSoundSampleOpenAL::IsChannelPlaying(std::int32_t handle) {
    SampleChannel* channel = ChannelAt(handle);
    // A channel with samples still queued counts as playing.
    return channel != nullptr && (SourcePlaying(channel->source) || !channel->queue.empty());
}

void CSoundSampleOpenAL::SetChannelVolume(std::int32_t handle, int volume) {
    SampleChannel* channel = ChannelAt(handle);
    if (channel == nullptr || channel->volume == volume) {
        return;
    }
    channel->volume = volume;
    ApplyChannelGain(*channel);
}

void CSoundSampleOpenAL::SetChannelLevel(std::int32_t handle, int level) {
    if (SampleChannel* channel = ChannelAt(handle)) {
        // Maps 0..255 onto 127..255 with integer division. For example, 0 gives 127, 255 gives 255
        // and -255 gives 0.
        channel->level = (level + 255) / 2;
    }
}

void CSoundSampleOpenAL::SetChannelPitch(std::int32_t handle, float pitch) {
    SampleChannel* channel = ChannelAt(handle);
    if (channel == nullptr || channel->pitch == pitch) {
        return;
    }
    channel->pitch = pitch;
    if (channel->source != 0) {
        alGetError();
        // A pitch of 0 or less is sent as 1.0, while the value stored on the channel stays as
        // given.
        alSourcef(channel->source, AL_PITCH, pitch > 0.0f ? pitch : 1.0f);
        AlFailed("Couldn't set channel pitch (code %i)", -1);
    }
}

void CSoundSampleOpenAL::SetChannelPosition(std::int32_t handle, const SoundVec& position,
                                            const SoundVec& velocity) {
    SampleChannel* channel = ChannelAt(handle);
    if (channel == nullptr) {
        return;
    }
    channel->position = position;
    channel->velocity = velocity;
    if (channel->source != 0) {
        alGetError();
        alSource3f(channel->source, AL_POSITION, position.x, position.y, position.z);
        alSource3f(channel->source, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
        AlFailed("Couldn't set channel position (code %i)", -1);
    }
}

void CSoundSampleOpenAL::SetChannelDistances(std::int32_t handle, float referenceDistance,
                                             float maxDistance) {
    SampleChannel* channel = ChannelAt(handle);
    if (channel == nullptr) {
        return;
    }
    channel->referenceDistance = referenceDistance;
    channel->maxDistance = maxDistance;
    if (channel->source != 0) {
        alGetError();
        alSourcef(channel->source, AL_REFERENCE_DISTANCE, referenceDistance);
        alSourcef(channel->source, AL_MAX_DISTANCE, maxDistance);
        AlFailed("Couldn't set channel distances (code %i)", -1);
    }
}

void CSoundSampleOpenAL::SetChannelRolloff(std::int32_t handle, float rolloff) {
    SampleChannel* channel = ChannelAt(handle);
    if (channel == nullptr) {
        return;
    }
    channel->rolloff = rolloff;
    if (channel->source != 0) {
        alGetError();
        alSourcef(channel->source, AL_ROLLOFF_FACTOR, rolloff);
        AlFailed("Couldn't set channel rolloff (code %i)", -1);
    }
}

void CSoundSampleOpenAL::DeleteChannel(std::int32_t* handle) {
    if (handle == nullptr) {
        return;
    }
    SampleChannel* channel = ChannelAt(*handle);
    if (channel == nullptr) {
        return;
    }
    // Unlike FreeChannel, this cuts the sound off at once instead of letting it end.
    DeleteSource(&channel->source);
    *channel = SampleChannel{};
    *handle = -1;
}

void CSoundSampleOpenAL::FreeChannel(std::int32_t* handle) {
    if (handle == nullptr) {
        return;
    }
    SampleChannel* channel = ChannelAt(*handle);
    if (channel == nullptr) {
        return;
    }
    // Pointing owner at the handle makes ReleaseChannel set it to -1.
    channel->owner = handle;
    ReleaseChannel(*channel);
}

void CSoundSampleOpenAL::Update() {
    for (int i = 0; i < kSampleTrackCount; ++i) {
        if (m_tracks[i].busy && !SourcePlaying(m_tracks[i].source)) {
            DeleteSource(&m_tracks[i].source);
            FreeTrack(i);
        }
    }
    for (SampleChannel& channel : m_channels) {
        // One queued sample per channel starts each frame, and StartOnChannel deletes the
        // channel's current source first.
        if (channel.active && !channel.queue.empty()) {
            const core::Guid next = channel.queue.front();
            channel.queue.pop_front();
            StartOnChannel(channel, next);
        }
    }
    if (m_gainCallback != nullptr) {
        // One channel is refreshed per frame, so each channel gets a new gain factor every
        // kSampleChannelCount frames.
        m_roundRobin = (m_roundRobin + 1) % kSampleChannelCount;
        SampleChannel& channel = m_channels[m_roundRobin];
        if (channel.active && channel.useGainCallback) {
            const float factor = m_gainCallback(channel.position, m_listenerPosition);
            if (factor != channel.gainFactor) {
                channel.gainFactor = factor;
                ApplyChannelGain(channel);
            }
        }
    }
    // Every released source that has finished goes, so that a burst of effects gives its sources
    // back within a frame of ending.
    DrainReleased();
    // Cleared last, so duplicate one-shots are collapsed per frame.
    m_startedThisFrame.clear();
}

void CSoundSampleOpenAL::StopAll() {
    for (int i = 0; i < kSampleTrackCount; ++i) {
        if (m_tracks[i].busy) {
            DeleteSource(&m_tracks[i].source);
            FreeTrack(i);
        }
    }
    for (SampleChannel& channel : m_channels) {
        if (channel.active) {
            DeleteSource(&channel.source);
            // The channels stay active and their handles stay valid. Only the source and the queue
            // go.
            channel.queue.clear();
        }
    }
    for (ALuint source : m_released) {
        // Released sources are only stopped here. DrainReleased or the destructor deletes them
        // later.
        alSourceStop(source);
    }
    alGetError();
}

} // namespace sound
