// LineOfSightTest.cpp: crossings of line and column boundaries against the pass masks, and the masks of
// wall cells.
#include "scene/LineOfSight.h"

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

}  // namespace
