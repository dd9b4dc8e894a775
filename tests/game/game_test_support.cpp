/*
 * Gives each game test a private working folder and file and XML helpers. TempFolder makes a
 * unique folder, makes it the current directory and resets the trace outputs and patterns; its
 * destructor switches back to the previous folder and deletes its own. DemoBuildTest holds one
 * such folder and opens the asset archives from KB_BIN_DIR around each test.
 */
#include "game_test_support.h"

#include "core/asset.h"
#include "core/trace.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace gametest {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kb-game-XXXXXX").string();
    // mkdtemp rewrites the trailing X's in place, so the pattern is copied into a writable,
    // NUL-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    const char* made = mkdtemp(buffer.data());
    EXPECT_NE(made, nullptr);
    // If mkdtemp fails the test is marked failed but carries on, and "." stands in as the folder.
    path_ = made != nullptr ? made : ".";
    // Saved before the directory changes, so the destructor can go back to it.
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
    core::debug::CloseTraceOutputs();
    core::debug::ClearTracePatterns();
}

TempFolder::~TempFolder() {
    core::debug::AddTracePattern("#*", false, 0);
    core::debug::CloseTraceOutputs();
    std::filesystem::current_path(previous_);
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string TempFolder::TraceText() const {
    core::debug::CloseTraceOutputs();
    const std::vector<std::uint8_t> bytes = ReadBytes(File("trace.log"));
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened gives an empty vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

xmlDocPtr ParseXml(const std::string& text) {
    // "test.xml" only names the buffer in libxml's messages.
    return xmlReadMemory(text.data(), static_cast<int>(text.size()), "test.xml", nullptr, 0);
}

void DemoBuildTest::SetUp() {
    const char* bin = std::getenv("KB_BIN_DIR");
    if (bin == nullptr) {
        GTEST_SKIP() << "needs KB_BIN_DIR";
    }
    bin_ = bin;
    // Opens every .ast archive in the build folder.
    core::AssetSystemInit("kestrabol", (bin_ + "/*.ast").c_str(), 0, 0, 0);
}

void DemoBuildTest::TearDown() {
    core::AssetSystemShutdown();
}

} // namespace gametest
