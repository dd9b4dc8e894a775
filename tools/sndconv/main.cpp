// sndconv: makes the data of sound entries from WAV files, for the archive writer's manifests.
//
//   sndconv samp [--8bit] in.wav out.samp     sample entry ('SAMP'): header and mono PCM
//   sndconv music [--quality q] in.wav out.ogg music entry ('MP3'): an Ogg Vorbis file
//
// With --manifest FILE --name NAME the entry's line ("out NAME TYPE", the output's path relative
// to the manifest's folder) is appended to an archive manifest fragment, for a content manifest
// to include.
//
// Exit code 0 on success, 1 on a conversion failure, 2 on a usage error.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/sndconv/sample_encoder.h"
#include "tools/sndconv/vorbis_encoder.h"
#include "tools/sndconv/wav_file.h"

namespace {

int Usage() {
    std::fputs("usage: sndconv samp [--8bit] in.wav out.samp [--manifest FILE --name NAME]\n"
               "       sndconv music [--quality q] in.wav out.ogg [--manifest FILE --name NAME]\n",
               stderr);
    return 2;
}

int Fail(const std::string& what, const std::string& path) {
    std::fprintf(stderr, "sndconv: %s: %s\n", path.c_str(), what.c_str());
    return 1;
}

// Appends the entry's manifest line; tokens are quoted so names and paths may hold blanks.
bool AppendManifestLine(const std::string& manifest, const std::string& output, const std::string& name,
                        const char* type) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::absolute(manifest).parent_path();
    const std::string source = fs::absolute(output).lexically_relative(folder).generic_string();
    std::ofstream out(manifest, std::ios::app);
    out << '"' << source << "\" \"" << name << "\" " << type << "\n";
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Usage();
    }
    const std::string mode = argv[1];
    bool eightBit = false;
    float quality = 0.4f;
    std::string manifest;
    std::string name;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--8bit" && mode == "samp") {
            eightBit = true;
        } else if (arg == "--quality" && mode == "music" && i + 1 < argc) {
            const char* text = argv[++i];
            const char* end = text + std::strlen(text);
            const auto [ptr, ec] = std::from_chars(text, end, quality);
            if (ec != std::errc() || ptr != end || quality < -0.1f || quality > 1.0f) {
                return Usage();
            }
        } else if (arg == "--manifest" && i + 1 < argc) {
            manifest = argv[++i];
        } else if (arg == "--name" && i + 1 < argc) {
            name = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
        } else {
            files.push_back(arg);
        }
    }
    if ((mode != "samp" && mode != "music") || files.size() != 2 || manifest.empty() != name.empty() ||
        name.find('"') != std::string::npos) {
        return Usage();
    }
    sndconv::WavData wav;
    std::string error;
    if (!sndconv::ReadWavFile(files[0], &wav, &error)) {
        return Fail(error, files[0]);
    }
    std::vector<std::uint8_t> out;
    if (mode == "samp" && wav.Frames() > 0xFFFFFFFFu) {
        return Fail("too long for a sample entry (its count has 32 bits)", files[0]);
    }
    if (mode == "samp") {
        out = sndconv::MakeSampleEntry(wav, eightBit ? sound::kSample8Bit : sound::kSample16Bit);
    } else if (!sndconv::EncodeOggVorbis(wav, quality, &out, &error)) {
        return Fail(error, files[0]);
    }
    if (!sndconv::WriteWholeFile(files[1], out)) {
        return Fail("cannot write the file", files[1]);
    }
    if (!manifest.empty() && !AppendManifestLine(manifest, files[1], name, mode == "samp" ? "SAMP" : "MP3")) {
        return Fail("cannot append to the manifest", manifest);
    }
    return 0;
}
