// ScriptLifetimeTest.cpp: engine objects against scripts that keep a part after its owner died, make
// objects while their state closes, or have a finalizer fail in the middle of an engine call. Under the
// sanitizer build each case also shows that nothing freed is touched and nothing is leaked.
#include "app/game/GameApplication.h"
#include "app/host/LuaMain.h"
#include "script_api/ScriptApi.h"
#include "script_api/binding/Binding.h"
#include "unit/graphics/HeadlessRenderer.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

// A main state with every library a windowed game gets; the application is the global APP, and
// note(text) collects texts in `notes`, also from finalizers run while the state closes.
class ScriptLifetime : public testing::Test {
protected:
    ScriptLifetime() {
        notes.clear();
        lua_main->open_standard_libraries();
        set_up_basic_tw_libraries(lua_main.get());
        set_up_main_thread_libraries(lua_main.get());
        set_up_ui_tw_libraries(lua_main.get(), &app);
        bind::push_ref(L, &app);
        lua_setglobal(L, "APP");
        lua_register(L, "note", [](lua_State* state) {
            notes.emplace_back(luaL_tolstring(state, 1, nullptr));
            return 0;
        });
    }

    // Runs a chunk; returns its error message, or "" when it ran.
    std::string run(const std::string& chunk) {
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
            std::string message = lua_tostring(L, -1);
            lua_pop(L, 1);
            return message;
        }
        return "";
    }

    static inline std::vector<std::string> notes;
    test_support::HeadlessRenderer screen{64, 64};
    GameApplication app{engine_script_setup()};  // outlives the state: its draw lists are still there when the state closes
    std::unique_ptr<LuaMain> lua_main = std::make_unique<LuaMain>();
    lua_State* L = lua_main->get_lua_state();
};

// A part handed out by an object (a maze's lists, a host's console) that a finalizer keeps after the
// collection that destroyed the object reads as destroyed.
TEST_F(ScriptLifetime, PartsResurrectedByAFinalizerReadAsDestroyed) {
    struct Case {
        const char* part;  // made from `owner`
        const char* owner;
        const char* use;   // of `saved`
        const char* message;
    };
    const Case cases[] = {
        {"owner:get_maze_draw_list(0, 0)", "zari_cpp.PresentationMaze(10, 10)",
         "zari_cpp.MazeDrawListElement(saved, 65, 1, 0)",
         "test:1: bad argument #1 to 'MazeDrawListElement' (MazeDrawList expected, got a destroyed object)"},
        {"owner:get_mobs_draw_list()", "zari_cpp.PresentationMaze(10, 10)", "saved:render_simple(nil)",
         "test:1: calling 'render_simple' on bad self (DrawList expected, got a destroyed object)"},
        {"owner:get_CLI()", "zari_cpp.LuaMain()", "saved:process_line('x = 1')",
         "test:1: calling 'process_line' on bad self (LuaCommandLineInterpreter expected, got a destroyed object)"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(std::string("local owner = ") + c.owner + "\n" +
                      "local holder = setmetatable({part = " + c.part + "}, {__gc = function(h) saved = h.part end})\n"
                      "owner, holder = nil, nil\n"
                      "collectgarbage() collectgarbage()"),
                  "")
            << c.part;
        EXPECT_EQ(run(c.use), c.message) << c.part;
    }
}

