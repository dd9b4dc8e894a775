// Frame rates of the render paths against plain OpenGL drawing the same in the same process and back
// buffer (640 x 480, Xvfb with Mesa's software rasteriser in CI):
//
//   device    N textured pre-transformed quads a frame through the Direct3D layer, one draw call each
//             (as the menus and the display object draw them), against N quads of plain OpenGL;
//   engine    N AppGraphics::DrawQuad2D calls, and N sprites through the sprite batches, against the
//             same N plain quads; a 128 x 128 terrain with every chunk in view against its chunks
//             drawn from plain buffer objects; 4000 particles against their quads streamed by plain GL.
//
// After the runs a summary prints, per pair, the median frame rates (over --benchmark_repetitions)
// and their ratio, from wall-clock time and from the CPU time of the whole process (Mesa's
// rasteriser threads included): the CPU-time ratio compares the work done, and is the steadier one
// on a busy machine. --frames=DIR saves one frame of each scene as a PNG.
#include "core/fourcc.h"
#include "core/guid.h"
#include "platform/d3d/d3d9.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/gl_reference.h"
#include "render/app_graphics.h"
#include "render/asset_access.h"
#include "render/camera.h"
#include "render/particle_system.h"
#include "render/render_device.h"
#include "render/sprite.h"
#include "render/sprite_batch.h"
#include "render/terrain_chunk.h"
#include "render/terrain_grid.h"
#include "render/texture_cache.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace renderengine::render;
using platform::d3d::PlainGl;

// The back buffer size the display object is created with; Rects keeps every 32 x 32 quad inside
// it.
constexpr UINT kWidth = 640, kHeight = 480;
// Cells per side of the terrain; with the cell size below the ground spans 128 x 3.5 = 448 units,
// and Open puts the camera over its middle, 224 units in on x and z.
constexpr int kTerrainCells = 128;
constexpr float kTerrainCellSize = 3.5f;
// One emitter holds them all; MakeParticles builds four yardstick vertices for each, 16000 in all,
// which BM_ParticlesPlainGl draws in 16 batches of 1000.
constexpr int kParticleCount = 4000;

// A 64 x 64 checker of white and blue squares of 8 texels.
std::vector<std::uint32_t> Checker() {
    // Row-major with 64 texels a row, so i / 64 is the row; the same vector fills both the asset
    // block and the texture Open creates directly.
    std::vector<std::uint32_t> texels(64 * 64);
    for (std::size_t i = 0; i < texels.size(); ++i) {
        texels[i] = ((i / 64 + i) & 8) ? 0xFFFFFFFFu : 0xFF4080C0u;
    }
    return texels;
}

// The scenes' one texture as a 'TEX' asset: the checker, one level.
class BenchAssets : public AssetAccess {
public:
    // The only GUID the asset access answers to; the terrain, the sprites, the particles and
    // DrawQuad2D all name it.
    static constexpr core::Guid kTexture{{0x5EED0001u, 0, 0, 0}};

