// MazeGameTest.cpp: games that draw a maze: cell colours, occlusion of mobs and the hexagonal layout
// read back from the screen, and check's fatal report.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <lodepng.h>

#include <filesystem>

using e2e::GameFixture;
using e2e::RunResult;
using testing::HasSubstr;

namespace {

// graphics/white.png: glyph 0 white, glyph 1 transparent, 8 pixels each. The first draw runs `body`
// with the set loaded and `maze`, a 20 x 10 presentation of 8-pixel cells at the window's corner; the
// second ends the game.
void draw_once(GameFixture& game, const std::string& body) {
    std::vector<unsigned char> rgba(16 * 8 * 4, 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) std::fill_n(rgba.begin() + (y * 16 + x) * 4, 4, 255);
    }
    game.windowed();
    std::filesystem::create_directories(game.data_dir() / "graphics");
    ASSERT_EQ(lodepng::encode((game.data_dir() / "graphics/white.png").string(), rgba, 16, 8), 0u);
    game.file("scripts/main.lua", R"(
        local drawn = false
        function zari.draw(g)
            if drawn then zari.app:quit_main_loop() return end
            drawn = true
            zari.app:get_standard_graphics_context():load_textures_from_glyph_set({ load_from_file = true,
                filename = "white.png", character_base_code = 0, glyph_set_lines = 1, glyph_size = 8,
                characters_per_line = 2 })
            local function colour(name) local c = zari_cpp.SDL_Color() local p = zari.colour[name]
                c.r, c.g, c.b, c.a = p.r, p.g, p.b, p.a return c end
            local RED, GREEN, BLUE = zari.colour.RED.simple_colour, zari.colour.GREEN.simple_colour,
                zari.colour.BLUE.simple_colour
            maze = zari_cpp.PresentationMaze(20, 10)
            maze:set_rect(0, 0, 160, 80)
            maze:set_default_maze_colours(RED, colour('BLUE'))
    )" + body + R"(
            print(zari_cpp.capture_screenshot("maze.png"))
        end
    )");
}

TEST(MazeGame, CellsDrawInTheirColours) {
    GameFixture game;
    draw_once(game, R"(
        maze:load_current_maze({ {0, 32, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0} })
        maze:set_maze_colours(1, 2, GREEN, colour('BLUE'))
        maze:set_view_layer(1, 4, 50)  -- the glyph of cell (1, 4) is not drawn, nor its background
        print(maze:GetCellSize(), maze:width(), maze:height())
        maze:print(g)
    )");
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, "8\t6\t3\ntrue\n");
    e2e::Image shot = e2e::read_png(game.save_dir() / "maze.png");
    ASSERT_GE(shot.width, 160u);
    EXPECT_EQ(shot.at(4, 4), "205,0,0,255");    // a glyph in the cell's foreground
    EXPECT_EQ(shot.at(12, 4), "0,0,205,255");   // an empty cell shows its background
    EXPECT_EQ(shot.at(20, 12), "0,205,0,255");  // a cell in its own colour
    EXPECT_EQ(shot.at(36, 12), "0,0,0,255");    // above the view layer: nothing
    EXPECT_EQ(shot.at(60, 4), "0,0,0,255");     // beyond the maze: nothing drawn
}

TEST(MazeGame, MobsHideBehindHigherLayersOfTheirCells) {
    GameFixture game;
    draw_once(game, R"(
        maze:load_current_maze({ {0, 32, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0} })
        maze:set_view_layer(1, 4, 50)  -- the wall of cell (1, 4) is not drawn
        local mobs = maze:get_mobs_draw_list()
        for _, column in ipairs({2, 4}) do
            local mob = zari_cpp.DrawListElement(mobs, 0, 1, column, 0, GREEN)
            mob:show()
        end
        print(maze:GetCellSize(), maze:width(), maze:height())
        maze:print(g)
    )");
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, "8\t6\t3\ntrue\n");
    e2e::Image shot = e2e::read_png(game.save_dir() / "maze.png");
    ASSERT_GE(shot.width, 160u);
    EXPECT_EQ(shot.at(4, 4), "205,0,0,255");    // a wall glyph in the cell's foreground
    EXPECT_EQ(shot.at(12, 4), "0,0,205,255");   // an empty cell shows its background
    EXPECT_EQ(shot.at(20, 12), "205,0,0,255");  // the mob at (1, 2) is covered by its cell's wall
    EXPECT_EQ(shot.at(36, 12), "0,205,0,255");  // the mob at (1, 4), whose wall is above the view layer
    EXPECT_EQ(shot.at(60, 4), "0,0,0,255");     // beyond the maze: nothing drawn
}

TEST(MazeGame, HexagonalLayoutShiftsOddColumnsHalfALineDown) {
    GameFixture game;
    draw_once(game, R"(
        maze:load_current_maze({ {0, 0, 0}, {0, 0, 0} })
        maze:set_maze_colours(0, 1, GREEN, colour('BLUE'))
        maze:set_render_option(2)
        maze:print(g)
    )");
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    e2e::Image shot = e2e::read_png(game.save_dir() / "maze.png");
    ASSERT_GE(shot.width, 160u);
    // Column 1 sits at x 6 (0.75 cells) and y 3 (half of 0.866 lines): green where square cells would
    // put line 1, column 1.
    EXPECT_EQ(shot.at(8, 9), "0,205,0,255");
    EXPECT_EQ(shot.at(2, 2), "205,0,0,255");  // column 0 in place
}

TEST(MazeGame, AnUncaughtCellOutsideTheLoadedMazeEndsTheGameWithCheckText) {
    GameFixture game;
    game.file("scripts/main.lua", R"(
        local maze = zari_cpp.PresentationMaze(40, 20)
        maze:load_current_maze({ {65, 66} })
        print(maze:get_glyph(0, 1))
        function zari.load() maze:set_glyph(5, 1, 65, 1, 1, 1) end
    )");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(43)) << r.describe();
    EXPECT_THAT(r.out, testing::StartsWith("66\n"));
    EXPECT_THAT(r.out, testing::MatchesRegex("(.|\n)*main.lua:5: set_glyph: Line out of range - actual=5 max=0\n"
                                             "stack traceback:(.|\n)* in load\\(\\)\n"));
}

}  // namespace
