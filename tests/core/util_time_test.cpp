#include "core/util_time.h"
#include "platform/sys/debug_output.h"

#include <gtest/gtest.h>

#include <string>

using namespace core;

namespace {

class FakeClock : public UtilTimeClock {
public:
    bool QueryFrequency(std::int64_t* perSecond) override {
        *perSecond = frequency;
        return frequency > 0;
    }
    std::uint64_t QueryCounter() override { return counter; }
    std::uint64_t QueryMilliseconds() override { return milliseconds; }
    void BindToFirstProcessor() override { ++binds; }

    std::int64_t frequency = 1000000; // 0: no performance counter
    std::uint64_t counter = 5000000;
    std::uint64_t milliseconds = 700;
    int binds = 0;
};

class UtilTime : public testing::Test {
protected:
    void SetUp() override { UtilTimeSetClock(&clock); }
    void TearDown() override { UtilTimeSetClock(nullptr); }

    // The first timer after the clock was set makes the clock choice; returns its report.
    std::string MakeFirst(CUtilTime** timer) {
        // The choice goes to the debugger output; here it is shown without a debugger.
        platform::SendDebugOutputToStandardError(true);
        testing::internal::CaptureStderr();
        *timer = UtilTimeCreate();
        const std::string output = testing::internal::GetCapturedStderr();
        platform::SendDebugOutputToStandardError(false);
        return output;
    }

    FakeClock clock;
};

} // namespace

TEST_F(UtilTime, StepsOnThePerformanceCounter) {
    CUtilTime* timer = nullptr;
    EXPECT_EQ(MakeFirst(&timer), "util_time: using qpc\n");
    EXPECT_EQ(clock.binds, 1);
    clock.counter += 16000;
    EXPECT_DOUBLE_EQ(timer->Update(), 0.016);
    EXPECT_DOUBLE_EQ(timer->GetStep(), 0.016);
    clock.counter += 2484000;
    EXPECT_DOUBLE_EQ(timer->GetTime(), 2.5);
    EXPECT_EQ(UtilTimeNow(), clock.counter);

    CUtilTime second; // later timers neither choose again nor move the start
    EXPECT_EQ(clock.binds, 1);
    EXPECT_DOUBLE_EQ(second.GetTime(), 2.5);
    UtilTimeDestroy(timer);
    UtilTimeDestroy(nullptr);
}

TEST_F(UtilTime, FallsBackToMilliseconds) {
    clock.frequency = 0;
    CUtilTime* timer = nullptr;
    EXPECT_EQ(MakeFirst(&timer), "util_time: using tgt\n");
    clock.milliseconds += 20;
    EXPECT_DOUBLE_EQ(timer->Update(), 0.02);
    EXPECT_EQ(UtilTimeNow(), clock.milliseconds);
    UtilTimeDestroy(timer);
}

TEST_F(UtilTime, FixedStepReplacesTheClock) {
    CUtilTime* timer = nullptr;
    MakeFirst(&timer);
    clock.counter += 1000000;
    timer->SetFixedStep(10);
    EXPECT_EQ(timer->GetFixedStep(), 10u);
    timer->SetFixedStep(20); // already on: no change
    EXPECT_EQ(timer->GetFixedStep(), 10u);
    for (int i = 0; i < 3; ++i) {
        clock.counter += 123456;
        EXPECT_DOUBLE_EQ(timer->Update(), 0.01);
    }
    EXPECT_DOUBLE_EQ(timer->GetTime(), 1.0); // frozen when the fixed step came on

    timer->SetFixedStep(0);
    EXPECT_EQ(timer->GetFixedStep(), 0u);
    // The fixed steps moved the timer on by 3 x 10000 counts; the clock moved 1370368 since.
    EXPECT_DOUBLE_EQ(timer->Update(), (1000000 + 3 * 123456 - 30000) * 1e-6);
    UtilTimeDestroy(timer);
}

TEST_F(UtilTime, StepBehindTheClockIsNegativeNotHuge) {
    CUtilTime* timer = nullptr;
    MakeFirst(&timer);
    timer->SetFixedStep(50);
    timer->Update(); // runs 50 ms ahead of a clock that stands still
    timer->SetFixedStep(0);
    EXPECT_DOUBLE_EQ(timer->Update(), -0.05);
    UtilTimeDestroy(timer);
}

TEST_F(UtilTime, TimersAreLinkedNewestFirst) {
    CUtilTime* first = UtilTimeCreate();
    CUtilTime* second = UtilTimeCreate();
    CUtilTime* third = UtilTimeCreate();
    EXPECT_EQ(third->NextTimer(), second);
    UtilTimeDestroy(second);
    EXPECT_EQ(third->NextTimer(), first);
    UtilTimeDestroy(third);
    UtilTimeDestroy(first);
}
