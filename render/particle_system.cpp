/*
 * Draws every emitter record of the system as camera-facing textured quads. Records live in a map
 * keyed by increasing ids. The setters change a record's textures and draw settings, and
 * SetParticles and SetParticleCount point it at a particle array it reads but does not own. Render
 * captures the device state, sets fixed-function states and works out the billboard axes.
 * QuadWriter then fills a quarter of the shared vertex and index buffers per batch before each
 * indexed draw, and Render applies the captured state again. ComputeBounds caches the box of the
 * particle positions and rescans only every so often.
 */
#include "render/particle_system.h"

#include "core/crash.h"
#include "platform/d3d/d3d9.h"
#include "render/dynamic_buffer.h"
#include "render/matrix4x4.h"
#include "render/render_device.h"
#include "render/texture.h"
#include "render/texture_cache.h"

#include <cmath>
#include <vector>

namespace renderengine::render {

namespace {

// Every batch takes the same share of the shared buffers, one quarter of each, so both wrap to
// the start together. A batch writes 1,000 vertices and 1,500 of its 3,000 indices.
constexpr UINT kBatchVertexLock = 1000;
constexpr UINT kBatchIndexLock = 3000;

// The stride counts four-byte words, not particles. Particle k begins k * stride words in, so the
// default stride of 16 puts particle 3 at word 48, byte 192, where an array of 64-byte Particle
// records has it. A larger stride skips words between records.
const Particle& ParticleAt(const ParticleEmitter& emitter, int k) {
    const auto* words = reinterpret_cast<const std::uint32_t*>(emitter.particles);
    return *reinterpret_cast<const Particle*>(words + static_cast<std::ptrdiff_t>(k) * emitter.stride);
}

// A zero vector comes back unchanged instead of being divided by its zero length.
Vec3 Normalised(const Vec3& v) {
    const float length = SqrtF(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f) {
        return v;
    }
    return {v.x / length, v.y / length, v.z / length};
}

Vec3 Scaled(const Vec3& v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}

// Screen-right and screen-down in the space the particles are drawn in.
bool BillboardAxes(RenderDevice& device, Vec3& right, Vec3& down) {
    const Matrix4x4& world = device.world;
    // The shortcut is taken only when m[0][0] is not negative and m[1][0], m[2][0], m[0][1] and
    // m[2][1] are all within 0.001 of zero. Then the rows of the inverse view give the camera's
    // right and up directly, and up is negated to get down.
    const bool turned = world.m[0][0] < 0.0f || AbsF(world.m[1][0]) > 0.001f ||
                        AbsF(world.m[2][0]) > 0.001f || AbsF(world.m[0][1]) > 0.001f ||
                        AbsF(world.m[2][1]) > 0.001f;
    if (!turned) {
        const Matrix4x4& inverseView = device.GetInverseView();
        right = {inverseView.m[0][0], inverseView.m[0][1], inverseView.m[0][2]};
        down = {-inverseView.m[1][0], -inverseView.m[1][1], -inverseView.m[1][2]};
        return true;
    }
    Matrix4x4 inverse;
    // Otherwise the world-view product is inverted and three points on the view plane z = 1 are
    // carried back into particle space. Going from (-1, 1) to (1, 1) gives right, and from (-1, 1)
    // to (-1, -1) gives down, each normalised. A singular product returns false.
    if (!MatrixInverse(MultiplyMatrix(world, device.GetView()), inverse)) {
        return false;
    }
    const Vec3 p0 = TransformPointAffine(inverse, {-1.0f, 1.0f, 1.0f});
    const Vec3 p1 = TransformPointAffine(inverse, {1.0f, 1.0f, 1.0f});
    const Vec3 p2 = TransformPointAffine(inverse, {-1.0f, -1.0f, 1.0f});
    right = Normalised({p1.x - p0.x, p1.y - p0.y, p1.z - p0.z});
    down = Normalised({p2.x - p0.x, p2.y - p0.y, p2.z - p0.z});
    return true;
}

// Stage 0 multiplies texture by vertex colour for colour and alpha, with clamped, linearly
// filtered sampling and no culling, so quads show from either side. Alpha-test mode keeps only
// pixels whose alpha is above 8 and leaves blending and depth writing as the device had them. The
// two blend modes blend by source alpha, adding onto the target in additive mode and mixing with
// it otherwise. They also turn depth writing off, so overlapping transparent quads do not hide one
// another.
void SetDrawStates(IDirect3DDevice9* d3d, std::int32_t mode) {
    d3d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d3d->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    d3d->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    d3d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    d3d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    d3d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d3d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d3d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d3d->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d3d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    if (mode == kParticleAlphaTest) {
        d3d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        d3d->SetRenderState(D3DRS_ALPHAREF, 8);
        d3d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    } else {
        d3d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d3d->SetRenderState(D3DRS_DESTBLEND, mode == kParticleAdditive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
        d3d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d3d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    }
}

// Writes and draws the listed particles (all of them when list is null) in batches of 250.
class QuadWriter {
public:
    // Holds references only, so the writer must not outlive the device, record and buffers it is
    // given.
    QuadWriter(RenderDevice& device, const ParticleEmitter& emitter, DynamicVertexBuffer& vertices,
               DynamicIndexBuffer& indices, const Vec3& right, const Vec3& down)
        : device_(device), emitter_(emitter), vertices_(vertices), indices_(indices), right_(right),
          down_(down) {}

    // list holds indices into the particle array, and total is how many entries of it, or how many
    // particles from 0, to draw. Each batch locks 1,000 vertices and 3,000 indices whatever its
    // size. When either lock fails, that batch's particles are skipped; if only the index lock
    // failed, the vertex buffer is unlocked first.
    void Draw(const std::vector<int>* list, int total) {
        IDirect3DDevice9* d3d = device_.GetD3DDevice();
        for (int first = 0; first < total; first += kParticlesPerBatch) {
            // The last batch takes what is left: 600 particles draw as 250, 250 and 100.
            const int batch = total - first < kParticlesPerBatch ? total - first : kParticlesPerBatch;
            UINT firstVertex = 0;
            UINT firstIndex = 0;
            auto* vertex = static_cast<ParticleVertex*>(vertices_.Lock(kBatchVertexLock, &firstVertex));
            if (vertex == nullptr) {
                continue;
            }
            auto* index = static_cast<std::uint16_t*>(indices_.Lock(kBatchIndexLock, &firstIndex));
            if (index == nullptr) {
                vertices_.Unlock();
                continue;
            }
            for (int k = 0; k < batch; ++k) {
                const Particle& p =
                    ParticleAt(emitter_, list ? (*list)[static_cast<std::size_t>(first + k)] : first + k);
                WriteQuad(p, vertex + k * 4);
                // firstVertex is where the lock placed this batch in the shared buffer, so the
                // indices are absolute vertex numbers, narrowed to 16 bits.
                const auto base = static_cast<std::uint16_t>(firstVertex + static_cast<UINT>(k) * 4);
                // Corners 0, 1, 3 and 1, 2, 3 make the quad's two triangles.
                const std::uint16_t quad[6] = {base,
                                               static_cast<std::uint16_t>(base + 1),
                                               static_cast<std::uint16_t>(base + 3),
                                               static_cast<std::uint16_t>(base + 1),
                                               static_cast<std::uint16_t>(base + 2),
                                               static_cast<std::uint16_t>(base + 3)};
                for (int i = 0; i < 6; ++i) {
                    index[k * 6 + i] = quad[i];
                }
            }
            vertices_.Unlock();
            indices_.Unlock();
            // Four vertices and two triangles per particle: a full batch draws 1,000 vertices as
            // 500 triangles, starting at firstIndex, with firstVertex as the lowest vertex used.
            const UINT used = static_cast<UINT>(batch) * 4;
            if (used > 0) {
                d3d->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, firstVertex, used, firstIndex, used / 2);
            }
        }
    }

private:
    // The particle sits at the centre, and r and d are half the quad's width and height. The
    // corners therefore lie at position plus or minus r and d, with texture corners running from
    // (0,0) top-left to (1,1) bottom-right.
    void WriteQuad(const Particle& p, ParticleVertex* out) const {
        Vec3 r = right_;
        Vec3 d = down_;
        if (emitter_.ignoreScale) {
            // The half-size is the fixed scale, or the particle's own size when scale is negative,
            // times sizeFactor, times the particle's view-space depth. It grows with distance:
            // scale 0.01, sizeFactor 2 and depth 50 give 1. Depths at or below 1e-5 use 1e-5
            // instead. right_ and down_ arrive unscaled because Render scales them only when
            // ignoreScale is off.
            const float s = (emitter_.scale >= 0.0f ? emitter_.scale : p.size) * emitter_.sizeFactor;
            const Matrix4x4& view = device_.GetView();
            const float z = p.position[0] * view.m[0][2] + p.position[1] * view.m[1][2] +
                            p.position[2] * view.m[2][2] + view.m[3][2];
            const float size = z > 1e-5f ? s * z : s * 1e-5f;
            r = Scaled(right_, size);
            d = Scaled(down_, size);
        } else if (emitter_.scale < 0.0f) {
            // In the remaining case, a scale of zero or more, the axes are used as given. Render
            // has already multiplied them by a positive scale, sizeFactor is not applied, and a
            // scale of exactly zero leaves them unscaled.
            const float s = p.size * emitter_.sizeFactor;
            r = Scaled(right_, s);
            d = Scaled(down_, s);
        }
        // A non-zero record colour overrides every particle's own colour.
        const std::uint32_t colour = emitter_.colour != 0 ? emitter_.colour : p.colour;
        const float x = p.position[0];
        const float y = p.position[1];
        const float z = p.position[2];
        out[0] = {x - r.x - d.x, y - r.y - d.y, z - r.z - d.z, colour, 0.0f, 0.0f};
        out[1] = {x + r.x - d.x, y + r.y - d.y, z + r.z - d.z, colour, 1.0f, 0.0f};
        out[2] = {x + r.x + d.x, y + r.y + d.y, z + r.z + d.z, colour, 1.0f, 1.0f};
        out[3] = {x - r.x + d.x, y - r.y + d.y, z - r.z + d.z, colour, 0.0f, 1.0f};
    }

    RenderDevice& device_;
    const ParticleEmitter& emitter_;
    DynamicVertexBuffer& vertices_;
    DynamicIndexBuffer& indices_;
    Vec3 right_;
    Vec3 down_;
};

IDirect3DBaseTexture9* SlotTexture(const ParticleEmitter& emitter, int slot) {
    // Only the first texture set is looked up; a slot without a handle gives a null texture.
    const TextureHandle* handle = emitter.handles1[slot];
    return handle != nullptr ? handle->D3D() : nullptr;
}

} // namespace

ParticleEmitter::~ParticleEmitter() {
    // Both handle sets are released, so erasing a record, or clearing the map, frees its textures.
    for (int i = 0; i < kParticleTextureSlots; ++i) {
        if (handles1[i] != nullptr) {
            DeleteTextureHandle(handles1[i]);
        }
        if (handles2[i] != nullptr) {
            DeleteTextureHandle(handles2[i]);
        }
    }
}

CRenderParticleSystem::CRenderParticleSystem(RenderDevice* device)
    : vertices_(std::make_unique<DynamicVertexBuffer>(device)),
      indices_(std::make_unique<DynamicIndexBuffer>(device)) {
    // Without a device or D3D device, the buffer objects exist but are never created on the
    // device.
    IDirect3DDevice9* d3d = device != nullptr ? device->GetD3DDevice() : nullptr;
    if (d3d != nullptr) {
        vertices_->Create(d3d, kParticleBufferVertices, sizeof(ParticleVertex), kParticleFvf);
        indices_->Create(d3d, kParticleBufferIndices);
    }
}

CRenderParticleSystem::~CRenderParticleSystem() = default;

std::int32_t CRenderParticleSystem::AddEmitter() {
    const std::int32_t id = nextId_++;
    // Ids only grow and are not reused until Clear. try_emplace builds the default record in
    // place, which the non-copyable record needs.
    emitters_.try_emplace(id);
    return id;
}

ParticleEmitter* CRenderParticleSystem::Find(std::int32_t id) {
    // The pointer stays valid until that record is erased, since map entries do not move.
    auto it = emitters_.find(id);
    return it != emitters_.end() ? &it->second : nullptr;
}

const ParticleEmitter* CRenderParticleSystem::Find(std::int32_t id) const {
    auto it = emitters_.find(id);
    return it != emitters_.end() ? &it->second : nullptr;
}

void CRenderParticleSystem::RemoveEmitter(std::int32_t id) {
    emitters_.erase(id);
}

void CRenderParticleSystem::Clear() {
    emitters_.clear();
    nextId_ = 1;
}

void CRenderParticleSystem::SetTextureSlot(RenderDevice* device, core::Guid* guids, TextureHandle** handles,
                                           int slot, const core::Guid& guid) {
    // The Guid is stored first, then any old handle in the slot is deleted and replaced by a new
    // one that GetTextureByGuid fills in.
    guids[slot] = guid;
    if (handles[slot] != nullptr) {
        DeleteTextureHandle(handles[slot]);
    }
    handles[slot] = NewTextureHandle();
    GetTextureByGuid(device, guid, handles[slot]);
}

void CRenderParticleSystem::SetTexture(RenderDevice* device, std::int32_t id, std::int32_t index,
                                       const core::Guid& guid) {
    ParticleEmitter* emitter = Find(id);
    if (emitter == nullptr || index >= kParticleTextureSlots) {
        return;
    }
    // Any index from 0 up switches the whole record to per-particle textures. A negative index
    // switches it back but keeps handles already held in other slots.
    emitter->perParticleTextures = index >= 0;
    SetTextureSlot(device, emitter->textures1, emitter->handles1, index < 0 ? 0 : index, guid);
}

void CRenderParticleSystem::SetTexture2(RenderDevice* device, std::int32_t id, std::int32_t index,
                                        const core::Guid& guid) {
    ParticleEmitter* emitter = Find(id);
    if (emitter == nullptr || index >= kParticleTextureSlots) {
        return;
    }
    // Unlike SetTexture, this leaves perParticleTextures as it is.
    SetTextureSlot(device, emitter->textures2, emitter->handles2, index < 0 ? 0 : index, guid);
}

void CRenderParticleSystem::SetColour(std::int32_t id, ColorArgb colour) {
    if (ParticleEmitter* emitter = Find(id)) {
        emitter->colour = colour;
    }
}

void CRenderParticleSystem::SetScale(std::int32_t id, float scale) {
    if (ParticleEmitter* emitter = Find(id)) {
        emitter->scale = scale;
    }
}

void CRenderParticleSystem::SetSizeFactor(std::int32_t id, float factor) {
    if (ParticleEmitter* emitter = Find(id)) {
        emitter->sizeFactor = factor;
    }
}

void CRenderParticleSystem::SetIgnoreScale(std::int32_t id, bool ignore) {
    if (ParticleEmitter* emitter = Find(id)) {
        emitter->ignoreScale = ignore;
    }
}

void CRenderParticleSystem::SetFlag(std::int32_t id, bool flag) {
    if (ParticleEmitter* emitter = Find(id)) {
        emitter->flag = flag;
    }
}

void CRenderParticleSystem::SetMode(std::int32_t id, std::int32_t mode) {
    if (ParticleEmitter* emitter = Find(id)) {
        emitter->mode = mode;
    }
}

void CRenderParticleSystem::SetParticles(std::int32_t id, const Particle* particles,
                                         std::int32_t strideWords) {
    ParticleEmitter* emitter = Find(id);
    // Passing the array already set changes nothing, not even the stride. A new array resets the
    // count to 0, so SetParticleCount has to follow. It also zeroes the countdown, so the next
    // ComputeBounds rescans at once.
    if (emitter == nullptr || emitter->particles == particles) {
        return;
    }
    emitter->particles = particles;
    emitter->stride = strideWords;
    emitter->count = 0;
    emitter->boundsCountdown = 0;
}

void CRenderParticleSystem::SetParticleCount(std::int32_t id, std::int32_t count) {
    ParticleEmitter* emitter = Find(id);
    if (emitter == nullptr) {
        return;
    }
    // Only growth forces a fresh box; after shrinking, the cached box may still include particles
    // no longer counted.
    if (count > emitter->count) {
        emitter->boundsCountdown = 0;
    }
    emitter->count = count;
}

bool CRenderParticleSystem::IsEmpty(std::int32_t id) const {
    const ParticleEmitter* emitter = Find(id);
    // An unknown id counts as empty.
    return emitter == nullptr || emitter->count <= 0 || emitter->particles == nullptr;
}

void CRenderParticleSystem::ComputeBounds(std::int32_t id, float outMin[3], float outMax[3]) {
    ParticleEmitter* emitter = Find(id);
    if (emitter == nullptr) {
        return;
    }
    if (emitter->count <= 0 || emitter->particles == nullptr) {
        for (int i = 0; i < 3; ++i) {
            outMin[i] = 0.0f;
            outMax[i] = 0.0f;
        }
        return;
    }
    // After a rescan the countdown is 20. The next 20 calls take it down to 0 and reuse the cached
    // box, and the call after that drops it below 0 and rescans. Each scan seeds both corners with
    // particle 0 and widens them with every other particle.
    if (--emitter->boundsCountdown < 0) {
        emitter->boundsCountdown = 20;
        for (int i = 0; i < 3; ++i) {
            emitter->boundsMin[i] = ParticleAt(*emitter, 0).position[i];
            emitter->boundsMax[i] = emitter->boundsMin[i];
        }
        for (int k = 1; k < emitter->count; ++k) {
            const Particle& p = ParticleAt(*emitter, k);
            for (int i = 0; i < 3; ++i) {
                emitter->boundsMin[i] = std::fmin(emitter->boundsMin[i], p.position[i]);
                emitter->boundsMax[i] = std::fmax(emitter->boundsMax[i], p.position[i]);
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        outMin[i] = emitter->boundsMin[i];
        outMax[i] = emitter->boundsMax[i];
    }
}

void CRenderParticleSystem::Render(RenderDevice* device, std::int32_t id) {
    const ParticleEmitter* emitter = Find(id);
    if (device == nullptr || emitter == nullptr || emitter->count < 1 || emitter->particles == nullptr) {
        return;
    }
    IDirect3DDevice9* d3d = device->GetD3DDevice();
    DeviceStateHolder* holder = device->GetDeviceWrapper().GetStateHolder();
    if (d3d == nullptr || holder == nullptr) {
        return;
    }
    d3d->SetFVF(kParticleFvf);
    d3d->SetIndices(indices_->buffer);
    d3d->SetStreamSource(0, vertices_->buffer, 0, sizeof(ParticleVertex));
    // If the state block cannot be made or captured, nothing is drawn.
    if (!holder->EnsureStateBlock() || FAILED(holder->stateBlock->Capture())) {
        return;
    }
    d3d->SetVertexShader(nullptr);
    d3d->SetPixelShader(nullptr);
    if (emitter->mode < kParticleAlphaTest || emitter->mode > kParticleAlphaBlend) {
        core::debug::Crash("Invalid particle mode %i", static_cast<int>(emitter->mode));
    }
    SetDrawStates(d3d, emitter->mode);

    Vec3 right;
    Vec3 down;
    // When the axes cannot be worked out, nothing is drawn, but the captured state is still
    // applied.
    if (BillboardAxes(*device, right, down)) {
        // A positive fixed scale is folded into the shared axes once here, instead of in every
        // quad.
        if (emitter->scale > 0.0f && !emitter->ignoreScale) {
            right = Scaled(right, emitter->scale);
            down = Scaled(down, emitter->scale);
        }
        QuadWriter writer(*device, *emitter, *vertices_, *indices_, right, down);
        if (!emitter->perParticleTextures) {
            // One texture, slot 0, for all particles, drawn in array order.
            d3d->SetTexture(0, SlotTexture(*emitter, 0));
            writer.Draw(nullptr, emitter->count);
        } else {
            // The buckets are static, so their storage is kept from call to call and shared by
            // every system; they are cleared before each use. Particles whose textureIndex falls
            // outside 0..15 go in no bucket and are not drawn. The rest are drawn slot by slot, so
            // the draw order follows the slot rather than the array.
            static std::vector<int> buckets[kParticleTextureSlots];
            for (std::vector<int>& bucket : buckets) {
                bucket.clear();
            }
            for (int k = 0; k < emitter->count; ++k) {
                const std::int32_t slot = ParticleAt(*emitter, k).textureIndex;
                if (slot >= 0 && slot < kParticleTextureSlots) {
                    buckets[slot].push_back(k);
                }
            }
            for (int slot = 0; slot < kParticleTextureSlots; ++slot) {
                if (!buckets[slot].empty()) {
                    d3d->SetTexture(0, SlotTexture(*emitter, slot));
                    writer.Draw(&buckets[slot], static_cast<int>(buckets[slot].size()));
                }
            }
        }
    }
    // Brings back the state captured before the draw, undoing the fixed-function settings above.
    holder->stateBlock->Apply();
}

} // namespace renderengine::render
