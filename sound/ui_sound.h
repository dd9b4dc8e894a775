#pragma once
// The calls through which the menus and the game reach the sound system without holding it:
// one plays an interface sample, two set the volumes, the rest handle the music tune (always on
// music channel 2). Each asks GetSoundSystem for the sample or music player; without one the
// call does nothing (or returns its failure value), so the game runs silently without sound.
//
// The application registers where it keeps the effects and music volumes (SetUiVolumes); the
// volume calls mirror into them, and PlayMusic reads the music volume from there (255 while
// none is registered).

#include <cstdint>

#include "core/guid.h"

namespace sound {

constexpr int kUiMusicChannel = 2;

void SetUiVolumes(std::int32_t* effectsVolume, std::int32_t* musicVolume);

// Plays a 2D one-shot at the global sample volume. A sample still playing from an earlier
// frame is started again rather than layered; a second call in the same frame keeps the first.
bool PlayUiSample(const core::Guid& guid);
void SetSampleVolume(int volume);
void SetMusicVolume(int volume);
// flags: 1 loops; the cross-fade flag is always added.
void PlayMusic(const core::Guid& guid, std::uint32_t flags);
void StopMusic();
// Seconds; 0.0 when the holder of the current tune cannot be made.
float GetCurrentTuneLength();
// Seconds of the current tune; -1.0 without a sound system or music player.
float GetMusicLength();

// The current tune's holder: made on first use with the null Guid; freed by the game session.
core::Guid* CurrentTune();
void FreeCurrentTune();

} // namespace sound
