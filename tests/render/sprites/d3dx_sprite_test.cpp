// ID3DXSprite on the recording device: quad placement, source-rectangle texture coordinates,
// the states Begin sets and whether End restores them.

#include "render_2d_fixture.h"

#include <functional>

namespace {

// Matches the FVF order checked below (position with reciprocal w, diffuse colour, one texture
// coordinate pair), since RecordedVertices reads the recorded vertex bytes through this layout;
// reordering the fields would misread every vertex.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

// Each test gets a fresh sprite and a 64 × 32 texture; TearDown releases the sprite, then the
// texture, both before the base fixture tears down the device.
class D3DXSpriteTest : public kbtest::RecordingFixture {
protected:
    void SetUp() override {
        RecordingFixture::SetUp();
        // A texture that is not square makes u and v scale differently: the rectangle {16, 8, 48,
        // 24} gives u = 16/64 to 48/64 = 0.25 to 0.75 and v = 8/32 to 24/32 = 0.25 to 0.75.
        ASSERT_EQ(d3d->CreateTexture(64, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
                  D3D_OK);
        ASSERT_EQ(D3DXCreateSprite(d3d, &sprite), D3D_OK);
    }
    void TearDown() override {
        SafeRelease(sprite);
        SafeRelease(texture);
        RecordingFixture::TearDown();
    }

    IDirect3DTexture9* texture = nullptr;
    ID3DXSprite* sprite = nullptr;
};

TEST_F(D3DXSpriteTest, SourceRectanglesAndCentres) {
    struct Case {
        bool hasRect;
        RECT rect;
        D3DXVECTOR3 centre;
        float left, top, right, bottom; // expected pixels
        float u0, v0, u1, v1;
    };
    // Pixel centres lie on integer coordinates: quads sit half a pixel up and left, so that texel
    // centres fall on pixel centres.
    const Case cases[] = {
        {false, {}, {0, 0, 0}, 9.5f, 19.5f, 73.5f, 51.5f, 0.0f, 0.0f, 1.0f, 1.0f},
        {true, {16, 8, 48, 24}, {0, 0, 0}, 9.5f, 19.5f, 41.5f, 35.5f, 0.25f, 0.25f, 0.75f, 0.75f},
        {true, {0, 16, 32, 32}, {16, 8, 0}, -6.5f, 11.5f, 25.5f, 27.5f, 0.0f, 0.5f, 0.5f, 1.0f},
    };
    // Worked case three: position (10, 20) minus centre (16, 8) is (-6, 12), and the half pixel
    // gives left -6.5 and top 11.5; the 32 × 16 rectangle reaches 25.5 and 27.5, and v starts at
    // 16/32 = 0.5. Without a rectangle the whole 64 × 32 texture spans 9.5 to 73.5 by 19.5 to
    // 51.5.
    for (const Case& c : cases) {
        // Cleared on each pass so the single-draw check sees only this iteration's quad.
        recording->ClearLog();
        ASSERT_EQ(sprite->Begin(0), D3D_OK);
        const D3DXVECTOR3 position(10, 20, 0);
        sprite->Draw(texture, c.hasRect ? &c.rect : nullptr, &c.centre, &position, 0xFF123456);
        sprite->End();
        ASSERT_EQ(recording->Draws().size(), 1u);
        const auto& draw = recording->Draws()[0];
        EXPECT_EQ(draw.fvf, static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1));
        EXPECT_EQ(draw.textures[0], texture);
        const auto v = kbtest::RecordedVertices<ScreenVertex>(draw);
        ASSERT_EQ(v.size(), 6u);
        // The sentinels start beyond any reachable value: positions here stay within a few hundred
        // pixels and texture coordinates within 0 to 1.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f, minU = 9, minV = 9, maxU = -9, maxV = -9;
        for (const ScreenVertex& p : v) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y), minU = std::min(minU, p.u), maxU = std::max(maxU, p.u);
            minV = std::min(minV, p.v), maxV = std::max(maxV, p.v);
            EXPECT_EQ(p.colour, 0xFF123456u);
        }
        // Positions are compared exactly because the expected values are halves, which floats hold
        // exactly; texture coordinates come from divisions and use the tolerant comparison.
        EXPECT_EQ(minX, c.left);
        EXPECT_EQ(minY, c.top);
        EXPECT_EQ(maxX, c.right);
        EXPECT_EQ(maxY, c.bottom);
        EXPECT_FLOAT_EQ(minU, c.u0);
        EXPECT_FLOAT_EQ(minV, c.v0);
        EXPECT_FLOAT_EQ(maxU, c.u1);
        EXPECT_FLOAT_EQ(maxV, c.v1);
        // The texel corner (left, top) is the pixel corner (left, top).
        for (const ScreenVertex& p : v) {
            // Each vertex on the left edge must carry the smallest u and each on the top the
            // smallest v, so a mirrored mapping fails even when the extents match.
            EXPECT_EQ(p.x == minX, p.u == minU);
            EXPECT_EQ(p.y == minY, p.v == minV);
        }
    }
}

