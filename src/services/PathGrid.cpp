// PathGrid.cpp: A* for single walks, Dijkstra from many sources for distance maps, and the encoding.
//
// Both searches share one set of per-cell records, reused from search to search: a generation number
// tells a record written by this search from an old one, so nothing is cleared between searches. The
// open set is a binary heap with stale entries skipped when they come up. A* breaks ties of the
// estimated total toward the deeper cell, which keeps it from widening over open floor.
//
// A* estimates the rest of a walk as the cheapest open cell's cost times the distance the steps
// allowed must cover at least: the Manhattan distance for four directions; with diagonal steps of
// factor k, the larger offset times k when k <= 1, the diagonal distance (k per diagonal, 1 per
// straight step) when 1 < k <= 2, and Manhattan again above 2. Each is a norm that no single step
// outruns, so the estimate is admissible and consistent: a cell is final when it is first taken out.
//
// Encoded grid: "TWPG", format 1, lines and columns (two bytes each, low byte first), then runs that
// cover the cells in reading order, each a cell count (base-128 digits, low first, 1 to 5 digits)
// and a cost (IEEE 754 double, low byte first).
#include "services/PathGrid.h"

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

constexpr char magic[4] = {'T', 'W', 'P', 'G'};
constexpr unsigned char format = 1;
constexpr std::size_t header_size = 9;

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
        std::uint8_t step;  // direction of the step that reached the cell (A*) or leaves it (maps)
        bool done;
    };
    struct Entry {
        double estimate;  // A*: cost so far plus the estimate of the rest; maps: the cost
        double cost;
        std::uint32_t cell;
    };
    // The heap's top is the entry with the least estimate, of those the one with the greatest cost.
    static bool after(const Entry& a, const Entry& b) {
        return a.estimate > b.estimate || (a.estimate == b.estimate && a.cost < b.cost);
    }

    std::vector<Node> nodes;
    std::vector<Entry> heap;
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
        heap.clear();
    }
    // The record of a cell for this search, fresh (unreached) if it was not written yet.
    Node& node(std::size_t cell) {
        Node& n = nodes[cell];
        if (n.generation != generation) n = Node{infinity, generation, no_step, false};
        return n;
    }
    void push(double estimate, double cost, std::size_t cell) {
        heap.push_back({estimate, cost, static_cast<std::uint32_t>(cell)});
        std::push_heap(heap.begin(), heap.end(), &after);
    }
    Entry pop() {
        std::pop_heap(heap.begin(), heap.end(), &after);
        const Entry top = heap.back();
        heap.pop_back();
        return top;
    }
};

// ---- DistanceMap ----

DistanceMap::DistanceMap(int lines, int columns)
    : lines_(lines),
      columns_(columns),
      distances_(static_cast<std::size_t>(lines) * static_cast<std::size_t>(columns), infinity),
      steps_(distances_.size(), no_step) {}

std::optional<GridCell> DistanceMap::next_step(int line, int column) const {
    const std::uint8_t step = steps_[index(line, column)];
    if (step == no_step) return std::nullopt;
    return GridCell{line + step_lines[step], column + step_columns[step]};
}

// ---- PathGrid ----

PathGrid::PathGrid(int lines, int columns, double cost)
    : lines_(lines),
      columns_(columns),
      costs_(static_cast<std::size_t>(lines + 2) * static_cast<std::size_t>(columns + 2), border) {
    for (int line = 0; line < lines; ++line) {
        std::fill_n(costs_.begin() + static_cast<std::ptrdiff_t>(padded(line, 0)), columns, cost);
    }
}

PathGrid::PathGrid(PathGrid&&) noexcept = default;
PathGrid& PathGrid::operator=(PathGrid&&) noexcept = default;
PathGrid::~PathGrid() = default;

void PathGrid::set_cost(int line, int column, double cost) {
    double& cell = costs_[padded(line, column)];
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
    search_->begin(costs_.size());
    return *search_;
}

const std::vector<GridCell>& PathGrid::path() const {
    static const std::vector<GridCell> none;
    return search_ ? search_->path : none;
}

