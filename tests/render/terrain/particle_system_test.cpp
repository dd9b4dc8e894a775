// The particle system's draw on the recording device: batches, blend modes, texture buckets,
// bounds, and the fatal invalid mode.

#include "render/particle_system.h"

#include "fx_test_support.h"
#include "render/texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using renderengine::render::CRenderParticleSystem;
using renderengine::render::Particle;

// Fixture on the recording device: each test builds emitters through AddEmitter and then reads
// back the draw calls the particle system issued.
class ParticleSystemTest : public fxtest::RecordingDeviceTest {
protected:
    // An emitter record drawing `count` particles lined up along x.
    std::int32_t AddEmitter(int count, std::int32_t mode = renderengine::render::kParticleAdditive) {
        // The system is handed particles.data() below, so tests that edit this vector after
        // AddEmitter change what the next Render or ComputeBounds reads, without calling
        // SetParticles again.
        particles.assign(static_cast<std::size_t>(count), Particle{});
        for (int i = 0; i < count; ++i) {
            // Particle i sits at x = i, so three particles span x from 0 to 2, the bounds checked
            // in BoundsAreCachedForTwentyCalls.
            particles[static_cast<std::size_t>(i)].position[0] = static_cast<float>(i);
            // This is the colour QuadColourIsTheFixedOneUnlessZero expects on every vertex when
            // the emitter's fixed colour is zero.
            particles[static_cast<std::size_t>(i)].colour = 0xFF808080;
            particles[static_cast<std::size_t>(i)].size = 1.0f;
        }
        CRenderParticleSystem* system = device->GetParticleSystem();
        const std::int32_t id = system->AddEmitter();
        // Slot -1 gives the whole emitter one texture; the texture test sets per-particle slots
        // afterwards.
        system->SetTexture(device, id, -1, fxtest::MakeGuid(0x100));
        system->SetMode(id, mode);
        system->SetParticles(id, particles.data(), renderengine::render::kParticleStrideWords);
        // SetParticleCount also drives the bounds cache: a count larger than the previous one
        // recomputes the bounds at once.
        system->SetParticleCount(id, count);
        return id;
    }

    std::vector<Particle> particles;
};

// 1000 particles at 250 per batch make four draws; each quad is four vertices and two triangles,
// so a batch is 250 x 4 = 1000 vertices and 250 x 2 = 500 triangles.
TEST_F(ParticleSystemTest, ThousandParticlesDrawInFourBatchesOf250) {
    const std::int32_t id = AddEmitter(1000);
    recording->ClearLog();
    device->GetParticleSystem()->Render(device, id);
    const auto draws = fxtest::IndexedDraws(*recording);
    ASSERT_EQ(draws.size(), 4u);
    for (std::size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i]->type, static_cast<D3DPRIMITIVETYPE>(D3DPT_TRIANGLELIST));
        EXPECT_EQ(draws[i]->numVertices, 1000u);
        EXPECT_EQ(draws[i]->primitiveCount, 500u);
        EXPECT_EQ(draws[i]->minVertexIndex, 1000u * i); // the shared buffers fill up one batch at a time
        // As the vertex start moves on by 1000 per batch, the start in the shared index buffer
        // moves on by 3000.
        EXPECT_EQ(draws[i]->startIndex, 3000u * i);
        // The vertex format code is compared as a number; the terrain draws are checked against
        // the same value.
        EXPECT_EQ(draws[i]->fvf, 0x142u);
    }
    // The buffers are full now: the next draw starts again at 0.
    recording->ClearLog();
    device->GetParticleSystem()->Render(device, id);
    const auto again = fxtest::IndexedDraws(*recording);
    ASSERT_EQ(again.size(), 4u);
    // Only the first draw is checked: it shows that the second render went back to the start
    // rather than appending after the first render's four batches.
    EXPECT_EQ(again[0]->minVertexIndex, 0u);
    EXPECT_EQ(again[0]->startIndex, 0u);
}

