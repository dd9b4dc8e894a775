#pragma once
// The CD player's interface: audio tracks of a disc in the CD drive. Tracks are counted from 0.

#include <cstdint>

#include "core/comserv.h"

namespace sound {

class CSoundCD : public core::CComservBase {
public:
    // With reopen, tries to open the drive again and returns the outcome.
    virtual bool IsReady(bool reopen) = 0;
    // True when the disc may have changed since the caller last looked.
    virtual bool cdChanged() = 0;
    virtual std::uint32_t cdTracks() = 0;
    virtual std::uint32_t cdLength() = 0;
    virtual std::uint32_t cdLength(int track) = 0;
    virtual bool cdIsAudio(int track) = 0;
    virtual void cdPlay(int track) = 0;
    virtual void cdStop() = 0;
    virtual void cdPause() = 0;
    virtual void cdResume() = 0;
};

} // namespace sound
