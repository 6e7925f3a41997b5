// LuaFixture.h: a fresh Lua state per test, chunks run under the name "test" so that error texts
// read "test:1: ...", and the small classes the binding tests register.
#pragma once

#include "RunChunk.h"
#include "script_api/binding/Binding.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <stdexcept>
#include <string>

namespace binding_test {

// Counts constructions (copies included) and destructions of every Counter.
struct Tally {
    static inline int made = 0;
    static inline int destroyed = 0;
};

class Counter {
public:
    Counter() { ++Tally::made; }
    explicit Counter(int start) : value(start) { ++Tally::made; }
    Counter(const Counter& other) : value(other.value) { ++Tally::made; }
    Counter& operator=(const Counter&) = default;
    ~Counter() { ++Tally::destroyed; }

    double add(double a, double b) const { return a + b; }
    void bump() { ++value; }
    int get_value() const { return value; }
    void set_value(int v) { value = v; }

    static constexpr int LIMIT = 99;
    int value = 0;
    const int id = 7;
};

// A base with a virtual table, and a derived class whose base part does not start at its address,
// so that passing it as its base needs a pointer adjustment.
struct Shape {
    virtual ~Shape() = default;
    virtual std::string name() const { return "shape"; }
    int sides = 0;
};
struct Padding {
    double unused[3] = {};
};
struct Square : Padding, Shape {
    std::string name() const override { return "square"; }
    double side = 2;
};

// An owner whose counter lives inside it: scripts get the counter as a child that keeps the box alive.
struct Box {
    Counter inner{1};
};

// Registers the test classes and functions in the namespace `api` (TestApi.cpp).
void register_test_api(lua_State* L);

// A class whose constructor and method report failures by throwing, as engine classes do.
class Named {
public:
    explicit Named(const std::string& name) : name_(name.empty() ? throw std::invalid_argument("empty name") : name) {}
    void rename(std::string name) {
        if (name.empty()) throw std::invalid_argument("empty name");
        name_ = std::move(name);
    }

private:
    std::string name_;
};

class LuaFixture : public ::testing::Test {
protected:
    LuaFixture() : state_(luaL_newstate(), &lua_close), L(state_.get()) {
        luaL_openlibs(L);
        Tally::made = 0;
        Tally::destroyed = 0;
    }

    // Runs a chunk; returns "" or the error message.
    std::string run(const std::string& code) { return test_support::run_chunk(L, code); }

    // Runs a chunk that must succeed.
    void ok(const std::string& code) { ASSERT_EQ(run(code), "") << code; }

    // The value of a Lua expression, as text (tostring).
    std::string eval(const std::string& expression) {
        ok("result_ = tostring(" + expression + ")");
        lua_getglobal(L, "result_");
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    void collect() { lua_gc(L, LUA_GCCOLLECT, 0); }

    // Hands an engine-owned object to scripts as the global `name`.
    template <class T>
    void share(const char* name, T* object) {
        bind::push_ref(L, object);
        lua_setglobal(L, name);
    }

    std::unique_ptr<lua_State, decltype(&lua_close)> state_;
    lua_State* L;
};

}  // namespace binding_test
