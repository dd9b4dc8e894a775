// The demo levels in the real game: the built game is started as a user starts it (in a window of
// 1024 x 768 on the X display, OpenAL Soft's wave writer for its sound), goes from the main menu
// through the level selection into a level by X input (xdotool), and plays it with the craft at
// rest while a probe loaded into it (kb_present_probe) times every presented frame. For each level:
// the median frame time and its frames per second, the game's resident memory once the level is
// loaded against a bare SDL2 window with an OpenGL 3.3 context under the same driver, and the time
// from exec to the game's first presented frame.
//
// Goals on the development machine (Xvfb, Mesa llvmpipe): 100 frames per second or more on the
// busiest level, the first frame within 150 ms of exec, resident memory within 1.5 times the bare
// window's.
//
// KB_DEMO_LEVELS picks levels by number ("5,7"; all by default); KB_DEMO_SECONDS the time measured
// in each (5 by default). The game runs from a copy in a temporary folder with a profile that may
// choose every level and can pay for it, and without its intro (which it then skips).

#include "game/level_database.h"
#include "game/profile_store.h"
#include "startup/resident_memory.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using benchmem::ResidentMb;
using Clock = std::chrono::steady_clock;

std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double Seconds() {
    const char* value = std::getenv("KB_DEMO_SECONDS");
    return value != nullptr && std::atof(value) > 0.0 ? std::atof(value) : 5.0;
}

// A control's middle in the design pixels of menu.xml (the game's window is 1024 x 768, so they
// are the window's pixels), by page and control name; false when the page or control is missing.
bool ControlCentre(const std::string& page, const std::string& control, int& x, int& y) {
    static xmlDocPtr doc = xmlReadFile(KB_MENU_XML, nullptr, XML_PARSE_NONET);
    if (doc == nullptr) {
        return false;
    }
    auto attr = [](xmlNodePtr node, const char* name) {
        xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
        std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return text;
    };
    for (xmlNodePtr menu = xmlDocGetRootElement(doc)->children; menu != nullptr; menu = menu->next) {
        if (menu->type != XML_ELEMENT_NODE || attr(menu, "name") != page) {
            continue;
        }
        std::vector<xmlNodePtr> open{menu->children};
        while (!open.empty()) {
            xmlNodePtr node = open.back();
            open.pop_back();
            for (; node != nullptr; node = node->next) {
                if (node->type != XML_ELEMENT_NODE) {
                    continue;
                }
                if (attr(node, "name") == control && !attr(node, "pos_x").empty()) {
                    x = std::atoi(attr(node, "pos_x").c_str()) + std::atoi(attr(node, "size_x").c_str()) / 2;
                    y = std::atoi(attr(node, "pos_y").c_str()) + std::atoi(attr(node, "size_y").c_str()) / 2;
                    return true;
                }
                open.push_back(node->children);
            }
        }
    }
    return false;
}

// The game and the files it reads in a temporary folder, without its intro, with saved options (a
// window, default volumes) and a profile that may choose every level and pay for it.
struct GameFolder {
    fs::path folder;
    GameFolder() : folder(fs::temp_directory_path() / ("kb_demo_bench_" + std::to_string(getpid()))) {
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(KB_GAME_DIR)) {
            const fs::path name = entry.path().filename();
            if (name == "kestrabol" || name.extension() == ".ast" || name == "levels.xml" ||
                name == "objects.xml") {
                fs::copy_file(entry.path(), folder / name, fs::copy_options::overwrite_existing);
            } else if (name == "levels") {
                fs::copy(entry.path(), folder / name, fs::copy_options::recursive);
            }
        }
        std::ofstream(folder / "alsoft-wave.conf")
            << "[general]\ndrivers = wave\n[wave]\nfile = " << (folder / "out.wav").string() << "\n";
        const unsigned char options[12] = {128, 0, 0, 0, 204, 0, 0, 0, 1, 0, 0, 0};
        std::ofstream(folder / "options.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(options), sizeof options);
    }
    ~GameFolder() { fs::remove_all(folder); }

    // The profile, with the level to start offered next.
    void WriteProfile(int levelIndex) const {
        ProfileStore store;
        store.SetName(0, u"bench", (folder / "profile.bin").string());
        ProfileSlot* slot = store.GetCurrentSlot();
        slot->highestLevel = ProfileStore::kUnlockHighestLevel;
        slot->currentLevel = levelIndex;
        slot->coins = 9999;
        slot->lives = 3;
        store.Save((folder / "profile.bin").string());
    }
};

