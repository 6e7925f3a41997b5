// MazeCellSize.h: how many pixels a maze cell gets, from the viewport and the number of lines and
// columns a script asks to see; zooming is asking for more or fewer of them until the size changes.
// Plain arithmetic, no state: the presentation stores what these return.
#pragma once

namespace tw {

// Line distance of the hexagonal layout, in cells (the height of a hexagon whose width is one cell).
inline constexpr double hexagonal_line_step = 0.8660254037844386;
inline constexpr double hexagonal_column_step = 0.75;
// Cells are drawn at least this big; sizes are even.
inline constexpr int smallest_cell_size = 8;

struct RequestedCells {
    double width;   // columns the script wants visible
    double height;  // lines
};

struct CellSizing {
    int cell_size;
    RequestedCells requested;  // changed only when the request was too small to be drawn
};

// The size for a viewport of w x h pixels. A request near zero (a size of a million pixels or more)
// gives the current size plus 2 instead and a request that matches it. Never below 8, always even.
// The request holds finite, non-negative numbers; the viewport size is positive.
CellSizing compute_cell_size(int viewport_w, int viewport_h, RequestedCells requested, bool hexagonal,
                             int current_cell_size);

// Scales the request by 8/9 (zoom in) or 9/8 (zoom out) until the size differs from the current one.
// Each step moves the request geometrically toward zero or infinity, where the size must change, so
// the loop ends; a bound on the steps keeps that true whatever the arithmetic does.
CellSizing zoomed_cell_size(int viewport_w, int viewport_h, RequestedCells requested, bool hexagonal,
                            int current_cell_size, bool zoom_in);

}  // namespace tw
