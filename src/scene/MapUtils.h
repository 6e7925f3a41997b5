// MapUtils.h: two services over a loaded maze: a finder that walks the grid in reading order and stops
// at cells showing one of a set of glyphs, and the wall transform that turns placeholder glyphs into
// wall pieces matching their neighbours (auto-tiling) and closes sight lines through them.
//
// The transform reads its rules from script tables, whose lookups may run script code; it asks them
// through MapTransformTables, in the order a script can observe: for each cell the wall kind, then the
// neighbours top, bottom, left, right, then the tile. Cells are read as they stand when reached, so
// tiles already placed above and to the left feed the cells after them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class PresentationMaze;

namespace MapUtils {

class MapFinder {
public:
    // The maze outlives the finder (the script interface keeps it alive).
    explicit MapFinder(PresentationMaze* maze) : maze_(maze) {}

    void add_target(int glyph) { targets_.push_back(glyph); }
    // Moves to the next cell in reading order showing a target glyph; false past the end, where the
    // finder stays until a script moves it.
    bool find_anywhere();

    int line = 0;
    int column = -1;

private:
    PresentationMaze* maze_;
    std::vector<int> targets_;
};

class MapTransformTables {
public:
    // Looks the glyph's wall kind up and keeps it for tile(); false when the glyph is no wall.
    virtual bool find_wall_kind(int glyph) = 0;
    // Whether a wall next to this glyph connects to it.
    virtual bool connects(int glyph) = 0;
    // The tile of the kind last found for the neighbour flags, when it is a number.
    virtual std::optional<int> tile(unsigned flags) = 0;

protected:
    ~MapTransformTables() = default;
};

void map_transform(PresentationMaze& maze, MapTransformTables& tables);

}  // namespace MapUtils
