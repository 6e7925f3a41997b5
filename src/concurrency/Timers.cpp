// Timers.cpp: scheduling and cancelling both polled timers, and the tickets their callbacks report to.
#include "concurrency/Timers.h"

#include "app/Diagnostics.h"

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

}  // namespace

// The schedule logic both timers share; they differ in their callback, their texts, and in whether
// SDL may already have dropped the timer by itself.
struct TimerCallbacks {
    struct Kind {
        SDL_TimerCallback callback;
        bool dropped_after_firing;  // a one-shot timer is forgotten by SDL once its callback ran
        const char* add_failed;
    };

    template <class Timer>
    static void cancel(Timer& timer, const Kind& kind, const char* remove_failed) {
        if (timer.timer_id_ != 0) {
            bool removed = SDL_RemoveTimer(timer.timer_id_) == SDL_TRUE;
            if (!removed && !(kind.dropped_after_firing && timer.fired_.load())) {
                fatal_sdl_error(remove_failed);
            }
            timer.timer_id_ = 0;
        }
        if (timer.ticket_ != 0) {
            ticket_book().withdraw(timer.ticket_);
            timer.ticket_ = 0;
        }
    }

    template <class Timer>
    static void start(Timer& timer, const Kind& kind, const char* remove_failed, int milliseconds) {
        cancel(timer, kind, remove_failed);
        timer.interval_ms_ = milliseconds;
        timer.fired_.store(false);
        timer.ticket_ = ticket_book().issue(&timer.fired_, milliseconds);
        timer.timer_id_ = SDL_AddTimer(static_cast<Uint32>(milliseconds), kind.callback, ticket_param(timer.ticket_));
        if (timer.timer_id_ == 0) {
            fatal_sdl_error(kind.add_failed);
        }
    }
};

namespace {

constexpr TimerCallbacks::Kind one_shot{one_shot_callback, true, "OneShotTimer SDL_AddTimer failed"};
constexpr TimerCallbacks::Kind repeating{repeating_callback, false, "RepeatingTimer SDL_AddTimer failed"};

}  // namespace

OneShotTimer::~OneShotTimer() { TimerCallbacks::cancel(*this, one_shot, "OneShotTimer Delete Error ="); }

bool OneShotTimer::is_expired() { return fired_.load(); }

void OneShotTimer::start(int milliseconds) {
    TimerCallbacks::start(*this, one_shot, "OneShotTimer Delete Error =", milliseconds);
}

RepeatingTimer::~RepeatingTimer() { TimerCallbacks::cancel(*this, repeating, "RepeatingTimer Delete Error ="); }

bool RepeatingTimer::test_and_clear() { return fired_.exchange(false); }

void RepeatingTimer::start(int milliseconds) {
    TimerCallbacks::start(*this, repeating, "RepeatingTimer remove Error =", milliseconds);
}
