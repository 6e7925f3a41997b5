// LuaThreadTest.cpp: a Lua thread's result, its running flag and its identity, driven from C++.
#include "concurrency/LuaThread.h"

#include "app/host/LuaMain.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <lua.hpp>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// A host whose zari table holds the functions defined by a chunk (the state has no libraries).
std::unique_ptr<LuaMain> host_with(const std::string& chunk) {
    // Prefixing zari = {} gives definitions such as function zari.work() a table to go into;
    // without it the chunk would fail indexing a nil global.
    auto host = std::make_unique<LuaMain>();
    lua_State* L = host->get_lua_state();
    if (luaL_dostring(L, ("zari = {} " + chunk).c_str()) != LUA_OK) {
        ADD_FAILURE() << lua_tostring(L, -1);
    }
    return host;
}

// Waits (bounded) until the thread's function has returned.
bool finishes(const LuaThread& thread) {
    // Polls every millisecond for at most ten seconds, so a thread that never finishes fails the
    // test through ASSERT_TRUE instead of hanging it.
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (thread.IsRunning()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct ResultCase {
    const char* body;
    int status;
};

TEST(LuaThread, ExitStatusIsTheFunctionsNumberTruncated) {
    // Non-numbers give 0, and a string that converts ('12') counts as its number. 2.9 and -2.9
    // truncate toward zero to 2 and -2, while 1e12 and -1e12 clamp to the int range. The minimum
    // is written -2147483647 - 1 because the literal 2147483648 does not fit an int.
    const ResultCase cases[] = {
        {"return 7", 7},      {"", 0},           {"return 'abc'", 0},  {"return 2.9", 2},
        {"return -2.9", -2},  {"return '12'", 12}, {"return {}", 0}, {"return 1e12", 2147483647},
        {"return -1e12", -2147483647 - 1},
    };
    for (const ResultCase& c : cases) {
        // A fresh host per case, so each thread starts from an empty stack.
        auto host = host_with(std::string("function zari.work() ") + c.body + " end");
        LuaThread thread(host.get(), "work", "result");
        EXPECT_EQ(thread.WaitThread(), c.status) << c.body;
        EXPECT_EQ(lua_gettop(host->get_lua_state()), 0) << "the result is taken off the stack";
    }
}

// zari.work calls hold(), which returns once the test releases it, and records the thread's id.
std::atomic<bool> g_released{false};
// Written on the worker thread and read by the test, hence atomic.
std::atomic<unsigned long> g_id_inside{0};

// Registered as a C function in the host. It records SDL_ThreadID of the thread that runs the Lua
// function, then spins until the test sets g_released.
int hold(lua_State*) {
    g_id_inside = SDL_ThreadID();
    while (!g_released) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

TEST(LuaThread, RunningFromConstructionUntilTheFunctionReturns) {
    // Reset because the flag is a global that outlives a single test.
    g_released = false;
    auto host = host_with("function zari.work() hold() return 5 end");
    lua_register(host->get_lua_state(), "hold", hold);

    LuaThread thread(host.get(), "work", "holder");
    // This check does not race, because hold keeps the function from returning until g_released is
    // set below.
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_STREQ(thread.GetThreadName(), "holder");
    g_released = true;
    ASSERT_TRUE(finishes(thread));
    EXPECT_FALSE(thread.IsRunning()) << "false before WaitThread";
    EXPECT_EQ(thread.GetThreadID(), g_id_inside.load());
    EXPECT_NE(thread.GetThreadID(), GetCurrentThreadID());
    EXPECT_EQ(thread.WaitThread(), 5);
    EXPECT_FALSE(thread.IsRunning());
}

TEST(LuaThread, ThreadWithoutNameHasNone) {
    auto host = host_with("function zari.work() end");
    // With no name, GetThreadName gives a null pointer. WaitThread joins the thread before the
    // host is destroyed.
    LuaThread thread(host.get(), "work", std::nullopt);
    EXPECT_EQ(thread.GetThreadName(), nullptr);
    thread.WaitThread();
}

TEST(LuaThread, FinishedThreadNeverWaitedForIsJoinedOnDestruction) {
    auto host = host_with("function zari.work() return 1 end");
    {
        // Only the destructor joins this thread, since WaitThread is never called on it.
        LuaThread thread(host.get(), "work", "unwaited");
        ASSERT_TRUE(finishes(thread));
    }
    // The host is free again: the parent may call into it.
    EXPECT_EQ(host->run_zari_function_if_exists("work", 0, 0), 0);
}

TEST(LuaThread, RefusesMissingHostOrFunctionName) {
    auto host = host_with("");
    EXPECT_THROW(LuaThread(nullptr, "work", "x"), std::invalid_argument);
    EXPECT_THROW(LuaThread(host.get(), nullptr, "x"), std::invalid_argument);
}

TEST(LuaThread, CurrentThreadPriorityIsPassedToSdlWhenValid) {
    // Run on a separate std::thread so that the test thread's own priority is left unchanged.
    std::thread other([] { EXPECT_EQ(SetCurrentThreadPriority(SDL_THREAD_PRIORITY_NORMAL), 0); });
    other.join();
    // 7 is outside 0 to 3, so the call returns -1 and leaves its reason in SDL_GetError; -1 is
    // refused the same way.
    EXPECT_EQ(SetCurrentThreadPriority(7), -1);
    EXPECT_STREQ(SDL_GetError(), "thread priority 7 is not one of SDL's priorities 0 to 3");
    EXPECT_EQ(SetCurrentThreadPriority(-1), -1);
}

}  // namespace
