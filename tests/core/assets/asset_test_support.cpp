/*
 * Helpers for the asset tests. TempWorkDir makes a fresh temporary folder the current directory
 * for one test and resets the trace state, so relative paths resolve inside it; it restores the
 * previous directory and deletes the folder on destruction. The byte helpers build test payloads
 * and read or write whole files. Plain and WriteArchive turn those payloads into archive entries
 * written through the writer library, and a refused entry fails the running test.
 */
#include "asset_test_support.h"

#include "core/trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace assettest {

TempWorkDir::TempWorkDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kb-assets-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX suffix in place, so it needs a writable, zero-terminated copy
    // rather than the string's own buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    const char* made = mkdtemp(buffer.data());
    EXPECT_NE(made, nullptr);
    path_ = made != nullptr ? made : ".";
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
    // Closing outputs and clearing patterns here means no trace state from an earlier test carries
    // into this one.
    core::debug::CloseTraceOutputs();
    core::debug::ClearTracePatterns();
}

TempWorkDir::~TempWorkDir() {
    core::debug::AddTracePattern("#*", false, 0);
    core::debug::CloseTraceOutputs();
    // The directory is restored before the folder is removed, and the error_code overload keeps a
    // removal failure from throwing out of the destructor.
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempWorkDir::TraceText() const {
    // Closing the outputs flushes pending trace text to the file before it is read; a missing file
    // reads as an empty string.
    core::debug::CloseTraceOutputs();
    const std::vector<std::uint8_t> bytes = ReadFileBytes(File("trace.log"));
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> Noise(std::size_t size, std::uint32_t seed) {
    std::vector<std::uint8_t> out(size);
    // Xorshift steps with shifts 13, 17 and 5; seed 0 starts at state 1 rather than 0, which would
    // stay 0. Each byte is the top 8 bits after one step, so the same size and seed repeat the
    // same bytes.
    std::uint32_t x = seed * 2654435761u + 1u;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return out;
}

std::vector<std::uint8_t> Repetitive(std::size_t size) {
    static const char kWords[] = "the craft slides over the tiles, coins and crates; ";
    std::vector<std::uint8_t> out(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Subtracting 1 drops the terminating zero so it is never emitted; i*7/5 walks the phrase
        // unevenly, e.g. i = 0..5 gives indexes 0, 1, 2, 4, 5, 7.
        out[i] = static_cast<std::uint8_t>(kWords[(i * 7 / 5) % (sizeof(kWords) - 1)]);
    }
    return out;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file yields an empty vector rather than an error.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    // The error_code overload returns false instead of throwing when the path can't be checked.
    return std::filesystem::exists(path, ec);
}

tools::AstEntrySource Plain(const std::string& name, std::uint32_t type, std::vector<std::uint8_t> data) {
    tools::AstEntrySource e;
    e.name = name;
    e.guid = tools::GuidFromName(name);
    e.type = type;
    e.data = std::move(data);
    return e;
}

tools::AstEntrySource Plain(const core::Guid& guid, std::uint32_t type, std::vector<std::uint8_t> data) {
    tools::AstEntrySource e;
    e.guid = guid;
    e.type = type;
    e.data = std::move(data);
    return e;
}

void WriteArchive(const std::string& path, const tools::AstWriteOptions& options,
                  std::vector<tools::AstEntrySource> entries) {
    tools::AstWriter writer(options);
    std::string error;
    for (auto& e : entries) {
        // ASSERT_* in a void helper only returns from this helper, so the calling test keeps
        // running after a failure.
        ASSERT_TRUE(writer.Add(std::move(e), &error)) << error;
    }
    ASSERT_TRUE(writer.WriteFile(path, &error)) << error;
}

std::string TraceGuid(const core::Guid& guid) {
    char text[64];
    // The first word is padded to eight hex digits and the rest are not: words 1, 2, 3, 0xabc give
    // "00000001.2.3.abc".
    std::snprintf(text, sizeof(text), "%08x.%x.%x.%x", guid.w[0], guid.w[1], guid.w[2], guid.w[3]);
    return text;
}

} // namespace assettest
