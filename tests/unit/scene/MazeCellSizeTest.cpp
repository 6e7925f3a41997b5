// MazeCellSizeTest.cpp: the cell-size rule and zooming.
#include "scene/MazeCellSize.h"

#include <gtest/gtest.h>

namespace {

using tw::CellSizing;
using tw::RequestedCells;

TEST(MazeCellSize, FollowsTheViewportAndTheRequest) {
    struct Case {
        int w, h;
        RequestedCells requested;
        bool hexagonal;
        int current;
        int expected;
    };
    const Case cases[] = {
        {900, 500, {40, 20}, false, 32, 22},    // by height 25, by width 22.5: the width decides
        {900, 500, {40, 20}, true, 32, 24},     // 22 / 0.866 = 25, made even
        {900, 500, {10, 10}, false, 32, 50},    // by height 50 <= by width 90
        {900, 500, {1000, 1000}, false, 32, 8},  // below the smallest size
        {900, 500, {900, 500}, false, 32, 8},   // 1 pixel per cell
        {900, 500, {300, 1}, false, 32, 8},     // an even 2 is still too small
        {900, 500, {1e9, 1e9}, false, 32, 8},   // 0: the smallest size, never a division by zero later
        {900, 500, {0, 0}, false, 32, 34},      // near zero: the current size plus 2
        {900, 500, {0, 0}, false, 33, 34},      // ... made even
        {900, 500, {1e-9, 1e-9}, true, 20, 22},
    };
    for (const Case& c : cases) {
        CellSizing s = tw::compute_cell_size(c.w, c.h, c.requested, c.hexagonal, c.current);
        EXPECT_EQ(s.cell_size, c.expected) << c.requested.width << " x " << c.requested.height;
    }
}

TEST(MazeCellSize, ARequestNearZeroIsReplacedByOneThatFits) {
    CellSizing s = tw::compute_cell_size(900, 500, {0, 0}, false, 32);
    EXPECT_DOUBLE_EQ(s.requested.width, 900.0 / 34);
    EXPECT_DOUBLE_EQ(s.requested.height, 500.0 / 34);

    CellSizing kept = tw::compute_cell_size(900, 500, {40, 20}, false, 32);
    EXPECT_EQ(kept.requested.width, 40);
    EXPECT_EQ(kept.requested.height, 20);
}

TEST(MazeCellSize, ZoomChangesTheSizeByAtLeastOneEvenStep) {
    RequestedCells request{40, 20};
    int size = tw::compute_cell_size(900, 500, request, false, 32).cell_size;
    for (int i = 0; i < 40; ++i) {  // in, through the near-zero rule, and on
        CellSizing in = tw::zoomed_cell_size(900, 500, request, false, size, true);
        EXPECT_GE(in.cell_size, size + 2);
        request = in.requested;
        size = in.cell_size;
    }
    while (size > 8) {
        CellSizing out = tw::zoomed_cell_size(900, 500, request, false, size, false);
        EXPECT_LE(out.cell_size, size - 2);
        request = out.requested;
        size = out.cell_size;
    }
    EXPECT_EQ(size, 8);
}

TEST(MazeCellSize, ZoomEndsFromExtremeRequests) {
    EXPECT_EQ(tw::zoomed_cell_size(900, 500, {1e300, 1e300}, false, 8, true).cell_size, 10);
    // A request still near zero after the step gives the current size plus 2, whichever way.
    EXPECT_EQ(tw::zoomed_cell_size(900, 500, {1e-300, 1e-300}, false, 1'000'000, false).cell_size, 1'000'002);
    EXPECT_EQ(tw::zoomed_cell_size(900, 500, {1e300, 1e300}, false, 100, false).cell_size, 8);
}

}  // namespace
