// CatchableMistakesTest.cpp: misuses of engine functions that a script can handle raise Lua errors
// that pcall catches, with texts that name the function and what was wrong, and the game goes on.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// Both mazes hold a single cell, so the largest valid line and column is 0, and each index case
// passes 1, 2 or a negative value. Every mistake is caught by pcall, and the "still there" line
// shows both mazes kept their glyphs, 46 and 35.
TEST(CatchableMistakes, RaiseLuaErrorsAndTheGameGoesOn) {
    e2e::GameFixture game;
    // The script stops the loop from zari.update through APP, the global name this gives the
    // application.
    game.keeping_app("APP");
    game.file("scripts/main.lua", R"(
        function zari.load()
            local maze = zari_cpp.PresentationMaze(40, 20)
            maze:load_current_maze({ {46} })
            local walls = zari_cpp.PresentationMaze(40, 20)
            walls:load_current_maze({ {35} })  -- one wall cell: the border connects all four sides
            local cases = {
                { "get_glyph", maze.get_glyph, maze, 1, 0 },
                { "set_glyph", maze.set_glyph, maze, 0, 1, 65, 1, 1, 1 },
                { "update_glyph", maze.update_glyph, maze, -1, 0, 65 },
                { "update_layer", maze.update_layer, maze, 0, -3, 5 },
                { "set_rotation", maze.set_rotation, maze, 2, 2, 90 },
                { "LuaThread", zari_cpp.LuaThread, zari_cpp.LuaMain(), "missing", "worker" },
                { "short tile set", zari_cpp.map_transform, walls, { [35] = 1 }, {}, { {200, 201, 202} } },
                { "no tile set", zari_cpp.map_transform, walls, { [35] = "wood" }, {}, { stone = {} } },
            }
            for _, case in ipairs(cases) do
                print(case[1], pcall(table.unpack(case, 2)))
            end
            print("still there", maze:get_glyph(0, 0), walls:get_glyph(0, 0))
        end
        function zari.update()
            print("the game goes on")
            APP:quit_main_loop()
        end
    )");
    e2e::RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    // Both map_transform cases fail on argument 4, the tile sets. The first gives wall kind 1 only
    // three pieces where 16 are needed; the second has no set at all for the wall kind named
    // 'wood'. The first zari.update still runs afterwards.
    EXPECT_EQ(r.out,
              "get_glyph\tfalse\tget_glyph: Line out of range - actual=1 max=0\n"
              "set_glyph\tfalse\tset_glyph: Column out of range - actual=1 max=0\n"
              "update_glyph\tfalse\tupdate_glyph: Line out of range - actual=-1 max=0\n"
              "update_layer\tfalse\tupdate_layer: Column out of range - actual=-3 max=0\n"
              "set_rotation\tfalse\tset_rotation: Column out of range - actual=2 max=0\n"
              "LuaThread\tfalse\tLuaThread cannot start: the LuaMain has no function zari.missing\n"
              "short tile set\tfalse\tbad argument #4 to 'map_transform' (the tile set of wall kind 1 has no piece "
              "16; a tile set needs 16, one for each set of neighbours)\n"
              "no tile set\tfalse\tbad argument #4 to 'map_transform' (wall kind 'wood' has no tile set: "
              "tile_sets['wood'] is nil)\n"
              "still there\t46\t35\n"
              "the game goes on\n");
}

}  // namespace
