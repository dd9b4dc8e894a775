#pragma once
// Shared helpers of the game tests: a private working folder with the "#err" trace captured,
// files as bytes, and XML documents parsed from text.

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gametest {

// A fresh folder under the system's temporary folder, made the current directory, with every
// trace id switched on into its "trace.log"; all of it undone on destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Everything traced so far (closes the trace files to flush them).
    std::string TraceText() const;

private:
    std::string path_;
    std::string previous_;
};

// The demo as built beside the game (KB_BIN_DIR), its archives open for the test, in a private
// folder; skipped without it.
class DemoBuildTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TempFolder folder_;
    std::string bin_;
};

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Parses XML text; null when it is not well formed. The caller (or the database it is given to)
// frees it.
xmlDocPtr ParseXml(const std::string& text);

} // namespace gametest
