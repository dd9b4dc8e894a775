#pragma once
// The interface sound and music calls of the shell: the menus and the game play their samples and
// tunes through these, without holding the sound system. Without a sound system (or its sample or
// music player) each does nothing or returns its failure value, and the game runs silently.
//
// SetSampleVolume and SetMusicVolume mirror the value into the application's effects and music
// volumes; PlayMusic plays on music channel 2 at the application's music volume.

#include <cstdint>

#include "core/guid.h"

// Plays an interface sample (clicks, hover sounds, object sounds) at the effects volume. A sample
// still playing from an earlier frame starts again instead of being layered.
bool PlayUiSample(const core::Guid& guid);
void SetSampleVolume(int volume);
void SetMusicVolume(int volume);
// flags: 1 loops (level and intro music), 0 plays once (end-of-level tunes). The tune cross-fades
// over the one before.
void PlayMusic(const core::Guid& guid, std::uint32_t flags);
void StopMusic();
// Seconds of the current tune: 0.0 when its holder cannot be made, -1.0 without music.
float GetCurrentTuneLength();
float GetMusicLength();
// The holder of the current tune: the game session makes it in its constructor (the null Guid)
// and frees it in its destructor.
core::Guid* CurrentTune();
void FreeCurrentTune();
