#pragma once
// The OpenAL music player ('MP3'): eight channels, each with two decks so that a new tune can
// cross-fade over the old one in one second. A deck streams its tune from the music entry through
// a short queue of buffers that Update keeps filled, so starting a tune decodes only its first
// moments.

#include <AL/al.h>

#include <cstdint>

#include "core/asset.h"
#include "core/guid.h"
#include "sound/music_stream_queue.h"
#include "sound/ogg_mem_stream.h"
#include "sound/sound_mp3.h"

namespace sound {

class CSoundOpenAL;

struct MusicDeck {
    core::AssetBlock* block = nullptr; // locked while the deck holds it
    OggMemStream* stream = nullptr;
    ALuint source = 0; // 0: none
    MusicStreamQueue queue;
};

// Sources the player may hold at once: two decks on each channel.
constexpr int kMusicSourceCount = 2 * kMusicChannelCount;

struct MusicChannel {
    MusicDeck decks[2];
    core::Guid current; // word 3 is 0xFFFFFFFF when the tune could not be opened
    int volume = 255;
    int deck = 0;
    float progress = 1.0f; // of the cross-fade; 1.0 when none runs
    std::uint32_t flags = 0;
};

class CSoundMP3OpenAL final : public CSoundMP3 {
public:
    explicit CSoundMP3OpenAL(CSoundOpenAL* owner);
    ~CSoundMP3OpenAL() override;

    core::ComservId GetCategoryId() override;
    core::ComservId GetInterfaceId() override;
    core::ComservId GetImplementationId() override;
    void Select(core::ComservId) override {}
    core::CComservBase* TakeSelected() override { return nullptr; }
    core::CComservBase* Create(core::ComservId) override { return nullptr; }
    void Release() override;
    void Save(core::stream::BinaryIOBase* out) override;
    void Load(core::stream::BinaryIOBase* in) override;

    std::uint32_t GetLength(const core::Guid& guid) override;
    void Play(int channel, const core::Guid& guid, std::uint32_t flags) override;
    void Stop(int channel) override;
    float GetPosition(int channel) override;
    void Pause(int channel) override;
    void Resume(int channel) override;
    void SetVolume(int channel, int volume) override;

    // Once per frame, from the sound system's Update: advances the cross-fades by the frame step
    // and keeps every deck's queue of buffers filled.
    void Update();
    void PlayOnChannel(int channel, const core::Guid& guid, std::uint32_t flags);
    void CrossFade(int channel, float step);

    // For inspection.
    const MusicChannel& Channel(int index) const { return m_channels[index]; }

private:
    void TearDownDeck(MusicDeck& deck);
    bool LoadDeck(MusicChannel& channel, MusicDeck& deck, const core::Guid& guid);
    void SetDeckGain(MusicDeck& deck, float gain);
    // Milliseconds into the deck's tune, kept in its stream's position.
    float DeckPositionMs(MusicDeck& deck);

    CSoundOpenAL* m_owner;
    MusicChannel m_channels[kMusicChannelCount];
};

} // namespace sound
