// PathGrid.h: a grid of cells with the cost of entering each, the cheapest walks across it and maps of
// the cheapest cost to the nearest of some cells. Plain data and no engine dependency: a grid is
// made, encoded as text, sent to a worker thread and decoded there.
//
// Lines and columns count from 0. A cost of 0 or less blocks its cell; costs are finite. A walk steps
// to the four neighbours, or to all eight when a diagonal cost factor is given: a diagonal step costs
// the entered cell's cost times that factor and never cuts the corner of a blocked cell (both cells
// beside the step must be open). The cell a walk starts from is never entered, so it may be blocked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

struct GridCell {
    int line;
    int column;
    bool operator==(const GridCell&) const = default;
};

// The cheapest cost from every cell to the nearest source, and one step along such a walk.
class DistanceMap {
public:
    int lines() const { return lines_; }
    int columns() const { return columns_; }
    bool in_grid(int line, int column) const {
        return line >= 0 && line < lines_ && column >= 0 && column < columns_;
    }
    // For cells in the grid: +infinity where no source can be reached.
    double distance(int line, int column) const { return distances_[index(line, column)]; }
    // A neighbour one step closer to the nearest source; none at a source or where none is reached.
    std::optional<GridCell> next_step(int line, int column) const;

private:
    friend class PathGrid;
    DistanceMap(int lines, int columns);
    // Laid out as the grid's costs are, border included.
    std::size_t index(int line, int column) const {
        return static_cast<std::size_t>(line + 1) * static_cast<std::size_t>(columns_ + 2) +
               static_cast<std::size_t>(column + 1);
    }

    int lines_;
    int columns_;
    std::vector<double> distances_;
    std::vector<std::uint8_t> steps_;  // direction of the next step, or none
};

class PathGrid {
public:
    static constexpr int max_side = 1000;

    // 0 to max_side lines and columns, every cell costing `cost` (finite): the script interface
    // refuses anything else.
    PathGrid(int lines, int columns, double cost);
    PathGrid(PathGrid&&) noexcept;
    PathGrid& operator=(PathGrid&&) noexcept;
    ~PathGrid();

    int lines() const { return lines_; }
    int columns() const { return columns_; }
    bool in_grid(int line, int column) const {
        return line >= 0 && line < lines_ && column >= 0 && column < columns_;
    }
    // For cells in the grid.
    double cost(int line, int column) const { return costs_[padded(line, column)]; }
    void set_cost(int line, int column, double cost);

    // The cheapest walk between two cells of the grid, into path(): the cells after the start up to
    // the goal (none when they are the same). False when the goal cannot be reached. A* with an
    // admissible, consistent heuristic, so the walk's cost is the true minimum.
    bool find_path(GridCell from, GridCell to, std::optional<double> diagonal_cost);
    const std::vector<GridCell>& path() const;

    // Sources in the grid (the caller checks them).
    DistanceMap distance_map(std::span<const GridCell> sources, std::optional<double> diagonal_cost);

    // The grid as bytes, and back. decode gives nothing for text that is not such a grid, naming the
    // damage found in `damage`.
    std::string encode() const;
    static std::optional<PathGrid> decode(std::string_view text, const char*& damage);

private:
    struct Search;

    // Cells are kept with a border of blocked cells around them, so a step never leaves the array.
    int stride() const { return columns_ + 2; }
    std::size_t padded(int line, int column) const {
        return static_cast<std::size_t>(line + 1) * static_cast<std::size_t>(stride()) + static_cast<std::size_t>(column + 1);
    }
    // The index steps to the eight neighbours, straight ones first (as the directions are numbered).
    std::array<std::ptrdiff_t, 8> offsets() const;

    // What the searches read of a cell, two bytes each, so that they touch little memory: the ways a
    // walk may take (bits of the low byte, by direction) and the cell's cost's class (the high byte),
    // an index into cost_classes_, or unclassed when too many different costs were set. A* reads the
    // ways out of cells (into an open cell, never cutting a blocked corner), distance maps the ways
    // into them (a step in direction d from the neighbour behind).
    static constexpr unsigned unclassed = 255;
    static unsigned ways(std::uint16_t described) { return described & 0xffu; }
    static unsigned cost_class(std::uint16_t described) { return described >> 8; }
    std::uint8_t exits_of(std::size_t cell) const;
    std::uint8_t entrances_of(std::size_t cell) const;
    unsigned class_of(double cost);
    double cost_of(std::size_t cell, unsigned cost_class) const {
        return cost_class == unclassed ? costs_[cell] : cost_classes_[cost_class];
    }
    void describe_all();

    double lowest_open_cost();
    Search& search();

    int lines_;
    int columns_;
    std::vector<double> costs_;
    std::vector<std::uint16_t> leaving_;      // exits_of and the class of each cell, kept up to date
    std::vector<std::uint16_t> entering_;     // entrances_of and the class of each cell, likewise
    std::vector<double> cost_classes_;        // the different costs set so far, up to 255
    unsigned last_class_ = 0;                 // the class class_of found last
    std::optional<double> lowest_open_cost_;  // the estimate's scale; forgotten when no cell has it any more
    std::size_t lowest_count_ = 0;            // cells at that cost
    std::unique_ptr<Search> search_;          // made by the first search, reused by the next
};

}  // namespace tw
