// The private display's own check: a child that exits 0 without running its test (its filter picked
// nothing, or the test skipped) is no pass. Without Xvfb the check and every test on a private
// display skip.

#include "private_display.h"

#include <gtest/gtest-spi.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST(PrivateDisplay, AChildWhoseFilterPicksNoTestFailsTheTest) {
    if (!privatedisplay::InChild()) {
        // Without a private display there is nothing to check; outside the failure check, which
        // would take the skip for a missing failure.
        const privatedisplay::Server server;
        if (server.Name().empty()) {
            GTEST_SKIP() << "Xvfb could not be started";
        }
        EXPECT_NONFATAL_FAILURE(privatedisplay::RunChildOn(server, "NoSuchSuite.NoSuchTest"),
                                "did not run on the private display");
        return;
    }
    ADD_FAILURE() << "the child runs no test";
}

// The private-display tests run in a program whose PATH has no Xvfb and with no display: each
// skips, and the program passes.
TEST(PrivateDisplay, WithoutXvfbEveryPrivateDisplayTestSkips) {
    std::string empty = (std::filesystem::temp_directory_path() / "kb_no_xvfb_XXXXXX").string();
    ASSERT_NE(mkdtemp(empty.data()), nullptr);
    const char* const tests[] = {"AChildWhoseFilterPicksNoTestFailsTheTest", "TextGoesBothWays",
                                 "ClipboardKeepsUtf16Text"};
    // Its output, which tells of the skips, is not this test's.
    const privatedisplay::SelfRun run =
        privatedisplay::RunSelf("PrivateDisplay.AChildWhoseFilterPicksNoTestFailsTheTest:"
                                "ClipboardWithAnotherProgram.TextGoesBothWays:"
                                "WindowLayer.ClipboardKeepsUtf16Text",
                                privatedisplay::Environment({"PATH", "DISPLAY", "WAYLAND_DISPLAY",
                                                             privatedisplay::kChildMark, "GTEST_OUTPUT"},
                                                            {"PATH=" + empty}),
                                true);
    std::filesystem::remove(empty);
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "status " << run.status << "\n"
                                                                       << run.report;
    for (const char* test : tests) {
        EXPECT_TRUE(privatedisplay::ReportSaysItSkipped(run.report, test)) << test << " in:\n" << run.report;
    }
}

TEST(PrivateDisplay, TheReportTellsATestThatRanFromOneThatDidNot) {
    struct Case {
        const char* report;
        bool ran;
    };
    const Case cases[] = {
        {R"(<testcase name="T" file="a.cpp" status="run" result="completed" time="0"/>)", true},
        {R"(<testcase name="T" status="run" result="skipped" time="0"><skipped/></testcase>)", false},
        {R"(<testsuites tests="0" failures="0"></testsuites>)", false},
        {R"(<testcase name="Other" status="run" result="completed"/>)", false},
        {R"(<testcase name="T" status="notrun" result="suppressed"/>)", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(privatedisplay::ReportSaysItRan(c.report, "T"), c.ran) << c.report;
    }
}

} // namespace