    // Builds the one block Load hands out. It opens with a 36-byte header: its first word is the
    // header size, the GUID sits at byte 4, the type at 20 and the payload size at 24, and the
    // rest is zero. The payload follows: five words, then the 64 x 64 texels, with the fifth word
    // giving the texels' offset of 20 within the payload.
    BenchAssets() {
        const std::vector<std::uint32_t> texels = Checker();
        std::vector<std::uint8_t> data(20 + texels.size() * 4);
        const std::uint32_t fields[5] = {D3DFMT_A8R8G8B8, 64, 64, 0, 20};
        std::memcpy(data.data(), fields, 20);
        std::memcpy(data.data() + 20, texels.data(), texels.size() * 4);
        block_.assign(36 + data.size(), 0);
        const std::uint32_t header[1] = {36};
        const std::uint32_t type = core::FourCC("TEX");
        const auto size = static_cast<std::uint32_t>(data.size());
        std::memcpy(block_.data(), header, 4);
        std::memcpy(block_.data() + 4, kTexture.w, 16);
        std::memcpy(block_.data() + 20, &type, 4);
        std::memcpy(block_.data() + 24, &size, 4);
        std::memcpy(block_.data() + 36, data.data(), data.size());
    }
    // Answers only for the texture with variant 0, and accepts type 0 as well as 'TEX'. The
    // pointer stays valid while this object lives, because block_ is never resized after
    // construction.
    const void* Load(const core::Guid& guid, std::uint32_t type, std::uint32_t variant) override {
        return guid == kTexture && (type == 0 || type == core::FourCC("TEX")) && variant == 0 ? block_.data()
                                                                                              : nullptr;
    }
    std::uint32_t GetType(const core::Guid& guid) override {
        return guid == kTexture ? core::FourCC("TEX") : 0;
    }
    // The 'MIP' metadata is one 32-bit word of zero, for the single level the payload holds; size
    // is written only when the caller passes a pointer.
    const void* FindMeta(const core::Guid& guid, std::uint32_t id, std::uint32_t* size) override {
        static const std::uint32_t kOneLevel = 0;
        if (guid == kTexture && id == core::FourCC("MIP")) {
            if (size) {
                *size = 4;
            }
            return &kOneLevel;
        }
        return nullptr;
    }
    // The block belongs to this object for its whole life, so freeing and locking have nothing to
    // do.
    void FreeBlock(const void*) override {}
    void Free(const core::Guid&) override {}
    void LockBlock(const void*) override {}
    void UnlockBlock(const void*) override {}

private:
    std::vector<std::uint8_t> block_;
};

// Four floats a quad (x, y, width, height), spread by steps of 37 and 53 pixels. For i = 20, x =
// 740 % 608 = 132 and y = 1060 % 448 = 164. The moduli keep x + 32 at most 639 and y + 32 at most
// 479.
std::vector<float> Rects(int count) {
    std::vector<float> rects(static_cast<std::size_t>(count) * 4);
    for (int i = 0; i < count; ++i) {
        rects[4 * i] = static_cast<float>((i * 37) % (kWidth - 32));
        rects[4 * i + 1] = static_cast<float>((i * 53) % (kHeight - 32));
        rects[4 * i + 2] = 32.0f;
        rects[4 * i + 3] = 32.0f;
    }
    return rects;
}

// Everything the scenes draw with: the display object and its device, the texture, the terrain,
// the particles, and the plain OpenGL yardstick on the same device.
struct Scene {
    BenchAssets assets;
    // Created by Open and destroyed by Close; device and d3d are taken from it and are valid only
    // between the two.
    AppGraphics* display = nullptr;
    RenderDevice* device = nullptr;
    IDirect3DDevice9* d3d = nullptr;
    IDirect3DTexture9* texture = nullptr;
    std::unique_ptr<PlainGl> plain;
    CameraIso camera;
    std::unique_ptr<TerrainGrid> terrain;
    std::vector<Particle> particles;
    // The handle AddEmitter returned, which BM_EngineParticles and SaveFrames pass to Render.
    std::int32_t emitter = 0;
    // Four vertices a particle, built once for the fixed camera; particleIndices count from the
    // start of each 1000-vertex batch.
    std::vector<PlainGl::MeshVertex> particleQuads;
    std::vector<std::uint16_t> particleIndices;
    std::string frameDir;