// One row per mode: alpha test writes depth and does not blend, while additive and alpha blend
// both blend with depth writes off and differ only in the destination factor.
TEST_F(ParticleSystemTest, BlendModes) {
    const struct {
        std::int32_t mode;
        DWORD alphaTest, blend, destBlend, zWrite;
    } cases[] = {
        {renderengine::render::kParticleAlphaTest, TRUE, FALSE, D3DBLEND_ZERO, TRUE},
        {renderengine::render::kParticleAdditive, FALSE, TRUE, D3DBLEND_ONE, FALSE},
        {renderengine::render::kParticleAlphaBlend, FALSE, TRUE, D3DBLEND_INVSRCALPHA, FALSE},
    };
    for (const auto& c : cases) {
        // A new emitter per case, since the mode is set inside AddEmitter.
        const std::int32_t id = AddEmitter(3, c.mode);
        recording->ClearLog();
        device->GetParticleSystem()->Render(device, id);
        const auto draws = fxtest::IndexedDraws(*recording);
        ASSERT_EQ(draws.size(), 1u) << c.mode;
        // These are the states recorded with the draw, not the device's current ones, which the
        // check at the end of the loop reads instead.
        const DWORD* rs = draws[0]->renderStates;
        EXPECT_EQ(rs[D3DRS_ALPHATESTENABLE], c.alphaTest) << c.mode;
        EXPECT_EQ(rs[D3DRS_ALPHABLENDENABLE], c.blend) << c.mode;
        EXPECT_EQ(rs[D3DRS_DESTBLEND], c.destBlend) << c.mode;
        EXPECT_EQ(rs[D3DRS_ZWRITEENABLE], c.zWrite) << c.mode;
        EXPECT_EQ(rs[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE)) << c.mode;
        if (c.mode == renderengine::render::kParticleAlphaTest) {
            // With alpha test on, a texel passes only when its alpha is greater than 8.
            EXPECT_EQ(rs[D3DRS_ALPHAREF], 8u);
            EXPECT_EQ(rs[D3DRS_ALPHAFUNC], static_cast<DWORD>(D3DCMP_GREATER));
        }
        // The draw leaves the device as it found it.
        DWORD value = 0;
        d3d->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
        EXPECT_EQ(value, static_cast<DWORD>(FALSE)) << c.mode;
    }
}

// Two slots get textures, and the particles pick slots 3, 0, 3, 16, -1 and 3, so one particle
// draws with slot 0 and three with slot 3.
TEST_F(ParticleSystemTest, PerParticleTexturesDrawByBucket) {
    const std::int32_t id = AddEmitter(6);
    CRenderParticleSystem* system = device->GetParticleSystem();
    system->SetTexture(device, id, 0, fxtest::MakeGuid(0x200));
    system->SetTexture(device, id, 3, fxtest::MakeGuid(0x203));
    const int slots[] = {3, 0, 3, 16, -1, 3};
    for (int i = 0; i < 6; ++i) {
        // Written after SetParticles; the system sees the change through the shared pointer.
        particles[static_cast<std::size_t>(i)].textureIndex = slots[i];
    }
    recording->ClearLog();
    system->Render(device, id);
    const auto draws = fxtest::IndexedDraws(*recording);
    ASSERT_EQ(draws.size(), 2u); // slots 0 and 3; indices outside 0..15 are not drawn
    // Slot 0 is drawn first with one particle, 4 vertices; slot 3 follows with three particles, 3
    // x 4 = 12 vertices.
    EXPECT_EQ(draws[0]->numVertices, 4u);
    EXPECT_EQ(draws[1]->numVertices, 12u);
    const renderengine::render::ParticleEmitter* record = system->Find(id);
    // handles1[n] is the texture the record holds for slot n, so each draw is matched to its own
    // slot's texture.
    EXPECT_EQ(draws[0]->textures[0], record->handles1[0]->D3D());
    EXPECT_EQ(draws[1]->textures[0], record->handles1[3]->D3D());
    EXPECT_NE(draws[0]->textures[0], draws[1]->textures[0]);

    // Back to one texture for the whole emitter, whatever the particles' indices.
    system->SetTexture(device, id, -1, fxtest::MakeGuid(0x200));
    recording->ClearLog();
    system->Render(device, id);
    const auto single = fxtest::IndexedDraws(*recording);
    ASSERT_EQ(single.size(), 1u);
    // All six particles go into one draw, 6 x 4 = 24 vertices, including the two whose slots 16
    // and -1 were dropped above.
    EXPECT_EQ(single[0]->numVertices, 24u);
}

