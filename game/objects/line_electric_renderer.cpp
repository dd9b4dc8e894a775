/*
 * Builds, jitters and draws electric line effects. CreateVisual makes one engine line per line
 * record of the variant and stores that line's index in the record. Rebuild refills each built
 * line's points with fresh random jitter, and Draw rebuilds before it renders each line twice.
 * CreateVisual has to run first, because Draw and Rebuild skip any record whose engineLine lies
 * outside engineLines.
 */
#include "game/objects/line_electric_renderer.h"

#include "platform/sys/crt_rand.h"
#include "render/line3d.h"

namespace game::ingame::objects {

LineElectricRenderer::LineElectricRenderer() = default;

LineElectricRenderer::~LineElectricRenderer() = default;

void LineElectricRenderer::Draw(renderengine::render::RenderDevice* device, double dt) {
    Rebuild(dt);
    for (const RendererLine& record : lines) {
        if (record.engineLine < 0 || static_cast<std::size_t>(record.engineLine) >= engineLines.size()) {
            continue;
        }
        renderengine::render::RenderLine3D& line = *engineLines[static_cast<std::size_t>(record.engineLine)];
        // Glow pass: the record's alpha byte goes into the top byte of the colour without alpha,
        // drawn at the glow width. For example, alphacolor 0x40 and colourNoAlpha 0x00FFFF give
        // 0x4000FFFF.
        line.colour = (static_cast<std::uint32_t>(record.alphacolor) << 24) | record.colourNoAlpha;
        line.width = static_cast<float>(record.alphawidth);
        line.Render(device);
        // The record's own colour and width are put back for the second pass, which draws the line
        // itself over its glow.
        line.colour = record.colour;
        line.width = static_cast<float>(record.width);
        line.Render(device);
    }
}

void LineElectricRenderer::CreateVisual(renderengine::render::RenderDevice*, std::int32_t variant,
                                        std::int32_t) {
    for (RendererLine& record : lines) {
        if (record.type != variant) {
            continue;
        }
        auto line = std::make_unique<renderengine::render::RenderLine3D>();
        line->colour = record.colour;
        line->width = static_cast<float>(record.width);
        line->angleX = record.rotation.x;
        line->angleY = record.rotation.y;
        line->angleZ = record.rotation.z;
        line->position = {position.x + record.offset.x, position.y + record.offset.y,
                          position.z + record.offset.z};
        // The record keeps the index the new line will have in engineLines, which is how Draw and
        // Rebuild find it.
        record.engineLine = static_cast<std::int32_t>(engineLines.size());
        engineLines.push_back(std::move(line));
    }
}

void LineElectricRenderer::Rebuild(double) {
    for (const RendererLine& record : lines) {
        if (record.engineLine < 0 || static_cast<std::size_t>(record.engineLine) >= engineLines.size()) {
            continue;
        }
        std::vector<Vec3>& points = engineLines[static_cast<std::size_t>(record.engineLine)]->points;
        points.clear();
        points.push_back(record.start);
        // Example: start (0,0,0), end (10,0,0) and segment 5 give steps of 2 along x and points at
        // x 0, 2, 4, 6, 8 and 10. The inner four are lifted by a jitter between -amplitude/2 and
        // +amplitude/2.
        const auto segments = static_cast<float>(record.segment);
        const Vec3 d{(record.end.x - record.start.x) / segments, (record.end.y - record.start.y) / segments,
                     (record.end.z - record.start.z) / segments};
        Vec3 at = record.start;
        for (std::int32_t k = 1; k < record.segment; ++k) {
            at = {at.x + d.x, at.y + d.y, at.z + d.z};
            const float jitter = static_cast<float>(
                record.amplitude * (0.5 - static_cast<double>(platform::rand()) / platform::RAND_MAX_VALUE));
            points.push_back({at.x, at.y + jitter, at.z});
        }
        points.push_back(record.end);
    }
}

std::unique_ptr<ObjectRenderer> LineElectricRenderer::Copy() const {
    auto copy = std::make_unique<LineElectricRenderer>();
    static_cast<ObjectRenderer&>(*copy) = *this;
    // The copy has no engine lines of its own, so its records are reset to -1 until its own
    // CreateVisual builds them.
    for (RendererLine& record : copy->lines) {
        record.engineLine = -1;
    }
    return copy;
}

} // namespace game::ingame::objects
