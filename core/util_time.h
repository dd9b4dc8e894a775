#pragma once
// The high-resolution step timer. Each user owns a CUtilTime and calls Update once a frame to
// get the seconds since its previous Update. The first timer of the process picks the clock
// (the performance counter when it has a frequency, else timeGetTime) and takes the start
// reading that GetTime counts from. A fixed step, shared by all timers, replaces the clock.
//
// The clock is reached through UtilTimeClock so tests can drive a fake one.

#include <cstdint>

namespace core {

class UtilTimeClock {
public:
    virtual ~UtilTimeClock() = default;
    // Counts per second of the performance counter; false when there is none.
    virtual bool QueryFrequency(std::int64_t* perSecond) = 0;
    virtual std::uint64_t QueryCounter() = 0;
    // Milliseconds of timeGetTime.
    virtual std::uint64_t QueryMilliseconds() = 0;
    // Keeps the process on the first processor so counter readings stay consistent.
    virtual void BindToFirstProcessor() = 0;
};

// Routes the timers to another clock (null: the platform clock) and forgets the process-wide
// clock choice, so the next CUtilTime made chooses and takes its start reading afresh.
void UtilTimeSetClock(UtilTimeClock* clock);

class CUtilTime {
public:
    CUtilTime();
    CUtilTime(const CUtilTime&) = delete;
    CUtilTime& operator=(const CUtilTime&) = delete;
    virtual ~CUtilTime();

    // Seconds since the previous Update (or since construction); stored for GetStep.
    virtual double Update();
    virtual double GetStep();
    // Seconds since the first CUtilTime was made; frozen while the fixed step is on.
    virtual double GetTime();
    // Non-zero switches the fixed step on with that many milliseconds, 0 switches it off; no
    // effect when the on/off state would not change.
    virtual void SetFixedStep(unsigned int milliseconds);
    // The fixed step in whole milliseconds while it is on, else 0.
    virtual unsigned int GetFixedStep();

    CUtilTime* NextTimer() const { return m_next; }

private:
    std::uint64_t m_last = 0;
    double m_step = 0.0;
    CUtilTime* m_next = nullptr;
};

CUtilTime* UtilTimeCreate();
// Unlinks and deletes the timer; null does nothing.
void UtilTimeDestroy(CUtilTime* timer);
// The current clock reading (counter units, or milliseconds on the timeGetTime clock).
std::uint64_t UtilTimeNow();

} // namespace core
