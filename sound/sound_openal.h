#pragma once
// The OpenAL sound system ('SND'/'OPAL'): brings OpenAL up, owns the sample, music and CD
// players and the cache of sample buffers, and drives the per-frame update.

#include <AL/al.h>

#include <cstdint>
#include <map>

#include "core/guid.h"
#include "core/util_time.h"
#include "sound/sound.h"

namespace sound {

class CSoundSampleOpenAL;
class CSoundMP3OpenAL;
class CSoundCDOpenAL;

// Options of Init. The game passes 0: OpenAL's default device is opened (and closed again by the
// destructor). kSoundInitUseCurrentContext takes the OpenAL context current at the call instead,
// which stays the caller's (tests render through a loopback device this way).
constexpr std::uint32_t kSoundInitUseCurrentContext = 1;

// Caches of GetSampleBuffer.
constexpr int kSampleCache2d = 0;
constexpr int kSampleCache3d = 1;

// A developer's note of the sound system on the trace, when its filter asks for `traceId` (the
// noting source file's id).
void NoteOnTrace(const char* traceId, const char* text);

struct SampleBuffer {
    ALuint buffer = 0;
};

class CSoundOpenAL final : public CSound {
public:
    CSoundOpenAL();
    ~CSoundOpenAL() override;

    core::ComservId GetCategoryId() override { return kSoundCategoryId; }
    core::ComservId GetInterfaceId() override { return 0; }
    core::ComservId GetImplementationId() override { return kSoundOpenAlId; }
    void Select(core::ComservId id) override { m_selected = id; }
    core::CComservBase* TakeSelected() override;
    core::CComservBase* Create(core::ComservId id) override;
    void Release() override;
    void Save(core::stream::BinaryIOBase* out) override;
    void Load(core::stream::BinaryIOBase* in) override;

    const char* GetDescription(int index) override;
    bool Init(std::uint32_t options) override;
    void Update() override;
    void StopAll() override;
    void PreloadSample(const core::Guid& guid, std::uint32_t flags) override;

    // The cached buffer of a sample entry, loaded on first use; null when the entry is missing,
    // damaged or refused by OpenAL.
    const SampleBuffer* GetSampleBuffer(const core::Guid& guid, int cache);
    core::CUtilTime* FrameTimer() { return m_frameTimer; }
    // Sources the sample player may hold at once: what the device gives the context (its mono and
    // stereo sources) less the music player's, which stay free for the music. Known after Init.
    int SampleSourceBudget() const { return m_sampleSources; }
    int EaxLevel() const { return m_eaxLevel; }
    bool IsInitialised() const { return m_initialised; }

    // Called by a sub-component's Release before it deletes itself.
    void ForgetSubComponent(core::CComservBase* component);

private:
    bool m_initialised = false;
    bool m_ownsDevice = false; // opened through alutInit, closed with alutExit
    core::ComservId m_selected = 0;
    CSoundSampleOpenAL* m_sample = nullptr;
    CSoundCDOpenAL* m_cd = nullptr;
    CSoundMP3OpenAL* m_music = nullptr;
    int m_eaxLevel = 0;
    int m_sampleSources = 0;
    bool m_shuttingDown = false;
    core::CUtilTime* m_frameTimer = nullptr;
    std::map<core::Guid, SampleBuffer, core::GuidLessFn> m_buffers[2];
};

// Registers the factory of the OpenAL sound system with the component registry.
void RegisterSoundOpenAL();
// The registry's factory: a new, initialised CSoundOpenAL, or null when OpenAL cannot start.
core::CComservBase* CreateSoundOpenAL(core::ComservId category, core::ComservId implementation);

} // namespace sound
