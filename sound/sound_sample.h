#pragma once
// The sample player's interface: fire-and-forget one-shot samples (2D for the interface, 3D in
// the world) and long-lived channels that play queues of samples. Channels are named by handles,
// small indices that the player writes into the caller's variable; a channel taken over by
// another caller, deleted or freed sets that variable to -1.

#include <cstdint>

#include "core/comserv.h"
#include "core/guid.h"

namespace sound {

struct SoundVec {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Gain factor of a channel at channelPos heard from listenerPos.
using SoundGainCallback = float (*)(const SoundVec& channelPos, const SoundVec& listenerPos);

class CSoundSample : public core::CComservBase {
public:
    virtual void SetGainCallback(SoundGainCallback callback) = 0;
    virtual void SetContextParams(float a, float b) = 0;
    virtual void SetListener(const SoundVec& position, const SoundVec& velocity, const SoundVec& at,
                             const SoundVec& up) = 0;
    virtual void GetListener(SoundVec* position, SoundVec* velocity, SoundVec* at, SoundVec* up) = 0;
    virtual void SetContextParamA(float a) = 0;
    virtual void SetContextParamB(float b) = 0;
    virtual void SetDopplerFactor(float factor) = 0;
    // Global sample gain := clamp(volume, 0, 255) / 255. Returns 255.
    virtual int SetVolume(int volume) = 0;
    virtual bool PlaySample3d(const core::Guid& guid, const SoundVec& position, const SoundVec& velocity,
                              int volume, std::uint32_t unused, float referenceDistance, float maxDistance,
                              float rolloff, bool useGlobalVolume, bool useGainCallback) = 0;
    virtual bool PlaySample2d(const core::Guid& guid, int volume, std::uint32_t unused, float pitch,
                              bool useGlobalVolume) = 0;
    virtual bool IsPlaying(const core::Guid& guid, std::uint32_t unused) = 0;
    virtual void StopSample(const core::Guid& guid) = 0;
    virtual void ReleaseFirstTrack() = 0;
    virtual bool CreateChannel2d(std::int32_t* handle, bool relative) = 0;
    virtual bool CreateChannel3d(std::int32_t* handle, bool relative, bool useGainCallback) = 0;
    virtual void QueueSample(std::int32_t handle, const core::Guid& guid, bool append) = 0;
    virtual bool IsChannelPlaying(std::int32_t handle) = 0;
    virtual void SetChannelVolume(std::int32_t handle, int volume) = 0;
    virtual void SetChannelLevel(std::int32_t handle, int level) = 0;
    virtual void SetChannelPitch(std::int32_t handle, float pitch) = 0;
    virtual void SetChannelPosition(std::int32_t handle, const SoundVec& position,
                                    const SoundVec& velocity) = 0;
    virtual void SetChannelDistances(std::int32_t handle, float referenceDistance, float maxDistance) = 0;
    virtual void SetChannelRolloff(std::int32_t handle, float rolloff) = 0;
    virtual void DeleteChannel(std::int32_t* handle) = 0;
    virtual void FreeChannel(std::int32_t* handle) = 0;
    // True when the sample was started in the current frame (it cannot be started again before
    // the next frame).
    virtual bool WasStartedThisFrame(const core::Guid& guid) = 0;
};

} // namespace sound