    // Call once, before any benchmark. The backend is chosen before the display object creates its
    // device, and the asset access is installed first so the texture named by GUID can be found.
    // Any failure returns false, and main then stops.
    bool Open() {
        platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
        SetAssetAccess(&assets);
        display = new AppGraphics();
        if (!display->CreateDevice(nullptr, kWidth, kHeight, true)) {
            return false;
        }
        device = display->GetDevice();
        d3d = device->GetD3DDevice();
        // A second copy of the checker, made directly on the device, is what BM_QuadsThroughLayer
        // binds, apart from the asset path.
        d3d->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        D3DLOCKED_RECT r;
        texture->LockRect(0, &r, nullptr, 0);
        const std::vector<std::uint32_t> texels = Checker();
        // Copied row by row because the locked surface's Pitch can be wider than 64 x 4 bytes.
        for (int y = 0; y < 64; ++y) {
            std::memcpy(static_cast<std::uint8_t*>(r.pBits) + y * r.Pitch, texels.data() + 64 * y, 64 * 4);
        }
        texture->UnlockRect(0);
        plain = platform::d3d::CreatePlainGl(d3d);
        if (!plain) {
            return false;
        }
        // A projection the size of the back buffer with depth from -2000 to 2000; the angles and
        // position then aim the camera at the terrain's middle.
        camera.CreateProjection(static_cast<float>(kWidth), static_cast<float>(kHeight), -2000.0f, 2000.0f);
        camera.SetAngles({-30.0f, -45.0f, 0.0f});
        const float middle = kTerrainCells * kTerrainCellSize / 2.0f;
        camera.SetPosition({middle, 0.0f, middle});
        // MakeParticles also sets the device's camera, which ViewProjection and the plain
        // yardsticks read.
        MakeTerrain();
        MakeParticles();
        return true;
    }
    // Tears down in reverse order: the terrain, the plain GL objects, the texture and the cached
    // textures go while the device still exists, then the display object, and the asset access is
    // cleared last.
    void Close() {
        terrain.reset();
        plain.reset();
        SafeRelease(texture);
        ClearTextureCache();
        if (display) {
            display->Destroy();
        }
        SetAssetAccess(nullptr);
    }

    // Every cell gets flag 1 and a height of (7x + 3z) mod 5, from 0 to 4; cell (1, 2) gives 13 %
    // 5 = 3.
    void MakeTerrain() {
        terrain = std::make_unique<TerrainGrid>(device);
        terrain->Init(kTerrainCells, kTerrainCells);
        terrain->SetCellSize(kTerrainCellSize, kTerrainCellSize);
        for (int z = 0; z < kTerrainCells; ++z) {
            for (int x = 0; x < kTerrainCells; ++x) {
                terrain->SetCellFlag(x, z, 1);
                terrain->SetHeight(x, z, static_cast<std::int8_t>((x * 7 + z * 3) % 5));
            }
        }
        for (std::uint32_t i = 0; i < terrain->ChunkCount(); ++i) {
            terrain->SetChunkTexture(static_cast<int>(i), BenchAssets::kTexture);
        }
        // The same chunks for the yardstick.
        for (int cz = 0; cz < terrain->ChunksZ(); ++cz) {
            for (int cx = 0; cx < terrain->ChunksX(); ++cx) {
                // Fresh scratch buffers for each chunk, sized for the largest chunk the terrain
                // code writes.
                std::vector<TerrainVertex> vertices(kTerrainChunkVertices);
                std::vector<std::uint16_t> indices(TerrainChunk::kIndexBytes / 2);
                terrain->WriteChunkVertices(cx, cz, vertices.data());
                const std::uint32_t triangles = terrain->WriteChunkIndices(cx, cz, indices.data());
                // A chunk with no triangles adds no mesh. The static_assert stops the reinterpret
                // between vertex types from compiling if the two sizes ever differ.
                if (triangles != 0) {
                    static_assert(sizeof(TerrainVertex) == sizeof(PlainGl::MeshVertex));
                    plain->AddStaticMesh(reinterpret_cast<const PlainGl::MeshVertex*>(vertices.data()),
                                         static_cast<int>(vertices.size()), indices.data(),
                                         static_cast<int>(triangles * 3));
                }
            }
        }
    }

