// PathGrid.cpp: the grid's costs with what the searches read of each cell, A* for single walks and
// Dijkstra from many sources for distance maps.
//
// The searches are bound by memory, not arithmetic: they read two bytes per cell (the steps out of it,
// or into it, and its cost's class: the costs themselves come from a small table) rather than the
// cell's eight-byte cost, and an entry of the open set carries its cell's two bytes. A* keeps one record per cell, reused from
// search to search: a generation number tells a record written by this search from an old one, so
// nothing is cleared between searches. Distance maps work straight in the map's own arrays. The open
// sets (OpenSets.h) are a radix heap for A* and one queue per step cost for distance maps; stale
// entries are skipped when they come up.
//
// A* estimates the rest of a walk as the cheapest open cell's cost times the distance the steps
// allowed must cover at least: the Manhattan distance for four directions; with diagonal steps of
// factor k, the larger offset times k when k <= 1, the diagonal distance (k per diagonal, 1 per
// straight step) when 1 < k <= 2, and Manhattan again above 2. Each is a norm that no single step
// outruns, so the estimate is admissible and consistent: a cell is final when it is first taken out,
// and the estimates taken out never fall, as the radix heap needs.
#include "services/PathGrid.h"

#include "services/OpenSets.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace tw {

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double border = -infinity;  // the cost of the cells around the grid: not cells at all
constexpr std::uint8_t no_step = 0xff;

// The four straight directions first, then the four diagonals.
constexpr std::array<int, 8> step_lines = {-1, 1, 0, 0, -1, -1, 1, 1};
constexpr std::array<int, 8> step_columns = {0, 0, -1, 1, -1, 1, -1, 1};

bool open(double cost) { return cost > 0.0; }

// The least cost of a walk covering an offset, per unit of the cheapest cell's cost.
double least_steps(int line_offset, int column_offset, std::optional<double> diagonal_cost) {
    const double a = std::abs(line_offset);
    const double b = std::abs(column_offset);
    if (!diagonal_cost || *diagonal_cost > 2.0) return a + b;
    const double k = *diagonal_cost;
    const double longer = std::max(a, b);
    if (k <= 1.0) return k * longer;
    const double shorter = std::min(a, b);
    return k * shorter + (longer - shorter);
}

}  // namespace

struct PathGrid::Search {
    struct Node {
        double cost;  // best known cost of reaching the cell
        std::uint32_t generation;
        std::uint8_t step;  // direction of the step that reached the cell
        bool done;
    };

    std::vector<Node> nodes;
    RadixQueue open_set;
    StepQueues step_queues;
    std::vector<GridCell> path;
    std::uint32_t generation = 0;

    void begin(std::size_t cells) {
        if (nodes.size() != cells) {
            nodes.assign(cells, Node{0.0, 0, no_step, false});
            generation = 0;
        }
        if (++generation == 0) {  // wrapped: old records could pass for new ones
            for (Node& n : nodes) n.generation = 0;
            generation = 1;
        }
        open_set.clear();
    }
    // The record of a cell for this search, fresh (unreached) if it was not written yet.
    Node& node(std::size_t cell) {
        Node& n = nodes[cell];
        if (n.generation != generation) n = Node{infinity, generation, no_step, false};
        return n;
    }
};

// ---- DistanceMap ----

DistanceMap::DistanceMap(int lines, int columns)
    : lines_(lines),
      columns_(columns),
      distances_(static_cast<std::size_t>(lines + 2) * static_cast<std::size_t>(columns + 2), infinity),
      steps_(distances_.size(), no_step) {}

std::optional<GridCell> DistanceMap::next_step(int line, int column) const {
    const std::uint8_t step = steps_[index(line, column)];
    if (step == no_step) return std::nullopt;
    return GridCell{line + step_lines[step], column + step_columns[step]};
}

// ---- the grid ----

PathGrid::PathGrid(int lines, int columns, double cost)
    : lines_(lines),
      columns_(columns),
      costs_(static_cast<std::size_t>(lines + 2) * static_cast<std::size_t>(columns + 2), border) {
    for (int line = 0; line < lines; ++line) {
        std::fill_n(costs_.begin() + static_cast<std::ptrdiff_t>(padded(line, 0)), columns, cost);
    }
    describe_all();
}

PathGrid::PathGrid(PathGrid&&) noexcept = default;
PathGrid& PathGrid::operator=(PathGrid&&) noexcept = default;
PathGrid::~PathGrid() = default;

std::array<std::ptrdiff_t, 8> PathGrid::offsets() const {
    const int w = stride();
    return {-w, w, -1, 1, -w - 1, -w + 1, w - 1, w + 1};
}