bool PathGrid::find_path(GridCell from, GridCell to, std::optional<double> diagonal_cost) {
    const double scale = lowest_open_cost();
    Search& s = search();
    s.path.clear();
    const std::size_t start = padded(from.line, from.column);
    const std::size_t goal = padded(to.line, to.column);
    if (start == goal) return true;
    if (!open(costs_[goal])) return false;

    const int w = stride();
    const std::array<int, 8> offsets = {-w, w, -1, 1, -w - 1, -w + 1, w - 1, w + 1};
    const int directions = diagonal_cost ? 8 : 4;
    const double diagonal = diagonal_cost.value_or(1.0);

    s.node(start).cost = 0.0;
    s.push(scale * least_steps(from.line - to.line, from.column - to.column, diagonal_cost), 0.0, start);
    while (!s.heap.empty()) {
        const Search::Entry top = s.pop();
        Search::Node& here = s.node(top.cell);
        if (here.done || top.cost > here.cost) continue;  // a stale entry
        here.done = true;
        if (top.cell == goal) break;
        const int line = static_cast<int>(top.cell) / w - 1;
        const int column = static_cast<int>(top.cell) % w - 1;
        for (int d = 0; d < directions; ++d) {
            const std::size_t next = top.cell + static_cast<std::size_t>(offsets[d]);
            const double cost = costs_[next];
            if (!open(cost)) continue;
            if (d >= 4 && !(open(costs_[top.cell + static_cast<std::size_t>(step_lines[d] * w)]) &&
                            open(costs_[top.cell + static_cast<std::size_t>(step_columns[d])]))) {
                continue;  // it would cut the corner of a blocked cell
            }
            Search::Node& there = s.node(next);
            const double reached = top.cost + (d >= 4 ? cost * diagonal : cost);
            if (there.done || reached >= there.cost) continue;
            there.cost = reached;
            there.step = static_cast<std::uint8_t>(d);
            const int l = line + step_lines[d];
            const int c = column + step_columns[d];
            s.push(reached + scale * least_steps(l - to.line, c - to.column, diagonal_cost), reached, next);
        }
    }
    if (!s.node(goal).done) return false;
    for (std::size_t cell = goal; cell != start;) {
        s.path.push_back({static_cast<int>(cell) / w - 1, static_cast<int>(cell) % w - 1});
        cell -= static_cast<std::size_t>(offsets[s.nodes[cell].step]);
    }
    std::reverse(s.path.begin(), s.path.end());
    return true;
}

DistanceMap PathGrid::distance_map(std::span<const GridCell> sources, std::optional<double> diagonal_cost) {
    DistanceMap map(lines_, columns_);
    Search& s = search();
    const int w = stride();
    const std::array<int, 8> offsets = {-w, w, -1, 1, -w - 1, -w + 1, w - 1, w + 1};
    const int directions = diagonal_cost ? 8 : 4;
    const double diagonal = diagonal_cost.value_or(1.0);

    for (const GridCell& source : sources) {
        const std::size_t cell = padded(source.line, source.column);
        if (s.node(cell).cost > 0.0) {
            s.nodes[cell].cost = 0.0;
            s.push(0.0, 0.0, cell);
        }
    }
    // Walking backwards: a cell settled at distance D gives each neighbour that may step into it
    // D plus the cost of that step.
    while (!s.heap.empty()) {
        const Search::Entry top = s.pop();
        Search::Node& here = s.node(top.cell);
        if (here.done || top.cost > here.cost) continue;
        here.done = true;
        const double cost = costs_[top.cell];
        if (!open(cost)) continue;  // nothing steps into a blocked cell
        for (int d = 0; d < directions; ++d) {
            const std::size_t from = top.cell - static_cast<std::size_t>(offsets[d]);  // steps by d into here
            if (costs_[from] == border) continue;
            if (d >= 4 && !(open(costs_[from + static_cast<std::size_t>(step_lines[d] * w)]) &&
                            open(costs_[from + static_cast<std::size_t>(step_columns[d])]))) {
                continue;
            }
            Search::Node& there = s.node(from);
            const double reached = top.cost + (d >= 4 ? cost * diagonal : cost);
            if (there.done || reached >= there.cost) continue;
            there.cost = reached;
            there.step = static_cast<std::uint8_t>(d);
            s.push(reached, reached, from);
        }
    }
    for (int line = 0; line < lines_; ++line) {
        for (int column = 0; column < columns_; ++column) {
            const Search::Node& n = s.nodes[padded(line, column)];
            if (n.generation == s.generation) {
                map.distances_[map.index(line, column)] = n.cost;
                map.steps_[map.index(line, column)] = n.step;
            }
        }
    }
    return map;
}

