// LuaStateQueue.cpp: the locked message list, its waiting reader, and the fatal reports of SDL failures.
#include "concurrency/LuaStateQueue.h"

#include "app/core/Diagnostics.h"

#include <SDL.h>
#include <lua.hpp>

#include <chrono>
#include <cmath>
#include <optional>

namespace {

// Never returns: reports the failed operation with SDL's last error text as a fatal error.
[[noreturn]] void queue_failure(const char* operation) {
    fatal_error("LuaStateQueue failed to %s (SDL Error %s)", operation, SDL_GetError());
}

// Holds the queue's mutex for one operation; a failure to lock or unlock is fatal.
class QueueLock {
public:
    // Locks in the constructor and unlocks in the destructor, so every return path of an
    // operation, the timed-out return in take included, releases the mutex.
    QueueLock(SDL_mutex* mutex, const char* lock_operation, const char* unlock_operation)
        : mutex_(mutex), unlock_operation_(unlock_operation) {
        if (SDL_LockMutex(mutex_) != 0) {
            queue_failure(lock_operation);
        }
    }
    ~QueueLock() {
        if (SDL_UnlockMutex(mutex_) != 0) {
            queue_failure(unlock_operation_);
        }
    }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;

private:
    SDL_mutex* mutex_;
    const char* unlock_operation_;
};

}  // namespace

void LuaStateQueue::MutexDeleter::operator()(SDL_mutex* mutex) const { SDL_DestroyMutex(mutex); }
void LuaStateQueue::CondDeleter::operator()(SDL_cond* cond) const { SDL_DestroyCond(cond); }

// Both SDL objects are made here and a failure to make either is fatal, so the other methods never
// see a null mutex or condition.
LuaStateQueue::LuaStateQueue(std::string_view identifier) : identifier_(identifier) {
    mutex_.reset(SDL_CreateMutex());
    if (!mutex_) {
        queue_failure("create mutex");
    }
    arrived_.reset(SDL_CreateCond());
    if (!arrived_) {
        queue_failure("create condition");
    }
}

LuaStateQueue::~LuaStateQueue() = default;

// Copies the value from L's stack into a LuaValueCopy, then queues it like any other message.
void LuaStateQueue::send(lua_State* L) { send(tw::copy_from_lua(L)); }

void LuaStateQueue::send(std::unique_ptr<LuaValueCopy> message) {
    {
        QueueLock lock(mutex_.get(), "lock mutex in send", "unlock mutex in send");
        messages_.push_back(std::move(message));
    }
    // Signals after the lock is released; a woken reader still has to take the mutex and recheck
    // the list, so it never takes from an empty list.
    if (SDL_CondSignal(arrived_.get()) != 0) {
        queue_failure("signal");
    }
}

// Waits until a message arrives or the limit passes; returns null on timeout, never for
// wait_forever.
std::unique_ptr<LuaValueCopy> LuaStateQueue::take(std::uint32_t timeout_ms) {
    using clock = std::chrono::steady_clock;
    std::optional<clock::time_point> deadline;  // read from the clock only when the list is empty
    std::unique_ptr<LuaValueCopy> message;
    {
        QueueLock lock(mutex_.get(), "lock mutex in read", "unlock mutex in read");
        while (messages_.empty()) {
            // With no limit every wake-up loops back to the emptiness check.
            if (timeout_ms == wait_forever) {
                if (SDL_CondWait(arrived_.get(), mutex_.get()) != 0) {
                    queue_failure("wait on signal");
                }
                continue;
            }
            // Waits only for what is left of the limit, so wake-ups that find the list empty (another
            // reader was faster) cannot stretch the whole wait beyond it.
            if (!deadline) {
                deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
            }
            // Rounds up, so 0.3 ms left still waits 1 ms instead of giving up early; at 0 or less
            // take returns null.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - clock::now()).count();
            if (left <= 0) {
                return nullptr;
            }
            int status = SDL_CondWaitTimeout(arrived_.get(), mutex_.get(), static_cast<Uint32>(left));
            if (status != 0 && status != SDL_MUTEX_TIMEDOUT) {
                queue_failure("wait on signal");
            }
        }
        message = std::move(messages_.front());
        messages_.pop_front();
    }
    if (message->list_next) {
        fatal_error("Why is temp.list_next on top level set?");
    }
    return message;
}

// A timeout pushes nil and reports LUA_OK; otherwise the status is push_copy's.
int LuaStateQueue::read(lua_State* L, std::uint32_t timeout_ms) {
    std::unique_ptr<LuaValueCopy> message = take(timeout_ms);
    if (!message) {
        lua_pushnil(L);
        return LUA_OK;
    }
    return tw::push_copy(L, *message);
}

bool LuaStateQueue::is_empty() {
    QueueLock lock(mutex_.get(), "lock mutex in is_empty", "unlock mutex in is_empty");
    return messages_.empty();
}

// NaN gives 0 and either infinity gives wait_forever; other values drop their fraction and wrap
// modulo 2^32, so 5000.7 gives 5000, 4294967297 gives 1 and -1 gives 4294967295.
std::uint32_t LuaStateQueue::timeout_from_number(double milliseconds) {
    if (std::isnan(milliseconds)) {
        return 0;
    }
    if (std::isinf(milliseconds)) {
        return wait_forever;
    }
    double wrapped = std::fmod(std::trunc(milliseconds), 4294967296.0);
    if (wrapped < 0) {
        wrapped += 4294967296.0;
    }
    return static_cast<std::uint32_t>(wrapped);
}