    void MakeParticles() {
        // Positions spread over 400 x 60 x 400 by steps of 37, 11 and 53; particle 10 sits at
        // (370, 50, 130).
        particles.assign(kParticleCount, Particle{});
        for (int i = 0; i < kParticleCount; ++i) {
            Particle& p = particles[static_cast<std::size_t>(i)];
            p.position[0] = static_cast<float>((i * 37) % 400);
            p.position[1] = static_cast<float>((i * 11) % 60);
            p.position[2] = static_cast<float>((i * 53) % 400);
            p.colour = 0x40FF8040u;
            p.size = 6.0f;
        }
        // The emitter's scale of 6 matches p.size and the half-extent used for the yardstick quads
        // below.
        CRenderParticleSystem* system = device->GetParticleSystem();
        emitter = system->AddEmitter();
        system->SetTexture(device, emitter, -1, BenchAssets::kTexture);
        system->SetMode(emitter, kParticleAdditive);
        system->SetColour(emitter, 0);
        system->SetScale(emitter, 6.0f);
        system->SetParticles(emitter, particles.data(), kParticleStrideWords);
        system->SetParticleCount(emitter, kParticleCount);
        // The quads the particle system writes (it faces them to the camera), for the yardstick.
        device->SetCamera(&camera);
        // The SetCamera just before makes the inverse view follow this camera. Its first two rows
        // give world-space right and up; both are scaled by 6, and up is negated so it points down
        // the screen.
        const Matrix4x4& inverseView = device->GetInverseView();
        const Vec3 right{inverseView.m[0][0] * 6.0f, inverseView.m[0][1] * 6.0f, inverseView.m[0][2] * 6.0f};
        const Vec3 down{-inverseView.m[1][0] * 6.0f, -inverseView.m[1][1] * 6.0f,
                        -inverseView.m[1][2] * 6.0f};
        for (const Particle& p : particles) {
            const float x = p.position[0], y = p.position[1], z = p.position[2];
            // The index base counts within each 1000-vertex batch, because BM_ParticlesPlainGl
            // gives each batch its own vertex pointer. Particle 250 starts at vertex 1000 and so
            // gets base 0. Since 1000 is a multiple of 4, no quad straddles two batches, and bases
            // stay below 1000, within uint16.
            const auto base = static_cast<std::uint16_t>(particleQuads.size() % 1000);
            particleQuads.push_back(
                {x - right.x - down.x, y - right.y - down.y, z - right.z - down.z, p.colour, 0, 0});
            particleQuads.push_back(
                {x + right.x - down.x, y + right.y - down.y, z + right.z - down.z, p.colour, 1, 0});
            particleQuads.push_back(
                {x + right.x + down.x, y + right.y + down.y, z + right.z + down.z, p.colour, 1, 1});
            particleQuads.push_back(
                {x - right.x + down.x, y - right.y + down.y, z - right.z + down.z, p.colour, 0, 1});
            // Two triangles, 0-1-3 and 1-2-3, sharing the diagonal 1-3.
            for (int k : {0, 1, 3, 1, 2, 3}) {
                particleIndices.push_back(static_cast<std::uint16_t>(base + k));
            }
        }
    }

    // The matrix the device draws world geometry with: view × projection.
    Matrix4x4 ViewProjection() const { return MultiplyMatrix(device->GetView(), device->GetProjection()); }

    // Does nothing unless --frames gave a directory. It reads the back buffer, so callers must
    // save before Present.
    void SaveFrame(const char* name) {
        if (frameDir.empty()) {
            return;
        }
        std::vector<std::uint32_t> pixels;
        UINT w = 0, h = 0;
        if (platform::d3d::ReadBackBuffer(d3d, pixels, w, h)) {
            const std::string path = frameDir + "/" + name + ".png";
            platform::d3d::SavePng(path.c_str(), pixels.data(), w, h);
        }
    }
};

// The one scene every benchmark draws with; main opens it before the runs and closes it after
// them.
Scene g_scene;

