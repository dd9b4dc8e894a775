// Directory search, the executable's path and the one path mapping.

#include "platform/sys/find_file.h"
#include "platform/sys/module_path.h"
#include "platform/sys/path_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each test gets a fresh folder under the system temp directory, holding a "levels" subfolder and
// five files of four bytes each. TearDown deletes the whole tree, so no result depends on an
// earlier test.
class FindFile : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the name stops two test processes running at once from sharing, or
        // deleting, each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("kb_find_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "levels");
        // The names differ in case, add a trailing ".bak" or consist of the extension alone, so
        // each pattern test shows what it leaves out as well as what it finds.
        for (const char* name : {"b.ast", "A.AST", "c.ast.bak", "menu.xml", ".ast"}) {
            std::ofstream(folder_ / name) << "1234";
        }
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The names found for a pattern written the game's way, below the test folder.
    std::vector<std::string> Find(const std::string& pattern) {
        // The pattern is joined with a backslash, the Windows separator, so the search has to
        // accept paths written that way.
        std::string windowsPath = folder_.string() + "\\" + pattern;
        std::vector<std::string> names;
        WIN32_FIND_DATAA data{};
        // An invalid handle means nothing matched. The loop and FindClose are then skipped and the
        // list stays empty.
        HANDLE search = FindFirstFileA(windowsPath.c_str(), &data);
        if (search == INVALID_HANDLE_VALUE) {
            return names;
        }
        // A do-while, because FindFirstFileA has already filled data with the first match.
        do {
            names.emplace_back(data.cFileName);
        } while (FindNextFileA(search, &data));
        FindClose(search);
        return names;
    }

    std::filesystem::path folder_;
};

TEST_F(FindFile, PatternMatchesWithoutCaseInByteOrder) {
    // Matching ignores case, but the order does not: by byte value '.' (0x2E) comes before 'A'
    // (0x41), and 'A' comes before 'b' (0x62). "*" may match nothing, which lets ".ast" in, while
    // "c.ast.bak" fails because ".ast" must end the name.
    EXPECT_EQ(Find("*.ast"), (std::vector<std::string>{".ast", "A.AST", "b.ast"}));
}

TEST_F(FindFile, QuestionMarkIsOneCharacterAndNamesCanBeExact) {
    // "?" needs exactly one character, so ".ast", with none before the dot, drops out.
    EXPECT_EQ(Find("?.ast"), (std::vector<std::string>{"A.AST", "b.ast"}));
    EXPECT_EQ(Find("MENU.XML"), (std::vector<std::string>{"menu.xml"}));
}

TEST_F(FindFile, FoldersAreMarkedAndNothingFoundIsInvalid) {
    WIN32_FIND_DATAA data{};
    const std::string levels = folder_.string() + "\\lev*";
    HANDLE search = FindFirstFileA(levels.c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(search);
    // A pattern with no match and a folder that does not exist both give INVALID_HANDLE_VALUE.
    EXPECT_EQ(FindFirstFileA((folder_.string() + "\\*.lvl").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(FindFirstFileA((folder_.string() + "\\missing\\*").c_str(), &data), INVALID_HANDLE_VALUE);
}

TEST_F(FindFile, SizesAreReported) {
    WIN32_FIND_DATAA data{};
    HANDLE search = FindFirstFileA((folder_.string() + "\\menu.xml").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // These are the four bytes "1234" that SetUp wrote to every file.
    EXPECT_EQ(data.nFileSizeLow, 4u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    FindClose(search);
}

// "*x" against "xxx" and "a*b*c" against "aXXbYYc" need the matcher to try later positions for
// what follows a star. "A?C" against "abc" shows that case is ignored.
TEST(Wildcards, MatchLikeTheSystem) {
    struct {
        const char* pattern;
        const char* name;
        bool match;
    } const cases[] = {
        {"*", "", true},
        {"*.ast", "x.ast", true},
        {"*.ast", "x.asty", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"??", "abc", false},
        {"*x", "xxx", true},
        {"A?C", "abc", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::WildcardMatchNoCase(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    }
}

TEST(ModulePath, IsThisExecutableWrittenWithBackslashes) {
    char path[4096];
    // When the path fits, the returned count leaves out the terminator, so it is the string's
    // length.
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    ASSERT_GT(n, 0u);
    const std::string windowsPath(path, n);
    EXPECT_EQ(windowsPath.find('/'), std::string::npos);
    EXPECT_TRUE(std::filesystem::equivalent(platform::NativePath(windowsPath), "/proc/self/exe"));
}

TEST(ModulePath, ShortBufferIsCutAndTerminated) {
    char path[8];
    // With a buffer of 8 the call returns 8, the full buffer size, but keeps only 7 characters so
    // that the eighth byte holds the terminator. The cut path still starts with its root
    // backslash.
    EXPECT_EQ(GetModuleFileNameA(nullptr, path, sizeof path), 8u);
    EXPECT_EQ(std::string(path).size(), 7u);
    EXPECT_EQ(path[0], '\\');
}

TEST(PathMap, BackslashesBecomeSlashesAndNothingElseChanges) {
    // Only separators change: letter case, the extension and a leading "/" pass through as they
    // are.
    EXPECT_EQ(platform::NativePath("levels\\Level001.lvl"), "levels/Level001.lvl");
    EXPECT_EQ(platform::NativePath("/abs/Path\\x"), "/abs/Path/x");
}

} // namespace
