#pragma once
// The sound system's interface and the component ids of the sound family. The sound system is
// one component of the registry ('SND'/'OPAL'); the sample player ('SAMP'), the music player
// ('MP3') and the CD player ('CD') are its sub-components, reached with Query and called
// through their interfaces only.

#include <cstdint>

#include "core/comserv.h"
#include "core/fourcc.h"
#include "core/guid.h"

namespace sound {

constexpr core::ComservId kSoundCategoryId = core::FourCC("SND");
constexpr core::ComservId kSoundOpenAlId = core::FourCC("OPAL");
constexpr core::ComservId kSampleId = core::FourCC("SAMP");
constexpr core::ComservId kMusicId = core::FourCC("MP3");
constexpr core::ComservId kCdId = core::FourCC("CD");

// Flags of PreloadSample.
constexpr std::uint32_t kPreload2d = 1;
constexpr std::uint32_t kPreload3d = 2;

class CSound : public core::CComservBase {
public:
    // Publishes the object as the sound-system singleton; the destructor clears it.
    CSound();
    ~CSound() override;

    virtual const char* GetDescription(int index) = 0;
    virtual bool Init(std::uint32_t options) = 0;
    virtual void Update() = 0;
    virtual void StopAll() = 0;
    virtual void PreloadSample(const core::Guid& guid, std::uint32_t flags) = 0;
};

// The sound system, or null when none exists.
CSound* GetSoundSystem();

} // namespace sound