// ---- encoding ----

namespace {

void put_u16(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
}

void put_run(std::string& out, std::uint32_t count, double cost) {
    while (count >= 0x80) {
        out.push_back(static_cast<char>((count & 0x7f) | 0x80));
        count >>= 7;
    }
    out.push_back(static_cast<char>(count));
    const auto bits = std::bit_cast<std::uint64_t>(cost);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

// Reads the encoded text front to back; every read checks what is left.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    bool done() const { return at_ == text_.size(); }
    bool byte(unsigned& value) {
        if (at_ >= text_.size()) return false;
        value = static_cast<unsigned char>(text_[at_++]);
        return true;
    }
    bool u16(int& value) {
        unsigned low = 0, high = 0;
        if (!byte(low) || !byte(high)) return false;
        value = static_cast<int>(low | (high << 8));
        return true;
    }
    bool count(std::uint32_t& value) {
        value = 0;
        for (int digit = 0; digit < 5; ++digit) {
            unsigned b = 0;
            if (!byte(b)) return false;
            value |= static_cast<std::uint32_t>(b & 0x7f) << (7 * digit);
            if ((b & 0x80) == 0) return digit < 4 || b < 0x10;  // at most 32 bits
        }
        return false;
    }
    bool cost(double& value) {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            unsigned b = 0;
            if (!byte(b)) return false;
            bits |= static_cast<std::uint64_t>(b) << (8 * i);
        }
        value = std::bit_cast<double>(bits);
        return true;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::string PathGrid::encode() const {
    std::string out(magic, sizeof magic);
    out.push_back(static_cast<char>(format));
    put_u16(out, lines_);
    put_u16(out, columns_);
    std::uint32_t run = 0;
    double run_cost = 0.0;
    for (int line = 0; line < lines_; ++line) {
        for (int column = 0; column < columns_; ++column) {
            const double c = cost(line, column);
            if (run > 0 && std::bit_cast<std::uint64_t>(c) != std::bit_cast<std::uint64_t>(run_cost)) {
                put_run(out, run, run_cost);
                run = 0;
            }
            run_cost = c;
            ++run;
        }
    }
    if (run > 0) put_run(out, run, run_cost);
    return out;
}

std::optional<PathGrid> PathGrid::decode(std::string_view text, const char*& damage) {
    Reader in(text);
    unsigned b[5] = {};
    int lines = 0, columns = 0;
    if (text.size() < header_size || text.substr(0, sizeof magic) != std::string_view(magic, sizeof magic)) {
        damage = "not an encoded PathGrid";
        return std::nullopt;
    }
    for (unsigned& x : b) in.byte(x);
    if (b[4] != format) {
        damage = "unknown format";
        return std::nullopt;
    }
    in.u16(lines);
    in.u16(columns);
    if (lines > max_side || columns > max_side) {
        damage = "more than 1000 lines or columns";
        return std::nullopt;
    }
    PathGrid grid(lines, columns, 0.0);
    const std::uint32_t cells = static_cast<std::uint32_t>(lines) * static_cast<std::uint32_t>(columns);
    std::uint32_t filled = 0;
    while (filled < cells) {
        std::uint32_t count = 0;
        double cost = 0.0;
        if (!in.count(count) || !in.cost(cost)) {
            damage = "it ends inside a run or before the last cell";
            return std::nullopt;
        }
        if (count == 0 || count > cells - filled) {
            damage = "a run of no cells or past the last cell";
            return std::nullopt;
        }
        if (!std::isfinite(cost)) {
            damage = "a cost that is not finite";
            return std::nullopt;
        }
        for (std::uint32_t i = 0; i < count; ++i, ++filled) {
            grid.costs_[grid.padded(static_cast<int>(filled / static_cast<std::uint32_t>(columns)),
                                    static_cast<int>(filled % static_cast<std::uint32_t>(columns)))] = cost;
        }
    }
    if (!in.done()) {
        damage = "bytes after the last cell";
        return std::nullopt;
    }
    return grid;
}

}  // namespace tw
