// PresentationMazeTest.cpp: sizing, cell editing and its range checks, drawing order and positions,
// clicks and the lifetime of cell lists, on a recording graphics context.
#include "graphics/Colour.h"
#include "graphics/LiveElementCounters.h"
#include "scene/PresentationMaze.h"
#include "unit/scene/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <limits>
#include <memory>
#include <tuple>

namespace {

using test_support::RecordingGraphics;

// Palette colours reach the recording as full colours.
class Graphics : public RecordingGraphics {
public:
    void set_fg_colour(int index) override { set_fg_fullcolour(tw::simple_colour(index)); }
};

std::unique_ptr<PresentationMaze> make_maze(double width = 40, double height = 20) {
    return std::make_unique<PresentationMaze>(width, height, nullptr);
}

// A loaded maze of `lines` x `columns` static glyphs 'A' + line, as loading makes them.
std::unique_ptr<PresentationMaze> filled_maze(int lines, int columns) {
    auto maze = make_maze();
    maze->delete_base_elements();
    maze->set_loaded_lines(lines - 1);
    for (int line = 0; line < lines; ++line) {
        maze->set_loaded_columns(columns - 1);
        for (int column = 0; column < columns; ++column) {
            maze->load_glyph(line, column, 'A' + line);
        }
    }
    return maze;
}

TEST(PresentationMaze, SizesItsCellsFromTheViewport) {
    auto maze = make_maze(40, 20);
    EXPECT_EQ(maze->GetCellSize(), 22);
    EXPECT_NEAR(maze->GetAvailableLevelWidth(), 40.909, 0.001);
    EXPECT_NEAR(maze->GetAvailableLevelHeight(), 22.727, 0.001);
    EXPECT_EQ(maze->get_mobs_draw_list().viewport().cell_size, 22);
    EXPECT_EQ(maze->get_mobs_draw_list().viewport().x, 50);

    maze->set_render_option(2);  // the layout alone does not resize
    EXPECT_EQ(maze->GetCellSize(), 22);
    maze->set_rect(50, 50, 950, 550);
    EXPECT_EQ(maze->GetCellSize(), 24);

    maze->set_rect(10, 10, 10, 50);  // empty: nothing changes
    maze->set_rect(std::numeric_limits<int>::min(), 0, std::numeric_limits<int>::max(), 10);  // wider than int
    EXPECT_EQ(maze->viewport().x, 50);
    EXPECT_EQ(maze->viewport().w, 900);
}

TEST(PresentationMaze, ZoomStopsAtTheSmallestSize) {
    auto maze = make_maze(1000, 1000);
    EXPECT_EQ(maze->GetCellSize(), 8);
    const double width = maze->GetAvailableLevelWidth();
    maze->zoom(false);
    EXPECT_EQ(maze->GetCellSize(), 8);
    EXPECT_EQ(maze->GetAvailableLevelWidth(), width);
    maze->zoom(true);
    EXPECT_GE(maze->GetCellSize(), 10);
    EXPECT_EQ(maze->get_mobs_draw_list().viewport().cell_size, maze->GetCellSize());
}

TEST(PresentationMaze, CellsWithoutElementsReadAsBlank) {
    auto maze = filled_maze(2, 3);
    maze->delete_base_elements();
    maze->load_glyph(0, 0, 32);
    EXPECT_EQ(maze->get_glyph(0, 0), 32);
    EXPECT_EQ(maze->base_element(0, 0), nullptr);
    maze->set_rotation(0, 0, 90.0);  // nothing to turn
    maze->update_layer(0, 0, 5);
    EXPECT_EQ(maze->base_element(0, 0), nullptr);

    maze->set_glyph(1, 2, 'x', 7, 2, 3);
    const MazeDrawListElement* made = maze->base_element(1, 2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(maze->get_glyph(1, 2), 'x');
    EXPECT_EQ(made->layer(), 7);
    EXPECT_EQ(made->width(), 2);
    EXPECT_EQ(made->height(), 3);
    maze->set_glyph(1, 2, 'y', 1, 1, 1);  // the same element again
    EXPECT_EQ(maze->base_element(1, 2), made);
    EXPECT_EQ(maze->get_glyph(1, 2), 'y');
}

TEST(PresentationMaze, CheckRefusesCellsOutsideTheLoadedMaze) {
    auto maze = filled_maze(3, 8);
    struct Case {
        int line, column;
        const char* log;
    };
    const Case cases[] = {
        {0, 8, "Column out of range - actual=8 max=7"},
        {0, -1, "Column out of range - actual=-1 max=7"},
        {3, 0, "Line out of range - actual=3 max=2"},
        {-5, 99, "Column out of range - actual=99 max=7"},  // the column is tested first
    };
    for (const Case& c : cases) {
        EXPECT_EXIT((dup2(STDERR_FILENO, STDOUT_FILENO), maze->get_glyph(c.line, c.column)),
                    testing::ExitedWithCode(43), std::string(c.log) + "\n(.|\n)*PresentationMaze::check")
            << c.log;
    }
    EXPECT_EXIT((dup2(STDERR_FILENO, STDOUT_FILENO), maze->set_glyph(3, 3, 1, 1, 1, 1)), testing::ExitedWithCode(43),
                "Line out of range");
}

TEST(PresentationMaze, GridSettersRefuseCellsOutsideTheGrid) {
    auto maze = make_maze();  // nothing loaded: colours and lists may still be set inside the grid
    EXPECT_NO_THROW(maze->set_view_layer(199, 499, 3));
    EXPECT_NO_THROW(maze->set_maze_colours(0, 0, 2, SDL_Color{1, 2, 3, 4}));
    EXPECT_NO_THROW(maze->get_maze_draw_list(199, 0));
    const int outside[][2] = {{200, 0}, {0, 500}, {-1, 0}, {0, -1}, {std::numeric_limits<int>::min(), 0}};
    for (const auto& cell : outside) {
        EXPECT_THROW(maze->set_view_layer(cell[0], cell[1], 0), std::out_of_range);
        EXPECT_THROW(maze->set_maze_colours(cell[0], cell[1], 1, SDL_Color{}), std::out_of_range);
        EXPECT_THROW(maze->get_maze_draw_list(cell[0], cell[1]), std::out_of_range);
        EXPECT_THROW(maze->set_wall_mask(cell[0], cell[1], 15), std::out_of_range);
    }
    EXPECT_THROW(maze->set_maze_colours(0, 0, 22, SDL_Color{}), std::out_of_range);
    EXPECT_THROW(maze->set_default_maze_colours(-1, SDL_Color{}), std::out_of_range);
}

TEST(PresentationMaze, LineOfSightRefusesCoordinatesThatAreNotFinite) {
    auto maze = make_maze();
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_THROW(maze->line_of_sight(nan, 0, 1, 1), std::invalid_argument);
    EXPECT_THROW(maze->line_of_sight(0, 0, 1, inf), std::invalid_argument);
    EXPECT_THROW(maze->line_of_sight(0, 0, 1e300, 1), std::invalid_argument);  // beyond single precision
    EXPECT_TRUE(maze->line_of_sight(-1e30, -1e30, 1e30, 1e30));  // unloaded cells pass
}

TEST(PresentationMaze, PrintsTheVisibleLinesFromOneAboveTheOffset) {
    auto maze = filled_maze(6, 2);
    maze->set_offset(2.5f, 0.0f);
    Graphics g;
    maze->print(g);
    ASSERT_EQ(g.viewports.size(), 2u);  // the maze's, then the mobs list's
    ASSERT_FALSE(g.prints.empty());
    EXPECT_EQ(g.prints[0].code, 'A' + 1);  // line 1 ...
    EXPECT_FLOAT_EQ(g.prints[0].line, -1.5f);  // ... at line position -1.5
    EXPECT_EQ(g.prints.back().code, 'A' + 5);
    EXPECT_EQ(g.prints.size(), 10u);  // lines 1 to 5, two columns each

    Graphics scrolled;
    maze->set_offset(-2.0f, 1.5f);  // line 0 lands two lines down; column 0 is still drawn from 1 - 1
    maze->print_selected(scrolled, 0, 1000);
    EXPECT_FLOAT_EQ(scrolled.prints[0].line, 2.0f);
    EXPECT_FLOAT_EQ(scrolled.prints[0].column, -1.5f);

    Graphics nothing;
    maze->set_offset(10.0f, 0.0f);  // below the maze: not even the mobs are drawn
    maze->print(nothing);
    EXPECT_EQ(nothing.viewports.size(), 1u);
    EXPECT_TRUE(nothing.prints.empty());
}

TEST(PresentationMaze, PrintStopsAtTheBottomOfTheViewport) {
    auto maze = filled_maze(60, 1);  // 22.7 lines fit
    Graphics g;
    maze->print(g);
    EXPECT_EQ(g.prints.size(), 23u);
    Graphics extreme;
    maze->set_offset(-3e9f, 3e9f);
    maze->print_selected(extreme, std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    maze->print_selected(extreme, std::numeric_limits<int>::min(), std::numeric_limits<int>::min());
    EXPECT_TRUE(extreme.prints.empty());
}

TEST(PresentationMaze, HexagonalLayoutShiftsOddColumnsAndDrawsTransparent) {
    auto maze = filled_maze(1, 3);
    maze->set_render_option(2);
    Graphics g;
    maze->print(g);
    ASSERT_EQ(g.prints.size(), 3u);
    EXPECT_FLOAT_EQ(g.prints[0].column, 0.0f);
    EXPECT_FLOAT_EQ(g.prints[1].column, 0.75f);
    EXPECT_FLOAT_EQ(g.prints[1].line, static_cast<float>(0.5 * tw::hexagonal_line_step));
    EXPECT_FLOAT_EQ(g.prints[2].line, 0.0f);
    EXPECT_TRUE(g.prints[0].transparent);
}

TEST(PresentationMaze, CellsDrawInTheirColoursAndEmptyCellsFollowTheRenderOption) {
    auto maze = make_maze();
    maze->set_loaded_lines(0);
    maze->set_loaded_columns(1);
    maze->load_glyph(0, 0, 'A');
    maze->set_maze_colours(0, 0, 2, SDL_Color{9, 8, 7, 255});
    Graphics g;
    maze->print(g);
    ASSERT_EQ(g.prints.size(), 2u);  // 'A', and the empty cell's background
    EXPECT_EQ(g.prints[0].fg.r, tw::simple_colour(2).r);
    EXPECT_EQ(g.prints[0].bg.g, 8);
    EXPECT_FALSE(g.prints[0].transparent);
    EXPECT_EQ(g.prints[1].code, 32);

    maze->get_maze_draw_list(0, 1);  // a list made before the switch follows it too
    maze->set_render_option(0);
    Graphics blank;
    maze->print(blank);
    EXPECT_EQ(blank.codes(), std::vector<int>{'A'});
}

TEST(PresentationMaze, ViewLayersLimitWhatACellDraws) {
    auto maze = filled_maze(1, 1);  // the base element at layer 100
    MazeDrawListElement item(&maze->get_maze_draw_list(0, 0), 'i', 5, 0.0);
    maze->set_view_layer(0, 0, 50);
    Graphics g;
    maze->print(g);
    EXPECT_EQ(g.codes(), std::vector<int>{'i'});
}

TEST(PresentationMaze, ReloadingKeepsElementsThatScriptsAdded) {
    auto maze = filled_maze(2, 2);
    auto item = std::make_unique<MazeDrawListElement>(&maze->get_maze_draw_list(1, 1), 'i', 150, 0.0);
    const int live = tw::live_element_counters().maze_elements.load();
    maze->delete_base_elements();  // what a reload starts with
    EXPECT_EQ(tw::live_element_counters().maze_elements.load(), live - 4);
    maze->set_loaded_lines(1);
    maze->set_loaded_columns(1);
    maze->load_glyph(1, 1, 'B');
    Graphics g;
    maze->print(g);
    EXPECT_EQ(g.codes(), (std::vector<int>{32, 32, 32, 'B', 'i'}));  // both of cell (1, 1), in layer order
    maze.reset();  // the item outlives its list, detached
    EXPECT_EQ(item->list(), nullptr);
}

// A static base glyph is kept without an element until its cell list is made; reading, editing and
// drawing must not tell the two apart. One maze has every list made up front, the other none.
TEST(PresentationMaze, BaseGlyphsBehaveAlikeWithOrWithoutTheirCellList) {
    auto compact = filled_maze(3, 4);
    auto listed = filled_maze(3, 4);
    for (int line = 0; line < 3; ++line) {
        for (int column = 0; column < 4; ++column) listed->get_maze_draw_list(line, column);
    }
    const auto edit = [](PresentationMaze& maze) {
        maze.update_layer(0, 1, 50);
        maze.update_glyph(0, 2, 'z');
        maze.set_glyph(1, 0, 'q', 7, 1, 1);
        maze.set_rotation(1, 1, 0.0);
        maze.set_glyph(1, 2, 'w', 100, 2, 1);
        maze.set_rotation(2, 0, 90.0);
        maze.update_layer(2, 1, 40000);  // above the default view layer
        maze.set_view_layer(2, 2, 99);   // below the base layer
    };
    edit(*compact);
    edit(*listed);
    // Script elements of equal layer go before the base glyph, also when the list comes late.
    MazeDrawListElement before_compact(&compact->get_maze_draw_list(0, 1), '+', 50, 0.0);
    MazeDrawListElement before_listed(&listed->get_maze_draw_list(0, 1), '+', 50, 0.0);

    const auto drawing = [](PresentationMaze& maze) {
        Graphics g;
        maze.print(g);
        for (int column = 0; column < 4; ++column) {  // as occlusion redraws cells over a mob
            maze.draw_cell(g, 0, column, 60, 32767, true, 0.5f, static_cast<float>(column));
        }
        maze.set_render_option(2);
        maze.print(g);
        maze.set_render_option(3);
        return g.prints;
    };
    const std::vector<RecordingGraphics::Print> expected = drawing(*listed);
    const std::vector<RecordingGraphics::Print> actual = drawing(*compact);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& a = actual[i];
        const auto& e = expected[i];
        EXPECT_EQ(std::tie(a.code, a.width, a.height, a.line, a.column, a.angle, a.transparent),
                  std::tie(e.code, e.width, e.height, e.line, e.column, e.angle, e.transparent))
            << "print " << i;
        EXPECT_EQ(std::tie(a.fg.r, a.fg.g, a.fg.b, a.bg.r, a.bg.g, a.bg.b, a.bg.a),
                  std::tie(e.fg.r, e.fg.g, e.fg.b, e.bg.r, e.bg.g, e.bg.b, e.bg.a))
            << "print " << i;
    }
    for (int line = 0; line < 3; ++line) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(compact->get_glyph(line, column), listed->get_glyph(line, column)) << line << ", " << column;
        }
    }
    EXPECT_EQ(compact->base_element(0, 1)->layer(), 50);

