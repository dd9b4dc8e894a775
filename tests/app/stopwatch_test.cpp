// The frame clock on a counter the test moves by hand (1000 ticks a second).

#include "app/stopwatch.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a watch whose counter is `now`, read at 1000 ticks a second, so one tick is one
// millisecond and a counter of 5000 reads as 5.0 absolute seconds.
class StopwatchTest : public testing::Test {
protected:
    // Members are initialised in declaration order, so `watch` is built before `now` holds 5000;
    // the lambda reads `now` only when it is called.
    Stopwatch watch{Stopwatch::Clock{[this] { return now; }, [] { return std::int64_t{1000}; }}};
    std::int64_t now = 5000;

    // Runs one Tick and keeps its running and absolute seconds for the checks; `delta` starts at
    // -1 so a Tick that left it unwritten would show.
    float Delta() {
        double running = 0.0;
        double absolute = 0.0;
        float delta = -1.0f;
        watch.Tick(running, absolute, delta);
        lastRunning = running;
        lastAbsolute = absolute;
        return delta;
    }
    double lastRunning = 0.0;
    double lastAbsolute = 0.0;
};

// Resume at 5000 and Tick at 5250: delta and running time are both 250/1000 = 0.25, while absolute
// time counts from counter zero, 5250/1000 = 5.25.
TEST_F(StopwatchTest, FirstResumeStartsRunningTimeAtZero) {
    EXPECT_TRUE(watch.IsPaused());
    watch.Resume();
    now += 250;
    EXPECT_FLOAT_EQ(Delta(), 0.25f);
    EXPECT_DOUBLE_EQ(lastRunning, 0.25);
    EXPECT_DOUBLE_EQ(lastAbsolute, 5.25);
}

TEST_F(StopwatchTest, TwoTicksWithNoTimeBetweenGiveZero) {
    watch.Resume();
    now += 100;
    Delta();
    EXPECT_EQ(Delta(), 0.0f);
}

// Running time is 1000 + 200 = 1.2 s before the pause, and the 10 s while stopped are not counted;
// 300 more ms after Resume give 1.5. Absolute time is 5000 + 1000 + 200 + 10000 + 300 = 16500
// ticks, or 16.5 s.
TEST_F(StopwatchTest, StoppedIntervalIsExcludedFromDeltaAndRunningTime) {
    watch.Resume();
    now += 1000;
    Delta();
    now += 200;
    watch.Pause(); // minimised
    now += 10000;
    EXPECT_EQ(Delta(), 0.0f);
    EXPECT_DOUBLE_EQ(lastRunning, 1.2);
    watch.Resume(); // restored
    now += 300;
    EXPECT_FLOAT_EQ(Delta(), 0.3f);
    EXPECT_DOUBLE_EQ(lastRunning, 1.5);
    EXPECT_DOUBLE_EQ(lastAbsolute, 16.5);
}

// The second Resume at 5400 moves the delta's base there (delta 0.1) but adds no pause, so running
// time still counts all 500 ms.
TEST_F(StopwatchTest, ResumeWhileRunningAddsNoPauseAndRestartsTheDelta) {
    watch.Resume();
    now += 400;
    watch.Resume();
    now += 100;
    EXPECT_FLOAT_EQ(Delta(), 0.1f);
    EXPECT_DOUBLE_EQ(lastRunning, 0.5);
}

TEST_F(StopwatchTest, PauseOfAStoppedWatchChangesNothing) {
    watch.Resume();
    now += 100;
    watch.Pause();
    now += 100;
    watch.Pause();
    now += 100;
    watch.Resume();
    now += 100;
    EXPECT_FLOAT_EQ(Delta(), 0.1f);
    EXPECT_DOUBLE_EQ(lastRunning, 0.2);
}

// Resume and Pause at 5000; absolute seconds read 7.5 and then 8.0 while stopped.
TEST_F(StopwatchTest, AbsoluteSecondsKeepRunningWhileStopped) {
    watch.Resume();
    watch.Pause();
    now += 2500;
    EXPECT_DOUBLE_EQ(watch.AbsoluteSeconds(), 7.5);
    EXPECT_EQ(Delta(), 0.0f);
    now += 500;
    EXPECT_DOUBLE_EQ(watch.AbsoluteSeconds(), 8.0);
}

// A counter below the last reading is clamped to a zero delta.
TEST_F(StopwatchTest, CounterGoingBackGivesZeroNotANegativeDelta) {
    watch.Resume();
    now -= 50;
    EXPECT_EQ(Delta(), 0.0f);
}

TEST_F(StopwatchTest, ResetStopsAndForgets) {
    watch.Resume();
    now += 700;
    watch.Reset();
    EXPECT_TRUE(watch.IsPaused());
    watch.Resume();
    now += 100;
    EXPECT_FLOAT_EQ(Delta(), 0.1f);
    EXPECT_DOUBLE_EQ(lastRunning, 0.1);
}

} // namespace
