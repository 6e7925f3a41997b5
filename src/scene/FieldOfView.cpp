// FieldOfView.cpp: the field computed as eight octant sweeps over the sight lines from the viewer.
//
// In one octant the rows run away from the viewer along the major axis (row r) and the cells of a row
// outward along the minor axis (c from 0 to r). A sight line is known by its slope s = c / r, from
// 0 (the axis) to 1 (the diagonal). The sweep keeps the set of slopes still lit as closed intervals
// and goes row by row: a cell is visible when a lit slope enters it, then every slope the cell stops
// is taken out of the set for the rows beyond.
//
// Inside a row a sight line crosses one cell or two. Through cell (r, c), with
//   a = (c - 1/2) / (r + 1/2)   b = (c - 1/2) / (r - 1/2)   d = (c + 1/2) / (r + 1/2)   e = (c + 1/2) / (r - 1/2)
// the slopes in (a, b) come in by the inner edge from cell c - 1 and leave by the far edge, those in
// (b, d) come in by the near edge and leave by the far one, those in (d, e) come in by the near edge
// and leave by the outer edge into cell c + 1. Each part is stopped when its pass bit is clear. A
// slope on a part boundary passes a corner: the cell stops it only when the parts on both sides are
// stopped, so a cell's stopped slopes are the inside of the union of its stopped parts (open
// intervals), and the lit set stays a union of closed intervals, single slopes included. Those are
// exactly line_of_sight's answers for the same segments. The diagonal slope 1 is the one sight line
// that enters a cell by one corner and leaves by the opposite one; it is followed on its own.
//
// The slopes are quotients of small odd integers. Division rounds correctly, so equal slopes of
// different rows compare equal and different ones (apart by at least 1 / 1000^2) never do.
#include "scene/FieldOfView.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tw {

namespace {

constexpr int grid_cells = maze_grid_lines * maze_grid_columns;

constexpr unsigned edge_toward(int lines, int columns) {
    if (lines != 0) return lines > 0 ? edge_bottom : edge_top;
    return columns > 0 ? edge_right : edge_left;
}

}  // namespace

// The grid steps of one octant and its pass bits, named by the octant's edges: the near edge faces
// the viewer across the row boundary, the far edge faces away; the inner edge faces the axis, the
// outer edge faces away from it.
struct FieldOfView::Octant {
    int major_line, major_column;  // one row further from the viewer
    int minor_line, minor_column;  // one cell further from the axis
    std::uint16_t inner_far, near_far, near_outer, corner_to_corner;

    static Octant make(int major_line, int major_column, int minor_line, int minor_column) {
        const unsigned far = edge_toward(major_line, major_column);
        const unsigned near = edge_toward(-major_line, -major_column);
        const unsigned outer = edge_toward(minor_line, minor_column);
        const unsigned inner = edge_toward(-minor_line, -minor_column);
        return {major_line,
                major_column,
                minor_line,
                minor_column,
                ways_through(inner, far),
                ways_through(near, far),
                ways_through(near, outer),
                ways_through(near | inner, far | outer)};
    }
};

// What every octant of one computation shares.
struct FieldOfView::Sweep {
    const PassMaskGrid& masks;
    int line, column;  // the viewer
    int loaded_lines, loaded_columns;
    double radius_squared;
    int rows;          // the radius in whole rows
    bool light_walls;

    bool within_radius(int row, int cell) const {
        return static_cast<double>(row) * row + static_cast<double>(cell) * cell <= radius_squared;
    }
    // How far the grid reaches from the viewer along a direction.
    int reach(int step_line, int step_column) const {
        if (step_line > 0) return maze_grid_lines - 1 - line;
        if (step_line < 0) return line;
        return step_column > 0 ? maze_grid_columns - 1 - column : column;
    }
};