const GameFolder& Copy() {
    static const GameFolder copy;
    return copy;
}

// A started program with the probe: its first frame and then every frame's time.
class Probed {
public:
    Probed(const std::string& program, const std::string& folder, bool game) {
        int present[2];
        int frames[2];
        if (pipe(present) != 0 || pipe(frames) != 0) {
            return;
        }
        started_ = MonotonicNs();
        pid_ = fork();
        if (pid_ == 0) {
            close(present[0]);
            close(frames[0]);
            if (game) {
                setenv("ALSOFT_DRIVERS", "wave", 1);
                setenv("ALSOFT_CONF", (Copy().folder / "alsoft-wave.conf").c_str(), 1);
            }
            setenv("LD_PRELOAD", KB_PRESENT_PROBE, 1);
            setenv("KB_PRESENT_FD", std::to_string(present[1]).c_str(), 1);
            setenv("KB_FRAMES_FD", std::to_string(frames[1]).c_str(), 1);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0 && chdir(folder.c_str()) == 0) {
                dup2(null, 1);
                dup2(null, 2);
                execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            }
            _exit(127);
        }
        close(present[1]);
        close(frames[1]);
        present_ = present[0];
        frames_ = frames[0];
        reader_ = std::thread([this] { ReadFrames(); });
    }
    ~Probed() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            if (!WaitForExit(std::chrono::seconds(30))) {
                kill(pid_, SIGKILL);
                WaitForExit(std::chrono::seconds(10));
            }
        }
        if (reader_.joinable()) {
            reader_.join();
        }
        close(present_);
        close(frames_);
    }

    // Milliseconds from exec to the first presented frame; negative when none came.
    double FirstFrameMs() {
        pollfd wait{present_, POLLIN, 0};
        std::int64_t shown = 0;
        if (poll(&wait, 1, 30000) == 1 && read(present_, &shown, sizeof shown) == sizeof shown) {
            return static_cast<double>(shown - started_) / 1e6;
        }
        return -1.0;
    }
    // Frame times (ms) of the frames presented from now for `seconds`.
    std::vector<double> FrameTimes(double seconds) {
        std::size_t from = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            from = times_.size();
        }
        Sleep(seconds);
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<double> deltas;
        for (std::size_t i = from + 1; i < times_.size(); ++i) {
            deltas.push_back(static_cast<double>(times_[i] - times_[i - 1]) / 1e6);
        }
        return deltas;
    }
    pid_t Pid() const { return pid_; }

private:
    void ReadFrames() {
        std::int64_t ns = 0;
        while (read(frames_, &ns, sizeof ns) == sizeof ns) {
            std::lock_guard<std::mutex> lock(mutex_);
            times_.push_back(ns);
        }
    }
    bool WaitForExit(std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                return true;
            }
            Sleep(0.005);
        }
        return false;
    }

    pid_t pid_ = -1;
    std::int64_t started_ = 0;
    int present_ = -1;
    int frames_ = -1;
    std::thread reader_;
    std::mutex mutex_;
    std::vector<std::int64_t> times_;
};

bool Xdotool(const std::string& args) {
    const bool ok = std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
    if (!ok) {
        std::fprintf(stderr, "bench_demo: xdotool %s failed\n", args.c_str());
    }
    return ok;
}

// Clicks a control of a page in the game's window.
bool Click(const std::string& window, const std::string& page, const std::string& control) {
    int x = 0;
    int y = 0;
    if (!ControlCentre(page, control, x, y)) {
        std::fprintf(stderr, "bench_demo: no %s on %s in menu.xml\n", control.c_str(), page.c_str());
        return false;
    }
    // The pointer rests on the control for a moment before the click, as a hand's would.
    bool ok = Xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
    Sleep(0.3);
    ok = ok && Xdotool("click 1");
    Sleep(1.2);
    return ok;
}

// The main window: the last window of the game's title (the splash window comes and goes first).
std::string GameWindow() {
    FILE* out = popen("xdotool search --name '^Kestrabol$' 2>/dev/null", "r");
    std::string window;
    char line[64] = {};
    while (out != nullptr && std::fgets(line, sizeof line, out) != nullptr) {
        window.assign(line, std::strcspn(line, "\n"));
    }
    if (out != nullptr) {
        pclose(out);
    }
    return window;
}