    // Compact glyphs count as maze elements and leave the count with the reload that drops them.
    const int live = tw::live_element_counters().maze_elements.load();
    compact->delete_base_elements();
    listed->delete_base_elements();
    EXPECT_EQ(tw::live_element_counters().maze_elements.load(), live - 24);
}

TEST(PresentationMaze, AnimatedCellsShowTheirFrames) {
    auto maze = make_maze();
    maze->set_loaded_lines(0);
    maze->set_loaded_columns(0);
    maze->load_animation(0, 0, 150, {65, 66});
    const auto* animation = dynamic_cast<const MazeDrawListAnimatedElement*>(maze->base_element(0, 0));
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->layer(), 0);
    EXPECT_EQ(animation->interval_ms(), 150);
    EXPECT_EQ(animation->frames(), (std::vector<int>{65, 66}));
}

TEST(PresentationMaze, WallMasksComeFromTheConnectedSides) {
    auto maze = make_maze();
    maze->set_wall_mask(4, 4, tw::edge_top);
    EXPECT_EQ(maze->pass_mask(4, 4), 0x8673);
    // A sight line from the left leaving through the bottom passes; one from left to right does not.
    EXPECT_TRUE(maze->line_of_sight(4.5, 3.5, 5.6, 4.9));
    EXPECT_FALSE(maze->line_of_sight(4.5, 3.5, 4.5, 5.5));
    maze->set_wall_mask(4, 4, 0);
    EXPECT_EQ(maze->pass_mask(4, 4), 0xffff);
}

TEST(PresentationMaze, ClicksOutsideTheViewportAreIgnored) {
    auto maze = make_maze();
    EXPECT_FALSE(maze->handle_mouse(49, 60, true, false));
    EXPECT_FALSE(maze->handle_mouse(60, 60, true, false));
    EXPECT_FALSE(maze->handle_mouse(60, 60, false, false));  // no callback: nothing to call
}

}  // namespace
