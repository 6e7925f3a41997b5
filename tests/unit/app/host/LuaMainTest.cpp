// LuaMainTest.cpp: the zari calling convention and the stack balance of every call.
#include "app/host/LuaMain.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <stdexcept>

namespace {

// host is declared before L, so L is taken from host's state once host exists.
class LuaMainTest : public testing::Test {
protected:
    void SetUp() override { luaL_openlibs(L); }
    // Makes sure the zari table exists before scripts assign into it. The table that is pushed is
    // popped, so every test starts with an empty stack.
    void make_zari() {
        host.push_callback_table();
        lua_pop(L, 1);
    }
    void run(const char* code) { ASSERT_EQ(luaL_dostring(L, code), LUA_OK) << lua_tostring(L, -1); }

    LuaMain host;
    lua_State* L = host.get_lua_state();
};

TEST_F(LuaMainTest, FreshStateGetsAnEmptyZariAndNothingIsCalled) {
    // The lookup itself leaves an empty global zari table behind, which the next lines check.
    EXPECT_EQ(host.run_zari_function_if_exists("update", 0, 0), tw::function_absent);
    lua_getglobal(L, "zari");
    ASSERT_TRUE(lua_istable(L, -1));
    lua_pushnil(L);
    EXPECT_EQ(lua_next(L, -2), 0);  // empty
    lua_pop(L, 1);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaMainTest, SkippedCallsPopTheirArgumentsEveryTime) {
    // The three setups are no zari, a zari field that is not a function, and a zari that is not a
    // table. In each, every skipped call pops its one staged argument, so after 10000 frames the
    // stack is still empty.
    const char* setups[] = {"", "zari = {update = 42}", "zari = 'not a table'"};
    for (const char* setup : setups) {
        run(setup);
        for (int frame = 0; frame < 10000; ++frame) {
            host.LuaMain_push_number(0.01);
            ASSERT_EQ(host.run_zari_function_if_exists("update", 1, 0), tw::function_absent);
        }
        EXPECT_EQ(lua_gettop(L), 0) << setup;
    }
}

TEST_F(LuaMainTest, ArgumentsArriveInOrderAndResultsAreLeftForTheCaller) {
    make_zari();
    run("function zari.add(a, b, c) return a * 100 + b * 10 + c, 'second' end");
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 2);
    lua_pushnumber(L, 3);
    // Arguments 1, 2, 3 arrive as a, b, c, so the call gives 123. Both results stay on the stack
    // for the caller.
    ASSERT_EQ(host.run_zari_function_if_exists("add", 3, 2), LUA_OK);
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_EQ(lua_tonumber(L, 1), 123);
    EXPECT_STREQ(lua_tostring(L, 2), "second");
}

TEST_F(LuaMainTest, MethodsGetTheirObjectAsSelf) {
    make_zari();
    run("zari.player = {name = 'ada'} function zari.player:greet(x) return self.name .. x end");
    lua_pushstring(L, "!");
    // The object is passed as self before the pushed arguments, so greet sees self.name = 'ada'
    // and x = '!'.
    ASSERT_EQ(host.run_method_in_zari_object_if_exists("player", "greet", 1, 1), LUA_OK);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "ada!");
    lua_pop(L, 1);

    // Missing object, missing method, method that is not a function: skipped, arguments popped.
    run("zari.enemy = {speed = 3}");
    // The cases are a missing object, a missing method, and a field that is a number. Each must
    // pop both of its staged arguments.
    const std::pair<const char*, const char*> absent[] = {
        {"nobody", "greet"}, {"player", "wave"}, {"enemy", "speed"}};
    for (const auto& [object, method] : absent) {
        lua_pushnumber(L, 1);
        lua_pushnumber(L, 2);
        EXPECT_EQ(host.run_method_in_zari_object_if_exists(object, method, 2, 1), tw::function_absent);
        EXPECT_EQ(lua_gettop(L), 0) << object << ":" << method;
    }
}

TEST_F(LuaMainTest, PushedArgumentsStageACallInAnotherState) {
    make_zari();
    run("function zari.sum(a, b) total = a + b end");
    host.LuaMain_push_number(40);
    host.LuaMain_push_number(2);
    ASSERT_EQ(host.run_zari_function_if_exists("sum", 2, 0), LUA_OK);
    lua_getglobal(L, "total");
    EXPECT_EQ(lua_tonumber(L, -1), 42);
}