double& BareRss() {
    static double rss = 0.0;
    return rss;
}

void BM_BareWindow(benchmark::State& state) {
    for (auto _ : state) {
        Probed bare(KB_BARE_WINDOW, fs::temp_directory_path().string(), false);
        if (bare.FirstFrameMs() < 0.0) {
            state.SkipWithError("no frame (is DISPLAY set?)");
            return;
        }
        Sleep(0.5);
        BareRss() = ResidentMb(bare.Pid());
        double parts[benchmem::kPartCount] = {};
        benchmem::ResidentParts(bare.Pid(), parts);
        for (int p = 0; p < benchmem::kPartCount; ++p) {
            state.counters[benchmem::kPartNames[p]] = parts[p];
        }
        state.SetIterationTime(0.5);
    }
    state.counters["rss_mb"] = BareRss();
}

void BM_Level(benchmark::State& state, int levelIndex) {
    for (auto _ : state) {
        Copy().WriteProfile(levelIndex);
        Probed game((Copy().folder / "kestrabol").string(), Copy().folder.string(), true);
        const double firstFrame = game.FirstFrameMs();
        // The loading page, the main menu, the level selection (the level is offered), the level.
        Sleep(2.5);
        const std::string window = GameWindow();
        if (firstFrame < 0.0 || window.empty()) {
            state.SkipWithError("the game showed no window (is DISPLAY set, xdotool installed?)");
            return;
        }
        bool ok = Click(window, "main_menu", "id_continue") && Click(window, "level_menu", "id_start");
        Sleep(2.0);
        // Its tutorial pages, when it has any, are closed.
        int x = 0;
        int y = 0;
        for (int page = 0; page < 4; ++page) {
            const std::string name = "tut_" + std::to_string(levelIndex) + "_" + std::to_string(page);
            if (ControlCentre(name, "id_start", x, y)) {
                Click(window, name, "id_start");
            }
        }
        // The countdown; then the level runs with the craft at rest.
        Sleep(4.0);
        const double rss = ResidentMb(game.Pid());
        double parts[benchmem::kPartCount] = {};
        benchmem::ResidentParts(game.Pid(), parts);
        const std::vector<double> frames = game.FrameTimes(Seconds());
        if (!ok || frames.size() < 10) {
            state.SkipWithError(("the level did not run (clicks " + std::string(ok ? "made" : "failed") +
                                 ", " + std::to_string(frames.size()) + " frames)")
                                    .c_str());
            return;
        }
        const double median = Median(frames);
        state.SetIterationTime(median / 1000.0);
        state.counters["frame_ms"] = median;
        state.counters["fps"] = 1000.0 / median;
        state.counters["p90_ms"] = [&] {
            std::vector<double> sorted = frames;
            std::sort(sorted.begin(), sorted.end());
            return sorted[sorted.size() * 9 / 10];
        }();
        state.counters["first_frame_ms"] = firstFrame;
        state.counters["rss_mb"] = rss;
        for (int p = 0; p < benchmem::kPartCount; ++p) {
            state.counters[benchmem::kPartNames[p]] = parts[p];
        }
        if (BareRss() > 0.0) {
            state.counters["rss_vs_bare"] = rss / BareRss();
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    LevelDatabase db;
    if (!db.Load((std::string(KB_GAME_DIR) + "/levels.xml").c_str())) {
        std::fprintf(stderr, "bench_demo: no levels.xml in %s\n", KB_GAME_DIR);
        return 1;
    }
    std::vector<int> chosen;
    if (const char* levels = std::getenv("KB_DEMO_LEVELS")) {
        std::stringstream list(levels);
        std::string number;
        while (std::getline(list, number, ',')) {
            chosen.push_back(std::atoi(number.c_str()));
        }
    } else {
        for (int n = 1; n <= db.GetLevelCount(); ++n) {
            chosen.push_back(n);
        }
    }
    benchmark::RegisterBenchmark("BM_BareWindow", BM_BareWindow)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    for (int n : chosen) {
        const LevelRecord* record = db.FindLevel(n - 1);
        if (record == nullptr) {
            continue;
        }
        benchmark::RegisterBenchmark(("BM_Level/" + std::to_string(n) + "/" + record->name).c_str(),
                                     [n](benchmark::State& state) { BM_Level(state, n - 1); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