// The running count of draw calls the GL-backed device has made, read from the backend's stats.
std::uint64_t DrawsSoFar() {
    platform::d3d::GlDeviceStats stats;
    platform::d3d::GetGlDeviceStats(g_scene.d3d, stats);
    return stats.draws;
}

// The frame rate, and for the Direct3D paths (given the draws made before) the draw calls a frame.
void CountFrames(benchmark::State& state, std::uint64_t drawsBefore = ~0ull) {
    // kIsRate divides the iteration count by the measured time, which is wall time because every
    // benchmark uses UseRealTime: 600 frames in 2 s give 300 fps.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The ~0ull default means no baseline, so the plain GL benchmarks report no draws. For the
    // others, 50 frames of 1000 quads at one call each add 50000 draws, or 1000 a frame.
    if (drawsBefore != ~0ull && state.iterations() > 0) {
        state.counters["draws"] =
            static_cast<double>(DrawsSoFar() - drawsBefore) / static_cast<double>(state.iterations());
    }
}

void BM_QuadsThroughLayer(benchmark::State& state) {
    // A pre-transformed vertex in the order of XYZRHW | DIFFUSE | TEX1: screen position and rhw,
    // then colour, then one u, v pair.
    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR color;
        float u, v;
    };
    const int count = static_cast<int>(state.range(0));
    const std::vector<float> rects = Rects(count);
    IDirect3DDevice9* d = g_scene.d3d;
    const std::uint64_t draws = DrawsSoFar();
    for (auto _ : state) {
        // The whole state is set again every frame, so each frame pays for its own state setup.
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        d->BeginScene();
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_ZENABLE, FALSE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // Colour is texture times diffuse, alpha is the texture's alone, and blending is source
        // alpha over the destination.
        d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        d->SetTexture(0, g_scene.texture);
        d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        for (int i = 0; i < count; ++i) {
            const float* r = &rects[4 * static_cast<std::size_t>(i)];
            // Screen-pixel corners at z 0.5 and rhw 1, clockwise from the top-left with u and v
            // running from 0 to 1, drawn as a two-triangle fan.
            const Vertex v[4] = {{r[0], r[1], 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                 {r[0] + r[2], r[1], 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                                 {r[0] + r[2], r[1] + r[3], 0.5f, 1, 0xFFFFFFFFu, 1, 1},
                                 {r[0], r[1] + r[3], 0.5f, 1, 0xFFFFFFFFu, 0, 1}};
            d->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(Vertex));
        }
        d->SetTexture(0, nullptr);
        d->EndScene();
        d->Present(nullptr, nullptr, nullptr, nullptr);
    }
    CountFrames(state, draws);
}

// The yardstick for both quad paths: all count rects go in a single Draw call between Clear and
// Present.
void BM_QuadsPlainGl(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<float> rects = Rects(count);
    for (auto _ : state) {
        g_scene.plain->Clear();
        g_scene.plain->Draw(rects.data(), count);
        g_scene.plain->Present();
    }
    CountFrames(state);
}

// The same rects through the display object, between its BeginFrame and the device's EndFrame.
void BM_EngineQuad2D(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<float> rects = Rects(count);
    AppGraphics* display = g_scene.display;
    const std::uint64_t draws = DrawsSoFar();
    for (auto _ : state) {
        display->BeginFrame(0xFF000000u);
        for (int i = 0; i < count; ++i) {
            const float* r = &rects[4 * static_cast<std::size_t>(i)];
            display->DrawQuad2D(r[0], r[1], r[2], r[3], nullptr, BenchAssets::kTexture, nullptr);
        }
        g_scene.device->EndFrame();
    }
    CountFrames(state, draws);
}

// Game sprites (upright billboards of 32 x 32 texels, the depth batch) spread over the ground.
struct SpriteField {
    // One Sprite object for each position; positions lie on y = 0 over a 480 x 480 square.
    std::vector<std::unique_ptr<Sprite>> sprites;
    std::vector<Vec3> positions;

