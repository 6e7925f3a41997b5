// HostOperationsTest.cpp: what scripts may do with a Lua host: nothing that touches its state while a
// thread runs in it, and on the calling state itself nothing that takes the call's own arguments.
#include "app/game/GameApplication.h"
#include "app/host/LuaMain.h"
#include "script_api/ScriptApi.h"
#include "script_api/binding/Binding.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

namespace {

// The game's main state as its scripts see it (zari.lua_main, the application as APP), and a host
// made and prepared by the script (`host`), whose zari.work waits for a message on the queue `q`.
class HostOperations : public testing::Test {
protected:
    HostOperations() {
        LuaMain& lua_main = app.lua_main();
        lua_main.open_standard_libraries();
        set_up_basic_tw_libraries(&lua_main);
        set_up_main_thread_libraries(&lua_main);
        bind::push_ref(L, &app);
        lua_setglobal(L, "APP");
        EXPECT_EQ(run(R"(
            host = zari_cpp.LuaMain()
            zari_cpp.set_up_basic_tw_libraries(host)
            q = zari_cpp.LuaStateQueue("to the worker")
            console = host:get_CLI()
        )"), "");
        lua_getglobal(L, "host");
        lua_State* W = bind::check<LuaMain>(L, -1).get_lua_state();
        lua_pop(L, 1);
        EXPECT_EQ(luaL_dostring(W, "function zari.keep(q) Q = q end function zari.work() return Q:read() end"), LUA_OK);
        EXPECT_EQ(run("zari_cpp.LuaMain_push_queue(host, q) zari_cpp.run_zari_function_if_exists(host, 'keep', 1, 0)"),
                  "");
    }

    // Runs a chunk named "test"; returns its error message, or "" when it ran.
    std::string run(const std::string& chunk) {
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
            std::string message = lua_tostring(L, -1);
            lua_pop(L, 1);
            return message;
        }
        return "";
    }

    GameApplication app{engine_script_setup()};
    lua_State* L = app.lua_main().get_lua_state();
};

// From a LuaThread's start until its function has returned, the host's state is the thread's: every
// operation that would work its stack or run code in it is refused, and works again afterwards.
TEST_F(HostOperations, AHostRunningAThreadIsRefusedUntilItsFunctionReturns) {
    struct Case {
        const char* operation;
        const char* message;  // after "test:1: "
    };
    const Case cases[] = {
        {"zari_cpp.LuaThread(host, 'work')", "bad argument #1 to 'LuaThread' (LuaMain is in use by another thread)"},
        {"zari_cpp.run_zari_function_if_exists(host, 'keep', 0, 0)",
         "bad argument #1 to 'run_zari_function_if_exists' (LuaMain is in use by another thread)"},
        {"zari_cpp.run_method_in_zari_object_if_exists(host, 'object', 'method', 0, 0)",
         "bad argument #1 to 'run_method_in_zari_object_if_exists' (LuaMain is in use by another thread)"},
        {"zari_cpp.LuaMain_push_number(host, 1)",
         "bad argument #1 to 'LuaMain_push_number' (LuaMain is in use by another thread)"},
        {"zari_cpp.LuaMain_push_queue(host, q)",
         "bad argument #1 to 'LuaMain_push_queue' (LuaMain is in use by another thread)"},
        {"zari_cpp.load_main_file(host, 'scripts/main.lua')",
         "bad argument #1 to 'load_main_file' (LuaMain is in use by another thread)"},
        {"zari_cpp.load_conf_file(host)", "bad argument #1 to 'load_conf_file' (LuaMain is in use by another thread)"},
        {"zari_cpp.set_up_basic_tw_libraries(host)",
         "bad argument #1 to 'set_up_basic_tw_libraries' (LuaMain is in use by another thread)"},
        {"APP:setup_tw_lua_state(host)",
         "bad argument #1 to 'setup_tw_lua_state' (LuaMain is in use by another thread)"},
        {"host:open_console()", "calling 'open_console' on bad self (LuaMain is in use by another thread)"},
        {"host:get_CLI()", "calling 'get_CLI' on bad self (LuaMain is in use by another thread)"},
        {"console:process_line('x = 1')",
         "calling 'process_line' on bad self (LuaCommandLineInterpreter is in use by another thread)"},
        {"console:print_prompt()",
         "calling 'print_prompt' on bad self (LuaCommandLineInterpreter is in use by another thread)"},
    };
    ASSERT_EQ(run("thread = zari_cpp.LuaThread(host, 'work', 'holds its host')"), "");
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.operation), std::string("test:1: ") + c.message);
    }
    EXPECT_EQ(run("q:send(3) assert(thread:WaitThread() == 3)"), "");
    EXPECT_EQ(run("assert(zari_cpp.run_zari_function_if_exists(host, 'keep', 0, 0) == 0)\n"
                  "zari_cpp.LuaMain_push_queue(host, q)\n"
                  "zari_cpp.run_zari_function_if_exists(host, 'keep', 1, 0)\n"
                  "console:process_line('x = 1')\n"
                  "thread = zari_cpp.LuaThread(host, 'work', 'again')\n"
                  "q:send(4)\n"
                  "assert(thread:WaitThread() == 4)"),
              "");
}

// zari.lua_main is the calling state itself: below a hand-over call lie only the call's own arguments
// (or, in a coroutine, those of the resume that runs it), so a count of arguments is refused, and
// calls without arguments run as they do on any host.
TEST_F(HostOperations, HandOverCallsStageNothingOnTheCallingState) {
    struct Case {
        const char* call;
        const char* message;  // a part of the error; "" when the call runs
    };
    const Case cases[] = {
        {"zari_cpp.run_zari_function_if_exists(zari.lua_main, 'callee', 3, 0)",
         "test:1: bad argument #3 to 'run_zari_function_if_exists' (no values can be staged on the calling Lua "
         "state: 0 arguments expected, got 3)"},
        {"zari_cpp.run_method_in_zari_object_if_exists(zari.lua_main, 'object', 'method', 1, 0)",
         "test:1: bad argument #4 to 'run_method_in_zari_object_if_exists' (no values can be staged on the "
         "calling Lua state: 0 arguments expected, got 1)"},
        {"coroutine.wrap(function() zari_cpp.run_zari_function_if_exists(zari.lua_main, 'callee', 2, 0) end)()",
         "bad argument #3 to 'run_zari_function_if_exists' (no values can be staged on the calling Lua state"},
        {"assert(zari_cpp.run_zari_function_if_exists(zari.lua_main, 'callee', 0, 1) == 0 and called == 1)", ""},
        {"assert(zari_cpp.run_method_in_zari_object_if_exists(zari.lua_main, 'object', 'method', 0, 0) == 0)", ""},
        {"coroutine.wrap(function() zari_cpp.run_zari_function_if_exists(zari.lua_main, 'callee', 0, 0) end)()", ""},
    };
    ASSERT_EQ(run("function zari.callee(...) called = select('#', ...) + 1 return 'result' end\n"
                  "zari.object = {method = function(self) end}"),
              "");
    for (const Case& c : cases) {
        const std::string message = run(c.call);
        if (*c.message == '\0') {
            EXPECT_EQ(message, "") << c.call;
        } else {
            EXPECT_NE(message.find(c.message), std::string::npos) << c.call << " gave: " << message;
        }
    }
}

}  // namespace
