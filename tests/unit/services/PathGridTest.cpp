// PathGridTest.cpp: walks and distance maps drawn as text on small maps, the encoding and its damage,
// and a property over random caves: every walk costs what a plain Dijkstra search finds.
#include "services/PathGrid.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

using tw::GridCell;
using tw::PathGrid;

// '#' blocks, a digit is that cost, anything else costs 1; 'S' and 'G' mark the ends of a walk, 's'
// and 'g' ends on blocked cells. Without a start, the walk starts at its goal.
struct Map {
    PathGrid grid;
    // (-1, -1) marks a start that has not been found yet; map_of replaces it with the goal when
    // the map has no 'S' or 's'.
    GridCell start{-1, -1};
    // Without a 'G' or 'g', the goal stays at the top-left cell.
    GridCell goal{0, 0};
};

Map map_of(const std::vector<std::string>& rows) {
    // The grid's column count comes from the first row's length, and every cell starts at cost 1.
    Map m{PathGrid(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), 1.0)};
    for (int l = 0; l < static_cast<int>(rows.size()); ++l) {
        for (int c = 0; c < static_cast<int>(rows[l].size()); ++c) {
            const char ch = rows[l][c];
            // Cost 0 is what blocks a cell: a '0' digit blocks just as '#' does, and the Dijkstra
            // reference below treats only costs above zero as open.
            if (ch == '#' || ch == 's' || ch == 'g') m.grid.set_cost(l, c, 0.0);
            // For example, the row "S99G" gets the costs 1, 9, 9, 1.
            if (ch >= '0' && ch <= '9') m.grid.set_cost(l, c, ch - '0');
            if (ch == 'S' || ch == 's') m.start = {l, c};
            if (ch == 'G' || ch == 'g') m.goal = {l, c};
        }
    }
    if (m.start.line < 0) m.start = m.goal;
    return m;
}

// The map with the walk's cells drawn as '*' (the goal stays 'G'), or "no walk".
std::string walk_on(const std::vector<std::string>& rows, std::optional<double> diagonal_cost) {
    Map m = map_of(rows);
    // The walk from path() leaves out the start and ends on the goal, so 'S' and 's' stay as drawn
    // and only the goal needs guarding.
    if (!m.grid.find_path(m.start, m.goal, diagonal_cost)) return "no walk\n";
    std::vector<std::string> picture = rows;
    for (const GridCell& cell : m.grid.path()) {
        char& ch = picture[cell.line][cell.column];
        if (ch != 'G') ch = '*';
    }
    std::string text;
    for (const std::string& row : picture) text += row + "\n";
    return text;
}

