// MapUtils.cpp: the finder's walk and the wall transform.
#include "scene/MapUtils.h"

#include "scene/LineOfSight.h"
#include "scene/PresentationMaze.h"

#include <algorithm>
#include <climits>

namespace MapUtils {

bool MapFinder::find_anywhere() {
    for (;;) {
        // Scripts may set any position: step without overflowing.
        if (column >= maze_->width() - 1) {
            column = 0;
            line = line < INT_MAX ? line + 1 : line;
        } else {
            ++column;
        }
        if (line >= maze_->height()) {
            return false;
        }
        const int glyph = maze_->get_glyph(line, column);  // fatal outside the maze
        if (std::find(targets_.begin(), targets_.end(), glyph) != targets_.end()) {
            return true;
        }
    }
}

void map_transform(PresentationMaze& maze, MapTransformTables& tables) {
    // The size is read again at every step: the tables' lookups may run scripts that reload the maze.
    for (int line = 0; line < maze.height(); ++line) {
        for (int column = 0; column < maze.width(); ++column) {
            if (!tables.find_wall_kind(maze.get_glyph(line, column))) {
                maze.set_wall_mask(line, column, 0);
                maze.update_layer(line, column, 0);
                continue;
            }
            unsigned flags = 0;
            if (line == 0 || tables.connects(maze.get_glyph(line - 1, column))) flags |= tw::edge_top;
            if (line == maze.height() - 1 || tables.connects(maze.get_glyph(line + 1, column))) {
                flags |= tw::edge_bottom;
            }
            if (column == 0 || tables.connects(maze.get_glyph(line, column - 1))) flags |= tw::edge_left;
            if (column == maze.width() - 1 || tables.connects(maze.get_glyph(line, column + 1))) {
                flags |= tw::edge_right;
            }
            if (std::optional<int> tile = tables.tile(flags)) {
                maze.set_glyph(line, column, *tile, 0, 1, 1);
                maze.set_wall_mask(line, column, flags);
            }
        }
    }
}

}  // namespace MapUtils
