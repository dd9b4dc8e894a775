// Start-up of the real game, as a user starts it: from just before the exec to its first presented
// frame (seen by the present probe loaded into it), and its resident memory while it shows its
// black frame, against a bare SDL2 window with an OpenGL 3.3 context under the same driver.
//
// Goals: the first frame within 150 ms of exec without a sound card and with OpenAL Soft's wave
// writer (the game in a window); resident memory within 1.3 times the bare window's.
//
// Each benchmark starts its program KB_STARTUP_RUNS times (11 by default) and reports the median;
// other work on the machine moves these figures, so compare runs made side by side. The game runs
// from a copy in a temporary folder (with the archives beside it), where it keeps its options.

#include "resident_memory.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Memory is read once the first frame has been shown for this long.
constexpr auto kSettle = std::chrono::milliseconds(300);

using benchmem::kPartCount;
using benchmem::kPartNames;
using benchmem::ResidentMb;
using benchmem::ResidentParts;

struct Launch {
    bool ok = false;
    double firstFrameMs = 0.0;
    double rssMb = 0.0;
    double partMb[kPartCount] = {};
};

std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Starts program in folder with the probe and the environment changes (an empty value unsets),
// waits for its first frame, reads its memory, and ends it as a desktop session would.
Launch Start(const std::string& program, const std::string& folder,
             const std::vector<std::pair<std::string, std::string>>& environment) {
    Launch launch;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return launch;
    }
    const std::int64_t started = MonotonicNs();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        for (const auto& [name, value] : environment) {
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        setenv("LD_PRELOAD", KB_PRESENT_PROBE, 1);
        setenv("KB_PRESENT_FD", std::to_string(pipeFds[1]).c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0 && chdir(folder.c_str()) == 0) {
            dup2(null, 1);
            dup2(null, 2);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return launch;
    }
    pollfd wait{pipeFds[0], POLLIN, 0};
    std::int64_t shown = 0;
    if (poll(&wait, 1, 30000) == 1 && read(pipeFds[0], &shown, sizeof shown) == sizeof shown) {
        launch.firstFrameMs = static_cast<double>(shown - started) / 1e6;
        std::this_thread::sleep_for(kSettle);
        launch.rssMb = ResidentMb(pid);
        ResidentParts(pid, launch.partMb);
        launch.ok = true;
    }
    close(pipeFds[0]);
    kill(pid, SIGTERM);
    if (!WaitForExit(pid, std::chrono::seconds(30))) {
        kill(pid, SIGKILL);
        WaitForExit(pid, std::chrono::seconds(10));
    }
    return launch;
}

// A copy of the game and its archives in a temporary folder, made once and removed at exit.
struct GameFolder {
    fs::path folder;
    GameFolder() : folder(fs::temp_directory_path() / ("kb_startup_" + std::to_string(getpid()))) {
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(KB_GAME_DIR)) {
            if (entry.path().filename() == "kestrabol" || entry.path().extension() == ".ast") {
                fs::copy_file(entry.path(), folder / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
            }
        }
        std::ofstream(folder / "alsoft-wave.conf")
            << "[general]\ndrivers = wave\n[wave]\nfile = " << (folder / "out.wav").string() << "\n";
    }
    ~GameFolder() { fs::remove_all(folder); }
    std::string Game() const { return (folder / "kestrabol").string(); }
};

const GameFolder& Copy() {
    static const GameFolder copy;
    return copy;
}

int Runs() {
    const char* runs = std::getenv("KB_STARTUP_RUNS");
    return runs != nullptr && std::atoi(runs) > 0 ? std::atoi(runs) : 11;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::map<std::string, double>& FloorRss() {
    static std::map<std::string, double> floor;
    return floor;
}

void Measure(benchmark::State& state, const std::string& program, const std::string& folder,
             const std::vector<std::pair<std::string, std::string>>& environment, bool isFloor) {
    std::vector<double> times;
    std::vector<double> memory;
    std::vector<double> parts[kPartCount];
    for (auto _ : state) {
        for (int i = 0; i < Runs(); ++i) {
            const Launch launch = Start(program, folder, environment);
            if (!launch.ok) {
                state.SkipWithError("the program showed no frame (is DISPLAY set?)");
                return;
            }
            times.push_back(launch.firstFrameMs);
            memory.push_back(launch.rssMb);
            for (int p = 0; p < kPartCount; ++p) {
                parts[p].push_back(launch.partMb[p]);
            }
        }
        state.SetIterationTime(Median(times) / 1000.0);
    }
    state.counters["first_frame_ms"] = Median(times);
    state.counters["min_ms"] = *std::min_element(times.begin(), times.end());
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
    state.counters["rss_mb"] = Median(memory);
    for (int p = 0; p < kPartCount; ++p) {
        state.counters[kPartNames[p]] = Median(parts[p]);
    }
    if (isFloor) {
        FloorRss()["floor"] = Median(memory);
    } else if (FloorRss().count("floor") != 0) {
        state.counters["rss_vs_floor"] = Median(memory) / FloorRss()["floor"];
    }
}

void BM_BareWindow(benchmark::State& state) {
    Measure(state, KB_BARE_WINDOW, fs::temp_directory_path().string(), {}, true);
}

// The saved options the game starts with: default volumes, windowed or full screen.
void WriteOptions(bool windowed) {
    const unsigned char bytes[12] = {128, 0, 0, 0, 204, 0, 0, 0, static_cast<unsigned char>(windowed ? 1 : 0),
                                     0,   0, 0};
    std::ofstream(Copy().folder / "options.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// No sound card: OpenAL Soft probes its back-ends and finds no device to play on.
const std::vector<std::pair<std::string, std::string>> kNoSoundCard = {{"ALSOFT_DRIVERS", ""},
                                                                       {"ALSOFT_CONF", ""}};

std::vector<std::pair<std::string, std::string>> WaveWriter() {
    return {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", (Copy().folder / "alsoft-wave.conf").string()}};
}

void BM_GameWindowedWithoutSoundCard(benchmark::State& state) {
    WriteOptions(true);
    Measure(state, Copy().Game(), Copy().folder.string(), kNoSoundCard, false);
}

void BM_GameWindowedWithWaveWriter(benchmark::State& state) {
    WriteOptions(true);
    Measure(state, Copy().Game(), Copy().folder.string(), WaveWriter(), false);
}

// The default options: full screen. Without a window manager (a bare X server), SDL waits up to
// 100 ms for an answer to the switch.
void BM_GameFullScreenWithoutSoundCard(benchmark::State& state) {
    WriteOptions(false);
    Measure(state, Copy().Game(), Copy().folder.string(), kNoSoundCard, false);
}

// The floor first: the game's figures are given against it.
BENCHMARK(BM_BareWindow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameWindowedWithoutSoundCard)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameWindowedWithWaveWriter)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameFullScreenWithoutSoundCard)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
