// ScriptedHost.h: a LuaMain with the standard libraries and the script face of queues and threads,
// for tests that drive queues and threads from Lua without the whole engine.
#pragma once

#include "app/host/LuaMain.h"
#include "script_api/ConcurrencyApi.h"
#include "script_api/binding/Binding.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>

namespace tw_test {

class ScriptedHost {
public:
    ScriptedHost() : host_(std::make_unique<LuaMain>()) {
        lua_State* L = get();
        luaL_openlibs(L);
        bind::Namespace ns = bind::Namespace::global(L, "zari_cpp");
        register_lua_state_queue(ns);
        register_lua_thread(ns);
        register_thread_functions(ns);
        ns.begin_class<LuaMain>("LuaMain")  // hosts cross by reference only
            .refuse_while_in_use(+[](const LuaMain& host) { return host.in_use_by_thread(); })
            .end_class();
        lua_newtable(L);
        lua_setglobal(L, "zari");
    }

    lua_State* get() const { return host_->get_lua_state(); }
    LuaMain* host() const { return host_.get(); }

    // Runs a chunk; its results stay on the stack. A failure fails the test and pushes nothing.
    ::testing::AssertionResult run(const std::string& chunk, int results = 0) const {
        lua_State* L = get();
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, results, 0) != LUA_OK) {
            std::string message = lua_tostring(L, -1);
            lua_pop(L, 1);
            return ::testing::AssertionFailure() << message;
        }
        return ::testing::AssertionSuccess();
    }

    // A chunk returning a boolean (or failing with the reason as its error).
    ::testing::AssertionResult holds(const std::string& chunk) const {
        ::testing::AssertionResult ran = run(chunk, 1);
        if (!ran) {
            return ran;
        }
        bool ok = lua_toboolean(get(), -1) != 0;
        lua_pop(get(), 1);
        return ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << chunk;
    }

    // Makes a global in this state that refers to an object of the test.
    template <class T>
    void set_ref(const char* name, T* object) const {
        bind::push_ref(get(), object);
        lua_setglobal(get(), name);
    }

private:
    std::unique_ptr<LuaMain> host_;
};

}  // namespace tw_test