// States are read from the log as they stood at the draw, so this checks what Begin set rather
// than what End leaves.
TEST_F(D3DXSpriteTest, AlphaBlendKeepsTransparentTexelsOutOfDepth) {
    sprite->Begin(D3DXSPRITE_ALPHABLEND);
    const D3DXVECTOR3 origin(0, 0, 0);
    sprite->Draw(texture, nullptr, nullptr, &origin, 0xFFFFFFFF);
    sprite->End();
    ASSERT_EQ(recording->Draws().size(), 1u);
    const auto& states = recording->Draws()[0].renderStates;
    EXPECT_EQ(states[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(TRUE));
    EXPECT_EQ(states[D3DRS_SRCBLEND], D3DBLEND_SRCALPHA);
    EXPECT_EQ(states[D3DRS_DESTBLEND], D3DBLEND_INVSRCALPHA);
    // GREATER against reference 0 rejects only texels whose alpha is exactly zero, so they write
    // neither colour nor depth while partly transparent ones still blend.
    EXPECT_EQ(states[D3DRS_ALPHATESTENABLE], static_cast<DWORD>(TRUE));
    EXPECT_EQ(states[D3DRS_ALPHAFUNC], D3DCMP_GREATER);
    EXPECT_EQ(states[D3DRS_ALPHAREF], 0u);
}

// Without D3DXSPRITE_DONOTSAVESTATE, End must bring back the states set before Begin (blend off,
// clockwise culling); with it, Begin's states stay (blend on, no culling). blendAfter also selects
// the expected cull mode.
TEST_F(D3DXSpriteTest, StatesPersistOnlyWithDoNotSaveState) {
    struct Case {
        DWORD flags;
        DWORD blendAfter;
    };
    for (const Case& c : {Case{D3DXSPRITE_ALPHABLEND, FALSE},
                          Case{D3DXSPRITE_ALPHABLEND | D3DXSPRITE_DONOTSAVESTATE, TRUE}}) {
        // Set again for each case so the second does not start from what the first left.
        d3d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        d3d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        sprite->Begin(c.flags);
        const D3DXVECTOR3 origin(0, 0, 0);
        sprite->Draw(texture, nullptr, nullptr, &origin, 0xFFFFFFFF);
        sprite->End();
        // 99 is neither TRUE nor FALSE, so a GetRenderState that writes nothing cannot pass.
        DWORD blend = 99;
        d3d->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
        EXPECT_EQ(blend, c.blendAfter) << "flags " << c.flags;
        DWORD cull = 0;
        d3d->GetRenderState(D3DRS_CULLMODE, &cull);
        EXPECT_EQ(cull, c.blendAfter ? D3DCULL_NONE : D3DCULL_CW) << "flags " << c.flags;
    }
}

// With no sort flag only neighbouring quads of one texture merge: texture, texture makes one draw
// of 4 triangles, other the second, and the last texture quad a third draw of 2 triangles instead
// of joining the first.
TEST_F(D3DXSpriteTest, QuadsOfOneTextureShareADrawCall) {
    IDirect3DTexture9* other = nullptr;
    ASSERT_EQ(d3d->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &other, nullptr), D3D_OK);
    sprite->Begin(0);
    const D3DXVECTOR3 origin(0, 0, 0);
    for (IDirect3DTexture9* t : {texture, texture, other, texture}) {
        sprite->Draw(t, nullptr, nullptr, &origin, 0xFFFFFFFF);
    }
    sprite->End();
    ASSERT_EQ(recording->Draws().size(), 3u);
    EXPECT_EQ(recording->Draws()[0].primitiveCount, 4u);
    EXPECT_EQ(recording->Draws()[1].textures[0], other);
    EXPECT_EQ(recording->Draws()[2].primitiveCount, 2u);
    other->Release();
}

