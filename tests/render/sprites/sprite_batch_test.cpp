// Sprites and the two sprite batches on the recording device.

#include "render/sprite.h"
#include "render/sprite_batch.h"
#include "render/texture.h"

#include "render_2d_fixture.h"

#include <iterator>

namespace {

using renderengine::render::ColorArgb;
using renderengine::render::FlushNoDepthSpriteBatch;
using renderengine::render::FlushSpriteBatch;
using renderengine::render::QueuedDepthSprites;
using renderengine::render::QueuedNoDepthSprites;
using renderengine::render::Sprite;
using renderengine::render::Vec3;

// The vertex layout of sprite draws: a position, a colour and one uv pair, 24 bytes in all. This
// matches the D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1 format checked in the immediate-draw test.
struct ObjectVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};

// Guids ordered by their last word first.
const core::Guid kLowGuid = kbtest::MakeGuid(9, 0, 0, 1);
// The first words (9 and 1) run in the opposite order to the last words (1 and 2). A flush that
// sorted by the first word would therefore draw these two textures the other way round.
const core::Guid kHighGuid = kbtest::MakeGuid(1, 0, 0, 2);

class SpriteBatchTest : public kbtest::RecordingFixture {
protected:
    void SetUp() override {
        RecordingFixture::SetUp();
        // The two sheets differ in size, 4 × 4 and 8 × 4, and are all opaque white, so the drawn
        // colour comes only from each sprite's colour.
        assets.AddTexture(kLowGuid, 4, 4, std::vector<std::uint32_t>(16, 0xFFFFFFFF));
        assets.AddTexture(kHighGuid, 8, 4, std::vector<std::uint32_t>(32, 0xFFFFFFFF));
    }
    // A 1 × 1 grid at frame 0, so the source rectangle is the whole texture.
    std::unique_ptr<Sprite> MakeSprite(const core::Guid& texture, ColorArgb colour) {
        auto sprite = std::make_unique<Sprite>(device.get());
        sprite->SetTexture(texture);
        sprite->SetFrameGrid(1, 1);
        sprite->SetFrame(0);
        sprite->colour = colour;
        return sprite;
    }
    // The colour of each recorded draw's first vertex, in draw order.
    std::vector<D3DCOLOR> DrawnColours() const {
        // A draw with no vertices contributes 0, so it still takes one slot and the list stays
        // aligned with the draw order.
        std::vector<D3DCOLOR> colours;
        for (const auto& draw : recording->Draws()) {
            const auto v = kbtest::RecordedVertices<ObjectVertex>(draw);
            colours.push_back(v.empty() ? 0 : v[0].colour);
        }
        return colours;
    }
};

// a and c use kHighGuid and b uses kLowGuid. Queued in the order a, b, c, they are expected to
// draw as b, a, c: the lower guid first, then a before c as queued.
TEST_F(SpriteBatchTest, FlushDrawsByTextureGuidThenInQueueOrder) {
    auto a = MakeSprite(kHighGuid, 0xFF0000A1);
    auto b = MakeSprite(kLowGuid, 0xFF0000B2);
    auto c = MakeSprite(kHighGuid, 0xFF0000C3);
    // Only a turns depth writes off. Draw 0 (b) keeps ZWRITEENABLE 1 and draw 1 (a) has 0, so the
    // depth write is set for each sprite.
    a->depthWrite = 0;
    for (Sprite* s : {a.get(), b.get(), c.get()}) {
        s->Draw({1, 2, 3});
    }
    EXPECT_EQ(QueuedDepthSprites(), 3u);
    // Depth-batched sprites are only queued; nothing is drawn until the flush.
    EXPECT_TRUE(recording->Draws().empty());
    FlushSpriteBatch(device.get());
    EXPECT_EQ(QueuedDepthSprites(), 0u);
    EXPECT_EQ(DrawnColours(), (std::vector<D3DCOLOR>{0xFF0000B2, 0xFF0000A1, 0xFF0000C3}));
    ASSERT_EQ(recording->Draws().size(), 3u);
    EXPECT_EQ(recording->Draws()[0].renderStates[D3DRS_ZWRITEENABLE], 1u);
    EXPECT_EQ(recording->Draws()[1].renderStates[D3DRS_ZWRITEENABLE], 0u);
    // The first draw binds b's texture, the one with the lower guid.
    EXPECT_EQ(recording->Draws()[0].textures[0], b->texture->D3D());
    // Emptied lists draw nothing the next time.
    recording->ClearLog();
    FlushSpriteBatch(device.get());
    EXPECT_TRUE(recording->Draws().empty());
}