void PathGrid::set_cost(int line, int column, double cost) {
    const std::size_t at = padded(line, column);
    double& cell = costs_[at];
    if (lowest_open_cost_) {  // kept up to date while the cells at the lowest cost are counted
        double& lowest = *lowest_open_cost_;
        if (cell == lowest) --lowest_count_;
        if (open(cost) && cost < lowest) {
            lowest = cost;
            lowest_count_ = 1;
        } else if (cost == lowest) {
            ++lowest_count_;
        } else if (lowest_count_ == 0) {
            lowest_open_cost_.reset();  // the next cheapest is looked for when a search needs it
        }
    }
    cell = cost;
    const unsigned cost_class = class_of(cost) << 8;
    leaving_[at] = static_cast<std::uint16_t>(cost_class | ways(leaving_[at]));
    entering_[at] = static_cast<std::uint16_t>(cost_class | ways(entering_[at]));
    for (int l = line - 1; l <= line + 1; ++l) {  // the steps out of the cell and its neighbours
        for (int c = column - 1; c <= column + 1; ++c) {
            std::uint16_t& described = leaving_[padded(l, c)];
            described = static_cast<std::uint16_t>((described & 0xff00u) | exits_of(padded(l, c)));
        }
    }
    for (int l = line - 1; l <= line + 1; ++l) {  // then the steps into them
        for (int c = column - 1; c <= column + 1; ++c) {
            std::uint16_t& described = entering_[padded(l, c)];
            described = static_cast<std::uint16_t>((described & 0xff00u) | entrances_of(padded(l, c)));
        }
    }
}

std::uint8_t PathGrid::exits_of(std::size_t cell) const {
    if (costs_[cell] == border) return 0;
    const std::array<std::ptrdiff_t, 8> step = offsets();
    auto open_at = [&](std::ptrdiff_t offset) { return open(costs_[cell + static_cast<std::size_t>(offset)]); };
    unsigned found = 0;
    for (int d = 0; d < 8; ++d) {
        // A diagonal step needs both cells beside it open: it never cuts a blocked corner.
        if (open_at(step[d]) && (d < 4 || (open_at(step[d < 6 ? 0 : 1]) && open_at(step_columns[d])))) {
            found |= 1u << d;
        }
    }
    return static_cast<std::uint8_t>(found);
}

// From the exits of the neighbours, which are up to date.
std::uint8_t PathGrid::entrances_of(std::size_t cell) const {
    if (costs_[cell] == border) return 0;
    const std::array<std::ptrdiff_t, 8> step = offsets();
    unsigned found = 0;
    for (int d = 0; d < 8; ++d) {
        found |= ways(leaving_[cell - static_cast<std::size_t>(step[d])]) & (1u << d);
    }
    return static_cast<std::uint8_t>(found);
}

unsigned PathGrid::class_of(double cost) {
    if (last_class_ < cost_classes_.size() && cost_classes_[last_class_] == cost) return last_class_;  // runs
    for (std::size_t c = 0; c < cost_classes_.size(); ++c) {
        if (cost_classes_[c] == cost) return last_class_ = static_cast<unsigned>(c);
    }
    if (cost_classes_.size() == unclassed) return unclassed;  // the cell's cost is read where it is kept
    cost_classes_.push_back(cost);
    return last_class_ = static_cast<unsigned>(cost_classes_.size() - 1);
}

void PathGrid::describe_all() {
    cost_classes_.clear();
    leaving_.assign(costs_.size(), 0);
    entering_.assign(costs_.size(), 0);
    for (int line = 0; line < lines_; ++line) {
        for (int column = 0; column < columns_; ++column) {
            const std::size_t at = padded(line, column);
            const unsigned cost_class = class_of(costs_[at]) << 8;
            leaving_[at] = static_cast<std::uint16_t>(cost_class | exits_of(at));
            entering_[at] = static_cast<std::uint16_t>(cost_class);
        }
    }
    for (int line = 0; line < lines_; ++line) {
        for (int column = 0; column < columns_; ++column) {
            const std::size_t at = padded(line, column);
            entering_[at] = static_cast<std::uint16_t>(entering_[at] | entrances_of(at));
        }
    }
}

double PathGrid::lowest_open_cost() {
    if (!lowest_open_cost_) {
        double lowest = infinity;
        std::size_t count = 0;
        for (const double cost : costs_) {
            if (!open(cost) || cost > lowest) continue;
            count = cost < lowest ? 1 : count + 1;
            lowest = cost;
        }
        lowest_open_cost_ = std::isfinite(lowest) ? lowest : 1.0;  // no open cell: no walk to estimate
        lowest_count_ = count;
    }
    return *lowest_open_cost_;
}

PathGrid::Search& PathGrid::search() {
    if (!search_) search_ = std::make_unique<Search>();
    return *search_;
}

const std::vector<GridCell>& PathGrid::path() const {
    static const std::vector<GridCell> none;
    return search_ ? search_->path : none;
}

// ---- A* ----

