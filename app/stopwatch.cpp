/*
 * Measures frame time on a counter and frequency pair, by default the Windows performance counter.
 * Reset stops the watch and rereads the frequency. Resume adds the stopped interval to
 * totalPaused_ and restarts deltas from now. Pause freezes time at pauseStart_, which Tick then
 * reads instead of the counter, so the delta is 0 and the running seconds hold still.
 */
#include "app/stopwatch.h"

#include "platform/sys/clock.h"

Stopwatch::Clock Stopwatch::SystemClock() {
    return Clock{[] {
                     LARGE_INTEGER now{};
                     QueryPerformanceCounter(&now);
                     return static_cast<std::int64_t>(now.QuadPart);
                 },
                 [] {
                     LARGE_INTEGER frequency{};
                     QueryPerformanceFrequency(&frequency);
                     return static_cast<std::int64_t>(frequency.QuadPart);
                 }};
}

Stopwatch::Stopwatch(Clock clock) : clock_(std::move(clock)) {
    // Reset also reads the frequency, which every division in Tick and AbsoluteSeconds needs.
    Reset();
}

Stopwatch& Stopwatch::Instance() {
    static Stopwatch watch;
    return watch;
}

void Stopwatch::Reset() {
    paused_ = 1;
    pauseStart_ = 0;
    lastTick_ = 0;
    totalPaused_ = 0;
    frequency_ = clock_.frequency();
}

void Stopwatch::Resume() {
    const std::int64_t now = clock_.counter();
    if (paused_ != 0) {
        // After Reset, pauseStart_ is 0, so the first Resume adds the whole counter: Resume at
        // 5000, Tick at 8000 with 1000 ticks per second gives running 3 s, absolute 8 s and delta
        // 3 s.
        totalPaused_ += now - pauseStart_;
    }
    pauseStart_ = 0;
    lastTick_ = now;
    paused_ = 0;
}

void Stopwatch::Pause() {
    if (paused_ != 0) {
        return;
    }
    const std::int64_t now = clock_.counter();
    pauseStart_ = now;
    lastTick_ = now;
    paused_ = 1;
}

void Stopwatch::Tick(double& runningSeconds, double& absoluteSeconds, float& deltaSeconds) {
    const std::int64_t now = pauseStart_ != 0 ? pauseStart_ : clock_.counter();
    float delta = static_cast<float>(now - lastTick_) / static_cast<float>(frequency_);
    // This clamp keeps a counter that reads below lastTick_ from producing a negative delta.
    if (delta < 0.0f) {
        delta = 0.0f;
    }
    deltaSeconds = delta;
    lastTick_ = now;
    absoluteSeconds = static_cast<double>(now) / static_cast<double>(frequency_);
    runningSeconds = static_cast<double>(now - totalPaused_) / static_cast<double>(frequency_);
}

double Stopwatch::AbsoluteSeconds() const {
    return static_cast<double>(clock_.counter()) / static_cast<double>(frequency_);
}
