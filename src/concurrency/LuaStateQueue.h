// LuaStateQueue.h: a first-in, first-out queue of copied Lua values between the states of different
// threads. Any number of threads may send and read. Values are copied out of the sender's state before
// the lock is taken and into the reader's state after it is released; the lock guards only the list.
#pragma once

#include "concurrency/LuaValueCopy.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

struct lua_State;
struct SDL_mutex;
struct SDL_cond;

class LuaStateQueue {
public:
    static constexpr std::uint32_t wait_forever = 4294967295u;  // SDL's endless wait

    explicit LuaStateQueue(std::string_view identifier);
    // Discards waiting messages; no thread may be waiting in a read. Scripts hold queues through shares
    // (script_api), and a reader's own share lives through its read, so the last share ends no read.
    ~LuaStateQueue();
    LuaStateQueue(const LuaStateQueue&) = delete;
    LuaStateQueue& operator=(const LuaStateQueue&) = delete;

    // Copies the value on top of L's stack (left there) and appends it. Throws tw::CopyRefused.
    void send(lua_State* L);
    // Appends an already copied top-level value and wakes one waiting reader.
    void send(std::unique_ptr<LuaValueCopy> message);

    // The oldest message, waiting up to timeout_ms (wait_forever: no limit); null on time-out. The
    // limit holds even when other readers take the messages whose signals woke this one.
    std::unique_ptr<LuaValueCopy> take(std::uint32_t timeout_ms);
    // Pushes the oldest message onto L, or nil on time-out. Returns 0, or a Lua error status with the
    // error message pushed instead when L runs out of memory (the message is then lost).
    int read(lua_State* L, std::uint32_t timeout_ms);

    bool is_empty();
    const std::string& get_identifier() const { return identifier_; }

    // A script's time limit in milliseconds: truncated, then taken modulo 2^32, so -1 waits for ever;
    // NaN counts as 0 and an infinite limit waits for ever.
    static std::uint32_t timeout_from_number(double milliseconds);

private:
    struct MutexDeleter {
        void operator()(SDL_mutex* mutex) const;
    };
    struct CondDeleter {
        void operator()(SDL_cond* cond) const;
    };

    std::deque<std::unique_ptr<LuaValueCopy>> messages_;
    std::string identifier_;
    std::unique_ptr<SDL_mutex, MutexDeleter> mutex_;
    std::unique_ptr<SDL_cond, CondDeleter> arrived_;  // signalled once per message sent
};