// The free-function forms take a LuaMain pointer and throw when the counts are bad, leaving the
// stack empty. With a count of 5000 results, f returns nothing and the stack is padded with 5000
// nils.
TEST_F(LuaMainTest, ScriptFormsRefuseCountsTheStackCannotTake) {
    make_zari();
    run("function zari.f() end");
    struct Case {
        int n_args, n_results;
        const char* error;  // nullptr: the call is made
    };
    const Case cases[] = {
        {-1, 0, "run_zari_function_if_exists: argument and result counts must be 0 or more"},
        {0, -2, "run_zari_function_if_exists: argument and result counts must be 0 or more"},
        {0, 2000000, "run_zari_function_if_exists: the LuaMain's stack cannot hold 1000004 more values"},
        {0, 5000, nullptr},  // more results than a bare stack has room for: made room, filled with nil
    };
    for (const Case& c : cases) {
        lua_settop(L, 0);
        if (c.error == nullptr) {
            EXPECT_EQ(run_zari_function_if_exists(&host, "f", c.n_args, c.n_results), LUA_OK);
            EXPECT_EQ(lua_gettop(L), c.n_results);
            continue;
        }
        try {
            run_zari_function_if_exists(&host, "f", c.n_args, c.n_results);
            ADD_FAILURE() << "no error for " << c.n_args << ", " << c.n_results;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_EQ(lua_gettop(L), 0);
    }
    EXPECT_THROW(run_method_in_zari_object_if_exists(&host, "o", "m", -1, 0), std::invalid_argument);
}

TEST_F(LuaMainTest, StagedValuesGrowTheStackAndSkippedCallsPopNoMoreThanItHolds) {
    // Staging 100000 values grows the host's stack past its default room. Each value stays in
    // order.
    for (int i = 0; i < 100000; ++i) {
        LuaMain_push_number(&host, i);
    }
    EXPECT_EQ(lua_gettop(L), 100000);
    EXPECT_EQ(lua_tonumber(L, -1), 99999);
    lua_settop(L, 0);

    make_zari();
    run("zari.object = {}");
    lua_pushnumber(L, 1);
    // 500 arguments are claimed but only one value is on the stack. The skip pops only what is
    // there, including when the object itself is missing.
    EXPECT_EQ(run_zari_function_if_exists(&host, "absent", 500, 0), tw::function_absent);
    EXPECT_EQ(lua_gettop(L), 0);
    lua_pushnumber(L, 1);
    EXPECT_EQ(run_method_in_zari_object_if_exists(&host, "object", "absent", 500, 0), tw::function_absent);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(run_method_in_zari_object_if_exists(&host, "nobody", "absent", 500, 0), tw::function_absent);
    EXPECT_EQ(lua_gettop(L), 0);
}

using LuaMainDeathTest = LuaMainTest;

// Each failure exits with 43, the status of fatal_error. This includes a script error, an argument
// count larger than the stack, a null host for either entry point, and an error raised from a
// metatable during the lookup.
TEST_F(LuaMainDeathTest, ScriptErrorsAndMissingArgumentsAreFatal) {
    make_zari();
    run("function zari.update(dt) error('bad frame', 0) end");
    EXPECT_EXIT(
        {
            lua_pushnumber(L, 1);
            host.run_zari_function_if_exists("update", 1, 0);
        },
        testing::ExitedWithCode(43), "");
    EXPECT_EXIT(host.run_zari_function_if_exists("update", 2, 0), testing::ExitedWithCode(43), "");
    EXPECT_EXIT(run_zari_function_if_exists(nullptr, "update", 0, 0), testing::ExitedWithCode(43), "");
    EXPECT_EXIT(load_main_file(nullptr, "scripts/main.lua"), testing::ExitedWithCode(43), "");
    // An error outside every protected call (here while the callback is looked up) is a fatal report too.
    run("setmetatable(zari, {__index = function(_, name) error('no ' .. name) end})");
    EXPECT_EXIT(host.run_zari_function_if_exists("draw", 0, 0), testing::ExitedWithCode(43), "");
}

TEST_F(LuaMainTest, FailedCallsRecordTheErrorAndKeepTheStack) {
    lua_pushcfunction(L, [](lua_State* S) { return luaL_error(S, "went %s", "wrong"); });
    // A failed protected call returns Lua's status, keeps it with the message and traceback, and
    // pops the error value. An error that is not a string is recorded as "(no error message)".
    EXPECT_EQ(host.protected_call(0, 0, false), LUA_ERRRUN);
    EXPECT_EQ(host.last_status(), LUA_ERRRUN);
    EXPECT_EQ(host.last_error().rfind("went wrong\nstack traceback:", 0), 0u) << host.last_error();
    EXPECT_EQ(lua_gettop(L), 0);

    run("function raise_table() error({}) end");
    lua_getglobal(L, "raise_table");
    EXPECT_EQ(host.protected_call(0, 0, false), LUA_ERRRUN);
    EXPECT_EQ(host.last_error(), "(no error message)");

    // A file that cannot be read returns tw::lua_file_error and leaves nothing on the stack.
    EXPECT_EQ(host.run_file("/nonexistent/file.lua", true, true), tw::lua_file_error);
    EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
