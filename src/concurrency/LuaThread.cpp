// LuaThread.cpp: starting, running, waiting for and destroying a Lua thread.
#include "concurrency/LuaThread.h"

#include "app/core/Diagnostics.h"
#include "app/host/LuaMain.h"

#include <SDL.h>
#include <lua.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

// Every check that can throw comes before the host is claimed, so a refused construction leaves
// the host free for another thread.
LuaThread::LuaThread(LuaMain* host, const char* function_name, std::optional<std::string_view> thread_name)
    : host_(host) {
    if (host == nullptr) {
        throw std::invalid_argument("LuaThread needs a LuaMain to run in");
    }
    if (function_name == nullptr) {
        throw std::invalid_argument("LuaThread needs the name of a zari function");
    }
    if (!host->has_zari_function(function_name)) {
        throw std::invalid_argument(std::string("LuaThread cannot start: the LuaMain has no function zari.") +
                                    function_name);
    }
    function_name_ = function_name;
    // Copied into a std::string because a string_view need not end in a null byte, and SDL takes a
    // C string.
    const std::optional<std::string> name(thread_name);
    if (!host->claim_for_thread()) {
        throw std::invalid_argument("LuaThread's LuaMain is in use by another thread");
    }
    // Raised before the thread exists: were it raised after SDL_CreateThread, a short function
    // could already have stored false, and this store would leave IsRunning true for ever, making
    // the destructor fatal.
    running_.store(true, std::memory_order_release);
    thread_ = SDL_CreateThread(run_thread_function, name ? name->c_str() : nullptr, this);
    if (thread_ == nullptr) {
        running_.store(false, std::memory_order_release);
        fatal_sdl_error("Failed to create thread");
    }
}

LuaThread::~LuaThread() {
    if (IsRunning()) {
        const char* name = thread_ != nullptr ? SDL_GetThreadName(thread_) : nullptr;
        fatal_error("Trying to destroy thread still running - %s", name != nullptr ? name : "");
    }
    if (thread_ != nullptr) {
        SDL_WaitThread(thread_, nullptr);  // finished but never waited for: only its return is left
    }
}

int LuaThread::run_thread_function(void* data) {
    auto* self = static_cast<LuaThread*>(data);
    if (self == nullptr) {
        fatal_error("run_thread_function passed no thread pointer");
    }
    LuaMain& host = *self->host_;
    // Called with no arguments and one result, which is left on the host's stack.
    if (host.run_zari_function_if_exists(self->function_name_.c_str(), 0, 1) == tw::function_absent) {
        fatal_error("run_thread_function failed to call function %s", self->function_name_.c_str());
    }
    lua_State* L = host.get_lua_state();
    std::int32_t status = exit_status_from_number(lua_tonumber(L, -1));  // not a number: 0
    // Popping the result leaves the host's stack as the call found it, ready for the next thread.
    lua_pop(L, 1);
    host.release_thread_claim();  // the last touch of the host: from here on others may use it
    // The last touch of this object: from here on the parent may use or destroy it.
    self->running_.store(false, std::memory_order_release);
    // SDL hands this value to WaitThread as the thread's status.
    return status;
}

std::int32_t LuaThread::exit_status_from_number(double result) {
    if (std::isnan(result)) {
        return 0;
    }
    // Saturated before the cast, since converting a double outside the int32 range is undefined;
    // for example 3.9 gives 3, -3.9 gives -3 and 1e10 gives INT32_MAX.
    if (result <= INT32_MIN) {
        return INT32_MIN;
    }
    if (result >= INT32_MAX) {
        return INT32_MAX;
    }
    return static_cast<std::int32_t>(result);
}

unsigned long LuaThread::GetThreadID() const {
    if (thread_ == nullptr) {
        fatal_error("thread invalid in GetThreadID");
    }
    return SDL_GetThreadID(thread_);
}

const char* LuaThread::GetThreadName() const {
    if (thread_ == nullptr) {
        fatal_error("thread invalid in GetthreadName");
    }
    return SDL_GetThreadName(thread_);
}

int LuaThread::WaitThread() {
    if (thread_ == nullptr) {
        fatal_error("thread invalid in WaitThread");
    }
    int status = 0;
    SDL_WaitThread(thread_, &status);
    // Cleared because SDL frees the thread once it has been waited for: the destructor then skips
    // its own wait, and later getters are fatal.
    thread_ = nullptr;
    return status;
}

unsigned long GetCurrentThreadID() { return SDL_ThreadID(); }

int SetCurrentThreadPriority(int priority) {
    // Checked here so that a number outside SDL's enumeration is never cast to SDL_ThreadPriority.
    if (priority < SDL_THREAD_PRIORITY_LOW || priority > SDL_THREAD_PRIORITY_TIME_CRITICAL) {
        return SDL_SetError("thread priority %d is not one of SDL's priorities 0 to 3", priority);
    }
    return SDL_SetThreadPriority(static_cast<SDL_ThreadPriority>(priority));
}
