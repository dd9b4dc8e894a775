// N textured pre-transformed quads a frame, each its own draw call (as the menus and the display
// object draw them): through the Direct3D layer on its OpenGL backend, and by plain OpenGL into
// the same back buffer. Prints the frame rates and their ratio for each N.
#include "platform/d3d/d3d9.h"
#include "platform/d3d/d3d_backend.h"
#include "platform/d3d/gl_reference.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

// The field order must match D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1: a pre-transformed
// position with rhw, then the colour, then one uv pair.
struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

// Rects subtracts 32 from these sizes so that every 32-pixel quad stays inside the back buffer.
constexpr UINT kWidth = 640, kHeight = 480;

// One device and one texture are shared by both benchmarks. main opens them before any run and
// closes them after all runs.
struct Scene {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DTexture9* texture = nullptr;

    bool Open() {
        // The OpenGL backend has to be selected before Direct3DCreate9 creates the factory.
        platform::d3d::SetBackend(platform::d3d::Backend::OpenGL);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!d3d) {
            return false;
        }
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = kWidth;
        p.BackBufferHeight = kHeight;
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        // Immediate presentation stops Present from waiting for vertical sync, so the frame rate
        // follows the drawing cost.
        p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p,
                                     &device))) {
            return false;
        }
        device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        D3DLOCKED_RECT r;
        texture->LockRect(0, &r, nullptr, 0);
        for (int y = 0; y < 64; ++y) {
            // Rows are found by stepping Pitch bytes, because Pitch may be larger than 64 * 4.
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(r.pBits) + y * r.Pitch);
            for (int x = 0; x < 64; ++x) {
                // (x + y) & 8 switches every 8 pixels along the diagonals, which gives stripes of
                // white and blue-grey.
                row[x] = ((x + y) & 8) ? 0xFFFFFFFFu : 0xFF4080C0u;
            }
        }
        texture->UnlockRect(0);
        return true;
    }
    void Close() {
        // The objects are released in the reverse order of their creation.
        SafeRelease(texture);
        SafeRelease(device);
        SafeRelease(d3d);
    }
};

Scene g_scene;
// Frame rates are keyed by quad count and filled in by RatioReporter as runs finish.
std::map<int, double> g_layerFps, g_plainFps;

// Each quad takes four floats: x, y, width and height. The multipliers 37 and 53 spread the quads
// out; for i = 20, x = 740 % 608 = 132 and y = 1060 % 448 = 164.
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

void BM_QuadsThroughLayer(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<float> rects = Rects(count);
    IDirect3DDevice9* d = g_scene.device;
    for (auto _ : state) {
        // All render state is set again inside every timed frame, so its cost counts toward the
        // layer's rate.
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        d->BeginScene();
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_ZENABLE, FALSE);
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        d->SetTexture(0, g_scene.texture);
        d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        for (int i = 0; i < count; ++i) {
            const float* r = &rects[4 * static_cast<std::size_t>(i)];
            // The corners go clockwise from the top left, with uv running from 0 to 1, so each fan
            // of two triangles shows the whole texture.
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
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_QuadsPlainGl(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<float> rects = Rects(count);
    // The plain OpenGL path is built from the same device, so it draws into the same back buffer.
    std::unique_ptr<platform::d3d::PlainGlQuads> plain = platform::d3d::CreatePlainGlQuads(g_scene.device);
    if (!plain) {
        state.SkipWithError("no OpenGL device");
        return;
    }
    for (auto _ : state) {
        plain->Clear();
        plain->Draw(rects.data(), count);
        plain->Present();
    }
    // kIsRate divides the iteration count by the elapsed time, which gives frames per second.
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Keeps the frame rates for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto fps = run.counters.find("fps");
            // A run that was skipped with an error still reaches here, so it is left out of the
            // ratio.
            if (fps == run.counters.end() || run.error_occurred) {
                continue;
            }
            const std::string name = run.benchmark_name();
            // Names look like BM_QuadsPlainGl/100/real_time. atoi stops at the second '/', which
            // leaves the 100.
            const int n = std::atoi(name.substr(name.find('/') + 1).c_str());
            (name.find("Layer") != std::string::npos ? g_layerFps : g_plainFps)[n] = fps->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Real time is used because waiting on the GPU does not show up in CPU time.
BENCHMARK(BM_QuadsThroughLayer)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QuadsPlainGl)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Initialize runs first so that it removes benchmark flags from argv. The scene is opened only
    // when an X display is named.
    benchmark::Initialize(&argc, argv);
    if (!std::getenv("DISPLAY") || !g_scene.Open()) {
        std::fprintf(stderr, "bench_render: needs an X display with OpenGL 3.3\n");
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [n, layer] : g_layerFps) {
        auto plain = g_plainFps.find(n);
        // A ratio is printed only for a count that has both results and a plain rate above zero. A
        // ratio below 1 means the layer is slower.
        if (plain != g_plainFps.end() && plain->second > 0) {
            std::printf("%d quads: layer %.1f fps, plain OpenGL %.1f fps, ratio %.3f\n", n, layer,
                        plain->second, layer / plain->second);
        }
    }
    g_scene.Close();
    benchmark::Shutdown();
    return 0;
}
