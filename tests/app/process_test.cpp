// The built game as a process: started in an empty folder (no archives, no "menu.xml"), it opens
// its window; asked to end as a desktop session asks (SIGTERM), it closes the window, shuts down
// and exits with 0. The test run provides Xvfb. Without any display it fails its start-up.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::string Run(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"); pipe != nullptr) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            out += buffer;
        }
        pclose(pipe);
    }
    return out;
}

// Whether the process has a top-level window with this exact name on the display (other tests
// may show windows of the same name at the same time).
bool HasWindow(pid_t process, const char* name) {
    const std::string quoted = std::string("\"") + name + "\"";
    const std::string list = Run("xwininfo -root -tree 2>/dev/null");
    std::size_t at = 0;
    while ((at = list.find(quoted, at)) != std::string::npos) {
        const std::size_t lineStart = list.rfind('\n', at) + 1;
        const std::size_t idStart = list.find("0x", lineStart);
        const std::size_t idEnd = list.find(' ', idStart);
        at += quoted.size();
        if (idStart == std::string::npos || idStart > at) {
            continue;
        }
        const std::string id = list.substr(idStart, idEnd - idStart);
        const std::string pid = Run("xprop -id " + id + " _NET_WM_PID 2>/dev/null");
        if (pid.find("= " + std::to_string(process) + "\n") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Waits for the child up to the limit; -1 when it has not ended.
int WaitForExit(pid_t child, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// A private copy of the game with its data (archives, XML files, level and intro folders), so a
// run saves its profiles and options beside the copy, never beside the build's game.
std::filesystem::path CopyTheGameTo(const std::filesystem::path& bin, const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    for (const fs::directory_entry& entry : fs::directory_iterator(bin)) {
        const fs::path& from = entry.path();
        const fs::path to = folder / from.filename();
        if (entry.is_directory()) {
            fs::copy(from, to, fs::copy_options::recursive);
        } else if (from.filename() == "kestrabol" || from.extension() == ".ast" ||
                   from.extension() == ".xml") {
            fs::copy_file(from, to);
        }
    }
    return folder / "kestrabol";
}

TEST(GameProcess, OpensItsWindowAndEndsWithZeroWhenClosed) {
    const char* display = std::getenv("DISPLAY");
    const char* bin = std::getenv("KB_BIN_DIR");
    if (display == nullptr || *display == '\0' || bin == nullptr) {
        GTEST_SKIP() << "needs a display and KB_BIN_DIR";
    }
    ASSERT_TRUE(std::filesystem::exists(std::string(bin) + "/kestrabol")) << bin;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kb_process_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string game = CopyTheGameTo(bin, folder).string();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chdir(folder.c_str()) == 0) {
            execl(game.c_str(), "kestrabol", static_cast<char*>(nullptr));
        }
        _exit(127);
    }

    bool opened = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!opened && std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            FAIL() << "the game ended before its window opened (status " << status << ")";
        }
        opened = HasWindow(child, "Kestrabol");
        if (!opened) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_TRUE(opened);

    kill(child, SIGTERM);
    int code = WaitForExit(child, std::chrono::seconds(60));
    if (code == -1) {
        kill(child, SIGKILL);
        WaitForExit(child, std::chrono::seconds(10));
    }
    EXPECT_EQ(code, 0);
    std::filesystem::remove_all(folder);
}

// Starts `game` in `folder`, waits for its window, asks it to end and returns its exit code (-1
// when it did not end, -2 when its window never opened). With `errors`, the game's standard error
// goes into that file.
int RunUntilItsWindowOpens(const std::string& game, const std::filesystem::path& folder,
                           const std::filesystem::path& errors = {}) {
    const pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        if (!errors.empty()) {
            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || dup2(fd, 2) < 0) {
                _exit(126);
            }
        }
        if (chdir(folder.c_str()) == 0) {
            execl(game.c_str(), "kestrabol", static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    bool opened = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!opened && std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            return -2;
        }
        opened = HasWindow(child, "Kestrabol");
        if (!opened) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    kill(child, SIGTERM);
    const int code = WaitForExit(child, std::chrono::seconds(60));
    if (code == -1) {
        kill(child, SIGKILL);
        WaitForExit(child, std::chrono::seconds(10));
    }
    return opened ? code : -2;
}

std::vector<char> FileBytes(const std::filesystem::path& path) {
    std::vector<char> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb"); f != nullptr) {
        char buffer[64];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
        std::fclose(f);
    }
    return bytes;
}

