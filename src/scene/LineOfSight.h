// LineOfSight.h: whether a straight segment between two points of a maze passes every cell it crosses.
//
// A segment enters and leaves each cell through two of its edges; every cell keeps a 16-bit pass mask
// with one bit per pair of edges, set when sight may pass that way. The segment is followed cell by
// cell; a cell whose inside it crosses is tested against the bits of the edges it enters and leaves
// by. Where it passes exactly through a cell corner, either edge of that corner counts as the one
// crossed, and the cell blocks only when every such way through it is closed; a cell that the
// segment touches only at a corner is not tested. The cells holding the two end points are not
// tested either. A point on a boundary belongs to the cell below or to the right of it. Cells outside
// the grid pass everything; unloaded cells are tested like any other (their masks stay open unless
// something wrote them).
#pragma once

#include "scene/OccludingMaze.h"

#include <array>
#include <cstdint>

namespace tw {

// The edges of a cell, as flags; the map transform uses the same values for its neighbours.
inline constexpr unsigned edge_left = 1;    // low-column side
inline constexpr unsigned edge_bottom = 2;  // high-line side
inline constexpr unsigned edge_right = 4;   // high-column side
inline constexpr unsigned edge_top = 8;     // low-line side

inline constexpr std::uint16_t all_passes = 0xffff;
// The six bits that are read: a cell with all of them set lets every sight line through.
inline constexpr std::uint16_t read_passes = 0x7150;

using PassMaskGrid = std::array<std::array<std::uint16_t, maze_grid_columns>, maze_grid_lines>;

// The bit of a pass mask for a pair of edges (two edge flags or'ed), or -1 for anything else.
int pass_bit(unsigned edges);

// The pass mask of a wall cell connected toward the given sides (edge flags): each connected side
// closes both straight passes and the two corner passes that use it.
std::uint16_t wall_mask(unsigned connected_sides);

// The pass bits (as a mask) of every way through a cell from one of the entry edges to one of the
// exit edges (each a set of edge flags); a cell lets the segment through when it has one of them.
std::uint16_t ways_through(unsigned entry_edges, unsigned exit_edges);

// The coordinates are finite (the caller refuses anything else). Work is bounded by the grid: the
// boundaries walked are clamped to it, so a segment of any length costs at most a few hundred steps.
bool line_of_sight(const PassMaskGrid& masks, float line0, float column0, float line1, float column1);

}  // namespace tw