    explicit SpriteField(int count) {
        for (int i = 0; i < count; ++i) {
            auto sprite = std::make_unique<Sprite>(g_scene.device);
            sprite->SetTexture(BenchAssets::kTexture);
            // The texture split into a 2 x 2 grid with frames cycling 0 to 3; a centre of (16, 16)
            // is the middle of a 32 x 32 frame.
            sprite->SetFrameGrid(2, 2);
            sprite->SetFrame(i % 4);
            sprite->centre = {16, 16, 0};
            sprite->SetRotation({0.0f, 0.0f, 0.0f});
            sprites.push_back(std::move(sprite));
            positions.push_back(
                {static_cast<float>((i * 37) % 480), 0.0f, static_cast<float>((i * 53) % 480)});
        }
    }
    // Sets the camera before any sprite draws; FlushSpriteBatch must come last so the batched
    // sprites are drawn before the caller ends the frame.
    void Draw() {
        g_scene.device->SetCamera(&g_scene.camera);
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            sprites[i]->Draw(positions[i]);
        }
        FlushSpriteBatch(g_scene.device);
    }
};

void BM_EngineSprites(benchmark::State& state) {
    // The field is built before the timed loop, so only drawing is measured.
    SpriteField field(static_cast<int>(state.range(0)));
    const std::uint64_t draws = DrawsSoFar();
    for (auto _ : state) {
        g_scene.display->BeginFrame(0xFF000000u);
        field.Draw();
        g_scene.device->EndFrame();
    }
    CountFrames(state, draws);
}

void BM_EngineTerrain(benchmark::State& state) {
    RenderDevice* device = g_scene.device;
    const std::uint64_t draws = DrawsSoFar();
    for (auto _ : state) {
        g_scene.display->BeginFrame(0xFF000000u);
        device->SetCamera(&g_scene.camera);
        g_scene.terrain->Render();
        device->EndFrame();
    }
    CountFrames(state, draws);
}

void BM_TerrainPlainGl(benchmark::State& state) {
    // Computed once outside the loop. The view is the one last set on the device, and every
    // SetCamera here passes g_scene.camera, which never moves.
    const Matrix4x4 matrix = g_scene.ViewProjection();
    for (auto _ : state) {
        g_scene.plain->Clear(true);
        g_scene.plain->DrawStaticMeshes(&matrix.m[0][0], PlainGl::Blend::Alpha);
        g_scene.plain->Present();
    }
    CountFrames(state);
}

void BM_EngineParticles(benchmark::State& state) {
    RenderDevice* device = g_scene.device;
    CRenderParticleSystem* system = device->GetParticleSystem();
    const std::uint64_t draws = DrawsSoFar();
    for (auto _ : state) {
        g_scene.display->BeginFrame(0xFF000000u);
        device->SetCamera(&g_scene.camera);
        system->Render(device, g_scene.emitter);
        device->EndFrame();
    }
    CountFrames(state, draws);
}

void BM_ParticlesPlainGl(benchmark::State& state) {
    const Matrix4x4 matrix = g_scene.ViewProjection();
    const auto& quads = g_scene.particleQuads;
    const auto& indices = g_scene.particleIndices;
    for (auto _ : state) {
        g_scene.plain->Clear(true);
        // In batches of 250 particles, as the particle system draws them.
        for (std::size_t first = 0; first < quads.size(); first += 1000) {
            // Each batch holds up to 1000 vertices (250 particles) with its own vertex pointer.
            // Its indices start at first / 4 * 6, so the batch at first = 1000 uses indices 1500
            // to 2999, which count from 0 because of base in MakeParticles.
            const std::size_t n = std::min<std::size_t>(1000, quads.size() - first);
            g_scene.plain->DrawStreamedMesh(&matrix.m[0][0], quads.data() + first, static_cast<int>(n),
                                            indices.data() + first / 4 * 6, static_cast<int>(n / 4 * 6),
                                            PlainGl::Blend::Additive);
        }
        g_scene.plain->Present();
    }
    CountFrames(state);
}

