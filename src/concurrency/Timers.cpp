// Timers.cpp: scheduling and cancelling both polled timers, and the tickets their callbacks report to.
#include "concurrency/Timers.h"

#include "app/core/Diagnostics.h"

#include <SDL.h>

#include <mutex>
#include <unordered_map>

namespace {

// The schedules whose callbacks may still raise a flag, by ticket. Guarded by its mutex; the callback
// reads an entry under the same mutex, so a withdrawn ticket is never acted on.
class TicketBook {
public:
    std::uint64_t issue(std::atomic<bool>* fired, int interval_ms) {
        std::lock_guard lock(mutex_);
        std::uint64_t ticket = ++last_ticket_;
        entries_.emplace(ticket, Entry{fired, interval_ms});
        return ticket;
    }

    void withdraw(std::uint64_t ticket) {
        std::lock_guard lock(mutex_);
        entries_.erase(ticket);
    }

    void report(std::uint64_t ticket, Uint32 interval_ms) {
        std::lock_guard lock(mutex_);
        auto found = entries_.find(ticket);
        if (found != entries_.end() && static_cast<Uint32>(found->second.interval_ms) == interval_ms) {
            found->second.fired->store(true);
        }
    }

private:
    struct Entry {
        std::atomic<bool>* fired;
        int interval_ms;
    };
    std::mutex mutex_;
    std::uint64_t last_ticket_ = 0;
    std::unordered_map<std::uint64_t, Entry> entries_;
};

TicketBook& ticket_book() {
    static TicketBook book;  // SDL_Quit stops the timer thread before static objects are destroyed
    return book;
}

void* ticket_param(std::uint64_t ticket) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(ticket)); }
std::uint64_t param_ticket(void* param) { return reinterpret_cast<std::uintptr_t>(param); }

Uint32 one_shot_callback(Uint32 interval_ms, void* param) {
    ticket_book().report(param_ticket(param), interval_ms);
    return 0;  // not scheduled again
}

Uint32 repeating_callback(Uint32 interval_ms, void* param) {
    ticket_book().report(param_ticket(param), interval_ms);
    return interval_ms;  // again after the same period
}

// What sets the two timers apart.
struct TimerKind {
    SDL_TimerCallback callback;
    bool dropped_after_firing;  // SDL forgets a one-shot timer once its callback ran
    const char* add_failed;
};

constexpr TimerKind one_shot{one_shot_callback, true, "OneShotTimer SDL_AddTimer failed"};
constexpr TimerKind repeating{repeating_callback, false, "RepeatingTimer SDL_AddTimer failed"};

void cancel_timer(tw::TimerSchedule& schedule, const TimerKind& kind, const char* remove_failed) {
    if (schedule.timer_id != 0) {
        bool removed = SDL_RemoveTimer(schedule.timer_id) == SDL_TRUE;
        if (!removed && !(kind.dropped_after_firing && schedule.fired.load())) {
            fatal_sdl_error(remove_failed);
        }
        schedule.timer_id = 0;
    }
    if (schedule.ticket != 0) {
        ticket_book().withdraw(schedule.ticket);
        schedule.ticket = 0;
    }
}

void schedule_timer(tw::TimerSchedule& schedule, const TimerKind& kind, const char* remove_failed, int milliseconds) {
    cancel_timer(schedule, kind, remove_failed);
    schedule.interval_ms = milliseconds;
    schedule.fired.store(false);
    schedule.ticket = ticket_book().issue(&schedule.fired, milliseconds);
    schedule.timer_id =
        SDL_AddTimer(static_cast<Uint32>(milliseconds), kind.callback, ticket_param(schedule.ticket));
    if (schedule.timer_id == 0) {
        fatal_sdl_error(kind.add_failed);
    }
}

}  // namespace

OneShotTimer::~OneShotTimer() { cancel_timer(schedule_, one_shot, "OneShotTimer Delete Error ="); }

bool OneShotTimer::is_expired() { return schedule_.fired.load(); }

void OneShotTimer::start(int milliseconds) {
    schedule_timer(schedule_, one_shot, "OneShotTimer Delete Error =", milliseconds);
}

RepeatingTimer::~RepeatingTimer() { cancel_timer(schedule_, repeating, "RepeatingTimer Delete Error ="); }

bool RepeatingTimer::test_and_clear() { return schedule_.fired.exchange(false); }

void RepeatingTimer::start(int milliseconds) {
    schedule_timer(schedule_, repeating, "RepeatingTimer remove Error =", milliseconds);
}