// The first call computes x from 0 to 2; moving particle 0 to -5 afterwards stays unseen for the
// next 20 calls.
TEST_F(ParticleSystemTest, BoundsAreCachedForTwentyCalls) {
    const std::int32_t id = AddEmitter(3);
    CRenderParticleSystem* system = device->GetParticleSystem();
    float low[3];
    float high[3];
    system->ComputeBounds(id, low, high);
    EXPECT_EQ(low[0], 0.0f);
    EXPECT_EQ(high[0], 2.0f);
    // Edited in place through the shared vector; nothing tells the system that the data changed.
    particles[0].position[0] = -5.0f;
    for (int i = 0; i < 20; ++i) {
        system->ComputeBounds(id, low, high);
        ASSERT_EQ(low[0], 0.0f) << i;
    }
    system->ComputeBounds(id, low, high); // the 21st call refreshes
    EXPECT_EQ(low[0], -5.0f);
    particles[1].position[0] = -9.0f;
    // Setting the same count is not an increase, so the cached low of -5 survives although
    // particle 1 is now at -9.
    system->SetParticleCount(id, 3); // not growing: the cache stays
    system->ComputeBounds(id, low, high);
    EXPECT_EQ(low[0], -5.0f);
    system->SetParticleCount(id, 2);
    // Going from 2 up to 3 is an increase, so the very next call returns -9.
    system->SetParticleCount(id, 3); // growing: recomputed at once
    system->ComputeBounds(id, low, high);
    EXPECT_EQ(low[0], -9.0f);
}

TEST_F(ParticleSystemTest, RecordsByIdAndEmptiness) {
    CRenderParticleSystem* system = device->GetParticleSystem();
    // An id that was never handed out reads as empty rather than failing.
    EXPECT_TRUE(system->IsEmpty(42));
    const std::int32_t id = AddEmitter(2);
    EXPECT_FALSE(system->IsEmpty(id));
    // A record with zero particles counts as empty although it still exists.
    system->SetParticleCount(id, 0);
    EXPECT_TRUE(system->IsEmpty(id));
    const std::int32_t second = system->AddEmitter();
    // Ids are handed out in sequence.
    EXPECT_EQ(second, id + 1);
    system->RemoveEmitter(id);
    EXPECT_EQ(system->Find(id), nullptr);
    system->Clear();
    EXPECT_EQ(system->EmitterCount(), 0u);
    // Clear removes every record, and numbering starts again at 1.
    EXPECT_EQ(system->AddEmitter(), 1);
}

// Half the edge of each drawn quad, read back from the shared vertex buffer. With no camera set
// the view is the identity, so screen-right is +x and a particle's depth is its z.
std::vector<float> DrawnHalfSizes(IDirect3DDevice9* d3d, const platform::d3d::DrawRecord& draw, int quads) {
    // The stream source still bound after Render is the shared buffer the draw read;
    // GetStreamSource adds a reference to it, which the Release at the end gives back.
    IDirect3DVertexBuffer9* buffer = nullptr;
    UINT offset = 0;
    UINT stride = 0;
    d3d->GetStreamSource(0, &buffer, &offset, &stride);
    std::vector<float> sizes;
    void* data = nullptr;
    // On failure an empty vector comes back, so the caller's size check fails as well.
    if (buffer == nullptr || FAILED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY))) {
        ADD_FAILURE() << "no vertex buffer on stream 0";
        return sizes;
    }
    const auto* vertices =
        static_cast<const renderengine::render::ParticleVertex*>(data) + draw.minVertexIndex;
    for (int q = 0; q < quads; ++q) {
        // Quad q owns vertices 4q to 4q + 3; the x step from its first vertex to its second is
        // taken as the full edge and halved here.
        sizes.push_back((vertices[q * 4 + 1].x - vertices[q * 4].x) / 2.0f);
    }
    buffer->Unlock();
    buffer->Release();
    return sizes;
}

