#pragma once
// The particle system of a device: a table of emitter records (textures and draw settings of
// each emitter, keyed by id) and one shared dynamic vertex and index buffer through which every
// emitter is drawn as camera-facing quads, 250 particles to a draw.

#include "core/guid.h"
#include "render/particle_emitter.h"
#include "render/render_types.h"

#include <cstdint>
#include <map>
#include <memory>

namespace renderengine::render {

class RenderDevice;
class TextureHandle;
class DynamicVertexBuffer;
class DynamicIndexBuffer;

enum ParticleMode : std::int32_t { kParticleAlphaTest = 0, kParticleAdditive = 1, kParticleAlphaBlend = 2 };

constexpr int kParticleTextureSlots = 16;
constexpr int kParticlesPerBatch = 250;
constexpr std::uint32_t kParticleFvf = 0x142; // XYZ | DIFFUSE | TEX1
constexpr unsigned kParticleBufferVertices = 4000;
constexpr unsigned kParticleBufferIndices = 12000;

struct ParticleVertex {
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(ParticleVertex) == 24);

// The record of one emitter in the particle system.
struct ParticleEmitter {
    ParticleEmitter() = default;
    ~ParticleEmitter(); // releases the 32 texture handles
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    core::Guid textures1[kParticleTextureSlots];
    TextureHandle* handles1[kParticleTextureSlots] = {};
    core::Guid textures2[kParticleTextureSlots]; // stored, never drawn
    TextureHandle* handles2[kParticleTextureSlots] = {};
    bool perParticleTextures = false;
    ColorArgb colour = 0xFFFFFFFF; // 0: each particle's own colour
    float scale = 0.01f;           // fixed half-size; negative: each particle's own size
    float sizeFactor = 1.0f;
    bool ignoreScale = false; // size constant on screen
    bool flag = false;
    std::int32_t mode = kParticleAlphaTest;
    const Particle* particles = nullptr; // the instance's array, not owned
    std::int32_t stride = kParticleStrideWords;
    std::int32_t count = 0;
    float boundsMin[3] = {0.0f, 0.0f, 0.0f};
    float boundsMax[3] = {0.0f, 0.0f, 0.0f};
    std::int32_t boundsCountdown = 0;
};

class CRenderParticleSystem {
public:
    // Makes the two shared buffers on the device.
    explicit CRenderParticleSystem(RenderDevice* device);
    virtual ~CRenderParticleSystem();
    CRenderParticleSystem(const CRenderParticleSystem&) = delete;
    CRenderParticleSystem& operator=(const CRenderParticleSystem&) = delete;

    // Every operation that takes an id does nothing when no record has it.
    virtual void RemoveEmitter(std::int32_t id);
    virtual void Clear(); // all records erased, ids start again at 1
    // index < 0: per-particle textures off, the Guid into slot 0; 0..15: into that slot, per-particle
    // textures on; 16 and above: nothing.
    virtual void SetTexture(RenderDevice* device, std::int32_t id, std::int32_t index,
                            const core::Guid& guid);
    virtual void SetTexture2(RenderDevice* device, std::int32_t id, std::int32_t index,
                             const core::Guid& guid);
    virtual void SetColour(std::int32_t id, ColorArgb colour);
    virtual void SetScale(std::int32_t id, float scale);
    virtual void SetSizeFactor(std::int32_t id, float factor);
    virtual void SetIgnoreScale(std::int32_t id, bool ignore);
    virtual void SetFlag(std::int32_t id, bool flag);
    virtual void SetMode(std::int32_t id, std::int32_t mode);
    virtual void SetParticles(std::int32_t id, const Particle* particles, std::int32_t strideWords);
    virtual void SetParticleCount(std::int32_t id, std::int32_t count);
    virtual bool IsEmpty(std::int32_t id) const;
    // Bounds of the particle positions, refreshed on every 21st call (at once after new particles).
    virtual void ComputeBounds(std::int32_t id, float outMin[3], float outMax[3]);
    // Draws the emitter's particles. A mode outside 0..2 is fatal.
    virtual void Render(RenderDevice* device, std::int32_t id);

    // A new default record; returns its id.
    std::int32_t AddEmitter();
    // The record of an id, or null.
    ParticleEmitter* Find(std::int32_t id);
    const ParticleEmitter* Find(std::int32_t id) const;
    std::size_t EmitterCount() const { return emitters_.size(); }

private:
    void SetTextureSlot(RenderDevice* device, core::Guid* guids, TextureHandle** handles, int slot,
                        const core::Guid& guid);

    std::map<std::int32_t, ParticleEmitter> emitters_;
    std::int32_t nextId_ = 1;
    std::unique_ptr<DynamicVertexBuffer> vertices_;
    std::unique_ptr<DynamicIndexBuffer> indices_;
};

} // namespace renderengine::render
