/*
 * Holds the single Options record behind Get and moves it to and from the saved file. Load works
 * on a copy and commits it only after the size check and the clamping of the volumes.
 */
#include "game/options.h"

#include <algorithm>

namespace {

Options* g_options = nullptr;

} // namespace

Options* Options::Get() {
    if (g_options == nullptr) {
        g_options = new Options();
        g_options->Load();
    }
    return g_options;
}

void Options::Release() {
    delete g_options;
    g_options = nullptr;
}

bool Options::Load(const std::string& path) {
    Options read = *this;
    const SavedFileRead result = ReadSavedFile(path, &read, sizeof read);
    if (result.bytes != sizeof read || result.longer) {
        return false;
    }
    // The unclamped copy shows whether clamping changed anything: a stored 300 becomes 255, and
    // KeepBeforeSavingOver is asked to keep the file before it is saved over.
    const Options asWritten = read;
    read.effectsVolume = std::clamp(read.effectsVolume, 0, 255);
    read.musicVolume = std::clamp(read.musicVolume, 0, 255);
    if (read.effectsVolume != asWritten.effectsVolume || read.musicVolume != asWritten.musicVolume) {
        KeepBeforeSavingOver(path, "volumes outside 0..255 put back in range");
    }
    *this = read;
    return true;
}

bool Options::Save(const std::string& path) const {
    return WriteSavedFile(path, this, sizeof *this);
}
