// The private display's own check: a child that exits 0 without running its test (its filter picked
// nothing, or the test skipped) is no pass.

#include "private_display.h"

#include <gtest/gtest-spi.h>

namespace {

TEST(PrivateDisplay, AChildWhoseFilterPicksNoTestFailsTheTest) {
    if (!privatedisplay::InChild()) {
        EXPECT_NONFATAL_FAILURE(privatedisplay::RunChild("NoSuchSuite.NoSuchTest"),
                                "did not run on the private display");
        return;
    }
    ADD_FAILURE() << "the child runs no test";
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
