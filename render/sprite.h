#pragma once
// A textured, optionally animated image drawn with ID3DXSprite at a 3D position: upright or
// flat, billboarded or not, scaled and rotated, cut from a sheet of equal cells. Drawn at once or
// queued into one of the two sprite batches (render/sprite_batch.h). Every sprite is linked into
// one global list so that a device reset can release and remake the sprite objects.

#include "core/guid.h"
#include "platform/sys/wintypes.h"
#include "render/matrix4x4.h"
#include "render/render_types.h"

#include <cstdint>

struct ID3DXSprite;

namespace renderengine::render {

class RenderDevice;
class TextureHandle;

class Sprite {
public:
    explicit Sprite(RenderDevice* device);
    // Releases the sprite object and the texture handle, leaves both batch queues and the list.
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // A null Guid leaves the sprite without a texture (never drawn).
    void SetTexture(const core::Guid& guid);
    // A count of 0 or below gives no grid: the frame is the whole texture.
    void SetFrameGrid(int columnCount, int rowCount);
    // Returns the frame index used (the stored one when there is no grid).
    int SetFrame(int index);
    // Angles in degrees; rebuilds the sprite matrix with the scale.
    void SetRotation(const Vec3& newAngles);
    // Advances the animation by dt seconds; returns the animation frame.
    int Animate(double dt);
    void Draw(const Vec3& position);
    Sprite* Clone() const;

    static Sprite* First(); // head of the global list

    RenderDevice* device = nullptr;
    core::Guid textureGuid;
    TextureHandle* texture = nullptr;
    std::int32_t frameWidth = 0, frameHeight = 0;
    RECT sourceRect{0, 0, 0, 0};
    std::int32_t columns = 0, rows = 0;
    Vec3 centre;
    std::int32_t frame = 0;
    Vec3 scale{1.0f, 1.0f, 1.0f};
    Vec3 angles;
    Vec3 lastPosition;
    std::uint32_t spriteFlags = 0x1C;       // object space | billboard | alpha blend
    std::uint32_t ownTransformFlags = 0x10; // alpha blend
    std::uint8_t depthWrite = 1;
    std::uint8_t depthBatch = 1;
    std::uint8_t noDepthBatch = 0;
    std::uint8_t ownTransform = 0;
    // 0: drawn at once over everything already drawn (no depth test); the batches ignore it.
    std::uint8_t depthTest = 1;
    Matrix4x4 spriteMatrix = Matrix4x4::Identity();
    Matrix4x4 viewCopy = Matrix4x4::Identity();
    Matrix4x4 world = Matrix4x4::Identity();
    Matrix4x4 ownTransformMatrix = Matrix4x4::Identity();
    ID3DXSprite* d3dxSprite = nullptr; // null when it could not be made: the sprite draws nothing
    Sprite* next = nullptr;
    Sprite* prev = nullptr;
    float animationTime = 0.0f; // milliseconds
    std::int32_t animationFrame = 0;
    ColorArgb colour = 0xFFFFFFFF;
};

// Device reset: every sprite of the device and both batch sprites release their sprite object,
// and get a new one after the reset.
void ReleaseSpriteObjects(RenderDevice& device);
void RestoreSpriteObjects(RenderDevice& device);

} // namespace renderengine::render
