// MapUtilsTest.cpp: the finder's walk in reading order and the wall transform's tiles and masks.
#include "scene/MapUtils.h"
#include "scene/PresentationMaze.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using MapUtils::MapFinder;

// The glyph codes show up as numbers in the recorded lookups, '#' as 35 and '.' as 46.
constexpr int wall = '#';
constexpr int floor_glyph = '.';

// Rows of glyphs, as loading makes them.
std::unique_ptr<PresentationMaze> maze_of(const std::vector<std::string>& rows) {
    // Loaded extents are passed as last indices, so three rows give set_loaded_lines(2), and
    // set_loaded_columns is called once per row with that row's size minus one.
    auto maze = std::make_unique<PresentationMaze>(40, 20, nullptr);
    maze->set_loaded_lines(static_cast<int>(rows.size()) - 1);
    for (int line = 0; line < static_cast<int>(rows.size()); ++line) {
        maze->set_loaded_columns(static_cast<int>(rows[line].size()) - 1);
        for (int column = 0; column < static_cast<int>(rows[line].size()); ++column) {
            maze->load_glyph(line, column, rows[line][column]);
        }
    }
    return maze;
}

// Wall kind 1 for '#'; its tile for flags f is 1000 + f. Records every lookup in order.
class Tables : public MapUtils::MapTransformTables {
public:
    // A test double for the transform's lookups. Only '#' is a wall kind, connectors start with
    // just '#', and tile(f) returns 1000 + f, so a placed glyph shows the flags that chose it.
    virtual ~Tables() = default;
    std::set<int> connectors{wall};
    // Every call appends one entry such as "kind 35", "connects 46" or "tile 0", in call order.
    std::vector<std::string> lookups;

    bool find_wall_kind(int glyph) override {
        lookups.push_back("kind " + std::to_string(glyph));
        return glyph == wall;
    }
    bool connects(int glyph) override {
        lookups.push_back("connects " + std::to_string(glyph));
        return connectors.count(glyph) != 0;
    }
    std::optional<int> tile(unsigned flags) override {
        lookups.push_back("tile " + std::to_string(flags));
        return 1000 + static_cast<int>(flags);
    }
};

TEST(MapTransform, ThreeByThreeWalls) {
    struct Case {
        const char* what;
        bool connect_tiles;
        std::vector<int> expected;
    };
    // The border counts as connecting, and from the expected tiles top is 8 and left is 1. In the
    // second case cell (1,1) loses its top and left, since those neighbours are already tiles: 15
    // - 9 = 6, so it gets 1006.
    const Case cases[] = {
        {"connectors list the tiles too: every cell is connected all round", true,
         std::vector<int>(9, 1015)},
        // Only the placeholder connects: cells see the tiles already placed above and to the left.
        {"connectors list only the placeholder", false, {1015, 1014, 1014, 1007, 1006, 1006, 1007, 1006, 1006}},
    };
    for (const Case& c : cases) {
        auto maze = maze_of({"###", "###", "###"});
        Tables tables;
        // With every tile glyph listed, neighbours that were already converted keep connecting, so
        // all nine cells get flags 15.
        if (c.connect_tiles) {
            for (int flags = 0; flags < 16; ++flags) tables.connectors.insert(1000 + flags);
        }
        MapUtils::map_transform(*maze, tables);
        std::vector<int> glyphs;
        for (int line = 0; line < 3; ++line) {
            for (int column = 0; column < 3; ++column) glyphs.push_back(maze->get_glyph(line, column));
        }
        EXPECT_EQ(glyphs, c.expected) << c.what;
        // A wall that gets a tile has its base element moved to layer 0.
        EXPECT_EQ(maze->base_element(1, 1)->layer(), 0) << c.what;
    }
}

TEST(MapTransform, LooksUpKindNeighboursAndTileInReadingOrder) {
    auto maze = maze_of({"...", ".#.", "..."});
    Tables tables;
    MapUtils::map_transform(*maze, tables);
    // The four floor cells before the centre give the first four lookups, one kind check each. The
    // centre then gives a kind check, four neighbour checks and one tile lookup.
    const std::vector<std::string> centre(tables.lookups.begin() + 4, tables.lookups.begin() + 10);
    EXPECT_EQ(centre, (std::vector<std::string>{"kind 35", "connects 46", "connects 46", "connects 46",
                                                "connects 46", "tile 0"}));
    EXPECT_EQ(maze->get_glyph(1, 1), 1000);  // a lone wall: flags 0
    // Flags 0 give a pass mask with all sixteen bits set, so a lone wall blocks no sight line.
    EXPECT_EQ(maze->pass_mask(1, 1), 0xffff);
}

// The transform reopens a floor cell: its earlier closed mask and raised layer are reset. The wall
// at (0,0) gets flags 8 + 1 and a pass mask that is the AND of the masks for flags 8 and 1.
TEST(MapTransform, FloorsOpenUpAndWallsCloseSightLines) {
    auto maze = maze_of({"#.", ".."});
    maze->set_wall_mask(1, 1, 15);  // a floor closed before
    maze->update_layer(1, 1, 100);
    Tables tables;
    MapUtils::map_transform(*maze, tables);
    EXPECT_EQ(maze->pass_mask(1, 1), 0xffff);
    EXPECT_EQ(maze->base_element(1, 1)->layer(), 0);
    EXPECT_EQ(maze->get_glyph(0, 0), 1000 + 8 + 1);  // the border connects top and left
    EXPECT_EQ(maze->pass_mask(0, 0), 0x8673 & 0xce61);
}

TEST(MapTransform, CellsWithoutANumberTileStayAsTheyAre) {
    class NoTiles : public Tables {
        // With no tile number, the cell keeps its glyph, its layer and its all-open pass mask.
        std::optional<int> tile(unsigned) override { return std::nullopt; }
    };
    auto maze = maze_of({"#"});
    maze->update_layer(0, 0, 42);
    NoTiles tables;
    MapUtils::map_transform(*maze, tables);
    EXPECT_EQ(maze->get_glyph(0, 0), wall);
    EXPECT_EQ(maze->base_element(0, 0)->layer(), 42);
    EXPECT_EQ(maze->pass_mask(0, 0), 0xffff);
}

TEST(MapFinder, FindsTargetsInReadingOrderUntilTheEnd) {
    auto maze = maze_of({"#.....", "......", ".....#"});
    MapFinder finder(maze.get());
    finder.add_target(wall);
    std::vector<std::pair<int, int>> found;
    // The third and fourth calls show that an exhausted finder keeps returning false instead of
    // wrapping back to the top.
    for (int i = 0; i < 4; ++i) {
        const bool hit = finder.find_anywhere();
        found.emplace_back(hit ? finder.line : -1, hit ? finder.column : -1);
    }
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{0, 0}, {2, 5}, {-1, -1}, {-1, -1}}));
    // The search resumes after the current cell, so column -1 lets (0, 0) itself be found again.
    finder.line = 0;
    finder.column = -1;
    EXPECT_TRUE(finder.find_anywhere());
    EXPECT_EQ(finder.column, 0);

    MapFinder untargeted(maze.get());
    EXPECT_FALSE(untargeted.find_anywhere());
    // A search that finds nothing leaves line one past the last row, here 3 for three rows.
    EXPECT_EQ(untargeted.line, 3);

    finder.line = std::numeric_limits<int>::max();  // positions set by scripts never overflow
    finder.column = std::numeric_limits<int>::max();
    EXPECT_FALSE(finder.find_anywhere());
}

}  // namespace