bool PathGrid::find_path(GridCell from, GridCell to, std::optional<double> diagonal_cost) {
    const double scale = lowest_open_cost();
    Search& s = search();
    s.begin(costs_.size());
    s.path.clear();
    const std::size_t start = padded(from.line, from.column);
    const std::size_t goal = padded(to.line, to.column);
    if (start == goal) return true;
    if (!open(costs_[goal])) return false;

    const int w = stride();
    const std::array<std::ptrdiff_t, 8> step = offsets();
    const unsigned allowed = diagonal_cost ? 0xffu : 0x0fu;
    const double diagonal = diagonal_cost.value_or(1.0);

    s.node(start).cost = 0.0;
    const double first_estimate = scale * least_steps(from.line - to.line, from.column - to.column, diagonal_cost);
    s.open_set.push(first_estimate, {static_cast<std::uint32_t>(start), 0});
    while (!s.open_set.empty()) {
        double estimate = 0.0;
        const std::size_t cell = s.open_set.pop(estimate).cell;
        Search::Node& here = s.nodes[cell];
        if (here.done) continue;  // reached again more cheaply and taken out before
        here.done = true;
        if (cell == goal) break;
        const double cost_here = here.cost;
        const int line = static_cast<int>(cell) / w - 1;
        const int column = static_cast<int>(cell) % w - 1;
        for (unsigned left = ways(leaving_[cell]) & allowed; left != 0; left &= left - 1) {
            const int d = std::countr_zero(left);
            const std::size_t next = cell + static_cast<std::size_t>(step[d]);
            const double cost = cost_of(next, cost_class(leaving_[next]));
            Search::Node& there = s.node(next);
            const double reached = cost_here + (d >= 4 ? cost * diagonal : cost);
            if (there.done || reached >= there.cost) continue;
            there.cost = reached;
            there.step = static_cast<std::uint8_t>(d);
            const double rest = least_steps(line + step_lines[d] - to.line, column + step_columns[d] - to.column,
                                            diagonal_cost);
            s.open_set.push(reached + scale * rest, {static_cast<std::uint32_t>(next), 0});
        }
    }
    if (!s.node(goal).done) return false;
    for (std::size_t cell = goal; cell != start;) {
        s.path.push_back({static_cast<int>(cell) / w - 1, static_cast<int>(cell) % w - 1});
        cell -= static_cast<std::size_t>(step[s.nodes[cell].step]);
    }
    std::reverse(s.path.begin(), s.path.end());
    return true;
}

// ---- distance maps ----

// Dijkstra walking backwards, straight into the map's arrays: a cell settled at distance D gives each
// neighbour that may step into it D plus the cost of that step. An entry carries its cell's
// description, whose entrances and cost class are what the steps into it need. An entry is stale when its cell was reached
// more cheaply since; every step costs more than 0, so nothing settles twice.
DistanceMap PathGrid::distance_map(std::span<const GridCell> sources, std::optional<double> diagonal_cost) {
    DistanceMap map(lines_, columns_);
    StepQueues& open_set = search().step_queues;
    open_set.clear();
    const std::array<std::ptrdiff_t, 8> step = offsets();
    const unsigned allowed = diagonal_cost ? 0xffu : 0x0fu;
    const double diagonal = diagonal_cost.value_or(1.0);
    double* distances = map.distances_.data();
    std::uint8_t* steps = map.steps_.data();

    const int sources_queue = open_set.queue_for(0.0);
    for (const GridCell& source : sources) {
        const std::size_t cell = padded(source.line, source.column);
        if (distances[cell] > 0.0) {
            distances[cell] = 0.0;
            open_set.push(sources_queue, 0.0, {static_cast<std::uint32_t>(cell), entering_[cell]});
        }
    }
    while (!open_set.empty()) {
        double distance = 0.0;
        const StepQueues::Item top = open_set.pop(distance);
        const std::size_t cell = top.cell;
        if (distance > distances[cell]) continue;
        const unsigned into = ways(static_cast<std::uint16_t>(top.extra)) & allowed;  // none into a blocked cell
        if (into == 0) continue;
        const double cost = cost_of(cell, cost_class(static_cast<std::uint16_t>(top.extra)));
        const double diagonal_step = cost * diagonal;
        const int straight_queue = open_set.queue_for(cost);
        const int diagonal_queue = diagonal_cost ? open_set.queue_for(diagonal_step) : StepQueues::shared;
        for (unsigned left = into; left != 0; left &= left - 1) {
            const int d = std::countr_zero(left);
            const std::size_t from = cell - static_cast<std::size_t>(step[d]);  // steps by d into the cell
            const double reached = distance + (d >= 4 ? diagonal_step : cost);
            if (reached >= distances[from]) continue;
            distances[from] = reached;
            steps[from] = static_cast<std::uint8_t>(d);
            open_set.push(d >= 4 ? diagonal_queue : straight_queue, reached, {static_cast<std::uint32_t>(from), entering_[from]});
        }
    }
    return map;
}

}  // namespace tw
