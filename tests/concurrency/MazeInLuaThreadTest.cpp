// MazeInLuaThreadTest.cpp: a maze presentation made and used by a Lua thread while the main thread
// makes and drops its own: loading, the map transform, the finder and line of sight work there, and
// the element counts stay exact.
#include "concurrency/LuaStateQueue.h"
#include "concurrency/ScriptedHost.h"
#include "graphics/LiveElementCounters.h"
#include "script_api/MazeApi.h"

#include <gtest/gtest.h>

namespace {

using tw_test::ScriptedHost;

// Both states need the maze classes, since the thread runs its function in the worker's state
// while the main state makes its own mazes.
void add_maze_classes(const ScriptedHost& host) {
    bind::Namespace ns = bind::Namespace::global(host.get(), "zari_cpp");
    register_maze_classes(ns);
    ns.function("map_transform", &lua_map_transform);
}

// The loop counts successful find_anywhere calls. The maze holds five cells of 46, three in the
// second row and two in the third, which matches the 5 the test expects.
constexpr const char* maze_work = R"(
    local maze = zari_cpp.PresentationMaze(40, 20)
    maze:load_current_maze({ {35, 35, 35}, {46, 46, 46}, {46, {100, 65, 66}, 46} })
    zari_cpp.map_transform(maze, { [35] = 1 }, { [35] = true }, { [1] = { 201, 202, 203, 204, 205, 206, 207, 208,
        209, 210, 211, 212, 213, 214, 215, 216 } })
    local finder = zari_cpp.MapFinder(maze)
    finder:add_target(46)
    local found = 0
    while finder:find_anywhere() do found = found + 1 end
    return maze:get_glyph(0, 0), found, maze:line_of_sight(0.5, 0.5, 0.5, 2.5), maze:line_of_sight(1.5, 0.5, 1.5, 2.5)
)";

TEST(MazeInLuaThread, WorksInTheThreadsOwnState) {
    ScriptedHost script;
    ScriptedHost worker;
    add_maze_classes(script);
    add_maze_classes(worker);
    // Read before either state makes a presentation, so the final check compares only the net
    // change.
    const int elements_before = tw::live_element_counters().maze_elements.load();
    // Calling maze_work inside a table constructor puts all four of its results into one table,
    // which goes through Q as one message.
    ASSERT_TRUE(worker.run(std::string("function zari.work() Q:send({") + "(function() " + maze_work +
                           " end)()}) return 0 end"));
    script.set_ref("host", worker.host());
    ASSERT_TRUE(script.run("q = zari_cpp.LuaStateQueue('maze results')"));
    lua_getglobal(script.get(), "q");
    // The queue on top of the script's stack is handed to the worker state, whose stack then holds
    // it for lua_setglobal to name Q. This happens before the thread starts.
    hand_over_queue(worker.get(), script.get(), -1);
    lua_pop(script.get(), 1);
    lua_setglobal(worker.get(), "Q");

    EXPECT_TRUE(script.holds(R"(
        local t = zari_cpp.LuaThread(host, "work", "maze")
        for i = 1, 50 do  -- the main thread's own presentations, at the same time
            local m = zari_cpp.PresentationMaze(10, 10)
            m:load_current_maze({ {65, 66, 67}, {68, 69, 70} })
        end
        collectgarbage()
        local r = q:read()
        t:WaitThread()
        -- top row: connected at top (border), left/right to walls or the border: flags 8 + 1 + 4 = 13
        return r[1] == 214 and r[2] == 5 and r[3] == false and r[4] == true
    )"));
    // Full collections in both states free the presentations still held there, so the counter can
    // return to its starting value.
    lua_gc(worker.get(), LUA_GCCOLLECT, 0);
    lua_gc(script.get(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(tw::live_element_counters().maze_elements.load(), elements_before);
}

}  // namespace