// Each quad benchmark runs at 100 and 1000 quads. MeasureProcessCPUTime counts the CPU time of
// every thread, and UseRealTime makes wall time the reported time and the basis of fps.
BENCHMARK(BM_QuadsThroughLayer)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_QuadsPlainGl)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_EngineQuad2D)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_EngineSprites)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
// The terrain and particle scenes have a fixed size, so they take no argument.
BENCHMARK(BM_EngineTerrain)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_TerrainPlainGl)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_EngineParticles)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ParticlesPlainGl)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Frame rates of every repetition of every benchmark, by name ("BM_QuadsPlainGl/100"), from wall-clock
// and from CPU time.
struct Rates {
    // One rate for each repetition, in the order reported; real and cpu are always pushed
    // together, so they have the same length.
    std::vector<double> real, cpu;
};
// Filled by RatioReporter as runs are reported, and read by PrintRatio after every benchmark has
// finished.
std::map<std::string, Rates> g_rates;

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Records the rates first, then passes the runs unchanged to the console output.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregates (mean, median, deviation) come as runs too: only the measured ones count.
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) {
                continue;
            }
            // Builds the key from the function name and the arguments, as "BM_EngineQuad2D/1000",
            // the form PrintRatio looks up.
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) {
                name += "/" + run.run_name.args;
            }
            const double n = static_cast<double>(run.iterations);
            Rates& rates = g_rates[name];
            // Frames per second as iterations over accumulated seconds: 300 iterations in 1.5 s
            // give 200. A zero time records 0 instead of dividing.
            rates.real.push_back(run.real_accumulated_time > 0 ? n / run.real_accumulated_time : 0);
            rates.cpu.push_back(run.cpu_accumulated_time > 0 ? n / run.cpu_accumulated_time : 0);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Sorts a copy. An odd count gives the middle value, and an even count gives the mean of the two
// middle values, so {3, 1, 4, 2} gives 2.5. The vector must not be empty, which PrintRatio checks
// first.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// Prints nothing when either benchmark did not run, such as under a filter. Ratios are ours over
// plain, so above 1 means the path beats plain OpenGL: 240 fps against 300 prints 0.800. A goal of
// 0 prints no goal.
void PrintRatio(const char* what, const std::string& ours, const std::string& plain, double goal) {
    auto a = g_rates.find(ours);
    auto b = g_rates.find(plain);
    if (a == g_rates.end() || b == g_rates.end() || a->second.real.empty() || b->second.real.empty()) {
        return;
    }
    const double real = Median(a->second.real), plainReal = Median(b->second.real);
    const double cpu = Median(a->second.cpu), plainCpu = Median(b->second.cpu);
    std::printf("%-34s %8.1f fps, plain OpenGL %8.1f fps, ratio %.3f (cpu %.3f)", what, real, plainReal,
                plainReal > 0 ? real / plainReal : 0.0, plainCpu > 0 ? cpu / plainCpu : 0.0);
    if (goal > 0) {
        std::printf("  goal %.1f", goal);
    }
    // The run count is that of the first benchmark's repetitions.
    std::printf("  [%zu run%s]\n", a->second.real.size(), a->second.real.size() == 1 ? "" : "s");
}

