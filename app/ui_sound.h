#pragma once
// The interface sound and music calls, as the menus and the game use them. They live in the sound
// library; the application registers its two volume fields with it when it is constructed, so
// every call here reads and writes the volumes the options page shows.

#include "sound/ui_sound.h"

using sound::CurrentTune;
using sound::FreeCurrentTune;
using sound::GetCurrentTuneLength;
using sound::GetMusicLength;
using sound::PlayMusic;
using sound::PlayUiSample;
using sound::SetMusicVolume;
using sound::SetSampleVolume;
using sound::StopMusic;