namespace {

bool clear(std::uint16_t mask) { return (mask & read_passes) == read_passes; }

// The intervals of `lit` with the open intervals of `stopped` (sorted by their low ends) taken out.
// Single slopes survive where two stopped intervals only touch. The slope 1 is followed apart.
void take_out(const std::vector<FieldOfView::Slopes>& lit, std::vector<FieldOfView::Slopes>& stopped,
              std::vector<FieldOfView::Slopes>& out) {
    out.clear();
    // Merge overlapping open intervals; touching ones stay apart, their common end still lit.
    std::size_t merged = 0;
    for (std::size_t i = 1; i < stopped.size(); ++i) {
        if (stopped[i].low < stopped[merged].high) {
            stopped[merged].high = std::max(stopped[merged].high, stopped[i].high);
        } else {
            stopped[++merged] = stopped[i];
        }
    }
    if (!stopped.empty()) stopped.resize(merged + 1);

    auto keep = [&](double low, double high) {
        if (low < 1.0) out.push_back({low, high});
    };
    std::size_t next = 0;
    for (const FieldOfView::Slopes& piece : lit) {
        double low = piece.low;
        while (next < stopped.size() && stopped[next].high <= low) ++next;
        std::size_t k = next;
        for (; k < stopped.size() && stopped[k].low < piece.high; ++k) {
            if (stopped[k].low >= low) keep(low, stopped[k].low);
            low = stopped[k].high;
            if (low > piece.high) break;
        }
        if (low <= piece.high) keep(low, piece.high);
        next = k;
    }
}

}  // namespace

bool FieldOfView::has(int line, int column, std::uint8_t flag) const {
    if (flags_.empty() || line < 0 || line >= maze_grid_lines || column < 0 || column >= maze_grid_columns) {
        return false;
    }
    return (flags_[static_cast<std::size_t>(line * maze_grid_columns + column)] & flag) != 0;
}

void FieldOfView::mark(int line, int column) {
    const int cell = line * maze_grid_columns + column;
    std::uint8_t& flags = flags_[static_cast<std::size_t>(cell)];
    if ((flags & visible_flag) == 0) {
        flags = static_cast<std::uint8_t>(flags | visible_flag | seen_flag);
        visible_cells_.push_back(cell);
    }
}

void FieldOfView::forget_seen() {
    constexpr auto visible_and_seen = static_cast<std::uint8_t>(visible_flag | seen_flag);
    for (std::uint8_t& flags : flags_) flags = (flags & visible_flag) != 0 ? visible_and_seen : std::uint8_t{0};
}

void FieldOfView::forget_all() {
    std::fill(flags_.begin(), flags_.end(), std::uint8_t{0});
    visible_cells_.clear();
}

int FieldOfView::compute(const PassMaskGrid& masks, int loaded_lines, int loaded_columns,
                         const ViewRequest& request) {
    if (flags_.empty()) {
        flags_.assign(grid_cells, 0);
    }
    for (const int cell : visible_cells_) {
        flags_[static_cast<std::size_t>(cell)] &= seen_flag;
    }
    visible_cells_.clear();
    loaded_lines = std::min(loaded_lines, maze_grid_lines);
    loaded_columns = std::min(loaded_columns, maze_grid_columns);
    if (request.line < 0 || request.line >= loaded_lines || request.column < 0 || request.column >= loaded_columns ||
        !(request.radius >= 0.0)) {
        return 0;
    }
    const double radius = std::min(request.radius, 2.0 * (maze_grid_lines + maze_grid_columns));  // covers the grid
    const Sweep sweep{masks,          request.line,           request.column,
                      loaded_lines,   loaded_columns,         radius * radius,
                      static_cast<int>(radius), request.light_walls};
    mark(request.line, request.column);
    static const std::array<Octant, 8> octants = {
        Octant::make(1, 0, 0, 1),  Octant::make(1, 0, 0, -1), Octant::make(-1, 0, 0, 1), Octant::make(-1, 0, 0, -1),
        Octant::make(0, 1, 1, 0),  Octant::make(0, 1, -1, 0), Octant::make(0, -1, 1, 0), Octant::make(0, -1, -1, 0),
    };
    for (const Octant& octant : octants) {
        sweep_octant(octant, sweep);
    }
    return static_cast<int>(visible_cells_.size());
}

