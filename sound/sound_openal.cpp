/*
 * Starts OpenAL through ALUT or takes the caller's current context, sets up the listener and sizes
 * the sample player's source budget from the device. The sample, music and CD players are made
 * once each by Create, fetched with Select then TakeSelected, and deleted by the destructor before
 * the cached buffers and the device go. GetSampleBuffer turns a 'SAMP' entry into an OpenAL buffer
 * once per cache and keeps it for the system's lifetime. Create, Update and GetSampleBuffer do
 * nothing until Init has succeeded.
 */
#include "sound/sound_openal.h"

#include <AL/alc.h>
#include <AL/alut.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "core/asset.h"
#include "core/binary_io_base.h"
#include "core/crash.h"
#include "core/trace.h"
#include "sound/sample_entry.h"
#include "sound/sound_openal_cd.h"
#include "sound/sound_openal_mp3.h"
#include "sound/sound_openal_sample.h"

namespace sound {
namespace {

// EAX 2.0 listener properties: the property set and the two properties we set.
struct EaxPropertySet {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};
constexpr EaxPropertySet kEaxListenerProperties = {
    0x0306A6A8u, 0xB224u, 0x11D2u, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};
constexpr ALuint kEaxListenerRoom = 2;
constexpr ALuint kEaxListenerEnvironment = 11;
using EaxSet = ALenum (*)(const EaxPropertySet* propertySet, ALuint property, ALuint source, ALvoid* value,
                          ALuint size);

// The system's comings and goings and the samples it loads: developer's notes, on the trace when
// its filter asks for this file.
const char* const kTraceId = ".\\sound_openal.cpp";

// Sources assumed when the device does not say how many it gives (OpenAL Soft's default).
constexpr int kAssumedDeviceSources = 256;

// The sources the current context's device gives: its mono and stereo sources together.
int DeviceSourceCount() {
    ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
    if (device == nullptr) {
        return kAssumedDeviceSources;
    }
    ALCint mono = 0;
    ALCint stereo = 0;
    alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
    alcGetIntegerv(device, ALC_STEREO_SOURCES, 1, &stereo);
    // Falls back to 256 with no device, an ALC error, a negative count or none at all; e.g. 255
    // mono and 1 stereo give 256.
    if (alcGetError(device) != ALC_NO_ERROR || mono < 0 || stereo < 0 || mono + stereo <= 0) {
        return kAssumedDeviceSources;
    }
    return mono + stereo;
}

} // namespace

// Passing text through "%s" prints any percent sign in it instead of reading it as a format
// directive.
void NoteOnTrace(const char* traceId, const char* text) {
    core::debug::TracePrint(traceId, core::debug::kTraceLevelNormal, "%s", text);
}

CSoundOpenAL::CSoundOpenAL() : m_frameTimer(core::UtilTimeCreate()) {}

CSoundOpenAL::~CSoundOpenAL() {
    m_shuttingDown = true;
    core::UtilTimeDestroy(m_frameTimer);
    m_frameTimer = nullptr;
    // Without a successful Init there are no players, buffers or device to tear down.
    if (m_initialised) {
        StopAll();
        // The players give their sources back before the buffers and the context go.
        delete m_music;
        m_music = nullptr;
        delete m_cd;
        m_cd = nullptr;
        delete m_sample;
        m_sample = nullptr;
        // Pointers handed out by GetSampleBuffer point into these maps and become invalid here.
        for (auto& cache : m_buffers) {
            for (auto& [guid, record] : cache) {
                alDeleteBuffers(1, &record.buffer);
            }
            cache.clear();
        }
        // Discards errors from the deletions so no later alGetError caller sees them.
        alGetError();
        if (m_ownsDevice) {
            alutExit();
        }
        NoteOnTrace(kTraceId, "Destroying CSoundOpenAL\n");
    }
}

// Returns an existing player chosen by Select, creating none; the selection is cleared, so a
// repeat call without Select returns null.
core::CComservBase* CSoundOpenAL::TakeSelected() {
    core::CComservBase* found = nullptr;
    switch (m_selected) {
    case kSampleId:
        found = m_sample;
        break;
    case kMusicId:
        found = m_music;
        break;
    case kCdId:
        found = m_cd;
        break;
    default:
        break;
    }
    m_selected = 0;
    return found;
}

// Each player is made once; while it exists, a further Create for its id returns null, not the
// existing object.
core::CComservBase* CSoundOpenAL::Create(core::ComservId id) {
    if (!m_initialised) {
        return nullptr;
    }
    switch (id) {
    case kSampleId:
        if (m_sample == nullptr) {
            m_sample = new CSoundSampleOpenAL(this);
            return m_sample;
        }
        return nullptr;
    case kMusicId:
        if (m_music == nullptr) {
            m_music = new CSoundMP3OpenAL(this);
            return m_music;
        }
        return nullptr;
    case kCdId:
        if (m_cd == nullptr) {
            m_cd = new CSoundCDOpenAL(this);
            return m_cd;
        }
        return nullptr;
    default:
        return nullptr;
    }
}

// Dropping the pointer keeps the destructor and StopAll from touching a player that deleted
// itself.
void CSoundOpenAL::ForgetSubComponent(core::CComservBase* component) {
    if (component == m_sample) {
        m_sample = nullptr;
    } else if (component == m_music) {
        m_music = nullptr;
    } else if (component == m_cd) {
        m_cd = nullptr;
    }
}

void CSoundOpenAL::Release() {
    delete this;
}

void CSoundOpenAL::Save(core::stream::BinaryIOBase* out) {
    const std::uint32_t words[2] = {1, 0};
    out->Write(words, sizeof words);
}

void CSoundOpenAL::Load(core::stream::BinaryIOBase* in) {
    std::uint32_t version = 0;
    // A short read flags the stream and counts as version 0, so it crashes like any unknown
    // version.
    if (in->Read(&version, sizeof version) != sizeof version) {
        in->SetError("EOF read");
        version = 0;
    }
    if (version != 1) {
        core::debug::Crash("sound.openal: unknown version %i", static_cast<int>(version));
    }
}

const char* CSoundOpenAL::GetDescription(int) {
    return "OpenAL sound output";
}

bool CSoundOpenAL::Init(std::uint32_t options) {
    if (m_initialised) {
        return true;
    }
    if ((options & kSoundInitUseCurrentContext) != 0) {
        m_ownsDevice = false;
    } else {
        if (alutInit(nullptr, nullptr) != AL_TRUE) {
            return false;
        }
        m_ownsDevice = true;
    }
    // Without a current context nothing can play, so an ALUT start is undone and Init fails.
    if (alcGetCurrentContext() == nullptr) {
        if (m_ownsDevice) {
            alutExit();
            m_ownsDevice = false;
        }
        return false;
    }
    alGetError();
    const ALfloat origin[3] = {0.0f, 0.0f, 0.0f};
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    alListenerfv(AL_POSITION, origin);
    alListenerfv(AL_VELOCITY, origin);
    alListenerfv(AL_ORIENTATION, orientation);
    alListenerf(AL_GAIN, 1.0f);
    alDopplerFactor(1.0f);
    alDopplerVelocity(343.0f);
    // EAX 2.0 is preferred over plain EAX; with either, the listener room and environment are set
    // once if the driver exports EAXSet.
    if (alIsExtensionPresent("EAX2.0") == AL_TRUE) {
        m_eaxLevel = 2;
    } else if (alIsExtensionPresent("EAX") == AL_TRUE) {
        m_eaxLevel = 1;
    }
    if (m_eaxLevel != 0) {
        if (auto eaxSet = reinterpret_cast<EaxSet>(alGetProcAddress("EAXSet"))) {
            ALint room = -10000;
            ALuint environment = 0;
            eaxSet(&kEaxListenerProperties, kEaxListenerRoom, 0, &room, sizeof room);
            eaxSet(&kEaxListenerProperties, kEaxListenerEnvironment, 0, &environment, sizeof environment);
        }
    }
    // Discards errors from the listener and EAX calls so a player's later error check does not see
    // them.
    alGetError();
    // E.g. 256 device sources leave 256 less the music's sources for samples, never below 0.
    m_sampleSources = std::max(0, DeviceSourceCount() - kMusicSourceCount);
    core::debug::TracePrint(kTraceId, core::debug::kTraceLevelNormal, "OpenAL initialized, output=%i\n", 0);
    m_initialised = true;
    return true;
}

void CSoundOpenAL::Update() {
    if (!m_initialised) {
        return;
    }
    // Only the sample and music players are updated each frame; the CD player is not.
    if (m_sample != nullptr) {
        m_sample->Update();
    }
    if (m_music != nullptr) {
        m_music->Update();
    }
}

void CSoundOpenAL::StopAll() {
    if (m_cd != nullptr) {
        m_cd->cdStop();
    }
    if (m_sample != nullptr) {
        m_sample->StopAll();
    }
    if (m_music != nullptr) {
        m_music->Stop(kAllMusicChannels);
    }
}

// Each flag fills its own cache, so flags 3 make two separate buffers of one entry.
void CSoundOpenAL::PreloadSample(const core::Guid& guid, std::uint32_t flags) {
    if ((flags & kPreload2d) != 0) {
        GetSampleBuffer(guid, kSampleCache2d);
    }
    if ((flags & kPreload3d) != 0) {
        GetSampleBuffer(guid, kSampleCache3d);
    }
}

const SampleBuffer* CSoundOpenAL::GetSampleBuffer(const core::Guid& guid, int cache) {
    if (!m_initialised || cache < 0 || cache > 1) {
        return nullptr;
    }
    auto& map = m_buffers[cache];
    // std::map nodes do not move, so this pointer stays valid until the system is destroyed.
    if (const auto it = map.find(guid); it != map.end()) {
        return &it->second;
    }
    // Failures are not cached: a missing or damaged entry is loaded again on every call.
    core::AssetBlock* block = core::assetLoad(guid, core::kAssetSamp, 0);
    if (block == nullptr) {
        return nullptr;
    }
    SampleEntryView entry;
    if (!ParseSampleEntry(block->Data(), block->dataSize, &entry)) {
        core::debug::TraceError("soundsample: damaged sample entry %s", guid);
        core::AssetFreeBlock(block);
        return nullptr;
    }
    // Copying lets the block be freed on every path and keeps the 8-bit conversion off the loaded
    // entry.
    std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[entry.pcmBytes + 1]);
    if (!copy) {
        core::debug::TraceError("soundsample: No data array");
        core::AssetFreeBlock(block);
        return nullptr;
    }
    std::memcpy(copy.get(), entry.pcm, entry.pcmBytes);
    ALenum format = AL_FORMAT_MONO16;
    if (entry.format == kSample8Bit) {
        // Our 8-bit samples are signed; OpenAL's are unsigned.
        for (std::size_t i = 0; i < entry.pcmBytes; ++i) {
            // Flipping the top bit maps signed to unsigned: 0x80 (-128) becomes 0x00, and 0x00
            // becomes 0x80.
            copy[i] ^= 0x80;
        }
        format = AL_FORMAT_MONO8;
        NoteOnTrace(kTraceId, "8 bit sample\n");
    } else {
        NoteOnTrace(kTraceId, "16 bit sample\n");
    }
    // Clears stale errors so the check after alGenBuffers reflects this call only.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (const ALenum code = alGetError(); code != AL_NO_ERROR) {
        core::debug::TraceError("Couldn't generate sound-buffer %i", static_cast<int>(code));
        core::AssetFreeBlock(block);
        return nullptr;
    }
    alBufferData(buffer, format, copy.get(), static_cast<ALsizei>(entry.pcmBytes),
                 static_cast<ALsizei>(entry.rate));
    if (const ALenum code = alGetError(); code != AL_NO_ERROR) {
        core::debug::TraceError("Couldn't fill sound-buffer with data %i", static_cast<int>(code));
        // The unfilled buffer is deleted and its error discarded, so nothing half-made is cached.
        alDeleteBuffers(1, &buffer);
        alGetError();
        core::AssetFreeBlock(block);
        return nullptr;
    }
    core::AssetFreeBlock(block);
    // Only a buffer OpenAL accepted is cached; alBufferData has already copied the PCM, so the
    // local copy is freed on return.
    return &map.emplace(guid, SampleBuffer{buffer}).first->second;
}

void RegisterSoundOpenAL() {
    core::ComservRegister(kSoundCategoryId, kSoundOpenAlId, "OpenAL sound system", &CreateSoundOpenAL);
}

core::CComservBase* CreateSoundOpenAL(core::ComservId, core::ComservId) {
    auto* system = new CSoundOpenAL();
    NoteOnTrace(kTraceId, "Created CSoundOpenAL\n");
    if (!system->Init(0)) {
        // The one thing here a player needs to hear of: the game goes on without sound.
        core::debug::TraceError("CSoundOpenAL init failed: no sound device, the game runs without sound\n");
        // Init failed before m_initialised was set, so the destructor only destroys the timer, and
        // CSound's destructor clears the singleton.
        delete system;
        return nullptr;
    }
    return system;
}

} // namespace sound