// The options live beside the executable: a private copy of the game writes the defaults when
// there is no "options.bin" (full screen), and keeps a changed file (windowed, other volumes)
// across the next run.
TEST(GameProcess, ReadsAndWritesItsOptionsBesideItself) {
    const char* display = std::getenv("DISPLAY");
    const char* bin = std::getenv("KB_BIN_DIR");
    if (display == nullptr || *display == '\0' || bin == nullptr) {
        GTEST_SKIP() << "needs a display and KB_BIN_DIR";
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kb_options_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path game = folder / "kestrabol";
    std::filesystem::copy_file(std::string(bin) + "/kestrabol", game);

    EXPECT_EQ(RunUntilItsWindowOpens(game.string(), folder), 0);
    EXPECT_EQ(FileBytes(folder / "options.bin"),
              (std::vector<char>{-128, 0, 0, 0, -52, 0, 0, 0, 0, 0, 0, 0}));

    const std::vector<char> changed{10, 0, 0, 0, 20, 0, 0, 0, 1, 0, 0, 0};
    if (FILE* f = std::fopen((folder / "options.bin").c_str(), "wb"); f != nullptr) {
        std::fwrite(changed.data(), 1, changed.size(), f);
        std::fclose(f);
    }
    EXPECT_EQ(RunUntilItsWindowOpens(game.string(), folder), 0);
    EXPECT_EQ(FileBytes(folder / "options.bin"), changed);
    EXPECT_FALSE(std::filesystem::exists(folder / "options.bin.tmp"));
    std::filesystem::remove_all(folder);
}

std::string FileText(const std::filesystem::path& path) {
    const std::vector<char> bytes = FileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// What costs the player something is said on standard error and in "trace.log" without any set-up:
// a copy of the game without its "menu.xml" and with folders where its saves write their temporary
// files starts to a screen without pages and cannot save its profiles and options at the end.
// Both are told, and the old files are not touched.
TEST(GameProcess, ErrorsThatCostThePlayerSomethingAreToldByDefault) {
    const char* display = std::getenv("DISPLAY");
    const char* bin = std::getenv("KB_BIN_DIR");
    if (display == nullptr || *display == '\0' || bin == nullptr) {
        GTEST_SKIP() << "needs a display and KB_BIN_DIR";
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kb_errors_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "options.bin.tmp");
    std::filesystem::create_directories(folder / "profile.bin.tmp");
    const std::filesystem::path game = folder / "kestrabol";
    std::filesystem::copy_file(std::string(bin) + "/kestrabol", game);
    const std::vector<char> options{10, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0};
    if (FILE* f = std::fopen((folder / "options.bin").c_str(), "wb"); f != nullptr) {
        std::fwrite(options.data(), 1, options.size(), f);
        std::fclose(f);
    }

    EXPECT_EQ(RunUntilItsWindowOpens(game.string(), folder, folder / "stderr.txt"), 0);
    const std::string errors = FileText(folder / "stderr.txt");
    const std::string trace = FileText(folder / "trace.log");
    for (const char* told : {"menu.xml: can't read the file", "options.bin.tmp (Is a directory)",
                             "profile.bin.tmp (Is a directory)"}) {
        EXPECT_NE(errors.find(told), std::string::npos) << told << " on standard error:\n" << errors;
        EXPECT_NE(trace.find(told), std::string::npos) << told << " in trace.log:\n" << trace;
    }
    EXPECT_EQ(FileBytes(folder / "options.bin"), options);
    EXPECT_FALSE(std::filesystem::exists(folder / "profile.bin"));
    std::filesystem::remove_all(folder);
}

// No display to be had and no SDL_VIDEODRIVER: there is nowhere to show the window, so start-up
// fails as a failed device does (exit 0, no window), with the reason on standard error, instead of
// running unseen on a display-less driver. An X server that does not answer is asked again a few
// times first.
class NoDisplay : public testing::TestWithParam<const char*> {};

TEST_P(NoDisplay, StartEndsByItselfWithTheFailurePath) {
    const char* bin = std::getenv("KB_BIN_DIR");
    if (bin == nullptr) {
        GTEST_SKIP() << "needs KB_BIN_DIR";
    }
    ASSERT_TRUE(std::filesystem::exists(std::string(bin) + "/kestrabol")) << bin;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kb_nodisplay_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string game = (folder / "kestrabol").string();
    std::filesystem::copy_file(std::string(bin) + "/kestrabol", game);
    const std::filesystem::path errors = folder / "stderr.txt";

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (GetParam()[0] != '\0') {
            setenv("DISPLAY", GetParam(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0 && dup2(fd, 2) >= 0 && chdir(folder.c_str()) == 0) {
            execl(game.c_str(), "kestrabol", static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    int code = WaitForExit(child, std::chrono::seconds(60));
    if (code == -1) {
        kill(child, SIGKILL);
        WaitForExit(child, std::chrono::seconds(10));
    }
    EXPECT_EQ(code, 0) << "-1: still running after 60 s";
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("no display"), std::string::npos) << text.str();
    std::filesystem::remove_all(folder);
}

// No DISPLAY at all; a DISPLAY whose server is not there.
INSTANTIATE_TEST_SUITE_P(GameProcess, NoDisplay, testing::Values("", ":7391"), [](const auto& info) {
    return std::string(info.index == 0 ? "unset" : "absent_server");
});

} // namespace
