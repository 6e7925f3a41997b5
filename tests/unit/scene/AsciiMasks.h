// AsciiMasks.h: pass masks drawn as text, for sight tests. '#' is a wall piece joined to the '#' beside
// it as the map transform joins them (the map's edge counts as joined), 'O' a cell closed to every
// way through, anything else open. Cells beyond the drawing stay open, as in an unloaded grid.
#pragma once

#include "scene/LineOfSight.h"

#include <memory>
#include <string>
#include <vector>

namespace test_support {

inline std::unique_ptr<tw::PassMaskGrid> masks_of(const std::vector<std::string>& rows) {
    auto grid = std::make_unique<tw::PassMaskGrid>();
    for (auto& line : *grid) line.fill(tw::all_passes);
    const int lines = static_cast<int>(rows.size());
    auto wall = [&](int line, int column) {
        return line < 0 || line >= lines || column < 0 || column >= static_cast<int>(rows[line].size()) ||
               rows[line][column] == '#';
    };
    for (int line = 0; line < lines; ++line) {
        for (int column = 0; column < static_cast<int>(rows[line].size()); ++column) {
            if (rows[line][column] == 'O') {
                (*grid)[line][column] = 0;
            } else if (rows[line][column] == '#') {
                const unsigned joined = (wall(line - 1, column) ? tw::edge_top : 0u) |
                                        (wall(line + 1, column) ? tw::edge_bottom : 0u) |
                                        (wall(line, column - 1) ? tw::edge_left : 0u) |
                                        (wall(line, column + 1) ? tw::edge_right : 0u);
                (*grid)[line][column] = tw::wall_mask(joined);
            }
        }
    }
    return grid;
}

}  // namespace test_support
