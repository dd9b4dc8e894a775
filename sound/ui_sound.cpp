/*
 * Implements the interface sound calls by asking the sound system for the sample or music player
 * on every call, so no player pointer outlives a call. File-scope state holds the registered
 * volume variables and the lazily made current-tune holder, which PlayMusic, StopMusic and the
 * length calls share. The volume setters change the player first and mirror into the registered
 * variable only when a player exists.
 */
#include "sound/ui_sound.h"

#include <new>

#include "sound/sound.h"
#include "sound/sound_mp3.h"
#include "sound/sound_sample.h"

namespace sound {
namespace {

std::int32_t* g_effectsVolume = nullptr;
std::int32_t* g_musicVolume = nullptr;
core::Guid* g_currentTune = nullptr;

// Query's result is cast to the sample interface; a missing sound system yields null.
CSoundSample* SamplePlayer() {
    CSound* system = GetSoundSystem();
    return system != nullptr ? static_cast<CSoundSample*>(system->Query(kSampleId)) : nullptr;
}

CSoundMP3* MusicPlayer() {
    CSound* system = GetSoundSystem();
    return system != nullptr ? static_cast<CSoundMP3*>(system->Query(kMusicId)) : nullptr;
}

} // namespace

void SetUiVolumes(std::int32_t* effectsVolume, std::int32_t* musicVolume) {
    g_effectsVolume = effectsVolume;
    g_musicVolume = musicVolume;
}

core::Guid* CurrentTune() {
    if (g_currentTune == nullptr) {
        // With nothrow, a failed allocation leaves the holder null, callers skip it, and the next
        // call tries again.
        g_currentTune = new (std::nothrow) core::Guid{};
    }
    return g_currentTune;
}

void FreeCurrentTune() {
    delete g_currentTune;
    g_currentTune = nullptr;
}

bool PlayUiSample(const core::Guid& guid) {
    CSoundSample* player = SamplePlayer();
    if (player == nullptr) {
        return false;
    }
    if (player->WasStartedThisFrame(guid)) {
        // Stopping it now would leave nothing playing: it cannot start again before the next frame.
        return true;
    }
    if (player->IsPlaying(guid, 100)) {
        player->StopSample(guid);
    }
    return player->PlaySample2d(guid, 255, 0, 1.0f, true);
}

void SetSampleVolume(int volume) {
    CSoundSample* player = SamplePlayer();
    if (player == nullptr) {
        return;
    }
    player->SetVolume(volume);
    // The volume is mirrored only after a player accepted it; without a player neither value
    // changes.
    if (g_effectsVolume != nullptr) {
        *g_effectsVolume = volume;
    }
}

void SetMusicVolume(int volume) {
    CSoundMP3* player = MusicPlayer();
    if (player == nullptr) {
        return;
    }
    player->SetVolume(kAllMusicChannels, volume);
    if (g_musicVolume != nullptr) {
        *g_musicVolume = volume;
    }
}

void PlayMusic(const core::Guid& guid, std::uint32_t flags) {
    core::Guid* tune = CurrentTune();
    // The tune is recorded before the player check, so it is kept even when no music player
    // exists.
    if (tune != nullptr) {
        *tune = guid;
    }
    CSoundMP3* player = MusicPlayer();
    if (player == nullptr) {
        return;
    }
    player->Play(kUiMusicChannel, guid, flags | kMusicCrossFade);
    player->SetVolume(kUiMusicChannel, g_musicVolume != nullptr ? *g_musicVolume : 255);
}

void StopMusic() {
    if (core::Guid* tune = CurrentTune()) {
        *tune = core::Guid{};
    }
    if (CSoundMP3* player = MusicPlayer()) {
        player->Stop(kAllMusicChannels);
    }
}

float GetMusicLength() {
    CSoundMP3* player = MusicPlayer();
    if (player == nullptr) {
        return -1.0f;
    }
    const core::Guid* tune = CurrentTune();
    const std::uint32_t ms = player->GetLength(tune != nullptr ? *tune : core::Guid{});
    // Milliseconds to seconds, e.g. 2500 ms gives 2.5.
    return static_cast<float>(static_cast<double>(ms) * 0.001);
}

float GetCurrentTuneLength() {
    // This call also makes the holder on first use, so 0.0 only means that allocation failed.
    if (CurrentTune() == nullptr) {
        return 0.0f;
    }
    return GetMusicLength();
}

} // namespace sound
