// FieldOfView.h: which cells of a maze grid are seen from the centre of a viewer's cell, judged by the
// same pass masks and the same rule as line_of_sight, and which cells were ever seen.
//
// A cell is visible when it lies within the radius (Euclidean distance between cell centres) and a
// sight line from the viewer's centre reaches a point inside it: so every cell whose centre
// line_of_sight sees from the viewer's centre is visible, and in open areas the field is symmetric.
// With lit walls, a cell that blocks some way of sight also becomes visible when it shares an edge or a
// corner with a visible clear cell lying between it and the viewer (the viewer's centre on the clear
// cell's side of both boundaries), so walls along a corridor and a room's corners are lit; without,
// cells that block any way of sight are never visible except the viewer's own. Only cells of the loaded part of the grid are
// marked; sight passes unloaded cells as line_of_sight does.
#pragma once

#include "scene/LineOfSight.h"

#include <cstdint>
#include <vector>

namespace tw {

struct ViewRequest {
    int line;          // the viewer's cell, inside the loaded part
    int column;
    double radius;     // finite, 0 or more
    bool light_walls;
};

class FieldOfView {
public:
    // Replaces the last field; returns the number of visible cells (0, marking nothing, for a viewer
    // outside the loaded part or a radius that is negative or not a number).
    int compute(const PassMaskGrid& masks, int loaded_lines, int loaded_columns, const ViewRequest& request);

    // False outside the grid.
    bool is_visible(int line, int column) const { return has(line, column, visible_flag); }
    bool was_seen(int line, int column) const { return has(line, column, seen_flag); }
    void forget_seen();
    // Nothing visible, nothing seen: for a new maze.
    void forget_all();

    // A closed interval of sight-line slopes.
    struct Slopes {
        double low;
        double high;
    };

private:
    struct Octant;  // the grid steps and pass bits of one eighth of the field
    struct Sweep;   // what the eight octant sweeps of one computation share

    static constexpr std::uint8_t visible_flag = 1;
    static constexpr std::uint8_t seen_flag = 2;

    bool has(int line, int column, std::uint8_t flag) const;
    void mark(int line, int column);
    void sweep_octant(const Octant& octant, const Sweep& sweep);
    // Lights the walls beyond a visible clear cell, as seen from the viewer.
    void light_walls_beyond(const Octant& octant, const Sweep& sweep, int row, int cell);

    std::vector<std::uint8_t> flags_;  // per grid cell; made on the first computation
    std::vector<int> visible_cells_;   // grid indices marked visible by the last computation
    std::vector<Slopes> lit_;          // scratch, kept to avoid allocating per computation
    std::vector<Slopes> blocked_;
    std::vector<Slopes> next_lit_;
};

}  // namespace tw
