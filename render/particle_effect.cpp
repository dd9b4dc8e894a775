/*
 * Runs placed particle effects. Each ParticleEffect owns a list of emitter instances, one per
 * 'PART' description, built by CreateParticleEffect, with their records kept in the device's
 * CRenderParticleSystem. Update copies the effect's normalised transform into world-space
 * instances and advances them through UpdateEmitter. Render hands each instance's particle array
 * to the particle system under the right world matrix. Every effect sits on an intrusive doubly
 * linked list headed by g_firstEffect, and a file-local map from asset Guid to effects is drawn
 * and then emptied by RenderQueuedParticleEffects.
 */
#include "render/particle_effect.h"

#include "render/particle_asset.h"
#include "render/particle_system.h"
#include "render/render_device.h"

#include <algorithm>
#include <map>

namespace renderengine::render {

namespace {

using ParticleQueue = std::map<core::Guid, std::vector<ParticleEffect*>, core::GuidLessFn>;

// A function-local static, so the map is built on first use rather than during static
// initialisation.
ParticleQueue& Queue() {
    static ParticleQueue queue;
    return queue;
}

// Head of the global list. New effects are pushed in front, so First() returns the most recently
// constructed effect that still exists.
ParticleEffect* g_firstEffect = nullptr;

// Every occurrence of the effect, under any Guid: its owner may have changed the Guid after
// queueing it.
void RemoveFromQueue(const ParticleEffect* effect) {
    // Erase-remove drops every copy of the effect in each list, so an effect queued twice leaves
    // nothing behind.
    for (auto& entry : Queue()) {
        std::vector<ParticleEffect*>& list = entry.second;
        list.erase(std::remove(list.begin(), list.end(), effect), list.end());
    }
}

float LengthSquared(const float v[3]) {
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
}

} // namespace

// Inserts at the head: prev stays null, and the old head gets this effect as its prev.
ParticleEffect::ParticleEffect(RenderDevice* owner) : device(owner) {
    next = g_firstEffect;
    if (g_firstEffect != nullptr) {
        g_firstEffect->prev = this;
    }
    g_firstEffect = this;
}

ParticleEffect::~ParticleEffect() {
    RemoveFromQueue(this);
    // A null prev means the effect heads the list, so the head moves on to next.
    if (prev != nullptr) {
        prev->next = next;
    } else if (g_firstEffect == this) {
        g_firstEffect = next;
    }
    if (next != nullptr) {
        next->prev = prev;
    }
    if (instances == nullptr) {
        return;
    }
    // The particle arrays are freed even when there is no device or particle system. Only the
    // removal of the emitter records depends on them.
    CRenderParticleSystem* system = device != nullptr ? device->GetParticleSystem() : nullptr;
    for (ParticleEmitterInstance& instance : *instances) {
        if (system != nullptr) {
            system->RemoveEmitter(instance.emitterId);
        }
        FreeEmitterParticles(instance);
    }
    delete instances;
}

ParticleEffect* ParticleEffect::First() {
    return g_firstEffect;
}

std::size_t ParticleEffectCount() {
    std::size_t count = 0;
    for (const ParticleEffect* effect = g_firstEffect; effect != nullptr; effect = effect->next) {
        ++count;
    }
    return count;
}

void ParticleEffect::Update(double dt) {
    if (instances == nullptr) {
        return;
    }
    float axes[3][3];
    float position[3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            axes[i][j] = transform.m[i][j];
        }
    }
    // offset shifts the emitter's origin without changing its axes.
    position[0] = transform.m[3][0] + offset.x;
    position[1] = transform.m[3][1] + offset.y;
    position[2] = transform.m[3][2] + offset.z;

    bool valid = true;
    for (const float* axis : axes) {
        // The negated comparison also fails for a NaN length, so a transform with NaN entries
        // stops emission just like a zero axis.
        if (!(LengthSquared(axis) >= 1e-20f)) {
            valid = false;
        }
    }
    if (valid) {
        // The axes are normalised so that the transform's scale does not stretch spawn offsets and
        // speeds. Size comes instead from the effect's scale, which is passed to UpdateEmitter.
        for (float* axis : axes) {
            const float length = SqrtF(LengthSquared(axis));
            for (int j = 0; j < 3; ++j) {
                axis[j] /= length;
            }
        }
    }

    for (ParticleEmitterInstance& instance : *instances) {
        if (valid) {
            // An instance that has never started, or was stopped by a bad transform, is reset on
            // its first valid frame. The reset also drops any particles it still had.
            if (!instance.initialised) {
                ResetEmitterInstance(instance);
            }
            // Local-space instances keep the identity axes and zero origin from their reset;
            // Render draws them under transform instead.
            if (instance.worldSpace) {
                for (int i = 0; i < 3; ++i) {
                    instance.position[i] = position[i];
                    for (int j = 0; j < 3; ++j) {
                        instance.axes[i][j] = axes[i][j];
                    }
                }
            }
            instance.emitting = 1;
        } else {
            instance.emitting = 0;
            instance.initialised = false;
        }
        // A stopped instance keeps running while it has particles so they can age out. Once it is
        // empty it is skipped.
        if (instance.emitting != 0 || instance.count > 0) {
            UpdateEmitter(instance, dt, scale);
        }
    }
}

