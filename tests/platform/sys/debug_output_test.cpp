// The debugger output: it reaches standard error only while a debugger is attached (or a test
// asks for it), never a player's terminal.

#include "platform/sys/debug_output.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct OutputCase {
    const char* name;
    bool always;
    const char* expected;
};

void PrintTo(const OutputCase& c, std::ostream* out) {
    *out << c.name;
}

class DebugOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(DebugOutput, ReachesStandardErrorOnlyForADebugger) {
    if (IsDebuggerPresent()) {
        GTEST_SKIP() << "runs under a debugger";
    }
    platform::SendDebugOutputToStandardError(GetParam().always);
    testing::internal::CaptureStderr();
    OutputDebugStringA("util_time: using qpc\n");
    OutputDebugStringA(nullptr);
    const std::string written = testing::internal::GetCapturedStderr();
    platform::SendDebugOutputToStandardError(false);
    EXPECT_EQ(written, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DebugOutput,
                         testing::Values(OutputCase{"no_debugger", false, ""},
                                         OutputCase{"asked_for", true, "util_time: using qpc\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A process traced by its parent (as a debugger traces it) sees the debugger.
TEST(DebugOutputTracer, TracedProcessSeesItsDebugger) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(2);
        }
        _exit(IsDebuggerPresent() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) {
        GTEST_SKIP() << "tracing is not allowed here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

} // namespace
