// ThreadClaim.h: whether a Lua state is lent to a thread.
//
// A Lua state is used by one thread at a time. A LuaThread claims its host's state when it starts and
// releases it once its function has returned; until then the host, and the console bound to the same
// state, must be left alone by everyone else. The claim is the only thing the two threads share, so it
// is atomic: the release publishes the thread's last touches of the state to whoever sees it free.
#pragma once

#include <atomic>

class ThreadClaim {
public:
    // False when the state is claimed already.
    bool claim() {
        bool free = false;
        return claimed_.compare_exchange_strong(free, true, std::memory_order_acq_rel);
    }
    void release() { claimed_.store(false, std::memory_order_release); }
    bool is_claimed() const { return claimed_.load(std::memory_order_acquire); }

private:
    std::atomic<bool> claimed_{false};
};
