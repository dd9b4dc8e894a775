#include "game/objects/shot_base.h"

#include "core/crc32.h"
#include "render/particle_effect.h"

namespace game::ingame::objects {

namespace {

const std::uint32_t kHitName = core::Crc32String("hit");

} // namespace

CShotBase::CShotBase(Level* level, float x, float z, float y, BaseObject* shooter)
    : BaseObject(level, x, z, 0, nullptr, 0), firer(shooter) {
    position.y = y;
    speed = kDefaultSpeed;
    SetFootprint(kFootprint, kFootprint);
}

// The effects leave the particle draw queue as the base destructor deletes them.
CShotBase::~CShotBase() = default;

void CShotBase::Draw(renderengine::render::RenderDevice* target, double dt) {
    if (!active) {
        return;
    }
    if (!dead) {
        for (auto& renderer : renderers) {
            renderer->Draw(target, dt);
        }
    }
    if (effects.empty()) {
        return;
    }
    const auto placed = renderengine::render::Translation(position);
    for (renderengine::render::ParticleEffect* effect : effects) {
        if ((effect->nameId == kHitName) != dead || effect->instances == nullptr) {
            continue;
        }
        effect->transform = placed;
        effect->frameTime = static_cast<float>(dt);
        if (effect->queued) {
            renderengine::render::QueueParticleEffect(effect);
        } else {
            effect->Render();
        }
    }
}

void CShotBase::BuildEffects(CShotBase* shot, const ObjectRenderer& rendererData, std::int32_t shapeType) {
    RendererShape record;
    if (shot != nullptr && rendererData.GetShape(shapeType, 0, record)) {
        shot->AddAttachmentEffects(record.attachments);
    }
}

} // namespace game::ingame::objects
