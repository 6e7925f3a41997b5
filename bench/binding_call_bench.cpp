// binding_call_bench.cpp: the cost of one call from Lua into a bound member function (two number
// arguments, a number result, the object's class checked) against the same work done by a plain
// lua_CFunction. Prints nanoseconds per loop iteration (the loop's own cost included) and the ratio.
//
// Times are the thread's CPU time, the best of several rounds that take turns, so that other
// programs sharing the machine disturb the figures as little as possible.
#include "script_api/binding/Binding.h"

#include <lua.hpp>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class Accumulator {
public:
    double add(double a, double b) const { return a + b; }
};

int plain_add(lua_State* L) {
    lua_pushnumber(L, luaL_checknumber(L, 1) + luaL_checknumber(L, 2));
    return 1;
}

int raw_method_add(lua_State* L) {  // what a hand-written wrapper of the same method does
    const auto& self = bind::check<const Accumulator>(L, 1);
    lua_pushnumber(L, self.add(luaL_checknumber(L, 2), luaL_checknumber(L, 3)));
    return 1;
}

constexpr long calls = 5'000'000;
constexpr int rounds = 11;

double thread_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Variant {
    const char* label;
    const char* loop;  // a chunk taking the call count, returning the sum it built
    int chunk_ref = LUA_NOREF;
    double best_ns = 1e30;
};

void run_round(lua_State* L, Variant& v) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, v.chunk_ref);
    lua_pushnumber(L, static_cast<lua_Number>(calls));
    const double start = thread_seconds();
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::exit(1);
    }
    const double ns = (thread_seconds() - start) * 1e9 / static_cast<double>(calls);
    if (lua_tonumber(L, -1) != static_cast<lua_Number>(calls)) std::exit(2);
    lua_pop(L, 1);
    v.best_ns = std::min(v.best_ns, ns);
}

}  // namespace

int main() {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "plain_add", plain_add);
    bind::Namespace::global(L, "bench")
        .begin_class<Accumulator>("Accumulator")
            .constructor<>()
            .function("add", &Accumulator::add)
            .function("raw_add", &raw_method_add)
        .end_class();

    std::vector<Variant> variants = {
        {"empty loop", "local n = ... local acc = 0 for i = 1, n do acc = acc + 1 end return acc"},
        {"plain lua_CFunction, global", "local n = ... local acc = 0 for i = 1, n do acc = plain_add(acc, 1) end "
                                        "return acc"},
        {"plain lua_CFunction, local", "local n = ... local acc, add = 0, plain_add "
                                       "for i = 1, n do acc = add(acc, 1) end return acc"},
        {"bound member function, obj:add(a, b)", "local n = ... local acc, obj = 0, bench.Accumulator() "
                                                 "for i = 1, n do acc = obj:add(acc, 1) end return acc"},
        {"hand-written method, bind::check on self", "local n = ... local acc, obj = 0, bench.Accumulator() "
                                                     "for i = 1, n do acc = obj:raw_add(acc, 1) end return acc"},
    };
    for (Variant& v : variants) {
        if (luaL_loadstring(L, v.loop) != LUA_OK) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            return 1;
        }
        v.chunk_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    for (int round = 0; round < rounds; ++round) {
        for (Variant& v : variants) run_round(L, v);
    }
    lua_close(L);

    std::printf("ns per loop iteration, thread CPU time, best of %d rounds of %ld calls\n", rounds, calls);
    for (const Variant& v : variants) std::printf("  %-42s %6.1f\n", v.label, v.best_ns);
    const double plain_global = variants[1].best_ns;
    const double plain_local = variants[2].best_ns;
    const double bound = variants[3].best_ns;
    std::printf("ratio bound / plain global call: %.2f   (bound / plain local call: %.2f)\n", bound / plain_global,
                bound / plain_local);
    return 0;
}
