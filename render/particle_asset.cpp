/*
 * Reads 'PART' emitter descriptions in place from the asset's loaded block, after checking the
 * entry against the block size. It also evaluates the per-property formulas that the emitter code
 * calls every frame. FindPartDesc and GetPartDescCount load and parse the entry again on each
 * call, and the returned description pointer points into the block's own data. The constant tests
 * decide which properties can be computed once rather than per particle, and GetFixedSize and
 * GetFixedColour evaluate those at time 0.
 */
#include "render/particle_asset.h"

#include "platform/sys/crt_rand.h"
#include "render/asset_access.h"

#include <cmath>
#include <cstring>

namespace renderengine::render {

bool ParsePartEntry(const void* data, std::size_t size, PartEntryView& out) {
    // The view is cleared first, so every false return leaves it empty.
    out = PartEntryView{};
    if (data == nullptr || size < kPartHeaderSize) {
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::int32_t count = 0;
    std::int32_t distance = 0;
    std::memcpy(&count, bytes + 4, sizeof count);
    std::memcpy(&distance, bytes + 8, sizeof distance);
    if (count < 0 || distance < 0) {
        return false;
    }
    // Computed in 64 bits so that a large count or distance cannot wrap. For example, distance 8
    // and count 2 give first = 12 and end = 12 + 2 x 1168 = 2348, which must not exceed size.
    const std::uint64_t first = 4u + static_cast<std::uint64_t>(distance);
    const std::uint64_t end = first + static_cast<std::uint64_t>(count) * sizeof(ParticleEmitterDesc);
    if (end > size) {
        return false;
    }
    const std::uint8_t* start = bytes + first;
    // The start must meet the struct's alignment because the descriptions are dereferenced
    // directly; a misaligned entry is refused.
    if (reinterpret_cast<std::uintptr_t>(start) % alignof(ParticleEmitterDesc) != 0) {
        return false; // descriptions are read in place
    }
    out.descs = reinterpret_cast<const ParticleEmitterDesc*>(start);
    out.count = count;
    return true;
}

namespace {

bool LoadPartEntry(const core::Guid& guid, PartEntryView& view) {
    const void* block = Assets().Load(guid, kPartAssetType, 0);
    if (block == nullptr) {
        return false;
    }
    return ParsePartEntry(BlockData(block), BlockDataSize(block), view);
}

} // namespace

const ParticleEmitterDesc* FindPartDesc(const core::Guid& guid, int index) {
    PartEntryView view;
    if (!LoadPartEntry(guid, view) || index < 0 || index >= view.count) {
        return nullptr;
    }
    return &view.descs[index];
}

int GetPartDescCount(const core::Guid& guid) {
    PartEntryView view;
    return LoadPartEntry(guid, view) ? view.count : -1;
}

float EvaluateParam(const ParticleParam& param, float tau, float t2) {
    switch (param.kind) {
    case 1:
        return param.a + param.b * tau;
    case 2:
        return param.a + param.b * t2;
    case 3: {
        const float v = param.a + param.b * tau;
        // Kind 3 caps the value at c. With a = 1, b = 2, c = 4 at tau = 3, the line gives 7 and
        // the result is 4.
        return v >= param.c ? param.c : v;
    }
    case 4: {
        const float v = param.a + param.b * tau;
        // Kind 4 raises the value to at least c.
        return v < param.c ? param.c : v;
    }
    case 5: {
        const int r = platform::rand();
        // rand's result is scaled by 1/32767 into the span from a to b. With a = 2, b = 6 and r =
        // 16383, the value is about 4.0.
        return static_cast<float>(param.a + (param.b - param.a) * static_cast<float>(r) / 32767.0);
    }
    case 6: {
        const double u = platform::rand() / 32767.0;
        // The sign comes from a second rand call, from its lowest bit, so sign and magnitude use
        // two separate draws.
        const int sign = (platform::rand() & 1) != 0 ? -1 : 1;
        return static_cast<float>(static_cast<float>(sign) * param.a *
                                  std::pow(u, static_cast<double>(param.b)));
    }
    case 7:
        // Kind 7 ignores t2 and oscillates with amplitude |a|.
        return param.a * std::sin(param.b + param.c * tau);
    default:
        return 0.0f;
    }
}

float EvaluatePair(const ParticleParamPair& pair, float tau, float t2) {
    const float first = EvaluateParam(pair.first, tau, t2);
    return first + EvaluateParam(pair.second, tau, t2);
}

bool IsParamConstant(const ParticleParam& param) {
    // Kinds 3, 4 and 7 count as varying even when their result could not change. Kinds 5 and 6
    // draw a new number on every call.
    return param.kind == 0 || ((param.kind == 1 || param.kind == 2) && param.b == 0.0f);
}

bool IsPairConstant(const ParticleParamPair& pair) {
    return IsParamConstant(pair.first) && IsParamConstant(pair.second);
}

bool AreColoursConstant(const ParticleEmitterDesc& desc) {
    for (const ParticleParamPair& channel : desc.colour) {
        if (!IsPairConstant(channel)) {
            return false;
        }
    }
    return true;
}

bool AreDriftsConstant(const ParticleEmitterDesc& desc) {
    for (const ParticleParamPair& axis : desc.drift) {
        if (!IsPairConstant(axis)) {
            return false;
        }
    }
    return true;
}

std::uint8_t ColourChannelByte(float value) {
    if (value >= 1.0f) {
        return 255;
    }
    if (value > 0.0f) {
        // Adding 0.5 before truncating rounds to the nearest byte, so 0.5 gives 128.
        return static_cast<std::uint8_t>(static_cast<int>(value * 255.0f + 0.5f));
    }
    return 0;
}

float GetFixedSize(const ParticleEmitterDesc& desc) {
    if (!IsPairConstant(desc.size)) {
        // -1 marks a varying size. CreateEmitterFromDesc passes it on to SetScale.
        return -1.0f;
    }
    return EvaluatePair(desc.size, 0.0f, 0.0f);
}

std::uint32_t GetFixedColour(const ParticleEmitterDesc& desc) {
    if (!AreColoursConstant(desc)) {
        // A constant colour of all zeros also yields 0, so a caller cannot tell it apart from a
        // varying colour.
        return 0;
    }
    std::uint32_t colour = 0;
    for (const ParticleParamPair& channel : desc.colour) {
        // Shifting left once per channel, in the order alpha, red, green, blue, puts alpha in the
        // top byte. Channels 1, 0, 0.5, 0 give 0xFF008000.
        colour = (colour << 8) | ColourChannelByte(EvaluatePair(channel, 0.0f, 0.0f));
    }
    return colour;
}

} // namespace renderengine::render
