// LineOfSight.cpp: the boundary crossings of a segment, gathered per cell and tested against the masks.
//
// Precision follows what stored maps were tuned against: the first boundary counted is
// ceil(min + 0.0001) in double precision, everything else is single precision, truncating toward zero.
#include "scene/LineOfSight.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace tw {

namespace {

// Two cells per boundary: at most the grid's line boundaries and its column boundaries.
constexpr int crossing_capacity = 2 * (maze_grid_lines + 1) + 2 * (maze_grid_columns + 1);
constexpr int grid_cells = maze_grid_lines * maze_grid_columns;

// The integer boundaries strictly above the lower end (by a hair) up to and including the upper end,
// clamped to [0, limit]: boundaries outside touch no cell of the grid.
struct BoundaryRange {
    int first;
    int last;
};

BoundaryRange boundaries(float a, float b, int limit) {
    const double first = std::ceil(static_cast<double>(std::min(a, b)) + 0.0001);
    const double last = std::floor(static_cast<double>(std::max(a, b)));
    return {static_cast<int>(std::clamp(first, 0.0, static_cast<double>(limit) + 1.0)),
            static_cast<int>(std::clamp(last, -1.0, static_cast<double>(limit)))};
}

// The grid index that a position truncates to, or -1 when it lies outside [0, limit).
int truncated_index(float position, int limit) {
    if (!(position > -1.0f && position < static_cast<float>(limit))) {
        return -1;  // also NaN from an overflowing product
    }
    return static_cast<int>(position);
}

// The edges crossed per cell, gathered on a grid of the maze's shape so that a query costs only the
// cells it touches (no sorting); the touched cells are cleared again afterwards. One per thread that
// asks, since Lua threads may ask too.
class Crossings {
public:
    void add(int line, int column, unsigned edge) {
        if (line < 0 || line >= maze_grid_lines || column < 0) {
            return;
        }
        const int cell = line * maze_grid_columns + column;
        if (edges_[cell] == 0) {
            touched_[count_++] = cell;
        }
        edges_[cell] = static_cast<std::uint8_t>(edges_[cell] | edge);
    }

    // Whether every cell crossed through exactly two edges lets sight pass; leaves the grid clear.
    bool all_pass(const PassMaskGrid& masks) {
        bool pass = true;
        for (int i = 0; i < count_; ++i) {
            const int cell = touched_[i];
            const int bit = pass_bit(edges_[cell]);
            edges_[cell] = 0;
            if (bit >= 0 && (masks[cell / maze_grid_columns][cell % maze_grid_columns] & (1u << bit)) == 0) {
                pass = false;
            }
        }
        count_ = 0;
        return pass;
    }

    static Crossings& for_this_thread() {
        thread_local std::unique_ptr<Crossings> crossings = std::make_unique<Crossings>();
        return *crossings;
    }

private:
    std::array<std::uint8_t, grid_cells> edges_{};
    std::array<int, crossing_capacity> touched_{};
    int count_ = 0;
};

}  // namespace

int pass_bit(unsigned edges) {
    switch (edges) {
        case edge_left | edge_bottom: return 4;
        case edge_bottom | edge_right: return 6;
        case edge_left | edge_right: return 8;
        case edge_left | edge_top: return 12;
        case edge_top | edge_bottom: return 13;
        case edge_top | edge_right: return 14;
        default: return -1;
    }
}

namespace {

struct SideMask {
    unsigned side;
    std::uint16_t mask;
};

constexpr SideMask side_masks[] = {
    {edge_top, 0x8673},     // leaves left-bottom and bottom-right open
    {edge_right, 0x943b},   // left-bottom, left-top
    {edge_bottom, 0xdc29},  // left-top, top-right
    {edge_left, 0xce61},    // bottom-right, top-right
};

}  // namespace

std::uint16_t wall_mask(unsigned connected_sides) {
    std::uint16_t mask = all_passes;
    for (const SideMask& s : side_masks) {
        if (connected_sides & s.side) {
            mask &= s.mask;
        }
    }
    return mask;
}

bool line_of_sight(const PassMaskGrid& masks, float line0, float column0, float line1, float column1) {
    float lines_per_column = 0.0f;
    float columns_per_line = 0.0f;
    if (column0 != column1 && line0 != line1) {
        lines_per_column = (line0 - line1) / (column0 - column1);
        columns_per_line = 1.0f / lines_per_column;
    }

    Crossings& crossings = Crossings::for_this_thread();
    const BoundaryRange line_bounds = boundaries(line0, line1, maze_grid_lines);
    for (int i = line_bounds.first; i <= line_bounds.last; ++i) {
        const int column = truncated_index((static_cast<float>(i) - line0) * columns_per_line + column0,
                                           maze_grid_columns);
        if (column >= 0) {
            crossings.add(i, column, edge_top);
            crossings.add(i - 1, column, edge_bottom);
        }
    }
    const BoundaryRange column_bounds = boundaries(column0, column1, maze_grid_columns);
    for (int j = column_bounds.first; j <= column_bounds.last; ++j) {
        const int line = truncated_index((static_cast<float>(j) - column0) * lines_per_column + line0,
                                         maze_grid_lines);
        if (line >= 0) {
            if (j < maze_grid_columns) crossings.add(line, j, edge_left);
            crossings.add(line, j - 1, edge_right);
        }
    }
    return crossings.all_pass(masks);
}

}  // namespace tw
