#pragma once
// The 'PART' asset: one or more emitter descriptions, every numeric property of which is a
// ParticleParam, a small formula of time with optional randomness.
//
// Entry data, little-endian: u32 (unused), i32 emitter count N, i32 distance in bytes from offset 4
// to the first description, then N descriptions of 1,168 bytes. An entry is checked against its
// block size before any description is handed out, so a short or damaged entry is refused rather
// than read past its end.

#include "core/fourcc.h"
#include "core/guid.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace renderengine::render {

static_assert(std::endian::native == std::endian::little, "'PART' entries are read in place");

constexpr std::uint32_t kPartAssetType = core::FourCC("PART");

// kind 0 (or above 7): 0; 1: a + b*t; 2: a + b*t2; 3: min(a + b*t, c); 4: max(a + b*t, c);
// 5: uniform random between a and b; 6: +/- a * pow(random 0..1, b); 7: a * sin(b + c*t).
struct ParticleParam {
    std::int32_t kind;
    float a;
    float b;
    float c;
};

// Two parameters whose values are added.
struct ParticleParamPair {
    ParticleParam first;
    ParticleParam second;
};

enum ParticleFlags : std::uint32_t {
    kParticleModeMask = 0xFF,        // 0 alpha test, 1 additive, 2 alpha blend
    kParticleScreenConstant = 0x100, // the size is kept constant on screen
    kParticleDriftIsOffset = 0x200,  // drift is an offset from the moving particle, not a step
    kParticleStoredFlag = 0x400,     // kept in the emitter record only
};

enum ParticleColourChannel { kChannelAlpha = 0, kChannelRed = 1, kChannelGreen = 2, kChannelBlue = 3 };

struct ParticleEmitterDesc {
    core::Guid textures1[16];
    core::Guid textures2[16];
    std::uint32_t flags;
    ParticleParamPair lifetime; // seconds
    std::int32_t totalLimit;    // particles over the instance's life, 0 = no limit
    ParticleParamPair rate;     // particles per second
    ParticleParamPair maxLive;
    ParticleParamPair spawnOffset[3]; // along the instance's X, Y and Z axes
    ParticleParamPair speed[3];       // along the instance's X, Y and Z axes
    ParticleParamPair initialAge;     // seconds
    std::uint8_t gravity;
    std::uint8_t reserved[7];
    ParticleParamPair size;         // half the edge of the particle's square
    ParticleParamPair colour[4];    // alpha, red, green, blue, each 0..1
    ParticleParamPair acceleration; // along the direction of motion
    ParticleParamPair drift[3];     // along world X, Y and Z
    ParticleParamPair textureIndex;
};

static_assert(sizeof(ParticleParam) == 16);
static_assert(sizeof(ParticleEmitterDesc) == 1168);
static_assert(offsetof(ParticleEmitterDesc, flags) == 512);
static_assert(offsetof(ParticleEmitterDesc, lifetime) == 516);
static_assert(offsetof(ParticleEmitterDesc, totalLimit) == 548);
static_assert(offsetof(ParticleEmitterDesc, rate) == 552);
static_assert(offsetof(ParticleEmitterDesc, maxLive) == 584);
static_assert(offsetof(ParticleEmitterDesc, spawnOffset) == 616);
static_assert(offsetof(ParticleEmitterDesc, speed) == 712);
static_assert(offsetof(ParticleEmitterDesc, initialAge) == 808);
static_assert(offsetof(ParticleEmitterDesc, gravity) == 840);
static_assert(offsetof(ParticleEmitterDesc, size) == 848);
static_assert(offsetof(ParticleEmitterDesc, colour) == 880);
static_assert(offsetof(ParticleEmitterDesc, acceleration) == 1008);
static_assert(offsetof(ParticleEmitterDesc, drift) == 1040);
static_assert(offsetof(ParticleEmitterDesc, textureIndex) == 1136);

constexpr std::size_t kPartHeaderSize = 12;

// A checked view of one 'PART' entry's data.
struct PartEntryView {
    const ParticleEmitterDesc* descs = nullptr;
    std::int32_t count = 0;
};

// Checks the entry data (the bytes after the asset block header) against its size. False when the
// header is short, the count is negative, or the descriptions do not lie wholly inside the data.
bool ParsePartEntry(const void* data, std::size_t size, PartEntryView& out);

// The description of the given index in the 'PART' asset, or null when the asset is missing, its
// block fails the size check or the index is outside 0..N-1.
const ParticleEmitterDesc* FindPartDesc(const core::Guid& guid, int index);

// Number of descriptions in the 'PART' asset; -1 when it is missing or fails the size check.
int GetPartDescCount(const core::Guid& guid);

// Value of one parameter at time tau (t2 is the instance's second clock). Kinds 5 and 6 draw from
// platform::rand.
float EvaluateParam(const ParticleParam& param, float tau, float t2);
float EvaluatePair(const ParticleParamPair& pair, float tau, float t2);

// Kind 0, or kinds 1 and 2 with b = 0.
bool IsParamConstant(const ParticleParam& param);
bool IsPairConstant(const ParticleParamPair& pair);
bool AreColoursConstant(const ParticleEmitterDesc& desc);
bool AreDriftsConstant(const ParticleEmitterDesc& desc);

// A colour channel value as a byte: 255 from 1 up, 0 at 0 and below, else v*255 rounded.
std::uint8_t ColourChannelByte(float value);

// Fixed half-size of every particle, or -1 when the size parameters vary.
float GetFixedSize(const ParticleEmitterDesc& desc);
// Fixed colour (alpha in the top byte), or 0 when any colour parameter varies.
std::uint32_t GetFixedColour(const ParticleEmitterDesc& desc);

} // namespace renderengine::render