// lua_close frees what its finalizers make without running their __gc, while the application's
// lists, the router and a started thread would keep pointers into it: such objects are refused.
TEST_F(ScriptLifetime, ObjectsMadeByFinalizersWhileTheStateClosesAreRefused) {
    struct Case {
        const char* class_name;
        const char* make;
    };
    const Case cases[] = {
        {"DrawListElement", "zari_cpp.DrawListElement(APP:get_absolute_draw_list(), 65, 1, 1, 0, 1)"},
        {"MazeDrawListElement", "zari_cpp.MazeDrawListElement(cells, 65, 1, 0)"},
        {"MazeDrawListAnimatedElement", "zari_cpp.MazeDrawListAnimatedElement(cells, 1)"},
        {"PresentationMaze", "zari_cpp.PresentationMaze(10, 10)"},
        {"MapFinder", "zari_cpp.MapFinder(maze)"},
        {"MouseTargetRectangle", "zari_cpp.MouseTargetRectangle(APP, 0, 0, 10, 10, print)"},
        {"LuaStateQueue", "zari_cpp.LuaStateQueue('made at close')"},
        {"LuaMain", "zari_cpp.LuaMain()"},
        {"LuaThread", "zari_cpp.LuaThread(host, 'work')"},
        {"SDL_Surface", "zari_cpp.SDL_CreateRGBSurface(0, 8, 8, 32, 0, 0, 0, 0)"},
        {"MD5", "zari_cpp.MD5()"},
    };
    std::string makes;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        makes += std::string("    note(without_position(select(2, pcall(function() return ") + c.make + " end))))\n";
        expected.push_back(std::string(c.class_name) + " cannot be made while the Lua state closes");
    }
    ASSERT_EQ(run("function without_position(message) return (message:gsub('^[^:]*:%d+: ', '')) end\n"
                  "maze = zari_cpp.PresentationMaze(10, 10)\n"
                  "cells = maze:get_maze_draw_list(0, 0)\n"
                  "host = zari_cpp.LuaMain()\n"
                  "zari_cpp.set_up_basic_tw_libraries(host)\n"
                  "keep = setmetatable({}, {__gc = function()\n" +
                  makes + "end})"),
              "");
    lua_main.reset();
    EXPECT_EQ(notes, expected);
}

// Lua raises its errors where it allocates: a finalizer that the collector runs there fails, or no
// memory is left. Each call below is made again and again with memory running out at its n-th
// allocation, for every n up to the call's last: whatever the call holds in C++ then (a result string,
// the pixels read, the values kept with a callback, a surface made for the script) is released before
// the error goes on.
TEST_F(ScriptLifetime, ALuaErrorWhereAnEngineCallAllocatesLeavesNothingBehind) {
    struct Case {
        const char* name;
        const char* call;  // a function of the objects made below
    };
    const Case cases[] = {
        {"a bound function's string result", "function() return zari_cpp.MD5():final() end"},
        {"a path's text", "function() return path:str() end"},
        {"the pixels of a glyph", "function() return zari_cpp.load_glyph(surface, set, 0) end"},
        {"the values kept with a click callback", "function() element:set_click_callback(print, first, second) end"},
        {"a surface made for the script", "function() return zari_cpp.SDL_CreateRGBSurface(0, 8, 8, 32, 0, 0, 0, 0) end"},
    };
    ASSERT_EQ(run(R"(
        path = zari_cpp.AppResourcePath("a path long enough to live on the heap")
        surface = zari_cpp.SDL_CreateRGBSurface(0, 64, 64, 32, 0xff, 0xff00, 0xff0000, 0xff000000)
        set = {characters_per_line = 8, glyph_size = 8}
        element = zari_cpp.DrawListElement(APP:get_absolute_draw_list(), 65, 1, 1, 0, 1)
        first, second = {}, {}
    )"), "");
    struct FailingAllocator {
        lua_Alloc original = nullptr;
        void* original_data = nullptr;
        int countdown = 0;  // allocations left before memory runs out (Lua's retry after a collection too)
        bool armed = false;

        static void* allocate(void* data, void* block, std::size_t old_size, std::size_t new_size) {
            auto* self = static_cast<FailingAllocator*>(data);
            const bool grows = new_size > 0 && (block == nullptr || new_size > old_size);  // shrinking never fails
            if (grows && self->armed && self->countdown-- <= 0) {
                return nullptr;
            }
            return self->original(self->original_data, block, old_size, new_size);
        }
    } failing;
    failing.original = lua_getallocf(L, &failing.original_data);
    lua_setallocf(L, &FailingAllocator::allocate, &failing);
    for (const Case& c : cases) {
        ASSERT_EQ(run(std::string("call = ") + c.call), "") << c.name;
        int failures = 0;
        for (int n = 0; n < 200; ++n) {
            lua_getglobal(L, "call");
            failing.countdown = n;
            failing.armed = true;
            const int status = lua_pcall(L, 0, 0, 0);
            failing.armed = false;
            if (status == LUA_OK) {
                break;
            }
            EXPECT_STREQ(lua_tostring(L, -1), "not enough memory") << c.name << ", allocation " << n;
            lua_pop(L, 1);
            ++failures;
        }
        EXPECT_GT(failures, 0) << c.name;
        EXPECT_LT(failures, 200) << c.name;
    }
    lua_setallocf(L, failing.original, failing.original_data);
}

}  // namespace
