// LuaThread.h: a system thread that calls one function of a prepared Lua state's zari table and keeps
// the number it returns as the thread's exit status.
//
// The host state belongs to the thread from construction until IsRunning() is false or WaitThread()
// has returned: the thread claims its host, and a host claimed already is refused. The parent must
// keep both the host and this object alive until then. Destroying the object while the thread runs
// is fatal. A finished thread that was never waited for is joined by the
// destructor: the thread has nothing left to do but return, so no system thread is leaked.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct SDL_Thread;
class LuaMain;

class LuaThread {
public:
    // Starts the thread at once. A null host or function name, a host in use by another thread, or a
    // name that is no function of the host's zari table throws std::invalid_argument and starts nothing.
    LuaThread(LuaMain* host, const char* function_name, std::optional<std::string_view> thread_name);
    ~LuaThread();
    LuaThread(const LuaThread&) = delete;
    LuaThread& operator=(const LuaThread&) = delete;

    // SDL's id of the thread; fatal after WaitThread.
    unsigned long GetThreadID() const;
    // SDL's name of the thread, null when it has none; fatal after WaitThread.
    const char* GetThreadName() const;
    // Blocks until the thread has ended and returns its exit status; fatal when called again.
    int WaitThread();
    bool IsRunning() const { return running_.load(std::memory_order_acquire); }

    // The thread's exit status for a function result: truncated toward zero, saturated to 32 bits,
    // NaN as 0.
    static std::int32_t exit_status_from_number(double result);

private:
    static int run_thread_function(void* data);

    SDL_Thread* thread_ = nullptr;
    std::string function_name_;
    LuaMain* host_;
    std::atomic<bool> running_{false};
};

// Script functions about the calling thread.
unsigned long GetCurrentThreadID();
// SDL's priorities 0 (low) to 3 (time critical); any other number fails with -1 and an SDL error text.
int SetCurrentThreadPriority(int priority);
