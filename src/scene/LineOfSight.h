// LineOfSight.h: whether a straight segment between two points of a maze passes every cell it crosses.
//
// A segment enters and leaves each cell through two of its edges; every cell keeps a 16-bit pass mask
// with one bit per pair of edges, set when sight may pass that way. The crossings are found per integer
// line and column boundary; a cell crossed through exactly two edges is tested, cells touched through
// one edge (the end cells) or through corners are not. Cells outside the grid, like unloaded ones,
// pass everything.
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

using PassMaskGrid = std::array<std::array<std::uint16_t, maze_grid_columns>, maze_grid_lines>;

// The bit of a pass mask for a pair of edges (two edge flags or'ed), or -1 for anything else.
int pass_bit(unsigned edges);

// The pass mask of a wall cell connected toward the given sides (edge flags): each connected side
// closes both straight passes and the two corner passes that use it.
std::uint16_t wall_mask(unsigned connected_sides);

// The coordinates are finite (the caller refuses anything else). Work is bounded by the grid: the
// boundaries walked are clamped to it, so a segment of any length costs at most a few hundred steps.
bool line_of_sight(const PassMaskGrid& masks, float line0, float column0, float line1, float column1);

}  // namespace tw
