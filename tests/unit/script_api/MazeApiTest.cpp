// MazeApiTest.cpp: the maze table format, the map transform's script tables, misuse by scripts and
// the lifetime of the parts a presentation hands out, through the registered script names.
#include "scene/MazeDrawList.h"
#include "scene/MazeDrawListAnimatedElement.h"
#include "scene/PresentationMaze.h"
#include "script_api/binding/Binding.h"
#include "unit/scene/RecordingGraphics.h"
#include "unit/script_api/MazeScriptNames.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

namespace {

class MazeScripts : public testing::Test {
protected:
    // Opens the standard libraries and registers the maze names under the global zari_cpp. It
    // exposes the recording graphics as the global graphics, typed as a MyGraphics reference so
    // maze:print can draw into it. Maze is an alias for the constructor.
    MazeScripts() {
        luaL_openlibs(L);
        bind::Namespace ns = bind::Namespace::global(L, "zari_cpp");
        test_support::register_maze_script_names(ns);
        bind::push_ref(L, static_cast<MyGraphics*>(&graphics));
        lua_setglobal(L, "graphics");
        run("Maze = zari_cpp.PresentationMaze");
    }
    // lua_close runs in the destructor body, before any member is destroyed, so userdata still
    // holding graphics are finalized while graphics is alive.
    ~MazeScripts() override { lua_close(L); }

    // Runs a chunk; returns its error message (the type name of an error value that is no string),
    // or "" when it ran.
    std::string run(const std::string& chunk) {
        if (luaL_dostring(L, chunk.c_str()) != LUA_OK) {
            // A non-string error value is reported by its type name, which lets a script's own
            // error table be recognised as "table".
            std::string message = lua_isstring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1);
            lua_pop(L, 1);
            return message;
        }
        return "";
    }

    // Goes through a global so the value can be read once the chunk has run. A failing expression
    // fails the check, and lua_tonumber then gives 0.
    double number(const std::string& expression) {
        EXPECT_EQ(run("result = " + expression), "");
        lua_getglobal(L, "result");
        const double n = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return n;
    }

    // The reference is used after the pop; the global still holds the userdata, so it stays valid
    // until that global changes or the state closes.
    PresentationMaze& maze(const char* name = "maze") {
        lua_getglobal(L, name);
        PresentationMaze& m = bind::check<PresentationMaze>(L, -1);
        lua_pop(L, 1);
        return m;
    }

    // L is declared before graphics, so both are initialised by the time the constructor body uses
    // them.
    lua_State* L = luaL_newstate();
    test_support::RecordingGraphics graphics;
};