void ParticleEffect::Render() {
    if (instances == nullptr || device == nullptr) {
        return;
    }
    CRenderParticleSystem* system = device->GetParticleSystem();
    // The world matrix is saved only when some instance is actually drawn, so an effect with
    // nothing to draw never touches the device.
    bool saved = false;
    Matrix4x4 savedWorld;
    const Matrix4x4* lastSet = nullptr;
    const Matrix4x4 identity = Matrix4x4::Identity();
    for (ParticleEmitterInstance& instance : *instances) {
        if (instance.count <= 0 || instance.particles == nullptr) {
            continue;
        }
        if (!saved) {
            savedWorld = device->world;
            saved = true;
        }
        const Matrix4x4* wanted = instance.worldSpace ? &identity : &transform;
        // Compared by value, so SetWorld is called only when the wanted matrix differs from the
        // one this loop last set.
        if (lastSet == nullptr || !(*lastSet == *wanted)) {
            device->SetWorld(*wanted);
            lastSet = wanted;
        }
        system->SetParticles(instance.emitterId, instance.particles, kParticleStrideWords);
        system->SetParticleCount(instance.emitterId, instance.count);
        system->Render(device, instance.emitterId);
    }
    if (saved) {
        device->SetWorld(savedWorld);
    }
}

void ParticleEffect::Reset() {
    if (instances == nullptr) {
        return;
    }
    for (ParticleEmitterInstance& instance : *instances) {
        ResetEmitterInstance(instance);
    }
}

bool ParticleEffect::IsFinished() const {
    if (instances == nullptr) {
        return true;
    }
    // Depends only on live counts, so an instance that is still emitting but is empty at the
    // moment counts as finished.
    return std::none_of(instances->begin(), instances->end(),
                        [](const ParticleEmitterInstance& instance) { return instance.count > 0; });
}

std::int32_t CreateEmitterFromDesc(CRenderParticleSystem* system, RenderDevice* device,
                                   const core::Guid& guid, int index, float sizeFactor) {
    const ParticleEmitterDesc* desc = FindPartDesc(guid, index);
    if (system == nullptr || desc == nullptr) {
        return 0;
    }
    const std::int32_t id = system->AddEmitter();
    // A null second Guid means a single texture, set with slot -1. Otherwise every slot is set,
    // null Guids included, and SimulateEmitter picks a textureIndex for each particle.
    if (desc->textures1[1].IsNull()) {
        system->SetTexture(device, id, -1, desc->textures1[0]);
    } else {
        for (int slot = 0; slot < kParticleTextureSlots; ++slot) {
            system->SetTexture(device, id, slot, desc->textures1[slot]);
        }
    }
    // The second texture set is optional: null Guids are skipped in both branches.
    if (desc->textures2[1].IsNull()) {
        if (!desc->textures2[0].IsNull()) {
            system->SetTexture2(device, id, -1, desc->textures2[0]);
        }
    } else {
        for (int slot = 0; slot < kParticleTextureSlots; ++slot) {
            if (!desc->textures2[slot].IsNull()) {
                system->SetTexture2(device, id, slot, desc->textures2[slot]);
            }
        }
    }
    // GetFixedSize gives -1 and GetFixedColour gives 0 when the value varies per particle.
    system->SetScale(id, GetFixedSize(*desc));
    system->SetSizeFactor(id, sizeFactor);
    system->SetColour(id, GetFixedColour(*desc));
    system->SetMode(id, static_cast<std::int32_t>(desc->flags & kParticleModeMask));
    if ((desc->flags & kParticleScreenConstant) != 0) {
        system->SetIgnoreScale(id, true);
    }
    if ((desc->flags & kParticleStoredFlag) != 0) {
        system->SetFlag(id, true);
    }
    return id;
}

ParticleInstanceList* CreateParticleEffect(CRenderParticleSystem* system, RenderDevice* device,
                                           const core::Guid& guid, bool localSpace, float sizeFactor) {
    const int count = GetPartDescCount(guid);
    if (count < 0) {
        return nullptr;
    }
    // The instances are value-initialised. A count of 0 gives an empty but non-null list, for
    // which IsFinished is true and Render draws nothing.
    auto* list = new ParticleInstanceList(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ParticleEmitterInstance& instance = (*list)[static_cast<std::size_t>(i)];
        instance.guid = guid;
        instance.descIndex = i;
        // A world-space instance places its particles in world coordinates and is drawn with an
        // identity world matrix.
        instance.worldSpace = !localSpace;
        // When the description cannot be found, an emitterId of 0 is stored, but the instance is
        // still created.
        instance.emitterId = CreateEmitterFromDesc(system, device, guid, i, sizeFactor);
    }
    return list;
}

void QueueParticleEffect(ParticleEffect* effect) {
    if (effect != nullptr) {
        // operator[] creates the Guid's list on first use. An effect queued more than once is
        // drawn once per entry.
        Queue()[effect->assetGuid].push_back(effect);
    }
}

void UnqueueParticleEffect(ParticleEffect* effect, const core::Guid& guid) {
    // Removes only the first occurrence, and only under the given Guid.
    auto it = Queue().find(guid);
    if (it == Queue().end()) {
        return;
    }
    std::vector<ParticleEffect*>& list = it->second;
    auto found = std::find(list.begin(), list.end(), effect);
    if (found != list.end()) {
        list.erase(found);
    }
}

void RenderQueuedParticleEffects(RenderDevice* device) {
    if (device != nullptr) {
        // Set once before drawing. Each effect's Render sets its own world matrix and then
        // restores this identity.
        device->SetWorld(Matrix4x4::Identity());
    }
    for (auto& [guid, effects] : Queue()) {
        for (ParticleEffect* effect : effects) {
            effect->Render();
        }
        // Each list is emptied after its effects are drawn. The map is cleared after the loop,
        // because erasing entries during the range loop would invalidate it.
        effects.clear();
    }
    Queue().clear();
}

void ClearParticleQueue() {
    Queue().clear();
}

std::size_t QueuedParticleEffectCount() {
    std::size_t total = 0;
    for (const auto& entry : Queue()) {
        total += entry.second.size();
    }
    return total;
}

} // namespace renderengine::render