TEST_F(SpriteBatchTest, FlushPlacesEachSpriteByItsOwnWorld) {
    // One texture, so the sprites are drawn in the order queued: a sprite's placement must not
    // leak into the next one, whichever kind either is. With no camera the view is the identity.
    struct Case {
        DWORD flags;
        Vec3 position;
    };
    const Case cases[] = {
        {0x14, {1, 2, 3}},  // object space, not billboarded: placed by the sprite transform
        {0x1C, {10, 0, 0}}, // billboard: placed by its world and view
        {0x14, {-4, 6, 0}}, //
        {0x1C, {0, -8, 5}}, //
    };
    std::vector<std::unique_ptr<Sprite>> sprites;
    for (const Case& c : cases) {
        // With 4 × 4 texels, every corner lies at p or p + 4 on x and y.
        sprites.push_back(MakeSprite(kLowGuid, 0xFFFFFFFF)); // 4 x 4 texels
        sprites.back()->spriteFlags = c.flags;
        sprites.back()->Draw(c.position);
    }
    FlushSpriteBatch(device.get());
    ASSERT_EQ(recording->Draws().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Vec3& p = cases[i].position;
        for (const ObjectVertex& v : kbtest::RecordedVertices<ObjectVertex>(recording->Draws()[i])) {
            // A transform left over from the previous sprite would move these corners off the
            // sprite's own p and p + 4.
            EXPECT_TRUE(v.x == p.x || v.x == p.x + 4.0f) << "sprite " << i << " x " << v.x;
            EXPECT_TRUE(v.y == p.y || v.y == p.y + 4.0f) << "sprite " << i << " y " << v.y;
            EXPECT_EQ(v.z, p.z) << "sprite " << i;
        }
    }
}

TEST_F(SpriteBatchTest, NoDepthBatchForcesOpaqueWhiteAndNoDepthWrites) {
    auto shadow = MakeSprite(kLowGuid, 0x40FF0000);
    // depthBatch 0 together with noDepthBatch 1 sends the sprite to the no-depth queue instead of
    // the depth queue or an immediate draw.
    shadow->depthBatch = 0;
    shadow->noDepthBatch = 1;
    // Even with depthWrite at 1 and a translucent red colour, the no-depth flush draws white
    // vertices with ZWRITEENABLE 0.
    shadow->depthWrite = 1;
    shadow->Draw({0, 0, 0});
    EXPECT_EQ(QueuedNoDepthSprites(), 1u);
    FlushNoDepthSpriteBatch(device.get());
    ASSERT_EQ(recording->Draws().size(), 1u);
    for (const ObjectVertex& v : kbtest::RecordedVertices<ObjectVertex>(recording->Draws()[0])) {
        EXPECT_EQ(v.colour, 0xFFFFFFFFu);
    }
    EXPECT_EQ(recording->Draws()[0].renderStates[D3DRS_ZWRITEENABLE], 0u);
}

TEST_F(SpriteBatchTest, ADestroyedSpriteLeavesTheQueues) {
    auto kept = MakeSprite(kLowGuid, 0xFF000001);
    auto gone = MakeSprite(kLowGuid, 0xFF000002);
    auto gone2 = MakeSprite(kHighGuid, 0xFF000003);
    gone2->depthBatch = 0;
    gone2->noDepthBatch = 1;
    kept->Draw({0, 0, 0});
    gone->Draw({0, 0, 0});
    gone2->Draw({0, 0, 0});
    // Destroying the sprites takes them out of both queues before any flush, so the counts drop to
    // 1 and 0.
    gone.reset();
    gone2.reset();
    EXPECT_EQ(QueuedDepthSprites(), 1u);
    EXPECT_EQ(QueuedNoDepthSprites(), 0u);
    FlushSpriteBatch(device.get());
    FlushNoDepthSpriteBatch(device.get());
    EXPECT_EQ(DrawnColours(), std::vector<D3DCOLOR>{0xFF000001});
}

TEST_F(SpriteBatchTest, SpritesWithoutTextureAreNeverDrawnOrQueued) {
    auto none = MakeSprite(core::Guid(), 0xFFFFFFFF);
    none->Draw({0, 0, 0});
    // The second Draw takes the immediate path, and with no texture it draws nothing either.
    none->depthBatch = 0;
    none->Draw({0, 0, 0});
    EXPECT_EQ(QueuedDepthSprites(), 0u);
    FlushSpriteBatch(device.get());
    EXPECT_TRUE(recording->Draws().empty());
}

// With depthBatch at 0, Draw records the draw at once, with no flush needed.
TEST_F(SpriteBatchTest, ImmediateDrawUsesTheSpritesOwnObject) {
    auto sprite = MakeSprite(kHighGuid, 0xFF00FF00);
    sprite->depthBatch = 0;
    sprite->depthWrite = 0;
    sprite->Draw({5, 0, 0});
    ASSERT_EQ(recording->Draws().size(), 1u);
    EXPECT_EQ(recording->Draws()[0].renderStates[D3DRS_ZWRITEENABLE], 0u);
    EXPECT_EQ(recording->Draws()[0].fvf, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1));
}

