// MazeClickTest.cpp: clicks reach a maze through the input router and its script callback, including
// callbacks that raise errors or destroy the maze they were called for, and mouse events from SDL's
// queue reach it through the frame loop.
#include "app/game/GameApplication.h"
#include "app/game/GameWindow.h"
#include "app/host/ScriptValueBinding.h"
#include "input/InputRouter.h"
#include "scene/PresentationMaze.h"
#include "script_api/MazeApi.h"
#include "unit/support/InProcessGame.h"
#include "unit/support/PushEvents.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <unistd.h>

#include <memory>
#include <string>

namespace {

using test_support::push_button;
using test_support::push_quit;

class MazeClicks : public testing::Test {
protected:
    MazeClicks() {
        luaL_openlibs(L);
        luaL_dostring(L, R"(
            clicks = {}
            function record(value, column, line)
                clicks[#clicks + 1] = string.format('%s %.3f %.3f', tostring(value), column, line)
                return value == 'take'
            end
        )");
    }
    ~MazeClicks() override {
        maze.reset();
        lua_close(L);
    }

    // Gives the maze the global function `name` as its callback, with `value`.
    void set_callback(const char* name, const char* value) {
        lua_getglobal(L, name);
        lua_pushstring(L, value);
        maze->set_click_callback(tw::script_value_at(L, -2), tw::script_value_at(L, -1));
        lua_pop(L, 2);
    }

    std::string clicks() {
        luaL_dostring(L, "return table.concat(clicks, '; ')");
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    lua_State* L = luaL_newstate();
    tw::InputRouter router;
    std::unique_ptr<PresentationMaze> maze = std::make_unique<PresentationMaze>(40, 20, &router);  // 22-pixel cells at (50, 50)
};

TEST_F(MazeClicks, ReleasesReportFractionalCellsToTheCallback) {
    set_callback("record", "door");
    EXPECT_TRUE(router.has_clickable_target(maze.get()));
    router.mouse_pressed(61, 72, 1);
    router.mouse_released(61, 72, 1);
    router.mouse_pressed(10, 10, 1);  // outside the viewport: the maze never sees it
    router.mouse_released(10, 10, 1);
    maze->set_offset(3.0f, 4.0f);  // scrolling does not move the report
    router.mouse_pressed(950, 550, 1);
    router.mouse_released(950, 550, 1);
    EXPECT_EQ(clicks(), "door 0.500 1.000; door 40.909 22.727");

    set_callback("record", "take");
    EXPECT_TRUE(maze->handle_mouse(60, 60, true, false) == false);
    EXPECT_TRUE(maze->handle_mouse(60, 60, false, false));  // a true result consumes the release

    lua_pushnil(L);
    lua_setglobal(L, "nothing");
    set_callback("nothing", "x");  // not a function: the maze leaves the router
    EXPECT_FALSE(router.has_clickable_target(maze.get()));
}

TEST_F(MazeClicks, ACallbackMayDestroyItsMaze) {
    lua_pushlightuserdata(L, &maze);
    lua_pushcclosure(
        L,
        [](lua_State* S) {
            static_cast<std::unique_ptr<PresentationMaze>*>(lua_touserdata(S, lua_upvalueindex(1)))->reset();
            return 0;
        },
        1);
    lua_setglobal(L, "destroy_maze");
    luaL_dostring(L, "function destroy(value) destroy_maze() collectgarbage() return true end");
    set_callback("destroy", "gone");
    router.mouse_pressed(60, 60, 1);
    router.mouse_released(60, 60, 1);
    EXPECT_EQ(maze, nullptr);
    EXPECT_EQ(router.clickable_count(), 0u);
    router.mouse_pressed(60, 60, 1);  // nothing left to call
    router.mouse_released(60, 60, 1);
}

TEST_F(MazeClicks, AnErrorInTheCallbackEndsInTheFatalReport) {
    luaL_dostring(L, "function fail() error('no door here') end");
    set_callback("fail", "x");
    EXPECT_EXIT((dup2(STDERR_FILENO, STDOUT_FILENO), router.mouse_pressed(60, 60, 1), router.mouse_released(60, 60, 1)),
                testing::ExitedWithCode(43), "PresentationMaze click callback failed: .*no door here");
}

TEST_F(MazeClicks, AMazeWithoutRouterNeverRegisters) {
    auto lonely = std::make_unique<PresentationMaze>(40, 20, nullptr);  // as made in a Lua thread's state
    lua_getglobal(L, "record");
    lonely->set_click_callback(tw::script_value_at(L, -1), tw::ScriptValue());
    lua_pop(L, 1);
    EXPECT_EQ(router.clickable_count(), 0u);
}

TEST(MazeClicksFromSdl, PushedMouseEventsReachTheCallbackInCells) {
    const tw::ScreenValues saved = tw::screen();
    tw::screen().window_width = tw::screen().drawable_width = 1000;
    tw::screen().window_height = tw::screen().drawable_height = 700;
    test_support::InProcessGame game(R"(
        log = {}
        function zari.load()
            maze = zari_cpp.PresentationMaze(40, 20)  -- 22-pixel cells from (50, 50)
            maze:set_click_callback(function(value, column, line)
                log[#log + 1] = string.format('%s %.3f %.3f', value, column, line)
                if line < 5 then return true end
                maze = nil  -- the last reference: collected during its own callback
                collectgarbage()
            end, 'door')
        end
        function zari.mousereleased(x, y) log[#log + 1] = 'script ' .. x .. ' ' .. y end
    )");
    push_button(SDL_MOUSEBUTTONDOWN, 61, 72);
    push_button(SDL_MOUSEBUTTONUP, 61, 72);  // taken by the maze
    push_button(SDL_MOUSEBUTTONDOWN, 10, 10);
    push_button(SDL_MOUSEBUTTONUP, 10, 10);  // outside it: the script's
    push_button(SDL_MOUSEBUTTONDOWN, 61, 200);
    push_button(SDL_MOUSEBUTTONUP, 61, 200);  // the maze is dropped; nil does not take the event
    push_button(SDL_MOUSEBUTTONDOWN, 61, 72);
    push_button(SDL_MOUSEBUTTONUP, 61, 72);  // no maze any more
    push_quit();

    GameApplication app{engine_script_setup()};
    set_application_instance(&app);
    {
        // The game runs without a window; the maze's click method comes with the window's libraries.
        bind::Namespace ns = bind::Namespace::global(app.lua_main().get_lua_state(), "zari_cpp");
        register_maze_ui_members(ns);
    }
    EXPECT_EQ(game.run(app), 0);
    EXPECT_EQ(test_support::global_strings(app.lua_main().get_lua_state(), "log"),
              (std::vector<std::string>{"door 0.500 1.000", "script 10 10", "door 0.500 6.818", "script 61 200",
                                        "script 61 72"}));
    set_application_instance(nullptr);
    tw::screen() = saved;
}

}  // namespace