// A positive scale is a fixed size and -1 selects each particle's own size, e.g. 1.5 x factor 2 =
// 3 at both depths; with ignoreScale the size grows in step with depth, 1.5 x 1 x 10 = 15 and 30
// in the last row.
TEST_F(ParticleSystemTest, QuadSizes) {
    const struct {
        const char* name;
        float scale;
        float sizeFactor;
        bool ignoreScale;
        float expected[2]; // particles of size 1.5 at depths 10 and 20
    } cases[] = {
        {"a fixed size ignores the size factor", 2.0f, 3.0f, false, {2.0f, 2.0f}},
        {"per-particle sizes times the factor", -1.0f, 2.0f, false, {3.0f, 3.0f}},
        {"screen-constant fixed size grows with depth", 0.5f, 2.0f, true, {10.0f, 20.0f}},
        {"screen-constant per-particle size", -1.0f, 1.0f, true, {15.0f, 30.0f}},
    };
    for (const auto& c : cases) {
        const std::int32_t id = AddEmitter(2);
        // Two depths, 10 and 20, so a size that grows with depth doubles between them.
        particles[0].position[2] = 10.0f;
        particles[1].position[2] = 20.0f;
        particles[0].size = particles[1].size = 1.5f;
        CRenderParticleSystem* system = device->GetParticleSystem();
        system->SetScale(id, c.scale);
        system->SetSizeFactor(id, c.sizeFactor);
        system->SetIgnoreScale(id, c.ignoreScale);
        recording->ClearLog();
        system->Render(device, id);
        const auto draws = fxtest::IndexedDraws(*recording);
        ASSERT_EQ(draws.size(), 1u) << c.name;
        const std::vector<float> sizes = DrawnHalfSizes(d3d, *draws[0], 2);
        ASSERT_EQ(sizes.size(), 2u) << c.name;
        EXPECT_FLOAT_EQ(sizes[0], c.expected[0]) << c.name;
        EXPECT_FLOAT_EQ(sizes[1], c.expected[1]) << c.name;
    }
}

// A fixed colour of zero keeps each particle's own colour; any other value, even one with low
// alpha, replaces it on every vertex.
TEST_F(ParticleSystemTest, QuadColourIsTheFixedOneUnlessZero) {
    const struct {
        std::uint32_t fixed;
        std::uint32_t drawn; // the particles' own colour is 0xFF808080
    } cases[] = {{0x00000000, 0xFF808080}, {0x40FF0000, 0x40FF0000}, {0xFFFFFFFF, 0xFFFFFFFF}};
    for (const auto& c : cases) {
        const std::int32_t id = AddEmitter(2);
        CRenderParticleSystem* system = device->GetParticleSystem();
        system->SetColour(id, c.fixed);
        recording->ClearLog();
        system->Render(device, id);
        const auto draws = fxtest::IndexedDraws(*recording);
        ASSERT_EQ(draws.size(), 1u) << std::hex << c.fixed;
        IDirect3DVertexBuffer9* buffer = nullptr;
        UINT offset = 0;
        UINT stride = 0;
        // As in DrawnHalfSizes, the buffer comes back with an added reference that the Release
        // below returns.
        d3d->GetStreamSource(0, &buffer, &offset, &stride);
        ASSERT_NE(buffer, nullptr);
        void* data = nullptr;
        ASSERT_TRUE(SUCCEEDED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY)));
        const auto* vertices =
            static_cast<const renderengine::render::ParticleVertex*>(data) + draws[0]->minVertexIndex;
        // Two particles at four vertices each make eight.
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(vertices[i].colour, c.drawn) << std::hex << c.fixed << " vertex " << i;
        }
        buffer->Unlock();
        buffer->Release();
    }
}

using ParticleSystemDeathTest = ParticleSystemTest;

TEST_F(ParticleSystemDeathTest, InvalidModeIsFatal) {
    // The threadsafe style runs the test body again in a new process for the death statement, so
    // the emitter is built again there before Render.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Mode 3 is the value the expected message names as invalid.
    const std::int32_t id = AddEmitter(1, 3);
    // The child must exit with code 154 and print the message; a crash or a normal return counts
    // as a failure.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            device->GetParticleSystem()->Render(device, id);
        },
        ::testing::ExitedWithCode(154), "Invalid particle mode 3");
}

} // namespace
