// Writes the seed corpus of one of the content tool fuzzers:
//
//   fuzz_tools_seed_gen map CORPUS_DIR LEVELS_DIR      the demo's maps, one of them with its
//       tileset and object types after it (as fuzz_tiled_map splits its input), and a small map
//       with what the demo maps leave out (groups, an embedded tileset, tile objects, properties)
//   fuzz_tools_seed_gen particles CORPUS_DIR EXAMPLES_DIR   the example effects as text and as
//       compiled entries, and a text with every term and property
//   fuzz_tools_seed_gen wav CORPUS_DIR      WAV files of every sample format sndconv reads, the
//       extensible layout, odd-sized and unknown chunks and a data chunk left open

#include "tools/partc/part_compiler.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A failed open is reported on stderr; after a successful open fclose is always reached, and its
// result is combined so a delayed write error also fails.
bool Write(const fs::path& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "fuzz_tools_seed_gen: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool WriteText(const fs::path& path, const std::string& text) {
    return Write(path, Bytes(text.begin(), text.end()));
}

std::string ReadText(const fs::path& path) {
    // A file that can't be opened reads as an empty string rather than an error, so a missing
    // source still yields a seed, empty or shortened.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The inline tileset starts at gid 100, so 100 in the height layer is its tile 0 (height -128) and
// 101 in the walls layer its tile 1; 2147483649 has the high bit set over gid 1.
const char* const kSmallMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" width="3" height="2" tilewidth="16" tileheight="16" infinite="0">
 <properties><property name="height" type="int" value="1"/></properties>
 <tileset firstgid="1" source="terrain.tsx"/>
 <tileset firstgid="100" name="inline" tilewidth="16" tileheight="16">
  <tile id="0"><properties><property name="height" type="int" value="-128"/></properties></tile>
  <tile id="1"><properties><property name="wallStyle" type="int" value="3"/></properties></tile>
 </tileset>
 <group id="9" name="all">
  <layer id="1" name="ground" width="3" height="2"><data encoding="csv">
1,2,3,
2147483649,0,1
</data></layer>
  <layer id="2" name="height" width="3" height="2"><data encoding="csv">100,0,0,0,0,100</data></layer>
  <layer id="3" name="walls" width="3" height="2"><data encoding="csv">0,101,101,0,0,0</data></layer>
  <imagelayer id="4" name="art"/>
 </group>
 <objectgroup id="5" name="things">
  <object id="1" class="Start" x="8" y="8"><point/></object>
  <object id="2" type="Coin" gid="3" x="16" y="32" width="16" height="16"/>
  <object id="3" x="40.5" y="0.25" width="4" height="4">
   <properties>
    <property name="editorID" type="int" value="200"/>
    <property name="variant" type="int" value="+7"/>
    <property name="shapeType" type="int" value="9"/>
   </properties>
  </object>
 </objectgroup>
</map>
)";

bool WriteMaps(const fs::path& dir, const fs::path& levels) {
    bool ok = true;
    std::error_code ec;
    // The error_code overload ends the loop with ec set instead of throwing when the folder is
    // missing; the other seeds are still written and the call then returns false.
    for (const fs::directory_entry& entry : fs::directory_iterator(levels, ec)) {
        if (entry.path().extension() == ".tmx") {
            ok = WriteText(dir / entry.path().filename(), ReadText(entry.path())) && ok;
        }
    }
    // Level, tileset and object types are joined in that order with this separator line between
    // them.
    const std::string split = "\n--8<--\n";
    ok = WriteText(dir / "with-tileset-and-types.tmx", ReadText(levels / "Level001.tmx") + split +
                                                           ReadText(levels / "terrain.tsx") + split +
                                                           ReadText(levels / "objecttypes.xml")) &&
         ok;
    ok = WriteText(dir / "small.tmx", kSmallMap) && ok;
    return ok && !ec;
}