TEST_F(SpriteBatchTest, ADrawOverEverythingHasNoDepthTestAndPutsItBack) {
    auto over = MakeSprite(kHighGuid, 0xFFFFFFFF);
    over->depthBatch = 0;
    over->depthTest = 0;
    auto plain = MakeSprite(kHighGuid, 0xFFFFFFFF);
    plain->depthBatch = 0;
    // This local shadows the fixture's d3d but points to the same device.
    IDirect3DDevice9* d3d = device->GetD3DDevice();
    // Whatever the depth test was before (on, off, or 2, the w-buffer setting), it is off for the
    // draw over everything and the same again after it.
    for (const DWORD before : {static_cast<DWORD>(D3DZB_TRUE), static_cast<DWORD>(D3DZB_FALSE), DWORD{2}}) {
        SCOPED_TRACE(before);
        recording->ClearLog();
        d3d->SetRenderState(D3DRS_ZENABLE, before);
        over->Draw({0, 0, 0});
        plain->Draw({0, 0, 0});
        ASSERT_EQ(recording->Draws().size(), 2u);
        EXPECT_EQ(recording->Draws()[0].renderStates[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_FALSE));
        // The plain draw right after sees the earlier value, so the over-everything draw had
        // already put ZENABLE back.
        EXPECT_EQ(recording->Draws()[1].renderStates[D3DRS_ZENABLE], before);
        DWORD after = 0;
        d3d->GetRenderState(D3DRS_ZENABLE, &after);
        EXPECT_EQ(after, before);
    }
}

TEST_F(SpriteBatchTest, FailedSpriteObjectStoresNothingAndSkipsTheDraw) {
    auto original = MakeSprite(kHighGuid, 0xFFFFFFFF);
    // Set before Clone, so the clone's sprite object fails to be created while the original keeps
    // its own.
    platform::d3d::RecordingConfig().failCreateResources = true;
    std::unique_ptr<Sprite> copy(original->Clone());
    EXPECT_EQ(copy->d3dxSprite, nullptr);
    copy->depthBatch = 0;
    copy->Draw({0, 0, 0});
    EXPECT_TRUE(recording->Draws().empty());
}

TEST_F(SpriteBatchTest, SpriteObjectsFollowADeviceReset) {
    auto queued = MakeSprite(kLowGuid, 0xFF000001);
    auto immediate = MakeSprite(kHighGuid, 0xFF000002);
    immediate->depthBatch = 0;
    queued->Draw({0, 0, 0});
    // Empties the queue before the reset, so the later flush holds only the draw queued after it.
    FlushSpriteBatch(device.get());
    // After Reset, the immediate sprite has a sprite object again and can still draw.
    device->Reset(320, 240);
    ASSERT_NE(immediate->d3dxSprite, nullptr);
    recording->ClearLog();
    queued->Draw({0, 0, 0});
    immediate->Draw({0, 0, 0});
    FlushSpriteBatch(device.get());
    // The immediate sprite draws during its Draw call, while the queued one waits for the flush,
    // so 0xFF000002 comes before 0xFF000001.
    EXPECT_EQ(DrawnColours(), (std::vector<D3DCOLOR>{0xFF000002, 0xFF000001}));
}

TEST_F(SpriteBatchTest, FrameGridAndCloneFollowTheSheet) {
    auto sprite = MakeSprite(kHighGuid, 0xFFFFFFFF); // 8 × 4
    // An 8 × 4 texture split into a 4 × 2 grid gives cells of 2 × 2.
    sprite->SetFrameGrid(4, 2);
    EXPECT_EQ(sprite->frameWidth, 2);
    EXPECT_EQ(sprite->frameHeight, 2);
    // There are 8 cells, so index 8 wraps to 0 and index -1 wraps to 7.
    EXPECT_EQ(sprite->SetFrame(8), 0);
    EXPECT_EQ(sprite->SetFrame(-1), 7);
    EXPECT_EQ(sprite->SetFrame(5), 5);
    // Frame 5 is column 5 % 4 = 1 and row 5 / 4 = 1, so the cell starts at x 1 × 2 = 2 and y 1 × 2
    // = 2.
    EXPECT_EQ(sprite->sourceRect.left, 2);
    EXPECT_EQ(sprite->sourceRect.top, 2);
    sprite->centre = {1, 2, 0};
    sprite->scale = {2, 1, 1};
    sprite->SetRotation({0, 45, 0});
    sprite->colour = 0x80FFFFFF;
    // The clone copies the frame, the source rectangle, the sprite matrix and the texture. Its
    // colour, however, is 0xFFFFFFFF rather than the 0x80FFFFFF set on the original.
    std::unique_ptr<Sprite> copy(sprite->Clone());
    EXPECT_EQ(copy->frame, 5);
    EXPECT_EQ(copy->sourceRect.right, sprite->sourceRect.right);
    EXPECT_EQ(copy->spriteMatrix, sprite->spriteMatrix);
    EXPECT_EQ(copy->colour, 0xFFFFFFFFu);
    EXPECT_EQ(copy->texture->Get(), sprite->texture->Get());
    // No grid: the frame is the whole texture and SetFrame keeps the stored frame.
    sprite->SetFrameGrid(0, 3);
    EXPECT_EQ(sprite->frameWidth, 8);
    EXPECT_EQ(sprite->frameHeight, 4);
    EXPECT_EQ(sprite->SetFrame(2), 5);
}

} // namespace
