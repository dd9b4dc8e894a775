/*
 * Forwards interface sound and music calls to the sound library. Before each volume or music call,
 * the library is pointed at the live application's effects and music volume fields, or at nothing
 * when there is no application. The remaining calls pass straight through.
 */
#include "app/ui_sound.h"

#include "app/application.h"
#include "sound/ui_sound.h"

namespace {

// The volume calls mirror into the live application, whichever one that is.
void BindVolumes() {
    // The binding is redone on every call, so it follows whichever application is live at that
    // moment.
    if (g_app != nullptr) {
        sound::SetUiVolumes(&g_app->effectsVolume, &g_app->musicVolume);
    } else {
        sound::SetUiVolumes(nullptr, nullptr);
    }
}

} // namespace

bool PlayUiSample(const core::Guid& guid) {
    return sound::PlayUiSample(guid);
}

void SetSampleVolume(int volume) {
    BindVolumes();
    sound::SetSampleVolume(volume);
}

void SetMusicVolume(int volume) {
    BindVolumes();
    sound::SetMusicVolume(volume);
}

void PlayMusic(const core::Guid& guid, std::uint32_t flags) {
    BindVolumes();
    sound::PlayMusic(guid, flags);
}

void StopMusic() {
    sound::StopMusic();
}

float GetCurrentTuneLength() {
    return sound::GetCurrentTuneLength();
}

float GetMusicLength() {
    return sound::GetMusicLength();
}

core::Guid* CurrentTune() {
    return sound::CurrentTune();
}

void FreeCurrentTune() {
    sound::FreeCurrentTune();
}