const char* const kEveryTerm = R"(# every term and property
emitter
  mode blend
  screen-constant
  drift-offset
  marked
  gravity on
  texture 0 0000abcd-00000000-00000000-00000001
  texture 1 name:fx/spark#
  texture2 0 1-2-3-4
  limit 400
  lifetime 0.5 + random(0, 0.25)
  rate clock2(50, 10) + linear(20, 5)
  max-live min(10, 5, 40)
  offset.x sine(4, 0, 6.283)
  offset.y power(2, 0.5)
  offset.z zero
  speed.x max(-20, 10, 0)
  speed.y +3e1
  speed.z -1.5e-1
  age random(0, 0.1)
  size linear(4, 8)
  alpha linear(1, -2)
  red 1
  green 0.5
  blue random(0, 1)
  acceleration -5
  drift.x 0.5
  drift.y sine(1, 0, 10)
  drift.z 0
  texture-index linear(0, 10)
end
emitter
  mode additive
  lifetime 2
  rate 1e3
end
)";

bool WriteParticles(const fs::path& dir, const fs::path& examples) {
    bool ok = true;
    std::error_code ec;
    // kEveryTerm always comes first, so it becomes effect-0; the example files follow in directory
    // order, which the filesystem decides.
    std::vector<std::string> texts = {kEveryTerm};
    for (const fs::directory_entry& entry : fs::directory_iterator(examples, ec)) {
        if (entry.path().extension() == ".ptxt") {
            texts.push_back(ReadText(entry.path()));
        }
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ok = WriteText(dir / ("effect-" + std::to_string(i) + ".ptxt"), texts[i]) && ok;
        Bytes data;
        std::string error;
        // A text that fails to compile keeps its .ptxt seed, is reported with its index and marks
        // the run failed, but gets no .part file.
        if (!tools::partc::CompilePartText(texts[i], data, error)) {
            std::fprintf(stderr, "fuzz_tools_seed_gen: effect %zu: %s\n", i, error.c_str());
            ok = false;
            continue;
        }
        ok = Write(dir / ("effect-" + std::to_string(i) + ".part"), data) && ok;
    }
    return ok && !ec;
}

// Writes the low byte first whatever the host order: 0x1234 becomes 0x34, 0x12.
void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(Bytes& out, std::uint32_t v) {
    // Low half first, so 0x12345678 comes out as 78 56 34 12.
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The size field is passed apart from the body so a seed can claim a size the body doesn't have.
// An odd body gets one pad byte the size doesn't count: the 5-byte LIST chunk takes 4 + 4 + 5 + 1
// = 14 bytes.
void Chunk(Bytes& out, const char* id, const Bytes& body, std::uint32_t size) {
    out.insert(out.end(), id, id + 4);
    Put32(out, size);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2 != 0) {
        out.push_back(0);
    }
}