// Joins the expected picture into one text, each row ending in a newline, so it compares with
// walk_on's result, "no walk" included.
std::string lines(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

TEST(PathGrid, WalksOnSmallMaps) {
    struct Case {
        const char* what;
        std::vector<std::string> map;
        std::optional<double> diagonal_cost;
        std::vector<std::string> expected;
    };
    // In the cheap-diagonal case each step costs the entered cell's cost times 1.5, so going from
    // S through the middle to G costs 1.5 + 1.5 = 3 and beats any route through a 9. In the costs
    // case, going round enters five cells of cost 1, for 5 in all, against 9 + 9 + 1 = 19 straight
    // across.
    const Case cases[] = {
        {"four directions, around corners",
         {"S..#....", "##.#.##.", "...#..#G", ".#....#."}, std::nullopt,
         {"S**#****", "##*#*##*", "..*#*.#G", ".#***.#."}},
        {"eight directions never cut the corner of a blocked cell",
         {"S.#.....", ".##.....", ".......G"}, 1.5,
         {"S.#.....", "*##.....", "*******G"}},
        {"eight directions: diagonal steps through cheap cells past dear ones",
         {"S99", "9.9", "99G"}, 1.5,
         {"S99", "9*9", "99G"}},
        {"an unreachable goal", {"S.#..", "..#.G", "..#.."}, 1.5, {"no walk"}},
        {"a blocked goal", {"S...g"}, std::nullopt, {"no walk"}},
        {"costs make the longer way cheaper",
         {"S99G", "....", "...."}, std::nullopt,
         {"S99G", "****", "...."}},
        {"the start may be blocked: it is never entered", {"..#..", "..s.G"}, std::nullopt, {"..#..", "..s*G"}},
        {"start and goal the same cell: an empty walk", {"..G.."}, std::nullopt, {"..G.."}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(walk_on(c.map, c.diagonal_cost), lines(c.expected)) << c.what;
    }
}

TEST(PathGrid, DistanceMapFromTwoSources) {
    // Two sources, four directions: each cell gets its number of steps to the nearer source. For
    // example, (2, 2) lies two steps left of (2, 4) and gets 2, and the blocked (0, 4) gets 4, one
    // more than its open neighbour (0, 3).
    Map m = map_of({"S...#..", "..#.#..", "....S##", "###..#."});
    const GridCell sources[] = {{0, 0}, {2, 4}};
    const tw::DistanceMap map = m.grid.distance_map(sources, std::nullopt);
    std::string distances;
    for (int l = 0; l < 4; ++l) {
        for (int c = 0; c < 7; ++c) {
            const double d = map.distance(l, c);
            // Every finite distance here is below 10, so one digit per cell is enough; '-' marks
            // cells that no source reaches.
            distances += std::isinf(d) ? '-' : static_cast<char>('0' + static_cast<int>(d));
        }
        distances += '\n';
    }
    // Blocked cells are never entered but may be left: they get a distance when beside an open cell.
    EXPECT_EQ(distances, lines({"01234--", "12321--", "232101-", "343212-"}));
    EXPECT_FALSE(map.next_step(0, 0));  // a source
    EXPECT_FALSE(map.next_step(2, 4));
    // (0, 5) is open, but every way from it to a source would have to enter a blocked cell.
    EXPECT_FALSE(map.next_step(0, 5));  // closed in
    EXPECT_EQ(map.next_step(2, 2), (GridCell{2, 3}));
    EXPECT_EQ(map.next_step(0, 4), (GridCell{0, 3}));
    // With no diagonal cost, every step goes to one of the four side neighbours and lowers the
    // distance by exactly one, the cost of each open cell on this map.
    for (int l = 0; l < 4; ++l) {
        for (int c = 0; c < 7; ++c) {
            if (const auto step = map.next_step(l, c)) {
                EXPECT_EQ(map.distance(step->line, step->column), map.distance(l, c) - 1) << l << " " << c;
                EXPECT_EQ(std::abs(step->line - l) + std::abs(step->column - c), 1);
            }
        }
    }
}

TEST(PathGrid, EncodedGridsComeBackAlike) {
    PathGrid grid(3, 1000, 2.5);
    grid.set_cost(0, 0, -1.0);
    grid.set_cost(2, 999, 1e300);
    // -0.0 compares equal to 0.0, so the cell-by-cell check cannot tell them apart; the signbit
    // check below confirms that the sign survives.
    grid.set_cost(1, 500, -0.0);
    const char* damage = nullptr;
    const std::optional<PathGrid> back = PathGrid::decode(grid.encode(), damage);
    ASSERT_TRUE(back);
    EXPECT_EQ(damage, nullptr);
    ASSERT_EQ(back->lines(), 3);
    ASSERT_EQ(back->columns(), 1000);
    for (int l = 0; l < 3; ++l) {
        for (int c = 0; c < 1000; ++c) ASSERT_EQ(back->cost(l, c), grid.cost(l, c)) << l << " " << c;
    }
    EXPECT_TRUE(std::signbit(back->cost(1, 500)));
    // Fitting 3000 cells in under 100 bytes is possible only if runs of equal costs are stored
    // once.
    EXPECT_LT(grid.encode().size(), 100u);  // runs of equal costs
    // A grid with no lines still keeps its 7 columns.
    const std::optional<PathGrid> empty = PathGrid::decode(PathGrid(0, 7, 1.0).encode(), damage);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->columns(), 7);
}

TEST(PathGrid, DamagedTextIsRefused) {
    // The cases rely on positions inside good: changing byte 4 gives "unknown format", byte 6
    // trips the size check, byte 9 is the run's cell count, and bytes 10 to 17 hold the run's
    // cost.
    const std::string good = PathGrid(2, 2, 1.0).encode();  // one run: 4 cells of cost 1
    auto with = [](std::string text, std::size_t at, char byte) {
        text[at] = byte;
        return text;
    };
    const std::string nan_cost = [&] {
        std::string text = good;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The double's bit pattern goes in one byte at a time, lowest byte first, at offsets 10 to
        // 17.
        for (int i = 0; i < 8; ++i) text[10 + i] = static_cast<char>((std::bit_cast<std::uint64_t>(nan) >> (8 * i)) & 0xff);
        return text;
    }();
    struct Case {
        std::string text;
        const char* damage;
    };
    const Case cases[] = {
        {"", "not an encoded PathGrid"},
        {"TWPG", "not an encoded PathGrid"},
        {with(good, 0, 'X'), "not an encoded PathGrid"},
        {with(good, 4, 2), "unknown format"},
        {with(good, 6, 4), "more than 1000 lines or columns"},
        {good.substr(0, good.size() - 1), "it ends inside a run or before the last cell"},
        {good.substr(0, 9), "it ends inside a run or before the last cell"},
        {with(good, 9, 5), "a run of no cells or past the last cell"},
        {with(good, 9, 0), "a run of no cells or past the last cell"},
        {with(good, 9, '\x80'), "it ends inside a run or before the last cell"},
        {nan_cost, "a cost that is not finite"},
        {good + "x", "bytes after the last cell"},
    };
    for (const Case& c : cases) {
        const char* damage = nullptr;
        // damage is set to a message every time decode refuses the text.
        EXPECT_FALSE(PathGrid::decode(c.text, damage)) << c.damage;
        EXPECT_STREQ(damage, c.damage);
    }
}

// ---- the property: A* and distance maps against a plain Dijkstra search ----

struct Reference {
    const PathGrid& grid;
    std::optional<double> diagonal_cost;

    // Cheapest cost from `from` to every cell, stepping as the grid does.
    std::vector<double> costs_from(GridCell from) const {
        const int lines = grid.lines(), columns = grid.columns();
        std::vector<double> best(static_cast<std::size_t>(lines * columns), std::numeric_limits<double>::infinity());
        using Item = std::pair<double, int>;
        // A min-heap of (cost, cell index) pairs, where the index is line * columns + column.
        std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
        best[static_cast<std::size_t>(from.line * columns + from.column)] = 0.0;
        open.push({0.0, from.line * columns + from.column});
        while (!open.empty()) {
            const auto [cost, cell] = open.top();
            open.pop();
            // A cell may be queued more than once; an entry dearer than the best cost already
            // found is stale and is skipped.
            if (cost > best[static_cast<std::size_t>(cell)]) continue;
            const int l = cell / columns, c = cell % columns;
            for (int dl = -1; dl <= 1; ++dl) {
                for (int dc = -1; dc <= 1; ++dc) {
                    const GridCell next{l + dl, c + dc};
                    if ((dl == 0 && dc == 0) || !legal_step({l, c}, next)) continue;
                    // A step costs the entered cell's cost, multiplied by the diagonal factor for
                    // a diagonal step. The factor is read only then, and legal_step allows
                    // diagonal steps only when a factor is set.
                    const double step = grid.cost(next.line, next.column) * (dl != 0 && dc != 0 ? *diagonal_cost : 1.0);
                    const int n = next.line * columns + next.column;
                    if (cost + step < best[static_cast<std::size_t>(n)]) {
                        best[static_cast<std::size_t>(n)] = cost + step;
                        open.push({cost + step, n});
                    }
                }
            }
        }
        return best;
    }

    // Open means inside the grid with a cost above zero.
    bool open_cell(int l, int c) const { return grid.in_grid(l, c) && grid.cost(l, c) > 0.0; }

    bool legal_step(GridCell a, GridCell b) const {
        const int dl = b.line - a.line, dc = b.column - a.column;
        // Only the target cell must be open, so a walk may leave a blocked start.
        if (std::abs(dl) > 1 || std::abs(dc) > 1 || (dl == 0 && dc == 0) || !open_cell(b.line, b.column)) return false;
        if (dl != 0 && dc != 0) {
            // A diagonal step also needs both cells beside the corner to be open, so it never cuts
            // the corner of a blocked cell.
            return diagonal_cost && open_cell(a.line + dl, a.column) && open_cell(a.line, a.column + dc);
        }
        return true;
    }
};

TEST(PathGrid, WalksCostWhatDijkstraFinds) {
    std::mt19937 random(24);
    // nullopt allows only the four side directions; 0.5 makes a diagonal step cheaper than a side
    // step into the same cell.
    const std::optional<double> factors[] = {std::nullopt, 1.5, 1.0, 0.5, 2.5};
    for (int map = 0; map < 10; ++map) {
        const int lines = 20 + map, columns = 30 + 2 * map;
        PathGrid grid(lines, columns, 1.0);
        std::uniform_int_distribution<int> pick_cost(0, 5);  // 0 blocks
        for (int l = 0; l < lines; ++l) {
            // About one cell in six is blocked; the others get pick_cost % 3 + 1, which is a cost
            // of 1, 2 or 3.
            for (int c = 0; c < columns; ++c) grid.set_cost(l, c, pick_cost(random) == 0 ? 0.0 : 1.0 + pick_cost(random) % 3);
        }
        std::uniform_int_distribution<int> pick_line(0, lines - 1), pick_column(0, columns - 1);
        for (const std::optional<double> factor : factors) {
            const Reference reference{grid, factor};
            for (int walk = 0; walk < 8; ++walk) {
                const GridCell from{pick_line(random), pick_column(random)};
                const GridCell to{pick_line(random), pick_column(random)};
                const double expected = reference.costs_from(from)[static_cast<std::size_t>(to.line * columns + to.column)];
                const bool found = grid.find_path(from, to, factor);
                // find_path must succeed exactly when the reference reaches the goal at a finite
                // cost.
                ASSERT_EQ(found, std::isfinite(expected)) << "map " << map << " walk " << walk;
                if (!found) continue;
                double cost = 0.0;
                GridCell at = from;
                for (const GridCell& next : grid.path()) {
                    ASSERT_TRUE(reference.legal_step(at, next));
                    // The walk's cost is summed the same way the reference prices steps, starting
                    // from the start cell, which path() leaves out.
                    cost += grid.cost(next.line, next.column) * (next.line != at.line && next.column != at.column ? *factor : 1.0);
                    at = next;
                }
                EXPECT_EQ(at, to);
                // Two walks of equal cost may add their steps in different orders, so a few units
                // of rounding are allowed.
                EXPECT_DOUBLE_EQ(cost, expected) << "map " << map << " walk " << walk;

                // The distance map from the goal gives every cell the cost of its cheapest walk there.
                const GridCell goal[] = {to};
                const tw::DistanceMap distances = grid.distance_map(goal, factor);
                EXPECT_DOUBLE_EQ(distances.distance(from.line, from.column), expected);
                at = from;
                // The step count is capped at the number of cells, so steps that went round in
                // circles would end the loop instead of hanging it.
                for (int steps = 0; steps < lines * columns; ++steps) {
                    const auto next = distances.next_step(at.line, at.column);
                    if (!next) break;
                    ASSERT_TRUE(reference.legal_step(at, *next));
                    at = *next;
                }
                // Following next_step from the start, with every step legal, must end on the goal.
                EXPECT_EQ(at, to);
            }
        }
    }
}

}  // namespace
