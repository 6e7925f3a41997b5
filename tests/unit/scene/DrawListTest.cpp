// DrawListTest.cpp: drawing order by layer and by showing, compound parts, what each print gets, the
// maze occlusion pass, the list's rectangle and pixel formulas, and lifetimes in either order.
#include "graphics/LiveElementCounters.h"
#include "scene/DrawList.h"
#include "scene/DrawListOwner.h"
#include "unit/scene/RecordingGraphics.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <optional>
#include <tuple>
#include <vector>

using test_support::RecordingGraphics;

namespace {

constexpr SDL_Color white{255, 255, 255, 255};

// The owner whose scroll offsets the test sets by hand; the list reads them in its pixel formulas.
struct Scroll : DrawListOwner {
    float line = 0, column = 0;
    float get_line_offset() override { return line; }
    float get_column_offset() override { return column; }
};

// A maze of the given size that records the cells drawn again over elements.
struct FakeMaze : OccludingMaze {
    int height = 10, width = 10;
    bool hexagonal = false;
    struct Cell {
        int line, column, minimum_layer, view_layer;
        bool transparent;
        float line_position, column_position;
    };
    std::vector<Cell> cells;
    int occlusion_height() const override { return height; }
    int occlusion_width() const override { return width; }
    bool occlusion_hexagonal() const override { return hexagonal; }
    // Records every argument instead of drawing, so the test can check which cells are redrawn and
    // with which layers.
    void draw_cell(MyGraphics&, int line, int column, int minimum_layer, int view_layer, bool force_transparent,
                   float line_position, float column_position) override {
        cells.push_back({line, column, minimum_layer, view_layer, force_transparent, line_position, column_position});
    }
};

class DrawListTest : public testing::Test {
protected:
    // Creates the element without showing it; made is declared after list, so the elements are
    // destroyed before the list.
    DrawListElement& element(int glyph, int layer, float line = 0, float column = 0) {
        made.push_back(std::make_unique<DrawListElement>(&list, glyph, line, column, layer, white));
        return *made.back();
    }
    // Renders into a fresh recorder and returns the glyph codes in drawing order.
    std::vector<int> drawn() {
        RecordingGraphics g;
        list.render_simple(&g);
        return g.codes();
    }