TEST_F(MazeScripts, LoadsTheTableFormat) {
    struct Case {
        const char* what;
        const char* table;
        int width, height;
        const char* previous = "{}";  // loaded into the same maze first
    };
    // Worked cases: rows of 10, 12 and 8 give width 8. In { {65, 66}, {67}, 'row', ... } reading
    // stops at 'row', leaving 2 rows with width 1 from {67}. A reload from a 1 by 3 maze whose new
    // first row is no table ends at 0 by 0, so nothing of the old size is kept.
    const Case cases[] = {
        {"ragged rows: the last one read decides the width",
         "{ {1,1,1,1,1,1,1,1,1,1}, {1,1,1,1,1,1,1,1,1,1,1,1}, {1,1,1,1,1,1,1,1} }", 8, 3},
        {"250 rows load 200", "(function() local t = {} for i = 1, 250 do t[i] = {65} end return t end)()", 1, 200},
        {"a row of 600 loads 500", "(function() local r = {} for i = 1, 600 do r[i] = 65 end return {r} end)()", 500, 1},
        {"an empty table", "{}", 0, 0},
        {"a row that is not a table ends the maze", "{ {65, 66}, {67}, 'row', {1, 2, 3} }", 1, 2},
        {"an empty row", "{ {65}, {} }", 0, 2},
        {"a reload whose first row is not a table", "{ 'row', {65} }", 0, 0, "{ {65, 66, 67} }"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(run(std::string("maze = Maze(40, 20) maze:load_current_maze(") + c.previous +
                      ") maze:load_current_maze(" + c.table + ")"),
                  "")
            << c.what;
        EXPECT_EQ(number("maze:width()"), c.width) << c.what;
        EXPECT_EQ(number("maze:height()"), c.height) << c.what;
    }
}

TEST_F(MazeScripts, CellValues) {
    // Nil and blank cells read as 32, and the string '66' converts to 66. The table cell gives an
    // animation with interval 150. Of its later entries, only 65 and '66' become frames; 'x' and
    // true are left out.
    ASSERT_EQ(run("maze = Maze(40, 20) maze:load_current_maze({ {65, 32, nil, '66', {150, 65, 'x', '66', true}} })"), "");
    EXPECT_EQ(number("maze:get_glyph(0, 0)"), 65);
    EXPECT_EQ(number("maze:get_glyph(0, 1)"), 32);
    EXPECT_EQ(number("maze:get_glyph(0, 2)"), 32);
    EXPECT_EQ(number("maze:get_glyph(0, 3)"), 66);
    // A blank cell gets no base element; a plain glyph sits on layer 100 and the animation on
    // layer 0.
    EXPECT_EQ(maze().base_element(0, 1), nullptr);
    EXPECT_EQ(maze().base_element(0, 0)->layer(), 100);
    const auto* animation = dynamic_cast<const MazeDrawListAnimatedElement*>(maze().base_element(0, 4));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->layer(), 0);
    EXPECT_EQ(animation->interval_ms(), 150);
    EXPECT_EQ(animation->frames(), (std::vector<int>{65, 66}));
}

TEST_F(MazeScripts, BadMazeTablesRaiseErrors) {
    ASSERT_EQ(run("maze = Maze(40, 20) maze:load_current_maze({ {65, 66} })"), "");
    EXPECT_EQ(run("maze:load_current_maze({ {65, true} })"),
              "[string \"maze:load_current_maze({ {65, true} })\"]:1: bad argument #1 to 'load_current_maze' "
              "(entry '[1][2]': number expected, got boolean)");
    // A non-table argument is rejected with Lua's usual type message.
    EXPECT_NE(run("maze:load_current_maze('no table')").find("table expected, got string"), std::string::npos);
    EXPECT_EQ(maze().base_element(0, 0), nullptr);  // the old base elements went first
}

