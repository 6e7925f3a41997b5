// LineOfSightTest.cpp: crossings of line and column boundaries against the pass masks, and the masks of
// wall cells.
#include "scene/LineOfSight.h"
#include "unit/scene/AsciiMasks.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

namespace {

using tw::PassMaskGrid;

std::unique_ptr<PassMaskGrid> open_grid() {
    auto grid = std::make_unique<PassMaskGrid>();
    for (auto& line : *grid) line.fill(tw::all_passes);
    return grid;
}

TEST(LineOfSight, PassBitsOfEdgePairs) {
    using namespace tw;
    EXPECT_EQ(pass_bit(edge_left | edge_bottom), 4);
    EXPECT_EQ(pass_bit(edge_bottom | edge_right), 6);
    EXPECT_EQ(pass_bit(edge_left | edge_right), 8);
    EXPECT_EQ(pass_bit(edge_left | edge_top), 12);
    EXPECT_EQ(pass_bit(edge_top | edge_bottom), 13);
    EXPECT_EQ(pass_bit(edge_top | edge_right), 14);
    EXPECT_EQ(pass_bit(edge_left), -1);
    EXPECT_EQ(pass_bit(edge_left | edge_right | edge_top), -1);
}

// Closing one bit of one cell shows exactly which cells a segment tests, and through which edges.
TEST(LineOfSight, TestsCellsCrossedThroughTwoEdges) {
    struct Case {
        const char* what;
        float l0, c0, l1, c1;
        int line, column, bit;
        bool expected;
    };
    const Case cases[] = {
        {"left-right through (0,1)", 0.5f, 0.5f, 0.5f, 3.5f, 0, 1, 8, false},
        {"left-right through (0,2)", 0.5f, 0.5f, 0.5f, 3.5f, 0, 2, 8, false},
        {"end cell (0,0) has one edge", 0.5f, 0.5f, 0.5f, 3.5f, 0, 0, 8, true},
        {"end cell (0,3) has one edge", 0.5f, 0.5f, 0.5f, 3.5f, 0, 3, 8, true},
        {"other bits are not read", 0.5f, 0.5f, 0.5f, 3.5f, 0, 1, 13, true},
        {"reversed direction", 0.5f, 3.5f, 0.5f, 0.5f, 0, 2, 8, false},
        {"top-bottom", 0.5f, 4.5f, 3.5f, 4.5f, 1, 4, 13, false},
        {"top-bottom misses a cell beside", 0.5f, 4.5f, 3.5f, 4.5f, 1, 5, 13, true},
        {"diagonal enters left, leaves bottom", 10.2f, 10.5f, 12.8f, 12.9f, 10, 11, 4, false},
        {"same cell", 5.1f, 5.1f, 5.9f, 5.9f, 5, 5, 8, true},
        {"a boundary on the lower end is not counted", 1.0f, 0.5f, 3.0f, 0.5f, 1, 0, 13, true},
        {"... one on the upper end is", 0.5f, 0.5f, 0.5f, 3.0f, 0, 2, 8, false},
        {"cells beyond the grid pass", 199.5f, 0.5f, 240.5f, 0.5f, 199, 0, 13, true},
        {"a segment reaching in from far away", 50.5f, -1e30f, 50.5f, 20.5f, 50, 7, 8, false},
    };
    for (const Case& c : cases) {
        auto grid = open_grid();
        (*grid)[c.line][c.column] &= static_cast<std::uint16_t>(~(1u << c.bit));
        EXPECT_EQ(tw::line_of_sight(*grid, c.l0, c.c0, c.l1, c.c1), c.expected) << c.what;
    }
}

TEST(LineOfSight, ClosedCellsBlockOnlyTheSegmentsThroughThem) {
    auto grid = open_grid();
    (*grid)[3][3] = 0;  // a pillar
    EXPECT_FALSE(tw::line_of_sight(*grid, 3.5f, 0.5f, 3.5f, 6.5f));
    EXPECT_FALSE(tw::line_of_sight(*grid, 0.5f, 0.5f, 6.5f, 6.5f) &&
                 tw::line_of_sight(*grid, 0.5f, 0.6f, 6.5f, 6.4f));
    EXPECT_TRUE(tw::line_of_sight(*grid, 4.5f, 0.5f, 4.5f, 6.5f));
    EXPECT_TRUE(tw::line_of_sight(*grid, 3.5f, 3.5f, 3.6f, 3.2f));  // inside the pillar itself
    EXPECT_TRUE(tw::line_of_sight(*grid, -FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX));
    EXPECT_TRUE(tw::line_of_sight(*grid, -FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX));
}

TEST(LineOfSight, WallMasks) {
    EXPECT_EQ(tw::wall_mask(0), 0xffff);
    EXPECT_EQ(tw::wall_mask(8), 0x8673);
    EXPECT_EQ(tw::wall_mask(4), 0x943b);
    EXPECT_EQ(tw::wall_mask(2), 0xdc29);
    EXPECT_EQ(tw::wall_mask(1), 0xce61);
    EXPECT_EQ(tw::wall_mask(15), 0x8673 & 0x943b & 0xdc29 & 0xce61);
}

// Sight lines through cell corners, on walls made as the map transform makes them. A cell the segment
// passes through is tested by the edges it enters and leaves by, either edge of a corner counting; a
// cell it only touches at a corner is not tested. The comments give the answers before that rule.
TEST(LineOfSight, CornerCrossings) {
    const auto thick_wall = test_support::masks_of({
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
        "####################",
        "####################",
        "....................",
        "....................",
        "....................",
        "....................",
        "....................",
    });
    const auto two_walls = test_support::masks_of({
        "..........",
        "..........",
        "..........",
        "..........",
        "#####.....",
        ".....#####",
        "..........",
        "..........",
        "##########",
        "..........",
        "..........",
    });
    struct Case {
        const char* what;
        const tw::PassMaskGrid& masks;
        float l0, c0, l1, c1;
        bool expected;
    };
    const Case cases[] = {
        // The segment leaves wall cell (5, 8) by its bottom-right corner: it used to test neither
        // (5, 8) nor (6, 9), which collected three edges.
        {"two cells thick, steep, through a corner of the wall (was true)", *thick_wall, 3.5f, 8.5f, 8.5f, 9.5f, false},
        {"two cells thick, 45 degrees (was true)", *thick_wall, 3.5f, 3.5f, 8.5f, 8.5f, false},
        {"two cells thick, straight across", *thick_wall, 3.5f, 3.5f, 8.5f, 3.5f, false},
        {"one cell thick, 45 degrees", *two_walls, 6.5f, 2.5f, 10.5f, 6.5f, false},
        {"45 degrees through the gap where two wall lines touch at a corner", *two_walls, 2.5f, 7.5f, 7.5f, 2.5f, true},
        // Through the end pieces' corners: a piece joined only to the left lets a line by its top
        // and right edges pass, one joined only to the right one by its left and bottom edges.
        {"45 degrees through the corners of both end pieces (was false)", *two_walls, 2.5f, 2.5f, 7.5f, 7.5f, true},
        {"the same, reversed (was false)", *two_walls, 7.5f, 7.5f, 2.5f, 2.5f, true},
        {"out of an end piece by a corner: the open side counts", *two_walls, 5.5f, 4.25f, 3.0f, 5.5f, true},
        {"out of an end piece by a corner with both sides closed", *two_walls, 6.5f, 5.25f, 4.0f, 6.5f, false},
        {"along the top of a wall line, on the boundary", *two_walls, 8.0f, 0.5f, 8.0f, 9.5f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tw::line_of_sight(c.masks, c.l0, c.c0, c.l1, c.c1), c.expected) << c.what;
    }

    int seen_beyond = 0;  // there were 12
    for (int line = 7; line < 12; ++line) {
        for (int column = 0; column < 20; ++column) {
            seen_beyond += tw::line_of_sight(*thick_wall, 3.5f, 8.5f, line + 0.5f, column + 0.5f);
        }
    }
    EXPECT_EQ(seen_beyond, 0);
}

// Centre to centre, a sight line sees the same both ways.
TEST(LineOfSight, CentreToCentreIsSymmetric) {
    const auto masks = test_support::masks_of({
        "#########",
        "#...#...#",
        "#.#.....#",
        "#...##..#",
        "##..#...#",
        "#.......#",
        "#########",
    });
    for (int a = 0; a < 63; ++a) {
        for (int b = 0; b < 63; ++b) {
            const float l0 = a / 9 + 0.5f, c0 = a % 9 + 0.5f, l1 = b / 9 + 0.5f, c1 = b % 9 + 0.5f;
            EXPECT_EQ(tw::line_of_sight(*masks, l0, c0, l1, c1), tw::line_of_sight(*masks, l1, c1, l0, c0))
                << l0 << " " << c0 << " " << l1 << " " << c1;
        }
    }
}

}  // namespace
