#pragma once
// The music player's interface: eight channels that each play one Ogg Vorbis music entry
// ('MP3'), with a one-second cross-fade from the tune before.

#include <cstdint>

#include "core/comserv.h"
#include "core/guid.h"

namespace sound {

constexpr int kMusicChannelCount = 8;
// Flags of Play.
constexpr std::uint32_t kMusicLoop = 1;
constexpr std::uint32_t kMusicCrossFade = 2;
// Channel number meaning "every channel" for Stop, Pause, Resume and SetVolume.
constexpr int kAllMusicChannels = -1;

class CSoundMP3 : public core::CComservBase {
public:
    // Length of the music entry in milliseconds; 0 when it is missing or unreadable.
    virtual std::uint32_t GetLength(const core::Guid& guid) = 0;
    virtual void Play(int channel, const core::Guid& guid, std::uint32_t flags) = 0;
    virtual void Stop(int channel) = 0;
    // Seconds into the channel's tune; 0 when nothing plays there.
    virtual float GetPosition(int channel) = 0;
    virtual void Pause(int channel) = 0;
    virtual void Resume(int channel) = 0;
    virtual void SetVolume(int channel, int volume) = 0;
    virtual void Reserved18(std::uint32_t, std::uint32_t, std::uint32_t) {}
};

} // namespace sound
