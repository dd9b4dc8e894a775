// The copy that keeps a damaged saved file, where the file system has no hard links: it is on the
// disk, with its folder entry, before the save's rename replaces the old file, so that a power cut
// never leaves an empty copy beside a replaced file.
//
// This program stands in for link, fsync and rename of the C library: link can be made to fail as
// on a file system without hard links, and the flushes and renames are written down in order.

#include "game/options.h"
#include "game/saved_file.h"
#include "game_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace {

bool g_noHardLinks = false;
bool g_recording = false;
std::vector<std::string> g_calls;

std::string PathOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

} // namespace

extern "C" int link(const char* from, const char* to) {
    if (g_noHardLinks) {
        errno = EPERM;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

extern "C" int fsync(int fd) {
    if (g_recording) {
        g_calls.push_back("fsync " + PathOf(fd));
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int rename(const char* from, const char* to) {
    if (g_recording) {
        g_calls.push_back("rename " + std::filesystem::weakly_canonical(to).string());
    }
    return static_cast<int>(::syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

namespace {

// Where `call` was first made, or the number of calls.
std::size_t Place(const std::string& call) {
    return static_cast<std::size_t>(std::find(g_calls.begin(), g_calls.end(), call) - g_calls.begin());
}

TEST(KeptCopy, TheCopyAndItsFolderAreOnTheDiskBeforeTheSaveReplacesTheFile) {
    gametest::TempFolder folder;
    const std::string path = folder.File("options.bin");
    gametest::WriteBytes(path, {1, 2, 3}); // too short: kept before it is saved over
    Options options;
    options.Load(path);

    g_noHardLinks = true;
    g_recording = true;
    g_calls.clear();
    const bool saved = options.Save(path);
    g_recording = false;
    g_noHardLinks = false;

    ASSERT_TRUE(saved);
    EXPECT_EQ(gametest::ReadBytes(path + ".damaged"), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::filesystem::hard_link_count(path + ".damaged"), 1u) << "a copy, not a second name";
    const std::string dir = std::filesystem::canonical(std::filesystem::path(path).parent_path()).string();
    const std::size_t copy = Place("fsync " + dir + "/options.bin.damaged");
    const std::size_t replace = Place("rename " + dir + "/options.bin");
    std::string calls;
    for (const std::string& call : g_calls) {
        calls += call + "\n";
    }
    ASSERT_LT(replace, g_calls.size()) << calls;
    EXPECT_LT(copy, replace) << calls;
    const auto folderFlush = std::find(g_calls.begin() + static_cast<long>(std::min(copy, g_calls.size())),
                                       g_calls.end(), "fsync " + dir);
    EXPECT_LT(folderFlush - g_calls.begin(), static_cast<long>(replace)) << calls;
}

} // namespace
