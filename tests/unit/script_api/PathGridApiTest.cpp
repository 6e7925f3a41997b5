// PathGridApiTest.cpp: path grids and distance maps through their script names: what walks and maps
// look like to scripts, a grid made from a maze, encoded grids, and misuse with its exact messages.
#include "binding/RunChunk.h"
#include "script_api/PathGridApi.h"
#include "unit/script_api/MazeScriptNames.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

namespace {

class PathGridScripts : public testing::Test {
protected:
    // Registers the maze names and the path grid under zari_cpp, aliases PathGrid, and defines
    // cells. cells turns a path into "line,column" pairs, gives "" for an empty path and "nil" for
    // no path. A failing EXPECT here marks the test failed without stopping it.
    PathGridScripts() {
        luaL_openlibs(L);
        bind::Namespace ns = bind::Namespace::global(L, "zari_cpp");
        test_support::register_maze_script_names(ns);
        register_path_grid(ns);
        EXPECT_EQ(run(R"(
            PathGrid = zari_cpp.PathGrid
            function cells(path)
                if path == nil then return "nil" end
                local out = {}
                for i, cell in ipairs(path) do out[i] = cell[1] .. "," .. cell[2] end
                return table.concat(out, " ")
            end
        )"), "");
    }
    ~PathGridScripts() override { lua_close(L); }

    // Error messages from run_chunk in this file begin with test:1:, the chunk's name and line.
    std::string run(const std::string& chunk) { return test_support::run_chunk(L, chunk); }

    // The value of an expression as tostring gives it.
    std::string value(const std::string& expression) {
        const std::string error = run("result = tostring(" + expression + ")");
        if (!error.empty()) return "error: " + error;
        lua_getglobal(L, "result");
        std::string text = lua_tostring(L, -1);
        lua_pop(L, 1);
        return text;
    }

    lua_State* L = luaL_newstate();
};

// Worked path: (1,0) costs 0 and (1,1) costs -1, and both block, so (1,0) is unreachable and gives
// nil. Going round by column 3 takes 8 steps of cost 1, while cutting through (1,2) would cost
// 1+1+5+1+1+1 = 10. The path leaves out its start, so start equal to goal gives "". A fifth
// argument allows diagonal steps.
TEST_F(PathGridScripts, WalksAndMaps) {
    ASSERT_EQ(run(R"(
        grid = PathGrid(3, 4)              -- . . . .
        grid:set_cost(1, 0, 0)             -- # # 5 .
        grid:set_cost(1, 1, -1)            -- . . . .
        grid:set_cost(1, 2, 5)
        map = grid:distance_map({ { 0, 3 }, { 2, 0 } })
    )"), "");
    // next_step at a source returns one nil; elsewhere it returns two values, line and column,
    // such as 0,3 from (1,3).
    const char* cases[][2] = {
        {"cells(grid:find_path(0, 0, 2, 0))", "0,1 0,2 0,3 1,3 2,3 2,2 2,1 2,0"},
        {"cells(grid:find_path(0, 0, 2, 0, 1.5))", "0,1 0,2 1,3 2,2 2,1 2,0"},
        {"cells(PathGrid(3, 3):find_path(0, 0, 2, 2, 1.5))", "1,1 2,2"},
        {"cells(grid:find_path(2, 3, 2, 3))", ""},
        {"cells(grid:find_path(0, 0, 1, 0))", "nil"},
        {"grid:get_cost(1, 1)", "-1"},
        {"grid:get_cost(0, 0)", "1"},
        {"PathGrid(2, 2, 0.25):get_cost(1, 1)", "0.25"},
        {"map:distance(0, 1)", "2"},
        {"map:distance(2, 2)", "2"},
        {"map:distance(1, 1)", "2"},  // blocked, but it may step out
        {"PathGrid(1, 3, 0):distance_map({ { 0, 0 } }):distance(0, 2) == math.huge", "true"},
        {"grid:distance_map({}):distance(1, 1) == math.huge", "true"},
        {"select('#', map:next_step(0, 3))", "1"},
        {"map:next_step(0, 3)", "nil"},
        {"table.concat({ map:next_step(1, 3) }, ',')", "0,3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(value(c[0]), c[1]) << c[0];
    }
}

// Glyphs missing from the table, here '.' and the blank, take the default cost 3. encode and
// decode must reproduce every cost, including the largest 1000 by 1000 grid.
TEST_F(PathGridScripts, GridFromAMazeAndEncodedGrids) {
    ASSERT_EQ(run(R"(
        local maze = zari_cpp.PresentationMaze(40, 20)
        maze:load_current_maze({ { 35, 46, 43 }, { 46, 32, 126 } })    -- # . +  /  . (blank) ~
        grid = PathGrid.from_maze(maze, { [35] = 0, [43] = 2, [126] = -1 }, 3)
        copy = PathGrid.decode(grid:encode())
        empty = PathGrid.from_maze(zari_cpp.PresentationMaze(40, 20), {})
    )"), "");
    EXPECT_EQ(value("grid:get_cost(0, 0) .. ' ' .. grid:get_cost(0, 1) .. ' ' .. grid:get_cost(0, 2)"), "0 3 2");
    EXPECT_EQ(value("grid:get_cost(1, 0) .. ' ' .. grid:get_cost(1, 1) .. ' ' .. grid:get_cost(1, 2)"), "3 3 -1");
    EXPECT_EQ(value("copy:get_cost(0, 2) .. ' ' .. copy:get_cost(1, 2)"), "2 -1");
    // The copy's path from (1,0) avoids (0,0), whose cost 0 blocks it, and goes by (1,1) and
    // (0,1), since (1,2) is blocked.
    EXPECT_EQ(value("cells(copy:find_path(1, 0, 0, 2))"), "1,1 0,1 0,2");
    EXPECT_EQ(value("#empty:encode()"), "9");
    EXPECT_EQ(value("PathGrid(1000, 1000):encode() == PathGrid.decode(PathGrid(1000, 1000):encode()):encode()"), "true");
}

TEST_F(PathGridScripts, MisuseRaisesLuaErrors) {
    ASSERT_EQ(run("grid = PathGrid(3, 4) map = grid:distance_map({ { 0, 0 } }) maze = zari_cpp.PresentationMaze(40, 20)"), "");
    // Each message is compared whole, so argument numbers, parameter names, the grid size and the
    // entry path such as '[1][2]' must all match exactly.
    const char* cases[][2] = {
        {"PathGrid(1001, 5)", "test:1: bad argument #1 to 'PathGrid' (lines: number from 0 to 1000 expected, got 1001)"},
        {"PathGrid(5, -1)", "test:1: bad argument #2 to 'PathGrid' (columns: number from 0 to 1000 expected, got -1)"},
        {"PathGrid(5, 5, 1/0)", "test:1: bad argument #3 to 'PathGrid' (default_cost: finite number expected, got inf)"},
        {"grid:set_cost(3, 0, 1)",
         "test:1: bad argument #1 to 'set_cost' (cell (3, 0) is outside the grid of 3 lines and 4 columns)"},
        {"grid:get_cost(0, -1)",
         "test:1: bad argument #1 to 'get_cost' (cell (0, -1) is outside the grid of 3 lines and 4 columns)"},
        {"grid:set_cost(0, 0, -1/0)", "test:1: bad argument #3 to 'set_cost' (cost: finite number expected, got -inf)"},
        {"grid:find_path(0, 0, 2, 4)",
         "test:1: bad argument #3 to 'find_path' (cell (2, 4) is outside the grid of 3 lines and 4 columns)"},
        {"grid:find_path(0, 0, 2, 3, 0)",
         "test:1: bad argument #5 to 'find_path' (diagonal_cost: finite number above 0 expected, got 0)"},
        {"grid:find_path(0, 0, 2, 3, 1/0)",
         "test:1: bad argument #5 to 'find_path' (diagonal_cost: finite number above 0 expected, got inf)"},
        {"grid:distance_map({ { 0, 0 }, { 9, 1 } })",
         "test:1: bad argument #1 to 'distance_map' (cell (9, 1) is outside the grid of 3 lines and 4 columns)"},
        {"grid:distance_map({ { 0, 0 }, 5 })",
         "test:1: bad argument #1 to 'distance_map' (entry '[2]': table expected, got number)"},
        {"grid:distance_map({ { 0, 'x' } })",
         "test:1: bad argument #1 to 'distance_map' (entry '[1][2]': number expected, got string)"},
        {"grid:distance_map()", "test:1: bad argument #1 to 'distance_map' (table expected, got no value)"},
        {"map:distance(3, 0)",
         "test:1: bad argument #1 to 'distance' (cell (3, 0) is outside the grid of 3 lines and 4 columns)"},
        {"map:next_step(0, 4)",
         "test:1: bad argument #1 to 'next_step' (cell (0, 4) is outside the grid of 3 lines and 4 columns)"},
        {"PathGrid.decode('TWPG')", "test:1: bad argument #1 to 'decode' (damaged PathGrid text: not an encoded PathGrid)"},
        {"PathGrid.decode(grid:encode() .. 'x')",
         "test:1: bad argument #1 to 'decode' (damaged PathGrid text: bytes after the last cell)"},
        {"PathGrid.decode({})", "test:1: bad argument #1 to 'decode' (string expected, got table)"},
        {"maze:load_current_maze({ { 35 } }) PathGrid.from_maze(maze, { [35] = 'x' })",
         "test:1: bad argument #2 to 'from_maze' (entry '[35]': number expected, got string)"},
        {"maze:load_current_maze({ { 35 } }) PathGrid.from_maze(maze, { [35] = 1/0 })",
         "test:1: bad argument #2 to 'from_maze' (entry '[35]': finite number expected, got number)"},
        {"PathGrid.from_maze(grid, {})", "test:1: bad argument #1 to 'from_maze' (PresentationMaze expected, got PathGrid)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c[0]), c[1]) << c[0];
    }
}

}  // namespace
