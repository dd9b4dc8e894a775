#pragma once
// The frame clock. One shared stopwatch measures the time between passes of the main loop on the
// performance counter and stands still while the application is inactive or minimised, so the
// game sees a frame delta of 0 meanwhile. Its absolute seconds keep running whatever the watch
// does; the menus and edit boxes time their transitions, carets and clicks with them.

#include <cstdint>
#include <functional>

class Stopwatch {
public:
    // Where the watch reads the time: a counter and its ticks per second.
    struct Clock {
        std::function<std::int64_t()> counter;
        std::function<std::int64_t()> frequency;
    };

    // The performance counter.
    static Clock SystemClock();

    // A stopped watch (Reset) on the given clock.
    explicit Stopwatch(Clock clock = SystemClock());

    // The shared watch, made stopped on first use.
    static Stopwatch& Instance();

    // Every counter 0, stopped, frequency read afresh.
    void Reset();
    // Starts the watch. A stopped interval is added to the paused total; on a running watch the
    // time since the last tick is dropped. The next delta counts from now.
    void Resume();
    // Stops a running watch (a stopped one is left alone).
    void Pause();
    // The seconds the watch has run (paused intervals excluded), the absolute seconds of the
    // counter, and the delta since the last tick (0 while stopped, never negative).
    void Tick(double& runningSeconds, double& absoluteSeconds, float& deltaSeconds);
    // The counter in seconds, whether the watch runs or not.
    double AbsoluteSeconds() const;

    bool IsPaused() const { return paused_ != 0; }

private:
    Clock clock_;
    std::uint8_t paused_ = 1;
    std::int64_t frequency_ = 1;
    std::int64_t pauseStart_ = 0;
    std::int64_t lastTick_ = 0;
    std::int64_t totalPaused_ = 0;
};