// A RIFF WAVE file: fmt chunk (extensible: 40 bytes with the sub-format), optional extra chunk,
// data chunk (its size field `dataSize` or the body's size).
Bytes Wav(std::uint16_t format, int channels, int bits, std::uint32_t rate, const Bytes& pcm, bool extensible,
          bool extraChunk, std::uint32_t dataSize) {
    Bytes fmt;
    // 0xFFFE selects the extensible layout; the real format code then moves into the sub-format
    // further down.
    Put16(fmt, extensible ? 0xFFFE : format);
    Put16(fmt, static_cast<std::uint32_t>(channels));
    Put32(fmt, rate);
    // Block align is channels * bits / 8 in integer arithmetic, and the byte rate is rate times
    // that: 16-bit stereo at 22050 gives 4 and 88200, while the 4-bit mono seed gives 0 for both.
    Put32(fmt, rate * static_cast<std::uint32_t>(channels * bits / 8));
    Put16(fmt, static_cast<std::uint32_t>(channels * bits / 8));
    Put16(fmt, static_cast<std::uint32_t>(bits));
    if (extensible) {
        // The 22-byte extension holds valid bits, a 32-bit word chosen by channel count and a
        // 16-byte sub-format whose first two bytes are the format code, growing the fmt body from
        // 16 to 40 bytes.
        Put16(fmt, 22);
        Put16(fmt, static_cast<std::uint32_t>(bits));
        Put32(fmt, channels == 1 ? 4 : 3);
        Put16(fmt, format);
        const std::uint8_t rest[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), rest, rest + 14);
    }
    Bytes body = {'W', 'A', 'V', 'E'};
    Chunk(body, "fmt ", fmt, static_cast<std::uint32_t>(fmt.size()));
    if (extraChunk) {
        Chunk(body, "LIST", {'I', 'N', 'F', 'O', 'x'}, 5);
    }
    // A dataSize of 0 means the body's true size, so no seed declares an empty data chunk;
    // 0xFFFFFFFF claims far more than the 96 bytes that follow.
    Chunk(body, "data", pcm, dataSize != 0 ? dataSize : static_cast<std::uint32_t>(pcm.size()));
    Bytes out = {'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after its own field: "WAVE" plus every chunk with its header
    // and pad byte.
    Put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool WriteWavs(const fs::path& dir) {
    Bytes ramp;
    // 96 bytes split into whole frames for every PCM seed: 96 at 8-bit mono, 24 at 16-bit stereo,
    // 32 at 24-bit mono, 12 at 32-bit stereo.
    for (int i = 0; i < 96; ++i) {
        ramp.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    }
    Bytes floats;
    // Six floats make 24 bytes, six mono frames or three stereo ones; 1.5 lies outside -1 to 1,
    // and Put32 keeps the bit patterns little-endian.
    for (float v : {0.0f, 0.5f, -1.0f, 1.5f, -0.25f, 1e-30f}) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        Put32(floats, bits);
    }
    // The six-channel seed's 13 bytes are two 6-byte frames and one leftover byte, and being odd
    // the data chunk also gets a pad byte.
    const struct {
        const char* name;
        Bytes bytes;
    } seeds[] = {
        {"pcm8-mono.wav", Wav(1, 1, 8, 8000, ramp, false, false, 0)},
        {"pcm16-stereo.wav", Wav(1, 2, 16, 22050, ramp, false, false, 0)},
        {"pcm24-mono.wav", Wav(1, 1, 24, 44100, ramp, false, true, 0)},
        {"pcm32-stereo.wav", Wav(1, 2, 32, 48000, ramp, false, false, 0)},
        {"float32-mono.wav", Wav(3, 1, 32, 11025, floats, false, false, 0)},
        {"pcm16-extensible.wav", Wav(1, 1, 16, 16000, ramp, true, false, 0)},
        {"float32-extensible.wav", Wav(3, 2, 32, 96000, floats, true, true, 0)},
        {"pcm16-data-open.wav", Wav(1, 1, 16, 8000, ramp, false, false, 0xFFFFFFFF)},
        {"pcm8-six-channels-odd.wav",
         Wav(1, 6, 8, 8000, Bytes(ramp.begin(), ramp.begin() + 13), false, true, 0)},
        {"adpcm.wav", Wav(2, 1, 4, 8000, ramp, false, false, 0)},
    };
    bool ok = true;
    for (const auto& seed : seeds) {
        ok = Write(dir / seed.name, seed.bytes) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // argv[1] is read only when at least three arguments exist; map and particles need a source
    // folder as a fourth, and wav takes exactly three.
    const std::string kind = argc >= 3 ? argv[1] : "";
    bool ok = false;
    if (kind == "map" && argc == 4) {
        ok = WriteMaps(argv[2], argv[3]);
    } else if (kind == "particles" && argc == 4) {
        ok = WriteParticles(argv[2], argv[3]);
    } else if (kind == "wav" && argc == 3) {
        ok = WriteWavs(argv[2]);
    } else {
        std::fprintf(stderr, "usage: fuzz_tools_seed_gen map|particles|wav CORPUS_DIR [SOURCE_DIR]\n");
        return 2;
    }
    // Returns 1 when any seed failed to be written or compiled, 0 when all succeeded.
    return ok ? 0 : 1;
}
