// LineOfSight.cpp: the segment followed cell by cell through the grid, each cell tested by the edges it
// is entered and left by.
//
// The walk merges the line boundaries and the column boundaries the segment crosses, in the order it
// reaches them. A line boundary k is reached at |k - line0| * |d column| and a column boundary j at
// |j - column0| * |d line| (both the fraction of the way times |d line| * |d column|), so the order
// needs no division, and for cell centres and other halves it is exact: a tie is a corner, where the
// segment leaves through two edges at once. Whatever rounding does with other coordinates, the walk
// stays a staircase of neighbouring cells, each boundary taken once.
#include "scene/LineOfSight.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

// Every ordered pair of edge sets, as the pass bits of the ways through a cell between them.
struct WayTable {
    std::array<std::uint16_t, 256> bits{};

    constexpr WayTable() {
        for (unsigned entry = 0; entry < 16; ++entry) {
            for (unsigned exit = 0; exit < 16; ++exit) {
                std::uint16_t ways = 0;
                for (unsigned a = 1; a < 16; a <<= 1) {
                    for (unsigned b = 1; b < 16; b <<= 1) {
                        const int bit = (entry & a) && (exit & b) && a != b ? pass_bit_of(a | b) : -1;
                        if (bit >= 0) ways = static_cast<std::uint16_t>(ways | (1u << bit));
                    }
                }
                bits[entry * 16 + exit] = ways;
            }
        }
    }

    static constexpr int pass_bit_of(unsigned edges) {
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
};

constexpr WayTable way_table;

// One axis of the walk: the cell index along it, the boundaries still to cross and the edges a
// crossing leaves and enters by. Indices are clamped to the grid and one cell beyond it on each side,
// so a segment from far away starts just outside and one going far away ends there.
struct Axis {
    double start;      // the segment's first coordinate on this axis
    int cell;          // current cell index (-1 or `limit` outside the grid)
    int step;          // +1, -1 or 0
    int next;          // the next boundary to cross
    int left;          // boundaries still to cross
    unsigned leaves;   // edge left through when crossing
    unsigned enters;   // edge of the next cell entered through

    // Steps into the next cell; returns the edge it is entered by.
    unsigned cross() {
        cell += step;
        next += step;
        --left;
        return enters;
    }
};

int clamped_floor(double position, int limit) {
    return static_cast<int>(std::clamp(std::floor(position), -1.0, static_cast<double>(limit)));
}

Axis axis(double from, double to, int limit, unsigned low_edge, unsigned high_edge) {
    Axis a{from, clamped_floor(from, limit), 0, 0, 0, 0, 0};
    const int last_cell = clamped_floor(to, limit);
    if (last_cell > a.cell) {
        a.step = 1;
        a.next = a.cell + 1;  // boundary k lies between cells k - 1 and k
        a.left = last_cell - a.cell;
        a.leaves = high_edge;
        a.enters = low_edge;
    } else if (last_cell < a.cell) {
        a.step = -1;
        a.next = a.cell;
        a.left = a.cell - last_cell;
        a.leaves = low_edge;
        a.enters = high_edge;
    }
    return a;
}

bool lets_through(const PassMaskGrid& masks, int line, int column, unsigned entered, unsigned leaving) {
    if (line < 0 || line >= maze_grid_lines || column < 0 || column >= maze_grid_columns) {
        return true;
    }
    return (masks[line][column] & way_table.bits[entered * 16 + leaving]) != 0;
}

}  // namespace

int pass_bit(unsigned edges) { return WayTable::pass_bit_of(edges); }

std::uint16_t ways_through(unsigned entry_edges, unsigned exit_edges) {
    return way_table.bits[(entry_edges & 15u) * 16 + (exit_edges & 15u)];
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
    Axis lines = axis(line0, line1, maze_grid_lines, edge_top, edge_bottom);
    Axis columns = axis(column0, column1, maze_grid_columns, edge_left, edge_right);
    const double line_extent = std::fabs(static_cast<double>(line1) - line0);
    const double column_extent = std::fabs(static_cast<double>(column1) - column0);

    unsigned entered = 0;  // none for the start cell, which is not tested
    while (lines.left > 0 || columns.left > 0) {
        bool cross_line = lines.left > 0;
        bool cross_column = columns.left > 0;
        if (cross_line && cross_column) {
            const double line_at = std::fabs(lines.next - lines.start) * column_extent;
            const double column_at = std::fabs(columns.next - columns.start) * line_extent;
            cross_line = line_at <= column_at;
            cross_column = column_at <= line_at;
        }
        const unsigned leaving = (cross_line ? lines.leaves : 0u) | (cross_column ? columns.leaves : 0u);
        if (entered != 0 && !lets_through(masks, lines.cell, columns.cell, entered, leaving)) {
            return false;
        }
        entered = (cross_line ? lines.cross() : 0u) | (cross_column ? columns.cross() : 0u);
    }
    return true;  // the end cell is not tested
}

}  // namespace tw
