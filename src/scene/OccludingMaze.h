// OccludingMaze.h: what a draw list needs of a maze to draw over it with occlusion: after each element
// it draws the maze cells around the element again, from the element's layer up, so that walls and
// furniture of higher layers (and of the rows in front) cover it. The maze presentation implements it.
#pragma once

#include <array>
#include <cstdint>

class MyGraphics;

namespace tw {

// The fixed capacity of a maze grid.
inline constexpr int maze_grid_lines = 200;
inline constexpr int maze_grid_columns = 500;

// The highest element layer drawn in each cell.
using MazeViewLayers = std::array<std::array<std::int32_t, maze_grid_columns>, maze_grid_lines>;

}  // namespace tw

class OccludingMaze {
public:
    // The loaded size in lines and columns; cells outside it (or outside the grid) are never drawn.
    virtual int occlusion_height() const = 0;
    virtual int occlusion_width() const = 0;
    // A hexagonal layout is drawn without occlusion.
    virtual bool occlusion_hexagonal() const = 0;
    // Draws one cell's elements whose layers lie from minimum_layer to view_layer at the given position.
    virtual void draw_cell(MyGraphics& graphics, int line, int column, int minimum_layer, int view_layer,
                           bool force_transparent, float line_position, float column_position) = 0;
    virtual ~OccludingMaze() = default;

protected:
    OccludingMaze() = default;
    OccludingMaze(const OccludingMaze&) = default;
    OccludingMaze& operator=(const OccludingMaze&) = default;
};