void FieldOfView::sweep_octant(const Octant& o, const Sweep& s) {
    const int last_row = std::min(s.rows, s.reach(o.major_line, o.major_column));
    const int widest = s.reach(o.minor_line, o.minor_column);
    lit_.assign(1, {0.0, 1.0});
    bool diagonal_lit = true;  // slope 1, through the corners of the diagonal cells

    for (int row = 1; row <= last_row && (!lit_.empty() || diagonal_lit); ++row) {
        const double near_row = 2.0 * row - 1.0;  // the row's edges, in half cells: 2r - 1 and 2r + 1
        const double far_row = 2.0 * row + 1.0;
        int last = std::min(row, widest);
        while (last >= 0 && !s.within_radius(row, last)) --last;
        if (!diagonal_lit) {
            last = std::min(last, static_cast<int>(lit_.back().high * (row + 0.5) + 0.5) + 1);
        }
        int first = 0;
        if (!lit_.empty()) {
            first = std::max(0, static_cast<int>(lit_.front().low * (row - 0.5) - 0.5) - 1);
        } else {
            first = row;  // only the diagonal slope is left
        }
        if (diagonal_lit && last < row) diagonal_lit = false;  // it leaves the radius or the grid

        blocked_.clear();
        std::size_t cursor = 0;  // first lit interval that may reach the cell
        bool came_through_previous = first == 0;  // slopes (a, b) come through cell c - 1
        if (first > 0 && first <= last) {  // cell first - 1 then lies inside the grid
            const int line = s.line + row * o.major_line + (first - 1) * o.minor_line;
            const int column = s.column + row * o.major_column + (first - 1) * o.minor_column;
            came_through_previous = (s.masks[line][column] & o.near_outer) != 0;
        }
        for (int c = first; c <= last; ++c) {
            const int line = s.line + row * o.major_line + c * o.minor_line;
            const int column = s.column + row * o.major_column + c * o.minor_column;
            const std::uint16_t mask = s.masks[line][column];
            const double a = (2.0 * c - 1.0) / far_row;
            const double b = (2.0 * c - 1.0) / near_row;
            const double d = (2.0 * c + 1.0) / far_row;
            const double e = c == row ? 1.0 : (2.0 * c + 1.0) / near_row;

            // Reached by a lit slope in (a, e), or [b, e) when cell c - 1 stops the slopes below b.
            const double from = came_through_previous ? a : b;
            while (cursor < lit_.size() &&
                   (came_through_previous ? lit_[cursor].high <= from : lit_[cursor].high < from)) {
                ++cursor;
            }
            bool reached = cursor < lit_.size() && lit_[cursor].low < e;
            if (c == row && diagonal_lit) {
                reached = true;
                diagonal_lit = (mask & o.corner_to_corner) != 0;
            }
            if (reached && line < s.loaded_lines && column < s.loaded_columns && (s.light_walls || clear(mask))) {
                mark(line, column);
            }
            if (reached && s.light_walls && clear(mask)) {
                light_walls_beyond(o, s, row, c);
            }

            const bool stops_inner = (mask & o.inner_far) == 0;
            if (c == row) {
                if (stops_inner) blocked_.push_back({a, 1.0});
            } else {
                const bool stops_middle = (mask & o.near_far) == 0;
                const bool stops_outer = (mask & o.near_outer) == 0;
                if (stops_inner && !stops_middle) blocked_.push_back({a, b});
                if (stops_middle) blocked_.push_back({stops_inner ? a : b, stops_outer ? e : d});
                if (stops_outer && !stops_middle) blocked_.push_back({d, e});
                came_through_previous = !stops_outer;
            }
        }
        take_out(lit_, blocked_, next_lit_);
        lit_.swap(next_lit_);
    }
}

// The cells beyond a visible clear cell as seen from the viewer: its far neighbour (next row), its outer
// neighbour (next cell of the row) and the cell diagonally beyond both, which a room's corner is.
void FieldOfView::light_walls_beyond(const Octant& o, const Sweep& s, int row, int c) {
    const int major_reach = s.reach(o.major_line, o.major_column);
    const int minor_reach = s.reach(o.minor_line, o.minor_column);
    const int beyond[3][2] = {{row + 1, c}, {row, c + 1}, {row + 1, c + 1}};
    for (const auto& [r, cell] : beyond) {
        if (r > major_reach || cell > minor_reach || !s.within_radius(r, cell)) continue;
        const int line = s.line + r * o.major_line + cell * o.minor_line;
        const int column = s.column + r * o.major_column + cell * o.minor_column;
        if (line < s.loaded_lines && column < s.loaded_columns && !clear(s.masks[line][column])) {
            mark(line, column);
        }
    }
}

}  // namespace tw
