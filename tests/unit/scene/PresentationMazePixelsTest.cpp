// PresentationMazePixelsTest.cpp: where a scrolled maze's lines really land on screen, read back from
// SDL's default renderer on the offscreen video driver.
#include "scene/PresentationMaze.h"
#include "unit/graphics/HeadlessRenderer.h"

#include <gtest/gtest.h>

#include <cstddef>

using test_support::HeadlessRenderer;

namespace {

// The first row of pixel column x that the test glyph lights, or -1.
int first_lit_row(HeadlessRenderer& r, std::size_t x) {
    const tw::Pixels& frame = r.read();
    const auto width = static_cast<std::size_t>(frame.width);
    for (int y = 0; y < frame.height; ++y) {
        if (frame.rgba[(static_cast<std::size_t>(y) * width + x) * 4] == 255) {
            return y;
        }
    }
    return -1;
}

TEST(PresentationMazePixels, LineZeroScrolledBelowTheTopLiesAtMinusTheOffsetWhateverTheFirstLine) {
    constexpr int height = 160;
    HeadlessRenderer r{64, height};
    ASSERT_TRUE(r.ok());
    r.load_test_glyphs(0);  // 8-pixel white squares inset by one pixel
    PresentationMaze maze(8, 20, nullptr);
    maze.set_rect(0, 0, 64, height);
    ASSERT_EQ(maze.GetCellSize(), 8);
    maze.set_loaded_lines(3);
    maze.set_loaded_columns(0);
    maze.load_glyph(0, 0, 'A');  // lines 1 to 3 stay empty

    struct Case {
        float line_offset;
        int first;
        int line_zero_y;  // the top of line 0's cell
    };
    const Case cases[] = {
        {-1.5f, 2, 12},  // line 0 is one above the first line drawn: placed as any line
        {-2.5f, 2, 20},  // scrolled one line further, line 0 moves one line down
        {-2.5f, 1, 20},
        {-2.5f, 0, 20},
        {-0.5f, 1, 4},
    };
    for (const Case& c : cases) {
        r.graphics().clear_screen(SDL_Color{0, 0, 0, 255});
        maze.set_offset(c.line_offset, 0.0f);
        maze.print_selected(r.graphics(), c.first, 1000);
        EXPECT_EQ(first_lit_row(r, 3), c.line_zero_y + 1) << "offset " << c.line_offset << ", first " << c.first;
    }
}

}  // namespace
