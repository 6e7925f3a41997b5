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
    friend struct TimerCallbacks;
    std::atomic<bool> fired_{false};
    int interval_ms_ = 0;
    int timer_id_ = 0;
    std::uint64_t ticket_ = 0;  // the schedule the callback may report for; 0 while none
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
    friend struct TimerCallbacks;
    std::atomic<bool> fired_{false};
    int interval_ms_ = 0;
    int timer_id_ = 0;
    std::uint64_t ticket_ = 0;
};
