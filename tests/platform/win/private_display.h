#pragma once
// A test on an X server of its own. The display's clipboard belongs to every program on the
// display, and a ctest resource lock keeps other tests away only within one ctest run (a test that
// ctest repeats, with --repeat or the REPEAT property, starts again without taking its lock, and a
// second ctest run on the same display knows nothing of it). A clipboard test therefore runs its
// body in a child process of the test program, with only that test selected and DISPLAY naming a
// private Xvfb screen:
//
//     TEST(Suite, Name) {
//         if (!privatedisplay::InChild()) {
//             privatedisplay::RunChild(); // starts Xvfb and the child, checks how the child ended
//             return;
//         }
//         ... the test, on the private display ...
//     }

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace privatedisplay {

constexpr const char* kChildMark = "KB_TEST_ON_PRIVATE_DISPLAY";

// True in the child, where the test's body runs.
inline bool InChild() {
    const char* mark = std::getenv(kChildMark);
    return mark != nullptr && mark[0] == '1';
}

// An Xvfb on a display number the server picks itself (-displayfd), so that runs side by side
// never share one. Ready once its number is read; ended by the destructor.
class Server {
public:
    Server() {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            return;
        }
        // Everything the child needs is made before the fork: it only execs.
        const std::string fd = std::to_string(pipeEnds[1]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        pid_ = fork();
        if (pid_ == 0) {
            close(pipeEnds[0]);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (quiet >= 0) {
            close(quiet);
        }
        close(pipeEnds[1]);
        std::string number;
        char c = 0;
        // Xvfb writes the number once it takes connections; an Xvfb that cannot start closes the
        // pipe.
        while (pid_ > 0 && read(pipeEnds[0], &c, 1) == 1 && c != '\n') {
            number.push_back(c);
        }
        close(pipeEnds[0]);
        if (!number.empty()) {
            name_ = ":" + number;
        }
    }
    ~Server() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // ":N", empty when the server did not start.
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The opening tag of the test's entry in a GoogleTest XML report, empty when there is none.
inline std::string ReportEntry(const std::string& report, const std::string& name) {
    const std::size_t entry = report.find("<testcase name=\"" + name + "\"");
    if (entry == std::string::npos) {
        return {};
    }
    const std::size_t end = report.find('>', entry);
    return report.substr(entry, end == std::string::npos ? std::string::npos : end - entry);
}

// Whether the child's XML report says the test ran to its end: selected by the filter, neither
// skipped nor stopped.
inline bool ReportSaysItRan(const std::string& report, const std::string& name) {
    const std::string head = ReportEntry(report, name);
    return head.find("status=\"run\"") != std::string::npos &&
           head.find("result=\"completed\"") != std::string::npos;
}

// Whether the report says the test was selected and skipped.
inline bool ReportSaysItSkipped(const std::string& report, const std::string& name) {
    return ReportEntry(report, name).find("result=\"skipped\"") != std::string::npos;
}

// This process's environment without the variables named in `dropped`, with `added` after it.
inline std::vector<std::string> Environment(const std::vector<std::string>& dropped,
                                            const std::vector<std::string>& added) {
    std::vector<std::string> variables;
    for (char** v = environ; *v != nullptr; ++v) {
        const std::string variable = *v;
        const std::string name = variable.substr(0, variable.find('='));
        bool drop = false;
        for (const std::string& d : dropped) {
            drop = drop || name == d;
        }
        if (!drop) {
            variables.push_back(variable);
        }
    }
    variables.insert(variables.end(), added.begin(), added.end());
    return variables;
}

// How a run of this program ended, and its XML report.
struct SelfRun {
    int status = -1; // as waitpid gives it; -1 when the program could not be run
    std::string report;
};

// Runs this program again with only the tests of `filter`, in the environment given, and waits
// for it. Its output goes to this one's, or nowhere when `quiet`.
inline SelfRun RunSelf(const std::string& filter, std::vector<std::string> environment, bool quiet = false) {
    SelfRun run;
    char self[PATH_MAX] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) {
        return run;
    }
    char reportPath[] = "/tmp/kb_private_display_XXXXXX";
    const int reportFd = mkstemp(reportPath);
    if (reportFd < 0) {
        return run;
    }
    close(reportFd);
    const std::string filterFlag = "--gtest_filter=" + filter;
    const std::string output = std::string("--gtest_output=xml:") + reportPath;
    char* argv[] = {self, const_cast<char*>(filterFlag.c_str()), const_cast<char*>(output.c_str()), nullptr};
    std::vector<char*> envp;
    for (std::string& v : environment) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);
    const int nowhere = quiet ? ::open("/dev/null", O_WRONLY) : -1;
    const pid_t child = fork();
    if (child == 0) {
        if (nowhere >= 0) {
            dup2(nowhere, STDOUT_FILENO);
            dup2(nowhere, STDERR_FILENO);
        }
        execve(self, argv, envp.data());
        _exit(127);
    }
    if (nowhere >= 0) {
        close(nowhere);
    }
    if (child > 0) {
        while (waitpid(child, &run.status, 0) < 0 && errno == EINTR) {
        }
    }
    if (FILE* file = std::fopen(reportPath, "rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
            run.report.append(buffer, n);
        }
        std::fclose(file);
    }
    unlink(reportPath);
    return run;
}

// In the parent: runs the current test again in a child of this program on the private display
// `server` and fails the test when the child does (its output shows above), or when the test did
// not run there (its filter picked nothing, or it skipped). `filter` selects the child's test when
// given (the check's own test); by default it is the current test.
inline void RunChildOn(const Server& server, const char* filter = nullptr) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string selected =
        filter != nullptr ? std::string(filter) : std::string(test->test_suite_name()) + "." + test->name();
    // The child's environment: this one with DISPLAY and the mark set, and no test report file.
    const SelfRun run =
        RunSelf(selected, Environment({"DISPLAY", kChildMark, "GTEST_OUTPUT"},
                                      {"DISPLAY=" + server.Name(), std::string(kChildMark) + "=1"}));
    ASSERT_NE(run.status, -1) << "the child could not be started";
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
        << test->name() << " failed on the private display " << server.Name() << " (its output is above)";
    EXPECT_TRUE(ReportSaysItRan(run.report, test->name()))
        << test->name() << " did not run on the private display " << server.Name()
        << " (its output is above)";
}

// RunChildOn on a private display of its own; skips when Xvfb cannot start.
inline void RunChild(const char* filter = nullptr) {
    Server server;
    if (server.Name().empty()) {
        GTEST_SKIP() << "Xvfb could not be started";
    }
    RunChildOn(server, filter);
}

} // namespace privatedisplay