    DrawList list{nullptr};
    std::vector<std::unique_ptr<DrawListElement>> made;
};

TEST_F(DrawListTest, LayersAscendTiesKeepShowingOrderAndALayerChangeResortsNextRender) {
    DrawListElement& a = element('a', 5);
    DrawListElement& b = element('b', 1);
    DrawListElement& c = element('c', 5);
    DrawListElement& d = element('d', 0);
    // Shown as c, a, b, d with layers 5, 5, 1, 0, they draw as d, b, c, a: c keeps its place
    // before a within layer 5.
    for (DrawListElement* e : {&c, &a, &b, &d}) e->show();
    EXPECT_EQ(drawn(), (std::vector<int>{'d', 'b', 'c', 'a'}));

    // Raising b to layer 9 moves it to the end at the next render.
    b.set_layer(9);
    EXPECT_EQ(drawn(), (std::vector<int>{'d', 'c', 'a', 'b'}));
    d.set_layer(5);  // ties with c and a: the order of the last render decides, d stays in front
    EXPECT_EQ(drawn(), (std::vector<int>{'d', 'c', 'a', 'b'}));

    c.show();  // shown twice: still one entry
    c.hide();
    EXPECT_EQ(drawn(), (std::vector<int>{'d', 'a', 'b'}));
    c.show();  // back at the end of its layer
    EXPECT_EQ(drawn(), (std::vector<int>{'d', 'a', 'c', 'b'}));
}

TEST_F(DrawListTest, CompoundPartsDrawBelowAndAboveTheBaseAndIndexesKeepNamingTheirPart) {
    DrawListElement& e = element('B', 0, 2, 3);
    // Indexes start at 1 in creation order; 'U' is above the base at layer 1 and offset by (0.5,
    // 0.25), 'L' below at -1, and 'H' is created hidden.
    EXPECT_EQ(e.new_compound_glyph('U', 1, true, 0.5f, 0.25f), 1);
    EXPECT_EQ(e.new_compound_glyph('L', -1, true, 0, 0), 2);
    EXPECT_EQ(e.new_compound_glyph('H', -2, false, 0, 0), 3);
    e.show();
    RecordingGraphics g;
    list.render_simple(&g);
    EXPECT_EQ(g.codes(), (std::vector<int>{'L', 'B', 'U'}));
    // The third print is 'U', at the base's (2, 3) plus its offset.
    EXPECT_EQ(g.prints[2].line, 2.5f);
    EXPECT_EQ(g.prints[2].column, 3.25f);

    // Re-sorting moves parts in the drawing order only: index 1 still names 'U'.
    e.set_compound_glyph_layer(1, -3);
    // With 'U' moved to layer -3 it now draws first, and showing part 3 while hiding part 2 gives
    // u, H, b.
    e.set_compound_glyph(1, 'u');
    e.show_compound_glyph(3);
    e.hide_compound_glyph(2);
    e.set_glyph('b');
    EXPECT_EQ(drawn(), (std::vector<int>{'u', 'H', 'b'}));
    EXPECT_EQ(e.get_glyph(), 'b');
    EXPECT_EQ(e.get_part(1).glyph, 'u');
    // Only indexes 1 to 3 name parts here.
    EXPECT_FALSE(e.is_part_index(4));
    EXPECT_FALSE(e.is_part_index(-1));
}

TEST_F(DrawListTest, EachPrintGetsTheElementsLookAndTheListsViewport) {
    DrawListElement& e = element('E', 0, 1.5f, 2.5f);
    // Packed colours hold red in the low byte: 0x80402010 unpacks to r 0x10, g 0x20, b 0x40, a
    // 0x80.
    e.set_fg_fullcolour(0x80402010u);
    e.set_bg_colour(0xff000080u);
    e.set_bg_opaque();
    e.set_dim();
    e.set_width(2);
    e.set_height(3);
    e.set_angle(45);
    e.set_size_ratio(0.5);
    e.show();
    DrawListElement& plain = element('P', 1);
    plain.show();
    list.set_rect(10, 20, 110, 220);
    list.set_size(16);

    RecordingGraphics g;
    // The offsets 0.5 and 1.0 move the element from (1.5, 2.5) to (1.0, 1.5); the viewport is
    // set_rect's corners as x, y, width and height, (10, 20, 100, 200).
    list.render_complex(&g, nullptr, nullptr, 0.5f, 1.0f);
    ASSERT_EQ(g.viewports.size(), 1u);
    EXPECT_EQ(std::tie(g.viewports[0].x, g.viewports[0].y, g.viewports[0].w, g.viewports[0].h,
                       g.viewports[0].cell_size),
              std::make_tuple(10, 20, 100, 200, 16));
    ASSERT_EQ(g.prints.size(), 2u);
    const RecordingGraphics::Print& p = g.prints[0];
    EXPECT_EQ(std::tie(p.fg.r, p.fg.g, p.fg.b, p.fg.a), std::make_tuple(0x10, 0x20, 0x40, 0x80));
    EXPECT_EQ(std::tie(p.bg.r, p.bg.g, p.bg.b, p.bg.a), std::make_tuple(0x80, 0, 0, 0xff));
    EXPECT_EQ(std::tie(p.width, p.height, p.angle, p.scale), std::make_tuple(2, 3, 45.0, 0.5));
    EXPECT_EQ(std::tie(p.line, p.column), std::make_tuple(1.0f, 1.5f));  // moved back by the offsets
    EXPECT_TRUE(p.dim);
    EXPECT_FALSE(p.transparent);
    EXPECT_FALSE(g.prints[1].dim);  // dim is switched off after each dimmed part
    EXPECT_TRUE(g.prints[1].transparent);
    EXPECT_FALSE(g.transparent);  // the list leaves the background opaque
}

TEST_F(DrawListTest, MazeCellsAroundAnElementAreDrawnAgainFromItsLayerUp) {
    FakeMaze maze;
    auto view_layers = std::make_unique<tw::MazeViewLayers>();
    for (auto& row : *view_layers) row.fill(1000);
    (*view_layers)[1][2] = 77;
    DrawListElement& e = element('M', 4, 2.5f, 3.7f);
    e.show();
    RecordingGraphics g;
    list.render_complex(&g, &maze, view_layers.get(), 0.5f, 1.0f);
    ASSERT_EQ(maze.cells.size(), 16u);
    const FakeMaze::Cell& first = maze.cells.front();
    EXPECT_EQ(std::tie(first.line, first.column, first.minimum_layer, first.view_layer, first.transparent),
              std::make_tuple(1, 2, 5, 77, true));
    EXPECT_EQ(std::tie(first.line_position, first.column_position), std::make_tuple(0.5f, 1.0f));
    for (const FakeMaze::Cell& cell : maze.cells) {
        EXPECT_EQ(cell.minimum_layer, cell.line <= 2 ? 5 : 4) << cell.line;  // rows in front win ties
    }
    EXPECT_EQ(maze.cells.back().line, 4);
    EXPECT_EQ(maze.cells.back().column, 5);

    // Cells outside the maze are never drawn.
    maze.cells.clear();
    // At (0.2, 9.5) the same window reaches lines -1 to 2 and columns 8 to 11; clipped to the 10
    // by 10 maze that leaves 3 lines by 2 columns.
    e.set_line(0.2f);
    e.set_column(9.5f);
    list.render_complex(&g, &maze, view_layers.get(), 0, 0);
    EXPECT_EQ(maze.cells.size(), 3u * 2u);

    // No occlusion in a hexagonal layout, in pixel coordinates, or without view layers.
    maze.cells.clear();
    maze.hexagonal = true;
    list.render_complex(&g, &maze, view_layers.get(), 0, 0);
    maze.hexagonal = false;
    list.render_complex(&g, &maze, nullptr, 0, 0);
    list.set_draw_location_mode(DrawList::PIXEL_BASED);
    list.render_complex(&g, &maze, view_layers.get(), 0, 0);
    EXPECT_TRUE(maze.cells.empty());
}

TEST(DrawListGeometry, RectangleSizeAndPixelFormulas) {
    Scroll scroll;
    DrawList list(nullptr, &scroll);
    list.set_rect(10, 10, 10, 50);  // empty: nothing changes
    list.set_rect(30, 10, 20, 50);  // inverted
    // The inverted rectangle was ignored as well, so x and width keep their starting values of 0
    // and 1024.
    EXPECT_EQ(std::tie(list.viewport().x, list.viewport().w), std::make_tuple(0, 1024));
    list.set_rect(-2147483647 - 1, 0, 2147483647, 10);  // a width beyond int is held at its end
    EXPECT_EQ(list.viewport().w, 2147483647);
    list.set_rect(100, 50, 400, 250);
    // A cell size of 0 is raised to 1.
    list.set_size(0);
    EXPECT_EQ(list.viewport().cell_size, 1);
    list.set_size(20);
    scroll.line = 1.5f;
    scroll.column = 2.0f;
    // Cell size times line plus the top edge less the scaled offset: 20 * 3 + (50 - 30) = 80.
    EXPECT_DOUBLE_EQ(list.get_line_in_pixels(3), 20 * 3 + (50 - 1.5 * 20));
    EXPECT_DOUBLE_EQ(list.get_column_in_pixels(1), 20 * 1 + (100 - 2.0 * 20));

    DrawListElement e(&list, 'x', 3, 1, 0, white);
    EXPECT_DOUBLE_EQ(e.get_line_in_pixels(), 80);
    e.set_draw_list(nullptr, 3, 1, false);
    // A detached element reports 0.
    EXPECT_EQ(e.get_line_in_pixels(), 0);
}

TEST(DrawListLifetime, ElementsAndListsDieInEitherOrder) {
    // Counts live elements, so the checks compare against the count before the test.
    auto& count = tw::live_element_counters().draw_list_elements;
    const int before = count;
    std::optional<DrawList> first(std::in_place, nullptr);
    DrawList second(nullptr);
    auto shown = std::make_unique<DrawListElement>(&*first, 'S', 0, 0, 0, white);
    DrawListElement hidden(&*first, 'H', 0, 0, 0, white);
    DrawListElement moved(&*first, 'M', 0, 0, 0, white);
    shown->show();
    moved.set_draw_list(&second, 1, 2, true);  // shown in the other list, no longer attached to the first
    EXPECT_EQ(count, before + 3);

    // Destroying the first list detaches the two elements still in it; moved, already in the
    // second list, is untouched.
    first.reset();
    for (DrawListElement* e : {shown.get(), &hidden}) {
        EXPECT_EQ(e->get_draw_list(), nullptr);
        EXPECT_FALSE(e->is_visible());
        e->show();  // no list: nothing happens
        EXPECT_FALSE(e->is_visible());
        e->hide();
    }
    EXPECT_EQ(moved.get_draw_list(), &second);
    EXPECT_TRUE(moved.is_visible());
    hidden.set_draw_list(&second, 0, 0, false);  // a detached element can join another list
    EXPECT_EQ(second.shown_elements().size(), 2u);
    // Only the destroyed element leaves the count.
    shown.reset();
    EXPECT_EQ(count, before + 2);
}

// dup2 runs in the child, so the fatal report on standard output reaches the standard error the
// death test reads; both cases exit with code 43.
TEST(DrawListDeathTest, WrongListsAndMissingGraphicsAreFatal) {
    EXPECT_EXIT((dup2(STDERR_FILENO, STDOUT_FILENO), DrawListElement(nullptr, 'A', 0, 0, 0, white)),
                testing::ExitedWithCode(43), "DrawListElement got something without correct magic. Aborting!");
    DrawList list(nullptr);
    EXPECT_EXIT((dup2(STDERR_FILENO, STDOUT_FILENO), list.render_simple(nullptr)), testing::ExitedWithCode(43),
                "MyGraphics nullptr in render_complex");
}

// e was never shown, so removing it finds nothing and writes a log line instead of failing.
TEST(DrawListRemoval, AnElementNotFoundWritesTheLogLine) {
    DrawList list(nullptr);
    DrawListElement e(&list, 'x', 0, 0, 0, white);
    testing::internal::CaptureStdout();
    list.remove_element(&e);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Didn't find DLE in draw_list in remove_element()\n");
}

}  // namespace
