// FieldOfViewTest.cpp: fields of view drawn as text on small maps, and properties over random caves:
// whatever line_of_sight sees from the viewer's centre is in the field.
#include "scene/FieldOfView.h"
#include "unit/scene/AsciiMasks.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using test_support::masks_of;

// The map with every cell the field leaves out blanked; '@' marks the viewer.
std::string field_of(const std::vector<std::string>& rows, double radius, bool light_walls = true) {
    int line = 0, column = 0;
    for (int l = 0; l < static_cast<int>(rows.size()); ++l) {
        if (const auto at = rows[l].find('@'); at != std::string::npos) {
            line = l;
            column = static_cast<int>(at);
        }
    }
    const auto masks = masks_of(rows);
    tw::FieldOfView field;
    const int count = field.compute(*masks, static_cast<int>(rows.size()), static_cast<int>(rows[0].size()),
                                    {line, column, radius, light_walls});
    std::string picture;
    int marked = 0;
    for (int l = 0; l < static_cast<int>(rows.size()); ++l) {
        for (int c = 0; c < static_cast<int>(rows[l].size()); ++c) {
            const bool visible = field.is_visible(l, c);
            marked += visible;
            picture += visible ? rows[l][c] : ' ';
        }
        picture += '\n';
    }
    EXPECT_EQ(count, marked);
    return picture;
}