TEST_F(D3DXSpriteTest, SortFlagsOrderTheQuads) {
    IDirect3DTexture9* other = nullptr;
    ASSERT_EQ(d3d->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &other, nullptr), D3D_OK);
    struct Quad {
        IDirect3DTexture9* texture;
        float z;
        D3DCOLOR colour;
    };
    // Colours 1 to 4 tag each quad, so the drawn order is read back from the first vertex of every
    // six-vertex group.
    const Quad quads[] = {{texture, 0.5f, 1}, {other, 0.9f, 2}, {texture, 0.1f, 3}, {other, 0.3f, 4}};
    struct Case {
        DWORD flags;
        std::vector<D3DCOLOR> order;
    };
    // The expected texture-sorted order depends on how the two texture pointers compare, known
    // only at run time; within one texture the quads keep their submission order, 1 before 3 and 2
    // before 4.
    const bool textureFirst = std::less<const void*>()(texture, other);
    const std::vector<Case> cases = {
        {0, {1, 2, 3, 4}},
        {D3DXSPRITE_SORT_TEXTURE,
         textureFirst ? std::vector<D3DCOLOR>{1, 3, 2, 4} : std::vector<D3DCOLOR>{2, 4, 1, 3}},
        {D3DXSPRITE_SORT_DEPTH_BACKTOFRONT, {2, 1, 4, 3}},
        {D3DXSPRITE_SORT_DEPTH_FRONTTOBACK, {3, 4, 1, 2}},
    };
    // Back to front is descending z: 0.9 (2), 0.5 (1), 0.3 (4), 0.1 (3); front to back is the
    // reverse.
    for (const Case& c : cases) {
        recording->ClearLog();
        sprite->Begin(c.flags);
        for (const Quad& q : quads) {
            const D3DXVECTOR3 position(0, 0, q.z);
            sprite->Draw(q.texture, nullptr, nullptr, &position, q.colour);
        }
        sprite->End();
        std::vector<D3DCOLOR> drawn;
        for (const auto& draw : recording->Draws()) {
            const auto v = kbtest::RecordedVertices<ScreenVertex>(draw);
            for (std::size_t i = 0; i < v.size(); i += 6) {
                drawn.push_back(v[i].colour);
            }
        }
        EXPECT_EQ(drawn, c.order) << "flags " << c.flags;
    }
    other->Release();
}

// Each helper holds one reference on its device for its life and gives it back when released.
TEST_F(D3DXSpriteTest, HelpersHoldTheirDeviceOnceAndGiveItBack) {
    // AddRef followed by Release returns the current count and leaves it unchanged.
    auto deviceRefs = [this] {
        d3d->AddRef();
        return d3d->Release();
    };
    const ULONG before = deviceRefs();
    ID3DXSprite* other = nullptr;
    ID3DXLine* line = nullptr;
    ASSERT_EQ(D3DXCreateSprite(d3d, &other), D3D_OK);
    ASSERT_EQ(D3DXCreateLine(d3d, &line), D3D_OK);
    EXPECT_EQ(deviceRefs(), before + 2);
    IDirect3DDevice9* owner = nullptr;
    ASSERT_EQ(line->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, d3d);
    // GetDevice hands back an added reference, released here so the final count can equal the
    // starting one.
    owner->Release();
    // A return of 0 shows the test held the only reference to each helper.
    EXPECT_EQ(line->Release(), 0u);
    EXPECT_EQ(other->Release(), 0u);
    EXPECT_EQ(deviceRefs(), before);
}

TEST_F(D3DXSpriteTest, CreationFailsWhenTheDeviceCannotMakeResources) {
    platform::d3d::RecordingConfig().failCreateResources = true;
    // 0x1 is a non-null marker, so the check below shows that failed creation wrote null rather
    // than leaving the pointer as it was; it is never dereferenced.
    ID3DXSprite* failed = reinterpret_cast<ID3DXSprite*>(0x1);
    EXPECT_TRUE(FAILED(D3DXCreateSprite(d3d, &failed)));
    EXPECT_EQ(failed, nullptr);
    ID3DXLine* line = reinterpret_cast<ID3DXLine*>(0x1);
    EXPECT_TRUE(FAILED(D3DXCreateLine(d3d, &line)));
    EXPECT_EQ(line, nullptr);
    EXPECT_TRUE(FAILED(D3DXCreateSprite(nullptr, &failed)));
}

} // namespace
