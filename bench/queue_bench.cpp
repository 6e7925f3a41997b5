// queue_bench.cpp: messages per second through one LuaStateQueue between two threads, each running a
// Lua loop in its own state: one sends, a LuaThread reads. Prints the best of several rounds for a
// number and for a small nested table.
#include "app/host/LuaMain.h"
#include "concurrency/LuaStateQueue.h"
#include "concurrency/LuaThread.h"
#include "script_api/ConcurrencyApi.h"
#include "script_api/binding/Binding.h"

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int rounds = 5;

struct Load {
    const char* name;
    const char* value;  // Lua expression sent each time
    int messages;
};

// A state with the standard libraries, the queue class, the queue as the global Q and zari.loop.
std::unique_ptr<LuaMain> prepared_state(LuaStateQueue& queue, const char* loop) {
    auto lua_main = std::make_unique<LuaMain>();
    lua_State* L = lua_main->get_lua_state();
    luaL_openlibs(L);
    bind::Namespace ns = bind::Namespace::global(L, "zari_cpp");
    register_lua_state_queue(ns);
    bind::push_ref(L, &queue);  // the bench owns the queue and outlives the state
    lua_setglobal(L, "Q");
    if (luaL_dostring(L, loop) != LUA_OK) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::exit(1);
    }
    return lua_main;
}

double messages_per_second(const Load& load) {
    LuaStateQueue queue("bench");
    char sender_loop[256];
    std::snprintf(sender_loop, sizeof sender_loop,
                  "zari = {} function zari.loop(n) local v = %s for i = 1, n do Q:send(v) end end", load.value);
    auto sender = prepared_state(queue, sender_loop);
    auto reader = prepared_state(queue, "zari = {} function zari.loop() for i = 1, N do Q:read() end end");
    lua_pushnumber(reader->get_lua_state(), load.messages);
    lua_setglobal(reader->get_lua_state(), "N");

    auto start = std::chrono::steady_clock::now();
    LuaThread reading(reader.get(), "loop", std::string("queue_bench reader"));
    sender->LuaMain_push_number(load.messages);
    sender->run_zari_function_if_exists("loop", 1, 0);
    reading.WaitThread();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return load.messages / took.count();
}

}  // namespace

int main() {
    const Load loads[] = {
        {"number", "1.5", 2000000},
        {"table {x=1, y=2, name=\"abc\", list={1,2,3}}", "{x = 1, y = 2, name = 'abc', list = {1, 2, 3}}", 500000},
    };
    for (const Load& load : loads) {
        double best = 0;
        for (int round = 0; round < rounds; ++round) {
            best = std::max(best, messages_per_second(load));
        }
        std::printf("queue_bench: %-46s %10.0f messages/s (best of %d rounds of %d)\n", load.name, best, rounds,
                    load.messages);
    }
    return 0;
}
