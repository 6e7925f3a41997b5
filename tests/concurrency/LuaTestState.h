// LuaTestState.h: a bare Lua state with the standard libraries for the thread and queue tests, and
// small helpers to run a chunk in it.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

namespace tw_test {

struct StateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

class LuaTestState {
public:
    LuaTestState() : state_(luaL_newstate()) { luaL_openlibs(state_.get()); }
    lua_State* get() const { return state_.get(); }
    operator lua_State*() const { return state_.get(); }

    // Runs a chunk that leaves its results on the stack; a failure fails the test and pushes nothing.
    ::testing::AssertionResult run(const std::string& chunk, int results = LUA_MULTRET) const {
        lua_State* L = state_.get();
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, results, 0) != LUA_OK) {
            std::string message = lua_tostring(L, -1);
            lua_pop(L, 1);
            return ::testing::AssertionFailure() << message;
        }
        return ::testing::AssertionSuccess();
    }

private:
    std::unique_ptr<lua_State, StateCloser> state_;
};

}  // namespace tw_test
