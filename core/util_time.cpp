/*
 * Holds one process-wide clock state, built on first use, that every CUtilTime reads. The first
 * timer made at start, or after UtilTimeSetClock, picks the counter or timeGetTime and takes the
 * start reading. Timers join a singly linked list when constructed and leave it when destroyed.
 * Update turns two readings into seconds through the shared period, unless the shared fixed step
 * is on.
 */
#include "core/util_time.h"

#include "platform/sys/clock.h"
#include "platform/sys/debug_output.h"
#include "platform/sys/module_path.h"

namespace core {
namespace {

class PlatformClock : public UtilTimeClock {
public:
    bool QueryFrequency(std::int64_t* perSecond) override {
        LARGE_INTEGER frequency{};
        // A zero or negative frequency counts as no counter, so the period below never divides by
        // zero.
        if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) {
            return false;
        }
        *perSecond = frequency.QuadPart;
        return true;
    }
    std::uint64_t QueryCounter() override {
        LARGE_INTEGER count{};
        QueryPerformanceCounter(&count);
        return static_cast<std::uint64_t>(count.QuadPart);
    }
    std::uint64_t QueryMilliseconds() override { return timeGetTime(); }
    void BindToFirstProcessor() override { SetProcessAffinityMask(GetCurrentProcess(), 1); }
};

// What all timers of the process share.
struct UtilTimeShared {
    UtilTimeClock* clock = nullptr;
    bool chosen = false;
    bool counter = false; // performance counter, else timeGetTime
    double period = 0.001;
    std::uint64_t start = 0;
    // While set, Update reports fixedStep and GetTime returns frozenTime instead of reading the
    // clock.
    bool fixed = false;
    double fixedStep = 0.0;
    double frozenTime = 0.0;
    CUtilTime* timers = nullptr;
};

UtilTimeClock& DefaultClock() {
    static PlatformClock platformClock;
    return platformClock;
}

UtilTimeShared& Shared() {
    static UtilTimeShared shared{&DefaultClock()};
    return shared;
}

void ChooseClock(UtilTimeShared& s) {
    // Binding comes before any reading, so the start and every later counter reading come from the
    // same processor.
    s.clock->BindToFirstProcessor();
    std::int64_t perSecond = 0;
    if (s.clock->QueryFrequency(&perSecond)) {
        s.counter = true;
        s.period = 1.0 / static_cast<double>(perSecond);
        OutputDebugStringA("util_time: using qpc\n");
    } else {
        s.counter = false;
        s.period = 0.001;
        OutputDebugStringA("util_time: using tgt\n");
    }
    s.chosen = true;
    // Taken after counter is set, so the start is in the units UtilTimeNow keeps returning.
    s.start = UtilTimeNow();
}

// Example: with from 1000 and to 900, to - from wraps to a huge unsigned value, and the int64 cast
// turns it back into -100, which is then scaled by the period.
double ElapsedSeconds(std::uint64_t from, std::uint64_t to) {
    // A reading behind `from` (the fixed step ran ahead of the clock) gives a negative step.
    return static_cast<double>(static_cast<std::int64_t>(to - from)) * Shared().period;
}

} // namespace

void UtilTimeSetClock(UtilTimeClock* clock) {
    UtilTimeShared& s = Shared();
    s.clock = clock != nullptr ? clock : &DefaultClock();
    s.chosen = false;
}

CUtilTime::CUtilTime() {
    UtilTimeShared& s = Shared();
    if (!s.chosen) {
        ChooseClock(s);
    }
    m_last = UtilTimeNow();
    m_next = s.timers;
    s.timers = this;
}

CUtilTime::~CUtilTime() {
    // Walks link pointers, so removing the head and removing a later timer are the same
    // assignment.
    for (CUtilTime** link = &Shared().timers; *link != nullptr; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            break;
        }
    }
}

double CUtilTime::Update() {
    const UtilTimeShared& s = Shared();
    if (s.fixed) {
        m_step = s.fixedStep;
        // Moves this timer's reading forward by the step in clock units, so when the fixed step is
        // turned off the first real Update measures from where the fixed steps left off.
        m_last += static_cast<std::uint64_t>(s.fixedStep / s.period);
    } else {
        const std::uint64_t now = UtilTimeNow();
        m_step = ElapsedSeconds(m_last, now);
        m_last = now;
    }
    return m_step;
}

double CUtilTime::GetStep() {
    return m_step;
}

double CUtilTime::GetTime() {
    const UtilTimeShared& s = Shared();
    return s.fixed ? s.frozenTime : ElapsedSeconds(s.start, UtilTimeNow());
}

void CUtilTime::SetFixedStep(unsigned int milliseconds) {
    UtilTimeShared& s = Shared();
    if ((milliseconds != 0) == s.fixed) {
        return;
    }
    if (milliseconds != 0) {
        // Captured before fixed is set, so it is the live clock time at the moment of switching
        // on.
        s.frozenTime = GetTime();
        s.fixedStep = milliseconds * 0.001;
        s.fixed = true;
    } else {
        s.fixed = false;
    }
}

unsigned int CUtilTime::GetFixedStep() {
    const UtilTimeShared& s = Shared();
    return s.fixed ? static_cast<unsigned int>(s.fixedStep * 1000.0) : 0u;
}

CUtilTime* UtilTimeCreate() {
    return new CUtilTime();
}

void UtilTimeDestroy(CUtilTime* timer) {
    delete timer;
}

std::uint64_t UtilTimeNow() {
    UtilTimeShared& s = Shared();
    return s.counter ? s.clock->QueryCounter() : s.clock->QueryMilliseconds();
}

} // namespace core