// Both the rows table and its one row raise 'ran' from __index and __len, so loading without error
// shows the maze is read with raw access and raw length. Loading twice checks that a reload reads
// the same way.
TEST_F(MazeScripts, MazeTablesAreReadRaw) {
    ASSERT_EQ(run(R"(
        maze = Maze(40, 20)
        local trap = { __index = function() error('ran') end, __len = function() error('ran') end }
        local rows = setmetatable({ setmetatable({65}, trap) }, trap)
        maze:load_current_maze(rows)
        maze:load_current_maze(rows)
    )"), "");
    EXPECT_EQ(number("maze:width()"), 1);
    EXPECT_EQ(number("maze:height()"), 1);
}

// Unlike maze loading, map_transform reads kinds and tile sets through metamethods: kinds' __index
// maps 35 to 'stone', and stone's tile set answers 200 + i for any index i.
TEST_F(MazeScripts, MapTransformHonoursMetamethodsAndRaisesTheirErrors) {
    ASSERT_EQ(run(R"(
        maze = Maze(40, 20)
        maze:load_current_maze({ {35, 46, 35} })
        kinds = setmetatable({}, { __index = function(t, glyph) if glyph == 35 then return 'stone' end end })
        connectors = { [35] = true }
        tiles = { stone = setmetatable({}, { __index = function(t, i) return 200 + i end }) }
        zari_cpp.map_transform(maze, kinds, connectors, tiles)
    )"), "");
    // The __index gives 200 + i, so the expected 212 means the tile index asked for was 12.
    EXPECT_EQ(number("maze:get_glyph(0, 0)"), 200 + (8 + 2 + 1) + 1);  // border top, bottom, left
    // 46 has no kind, so that cell keeps its glyph.
    EXPECT_EQ(number("maze:get_glyph(0, 1)"), 46);
    EXPECT_EQ(maze().pass_mask(0, 0), 0x8673 & 0xdc29 & 0xce61);

    EXPECT_NE(run("zari_cpp.map_transform(maze, { [46] = 'wood' }, {}, tiles)")
                  .find("bad argument #4 to 'map_transform' (wall kind 'wood' has no tile set: tile_sets['wood'] is nil)"),
              std::string::npos);
    // run reports a non-string error by its type name, so "table" shows that the {code = 7} value
    // raised inside __index passed through map_transform unchanged.
    EXPECT_EQ(run("zari_cpp.map_transform(maze, setmetatable({}, { __index = function() error({code = 7}) end }), {}, {})"),
              "table");  // the script's own error value comes out unchanged
    EXPECT_NE(run("zari_cpp.map_transform(nil, {}, {}, {})").find("bad argument #1"), std::string::npos);
}

TEST_F(MazeScripts, MisuseRaisesLuaErrors) {
    ASSERT_EQ(run("maze = Maze(40, 20)"), "");
    // Each call must raise a Lua error whose text contains the fragment; a call that succeeds
    // makes run return "", which fails the find. On failure the chunk is run again to show what it
    // gave.
    const char* cases[][2] = {
        {"maze:print(nil)", "nil passed to reference"},
        {"zari_cpp.MapFinder(nil)", "nil passed to reference"},
        {"maze:set_maze_colours(0, 0, 1, nil)", "nil passed to reference"},
        {"maze:set_default_maze_colours(1, nil)", "nil passed to reference"},
        {"maze:set_view_layer(200, 0, 1)", "outside the maze grid"},
        {"maze:get_maze_draw_list(0, 500)", "outside the maze grid"},
        {"maze:set_maze_colours(-1, 0, 1, zari_cpp.SDL_Color())", "outside the maze grid"},
        {"maze:set_maze_colours(0, 0, 22, zari_cpp.SDL_Color())", "simple colour 22 is outside 0 to 21"},
        {"maze:line_of_sight(0/0, 0, 1, 1)", "line_of_sight needs finite coordinates"},
        {"Maze(-1, 20)", "finite, non-negative"},
        {"Maze(40, math.huge)", "finite, non-negative"},
        {"Maze('a', 20)", "number expected, got string"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(run(c[0]).find(c[1]), std::string::npos) << c[0] << " gave: " << run(c[0]);
    }
}

// The field of view through its script names; a new maze forgets what the old one showed.
TEST_F(MazeScripts, FieldOfViewFromScripts) {
    // A 3 by 4 maze with a wall line of three 35s across row 1 becomes tiles 1 to 16 through a
    // list tile set. compute_fov returns how many cells it lit, and passing false as the fourth
    // argument gives the smaller floor-only count. The last compute_fov leaves the state the cases
    // below read.
    ASSERT_EQ(run(R"(
        maze = Maze(40, 20)
        maze:load_current_maze({ { 46, 46, 46, 46 }, { 35, 35, 35, 46 }, { 46, 46, 46, 46 } })
        local joins = { [35] = true }
        for tile = 1, 16 do joins[tile] = true end
        zari_cpp.map_transform(maze, { [35] = 1 }, joins, { { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 } })
        lit = maze:compute_fov(0, 0, 10)
        floor_only = maze:compute_fov(0, 0, 10, false)
        maze:compute_fov(2, 0, 1)
    )"), "");
    EXPECT_EQ(number("lit"), 8);  // the top row, the wall line and the cell beside it
    EXPECT_EQ(number("floor_only"), 5);
    // The cases run in order on shared state. Cells outside the grid answer false rather than
    // raising. After forget_seen, (2,0), inside the last field of view, still reads as seen.
    // Loading a new maze clears both answers. A radius of 0 lights only the origin.
    const char* cases[][2] = {
        {"maze:is_in_fov(2, 0)", "true"},
        {"maze:is_in_fov(0, 0)", "false"},
        {"maze:was_seen(0, 3)", "true"},
        {"maze:was_seen(1, 1)", "true"},
        {"maze:was_seen(2, 3)", "false"},
        {"maze:is_in_fov(-1, 0)", "false"},
        {"maze:was_seen(0, 500)", "false"},
        {"(function() maze:forget_seen() return maze:was_seen(0, 3) end)()", "false"},
        {"maze:was_seen(2, 0)", "true"},
        {"(function() maze:load_current_maze({ { 46 } }) return maze:is_in_fov(2, 0) or maze:was_seen(2, 0) end)()",
         "false"},
        {"maze:compute_fov(0, 0, 0)", "1"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(std::string("result = tostring(") + c[0] + ")"), "") << c[0];
        lua_getglobal(L, "result");
        EXPECT_STREQ(lua_tostring(L, -1), c[1]) << c[0];
        lua_pop(L, 1);
    }
    // The previous case reloaded a 1 by 1 maze, so (1, 0) now lies outside it.
    const char* misuse[][2] = {
        {"maze:compute_fov(1, 0, 5)",
         "bad argument #1 to 'compute_fov' (cell (1, 0) is outside the loaded maze of 1 lines and 1 columns)"},
        {"maze:compute_fov(0, 0, -1)",
         "bad argument #3 to 'compute_fov' (radius: finite number of 0 or more expected, got -1)"},
        {"maze:compute_fov(0, 0, math.huge)",
         "bad argument #3 to 'compute_fov' (radius: finite number of 0 or more expected, got inf)"},
        {"maze:compute_fov(0, 0)", "bad argument #3 to 'compute_fov' (number expected, got no value)"},
    };
    for (const auto& c : misuse) {
        EXPECT_NE(run(c[0]).find(c[1]), std::string::npos) << c[0] << " gave: " << run(c[0]);
    }
}

// The draw list, the mobs list and the finder keep the presentation alive after m is dropped. Two
// full collections are run because a userdata with a finalizer is only freed in the cycle after it
// is finalized. The finder visits the two 35 cells in row order, then reports none.
TEST_F(MazeScripts, PartsKeepTheirPresentationAlive) {
    ASSERT_EQ(run(R"(
        local m = Maze(40, 20)
        m:load_current_maze({ {35, 46}, {46, 35} })
        list = m:get_maze_draw_list(0, 0)
        mobs = m:get_mobs_draw_list()
        finder = zari_cpp.MapFinder(m)
        finder:add_target(35)
        m = nil
        collectgarbage() collectgarbage()
        assert(finder:find_anywhere() and finder.line == 0 and finder.column == 0)
        assert(finder:find_anywhere() and finder.line == 1 and finder.column == 1)
        assert(not finder:find_anywhere())
        list:check_integrity()
        finder = nil
        collectgarbage() collectgarbage()
        list:check_integrity()
        list, mobs = nil, nil
        collectgarbage() collectgarbage()
    )"), "");
}

// The element that the script added, glyph 105 on cell (0, 1), survives the reload and is drawn
// after the reloaded glyphs 67 and 68.
TEST_F(MazeScripts, ReloadingKeepsElementsThatScriptsAdded) {
    ASSERT_EQ(run(R"(
        maze = Maze(40, 20)
        maze:load_current_maze({ {65, 66} })
        item = zari_cpp.MazeDrawListElement(maze:get_maze_draw_list(0, 1), 105, 150, 0)
        maze:load_current_maze({ {67, 68} })
        maze:print(graphics)
    )"), "");
    EXPECT_EQ(graphics.codes(), (std::vector<int>{67, 68, 105}));
}

TEST_F(MazeScripts, DrawsThroughTheGraphicsContext) {
    // codes lists the printed glyphs in drawing order, row by row.
    ASSERT_EQ(run("maze = Maze(40, 20) maze:load_current_maze({ {65, 66} }) maze:print(graphics)"), "");
    EXPECT_EQ(graphics.codes(), (std::vector<int>{65, 66}));
    ASSERT_EQ(run("maze:print_selected(graphics, 5, 3)"), "");
    EXPECT_EQ(graphics.prints.size(), 2u);  // below the maze: nothing more
}

}  // namespace