std::string lines(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

TEST(FieldOfView, SmallMaps) {
    struct Case {
        const char* what;
        std::vector<std::string> map;
        double radius;
        bool light_walls;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"an open room: the cells within the radius",
         {".......", ".......", ".......", "...@...", ".......", ".......", "......."}, 2.0, true,
         {"       ", "   .   ", "  ...  ", " ..@.. ", "  ...  ", "   .   ", "       "}},
        {"radius 0: the viewer's cell", {"...", ".@.", "..."}, 0.0, true, {"   ", " @ ", "   "}},
        {"a wall line: lit, and nothing beyond it",
         {".........", "....@....", ".........", "#########", "........."}, 3.0, true,
         {"  .....  ", " ...@... ", "  .....  ", "  #####  ", "         "}},
        {"a corridor seen at a shallow angle: its walls are lit all along",
         {"...............", "###############", "@..............", "###############", "..............."}, 15.0, true,
         {"               ", "###############", "@..............", "###############", "               "}},
        {"the same corridor without lit walls",
         {"...............", "###############", "@..............", "###############", "..............."}, 15.0, false,
         {"               ", "               ", "@..............", "               ", "               "}},
        // The pillar's shadow: a cell is seen when any point of it is, so the shadow narrows to the
        // pillar's own row until the lines past its corners leave the neighbouring rows too.
        {"a pillar closed to every way",
         {"...........", "...........", "...........", ".@..O......", "...........", "...........", "..........."},
         10.0, true,
         {"...........", "...........", ".........  ", ".@..O      ", ".........  ", "...........", "..........."}},
        // Through a doorway: the end pieces beside it, each joined to one side, let lines past their
        // corners on the doorway's side, so the view widens by a cell there.
        {"a doorway",
         {"..........", "..........", "..........", "####.#####", "..........", "....@.....", ".........."}, 9.0, true,
         {"  .....   ", "   ...    ", "   ...    ", "####.#####", "..........", "....@.....", ".........."}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(field_of(c.map, c.radius, c.light_walls), lines(c.expected)) << c.what;
    }
}

TEST(FieldOfView, RemembersWhatWasSeen) {
    const auto masks = masks_of({"..#..", "..#..", "....."});
    tw::FieldOfView field;
    EXPECT_FALSE(field.is_visible(0, 0));
    EXPECT_FALSE(field.was_seen(0, 0));
    EXPECT_EQ(field.compute(*masks, 3, 5, {0, 0, 1.0, true}), 3);
    EXPECT_EQ(field.compute(*masks, 3, 5, {2, 4, 1.0, true}), 3);
    EXPECT_FALSE(field.is_visible(0, 0));
    EXPECT_TRUE(field.was_seen(0, 0));
    EXPECT_TRUE(field.is_visible(2, 4));
    field.forget_seen();
    EXPECT_FALSE(field.was_seen(0, 0));
    EXPECT_TRUE(field.was_seen(2, 4));  // what is visible now stays seen
    EXPECT_FALSE(field.was_seen(-1, 0));
    EXPECT_FALSE(field.is_visible(200, 0));
    field.forget_all();
    EXPECT_FALSE(field.is_visible(2, 4));
    EXPECT_FALSE(field.was_seen(2, 4));
    // Viewers outside the loaded part, a negative radius: an empty field.
    EXPECT_EQ(field.compute(*masks, 3, 5, {3, 0, 1.0, true}), 0);
    EXPECT_EQ(field.compute(*masks, 3, 5, {0, 0, -1.0, true}), 0);
    EXPECT_FALSE(field.is_visible(0, 0));
}

// Only the loaded part is marked; sight runs on to the grid's edge.
TEST(FieldOfView, MarksOnlyTheLoadedPartUpToTheGridsEdge) {
    auto masks = std::make_unique<tw::PassMaskGrid>();
    for (auto& line : *masks) line.fill(tw::all_passes);
    tw::FieldOfView field;
    EXPECT_EQ(field.compute(*masks, 2, 3, {1, 2, 5.0, true}), 6);
    EXPECT_EQ(field.compute(*masks, 200, 500, {199, 499, 1.5, true}), 4);
    EXPECT_EQ(field.compute(*masks, 200, 500, {100, 250, 1e300, true}), 200 * 500);
}

// Caves grown by a cellular automaton, walls joined as the map transform joins them.
std::vector<std::string> random_cave(std::mt19937& random, int lines, int columns) {
    std::vector<std::string> rows(lines, std::string(columns, '.'));
    std::bernoulli_distribution rock(0.42);
    for (auto& row : rows) {
        for (char& cell : row) cell = rock(random) ? '#' : '.';
    }
    for (int round = 0; round < 3; ++round) {
        std::vector<std::string> next = rows;
        for (int l = 0; l < lines; ++l) {
            for (int c = 0; c < columns; ++c) {
                int walls = 0;
                for (int dl = -1; dl <= 1; ++dl) {
                    for (int dc = -1; dc <= 1; ++dc) {
                        const int nl = l + dl, nc = c + dc;
                        walls += nl < 0 || nl >= lines || nc < 0 || nc >= columns || rows[nl][nc] == '#';
                    }
                }
                next[l][c] = walls >= 5 ? '#' : '.';
            }
        }
        rows = next;
    }
    return rows;
}

TEST(FieldOfView, SeesWhateverLineOfSightSeesFromTheViewersCentre) {
    std::mt19937 random(24);
    for (int map = 0; map < 12; ++map) {
        const int lines = 30 + map, columns = 50 + 3 * map;
        const std::vector<std::string> rows = random_cave(random, lines, columns);
        const auto masks = masks_of(rows);
        tw::FieldOfView field;
        std::uniform_int_distribution<int> pick_line(0, lines - 1), pick_column(0, columns - 1);
        std::uniform_real_distribution<double> pick_radius(0.0, 25.0);
        for (int view = 0; view < 12; ++view) {
            const int line = pick_line(random), column = pick_column(random);
            const double radius = view == 0 ? 60.0 : pick_radius(random);
            field.compute(*masks, lines, columns, {line, column, radius, view % 2 == 0});
            for (int l = 0; l < lines; ++l) {
                for (int c = 0; c < columns; ++c) {
                    const double dl = l - line, dc = c - column;
                    if (dl * dl + dc * dc > radius * radius) {
                        EXPECT_FALSE(field.is_visible(l, c));
                        continue;
                    }
                    if (tw::line_of_sight(*masks, line + 0.5f, column + 0.5f, l + 0.5f, c + 0.5f) &&
                        (view % 2 == 0 || (*masks)[l][c] == tw::all_passes)) {
                        EXPECT_TRUE(field.is_visible(l, c)) << "map " << map << " viewer (" << line << ", " << column
                                                            << ") radius " << radius << " cell (" << l << ", " << c << ")";
                    }
                }
            }
        }
    }
}

}  // namespace
