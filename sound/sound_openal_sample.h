#pragma once
// The OpenAL sample player ('SAMP'): 198 one-shot tracks and 198 channels. Together, with the
// sources released to finish playing, they hold at most the sources the sound system leaves to
// samples (the device's sources less the music's); when they are all taken, finished ones are
// reclaimed first and a start that still finds none fails as a refused source would.

#include <AL/al.h>

#include <cstdint>
#include <deque>
#include <list>
#include <set>

#include "core/guid.h"
#include "sound/sound_sample.h"

namespace sound {

class CSoundOpenAL;

constexpr int kSampleTrackCount = 198;
constexpr int kSampleChannelCount = 198;
// Sources the player would hold at most without a sound system to ask.
constexpr int kSampleSourceLimit = kSampleTrackCount + kSampleChannelCount;

struct SampleTrack {
    bool busy = false;
    ALuint source = 0; // 0: none
    core::Guid guid;
};

struct SampleChannel {
    std::int32_t* owner = nullptr; // the caller's handle variable
    ALuint source = 0;             // 0: none
    bool active = false;
    bool is3d = false;
    bool relative = false;
    bool useGainCallback = false;
    std::deque<core::Guid> queue;
    core::Guid current;
    int volume = 255;
    int level = 128;
    float pitch = 1.0f;
    float gainFactor = 1.0f;
    SoundVec position;
    SoundVec velocity;
    float referenceDistance = 0.0f;
    float maxDistance = 0.0f;
    float rolloff = 0.0f;
};

class CSoundSampleOpenAL final : public CSoundSample {
public:
    explicit CSoundSampleOpenAL(CSoundOpenAL* owner);
    ~CSoundSampleOpenAL() override;

    core::ComservId GetCategoryId() override;
    core::ComservId GetInterfaceId() override;
    core::ComservId GetImplementationId() override;
    void Select(core::ComservId) override {}
    core::CComservBase* TakeSelected() override { return nullptr; }
    core::CComservBase* Create(core::ComservId) override { return nullptr; }
    void Release() override;

    void SetGainCallback(SoundGainCallback callback) override { m_gainCallback = callback; }
    void SetContextParams(float a, float b) override;
    void SetListener(const SoundVec& position, const SoundVec& velocity, const SoundVec& at,
                     const SoundVec& up) override;
    void GetListener(SoundVec* position, SoundVec* velocity, SoundVec* at, SoundVec* up) override;
    void SetContextParamA(float a) override;
    void SetContextParamB(float b) override;
    void SetDopplerFactor(float factor) override;
    int SetVolume(int volume) override;
    bool PlaySample3d(const core::Guid& guid, const SoundVec& position, const SoundVec& velocity, int volume,
                      std::uint32_t unused, float referenceDistance, float maxDistance, float rolloff,
                      bool useGlobalVolume, bool useGainCallback) override;
    bool PlaySample2d(const core::Guid& guid, int volume, std::uint32_t unused, float pitch,
                      bool useGlobalVolume) override;
    bool IsPlaying(const core::Guid& guid, std::uint32_t unused) override;
    void StopSample(const core::Guid& guid) override;
    void ReleaseFirstTrack() override;
    bool CreateChannel2d(std::int32_t* handle, bool relative) override;
    bool CreateChannel3d(std::int32_t* handle, bool relative, bool useGainCallback) override;
    void QueueSample(std::int32_t handle, const core::Guid& guid, bool append) override;
    bool IsChannelPlaying(std::int32_t handle) override;
    void SetChannelVolume(std::int32_t handle, int volume) override;
    void SetChannelLevel(std::int32_t handle, int level) override;
    void SetChannelPitch(std::int32_t handle, float pitch) override;
    void SetChannelPosition(std::int32_t handle, const SoundVec& position, const SoundVec& velocity) override;
    void SetChannelDistances(std::int32_t handle, float referenceDistance, float maxDistance) override;
    void SetChannelRolloff(std::int32_t handle, float rolloff) override;
    void DeleteChannel(std::int32_t* handle) override;
    void FreeChannel(std::int32_t* handle) override;
    bool WasStartedThisFrame(const core::Guid& guid) override;

    // Once per frame, from the sound system's Update.
    void Update();
    // Stops every track and channel.
    void StopAll();

    // For inspection.
    int BusyTrackCount() const { return m_busyTracks; }
    const SampleTrack& Track(int index) const { return m_tracks[index]; }
    const SampleChannel& Channel(int index) const { return m_channels[index]; }
    std::size_t ReleasedSourceCount() const { return m_released.size(); }
    // Sources held by tracks, channels and the released list, and how many may be held at once.
    int LiveSourceCount() const { return m_liveSources; }
    int SourceBudget() const { return m_sourceBudget; }
    float GlobalGain() const { return m_globalGain; }

private:
    bool StartOneShot(const core::Guid& guid, bool is3d, float gain, float pitch, const SoundVec* position,
                      const SoundVec* velocity, float referenceDistance, float maxDistance, float rolloff);
    SampleChannel* ChannelAt(std::int32_t handle);
    std::int32_t AllocateChannel();
    void ResetChannel(SampleChannel& channel, std::int32_t* handle, bool is3d, bool relative,
                      bool useCallback);
    void ReleaseChannel(SampleChannel& channel);
    void StartOnChannel(SampleChannel& channel, const core::Guid& guid);
    void ApplyChannelGain(SampleChannel& channel);
    void FreeTrack(int index);
    // A new source within the budget: AL_NO_ERROR, or the AL error (AL_OUT_OF_MEMORY when the
    // budget is spent even after reclaiming finished sources).
    ALenum NewSource(ALuint* source);
    // Stops and deletes a source of this player and sets it to 0.
    void DeleteSource(ALuint* source);
    // Deletes every released source that no longer plays.
    void DrainReleased();
    // Also frees the one-shot tracks that have finished (Update would free them next frame).
    void ReclaimFinishedSources();

    CSoundOpenAL* m_owner;
    int m_sourceBudget;
    int m_liveSources = 0;
    SoundGainCallback m_gainCallback = nullptr;
    int m_busyTracks = 0;
    std::set<core::Guid, core::GuidLessFn> m_startedThisFrame;
    std::list<ALuint> m_released;
    SampleTrack m_tracks[kSampleTrackCount];
    SoundVec m_listenerPosition;
    SoundVec m_listenerVelocity;
    SoundVec m_listenerAt{0.0f, 0.0f, -1.0f};
    SoundVec m_listenerUp{0.0f, 1.0f, 0.0f};
    float m_globalGain = 1.0f;
    SampleChannel m_channels[kSampleChannelCount];
    int m_roundRobin = 0;
};

} // namespace sound
