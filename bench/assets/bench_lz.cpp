// Decoding speed of the archive's LZ against zlib's inflate and a plain memcpy, on the same
// game-like data (text with repeats and a share of noise). After the run the ratios of the
// three are printed.

#include "core/lz_unpack.h"
#include "tools/lib/lz_pack.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The 1 MiB of input is built once from a fixed-seed linear congruential generator, so every run
// decodes the same bytes. Each step appends one of four XML fragments and three decimal digits.
// Roughly one step in eight, when bits 8 to 10 of the state are zero, also adds 24 bytes of raw
// state as noise.
const Bytes& Source() {
    static const Bytes data = [] {
        Bytes out;
        const char* words[] = {"<object type=\"crate\" x=\"", "\" z=\"", "\" texture=\"tex/crate#\"/>\n",
                               "<renderer name=\"animatedSprite\" type=\"normal\"/>\n"};
        std::uint32_t x = 12345;
        while (out.size() < (1u << 20)) {
            x = x * 1103515245u + 12345u;
            // Higher bits pick the fragment because the low bits of this generator cycle quickly.
            const char* w = words[(x >> 16) % 4];
            out.insert(out.end(), w, w + std::strlen(w));
            for (int i = 0; i < 3; ++i) {
                x = x * 1103515245u + 12345u;
                out.push_back(static_cast<std::uint8_t>('0' + (x >> 24) % 10));
            }
            if ((x >> 8) % 8 == 0) {
                for (int i = 0; i < 24; ++i) {
                    x = x * 1103515245u + 12345u;
                    out.push_back(static_cast<std::uint8_t>(x >> 24));
                }
            }
        }
        // This trims the last step's overshoot to exactly 1,048,576 bytes.
        out.resize(1u << 20);
        return out;
    }();
    return data;
}

const Bytes& LzBlob() {
    static const Bytes blob = tools::PackBlob(Source().data(), Source().size(), tools::AstPacking::Lz);
    return blob;
}

const Bytes& ZlibStream() {
    static const Bytes stream = [] {
        // compressBound gives the worst-case size; compress2 rewrites size to the bytes it
        // produced, and resize trims to that.
        uLongf size = compressBound(static_cast<uLong>(Source().size()));
        Bytes out(size);
        compress2(out.data(), &size, Source().data(), static_cast<uLong>(Source().size()),
                  Z_DEFAULT_COMPRESSION);
        out.resize(size);
        return out;
    }();
    return stream;
}

void BM_DecodeOurLz(benchmark::State& state) {
    // The output buffer is allocated once, outside the timed loop, so only decoding is measured.
    Bytes out(Source().size());
    for (auto _ : state) {
        const std::int64_t n = core::AssetUnpackLz(LzBlob().data(), LzBlob().size(), out.data(), out.size());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    // Bytes processed counts decoded bytes, which makes the throughput of the three benchmarks
    // comparable.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
    // The check runs after the loop, on the last iteration's output.
    if (out != Source()) {
        state.SkipWithError("LZ output differs");
    }
}
BENCHMARK(BM_DecodeOurLz);

void BM_DecodeZlibInflate(benchmark::State& state) {
    Bytes out(Source().size());
    for (auto _ : state) {
        // size is reset each iteration because uncompress overwrites it with the length it
        // produced.
        uLongf size = static_cast<uLongf>(out.size());
        const int rc =
            uncompress(out.data(), &size, ZlibStream().data(), static_cast<uLong>(ZlibStream().size()));
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
    if (out != Source()) {
        state.SkipWithError("inflate output differs");
    }
}
BENCHMARK(BM_DecodeZlibInflate);

void BM_Memcpy(benchmark::State& state) {
    Bytes out(Source().size());
    for (auto _ : state) {
        std::memcpy(out.data(), Source().data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_Memcpy);

// Keeps each benchmark's time per iteration for the closing comparison.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Failed or skipped runs are not stored, so Time returns 0 for them and the ratio line
            // is skipped.
            if (!run.error_occurred && run.iterations > 0) {
                // This is the time per iteration in the run's unit. All three share the default
                // unit, so it cancels in the ratios.
                seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Time(const std::string& name) const {
        auto it = seconds_.find(name);
        return it != seconds_.end() ? it->second : 0.0;
    }

private:
    std::map<std::string, double> seconds_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double lz = reporter.Time("BM_DecodeOurLz");
    const double inflate = reporter.Time("BM_DecodeZlibInflate");
    const double copy = reporter.Time("BM_Memcpy");
    // Calling Source, LzBlob and ZlibStream here builds any data that filtered benchmarks never
    // built. The percentages are compressed size over 1 MiB times 100.
    std::printf("\nsizes: data %zu, our LZ %zu (%.1f%%), zlib %zu (%.1f%%)\n", Source().size(),
                LzBlob().size(), 100.0 * LzBlob().size() / Source().size(), ZlibStream().size(),
                100.0 * ZlibStream().size() / Source().size());
    // The ratios are printed only when all three benchmarks ran without error.
    if (lz > 0 && inflate > 0 && copy > 0) {
        std::printf(
            "decode time ratios: our LZ / memcpy %.2f, inflate / memcpy %.2f, inflate / our LZ %.2f\n",
            lz / copy, inflate / copy, inflate / lz);
    }
    benchmark::Shutdown();
    return 0;
}
