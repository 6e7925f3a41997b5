// Timers.h: two polled timers over SDL's timer service for engine code that looks once per frame.
// SDL's timer thread only raises a flag; the owner polls it from its own thread. Needs SDL's timer
// subsystem (SDL_INIT_TIMER).
//
// The timer callback never receives the object itself but a ticket for the current schedule. start
// and the destructor withdraw the old ticket, so a callback that was already running when its timer
// was cancelled can no longer reach the object, nor raise the flag of a newer schedule.
#pragma once

#include <atomic>
#include <cstdint>

namespace tw {

// What both timers keep about their schedule.
struct TimerSchedule {
    std::atomic<bool> fired{false};  // raised by SDL's timer thread
    int interval_ms = 0;             // the interval given to the last start
    int timer_id = 0;                // SDL's id of the scheduled timer, 0 while none was started
    std::uint64_t ticket = 0;        // the schedule the callback may report for; 0 while none
};

}  // namespace tw

class OneShotTimer {
public:
    OneShotTimer() = default;
    virtual ~OneShotTimer();
    OneShotTimer(const OneShotTimer&) = delete;
    OneShotTimer& operator=(const OneShotTimer&) = delete;

    // True once the time given to the last start has passed; stays true until the next start.
    virtual bool is_expired();
    // Fires once after milliseconds, cancelling a previous schedule.
    virtual void start(int milliseconds);

private:
    tw::TimerSchedule schedule_;
};

class RepeatingTimer {
public:
    RepeatingTimer() = default;
    virtual ~RepeatingTimer();
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    // True if at least one period passed since the last call; several periods count as one.
    virtual bool test_and_clear();
    // Fires every milliseconds, cancelling a previous schedule.
    virtual void start(int milliseconds);

private:
    tw::TimerSchedule schedule_;
};