// Draws one frame of each scene and saves it (--frames=DIR).
void SaveFrames() {
    // Each scene is drawn the same way: BeginFrame, the drawing, then EndScene on the device
    // directly, so the back buffer can be saved before Present.
    Scene& s = g_scene;
    const std::vector<float> rects = Rects(100);
    s.display->BeginFrame(0xFF000000u);
    for (int i = 0; i < 100; ++i) {
        s.display->DrawQuad2D(rects[4 * i], rects[4 * i + 1], 32, 32, nullptr, BenchAssets::kTexture,
                              nullptr);
    }
    s.d3d->EndScene();
    s.SaveFrame("bench_quad2d");
    s.d3d->Present(nullptr, nullptr, nullptr, nullptr);
    s.display->BeginFrame(0xFF000000u);
    // A temporary field of 100 sprites, destroyed after its one frame.
    SpriteField(100).Draw();
    s.d3d->EndScene();
    s.SaveFrame("bench_sprites");
    s.d3d->Present(nullptr, nullptr, nullptr, nullptr);
    s.display->BeginFrame(0xFF000000u);
    s.device->SetCamera(&s.camera);
    s.terrain->Render();
    s.d3d->EndScene();
    s.SaveFrame("bench_terrain");
    s.d3d->Present(nullptr, nullptr, nullptr, nullptr);
    s.display->BeginFrame(0xFF000000u);
    s.device->SetCamera(&s.camera);
    s.device->GetParticleSystem()->Render(s.device, s.emitter);
    s.d3d->EndScene();
    s.SaveFrame("bench_particles");
    s.d3d->Present(nullptr, nullptr, nullptr, nullptr);
    // The plain terrain last, to compare with bench_terrain.
    const Matrix4x4 matrix = s.ViewProjection();
    s.plain->Clear(true);
    s.plain->DrawStaticMeshes(&matrix.m[0][0], PlainGl::Blend::Alpha);
    s.SaveFrame("bench_terrain_plain");
    s.plain->Present();
}

} // namespace

int main(int argc, char** argv) {
    std::string frames;
    for (int i = 1; i < argc; ++i) {
        // Takes --frames=DIR out of argv by shifting later arguments down and revisiting the same
        // index, so benchmark::Initialize sees only the remaining arguments.
        if (std::strncmp(argv[i], "--frames=", 9) == 0) {
            frames = argv[i] + 9;
            for (int j = i; j + 1 < argc; ++j) {
                argv[j] = argv[j + 1];
            }
            --argc;
            --i;
        }
    }
    benchmark::Initialize(&argc, argv);
    // With no DISPLAY set, or if Open fails, the program exits with 1 before any benchmark runs.
    if (!std::getenv("DISPLAY") || !g_scene.Open()) {
        std::fprintf(stderr, "bench_render: needs an X display with OpenGL 3.3\n");
        return 1;
    }
    // Frames are saved from the freshly opened scene, before any timed run.
    if (!frames.empty()) {
        g_scene.frameDir = frames;
        SaveFrames();
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nmedian frame rates (wall clock) and ratios to plain OpenGL (wall clock, cpu time):\n");
    // Every pair at both sizes: the device path has a goal of 0.8 and DrawQuad2D a goal of 0.7,
    // while the sprites are measured against the plain quads of the same count with no goal.
    for (const char* n : {"100", "1000"}) {
        const std::string quads = std::string("BM_QuadsPlainGl/") + n;
        PrintRatio((std::string("device: ") + n + " quads").c_str(), std::string("BM_QuadsThroughLayer/") + n,
                   quads, 0.8);
        PrintRatio((std::string("engine: ") + n + " DrawQuad2D").c_str(), std::string("BM_EngineQuad2D/") + n,
                   quads, 0.7);
        PrintRatio((std::string("engine: ") + n + " batched sprites").c_str(),
                   std::string("BM_EngineSprites/") + n, quads, 0);
    }
    PrintRatio("engine: 128 x 128 terrain", "BM_EngineTerrain", "BM_TerrainPlainGl", 0);
    PrintRatio("engine: 4000 particles", "BM_EngineParticles", "BM_ParticlesPlainGl", 0);
    // The scene is closed before benchmark::Shutdown.
    g_scene.Close();
    benchmark::Shutdown();
    return 0;
}
