// Viewport.h: where and how drawing lands: a window rectangle (also the clip rectangle), a cell size,
// cell or pixel coordinates, and an origin offset. A plain value; the graphics context copies it.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace tw {

inline constexpr std::int32_t PIXEL_BASED = 0;
inline constexpr std::int32_t CELL_BASED = 1;

struct WindowPoint {
    int x;
    int y;
};

}  // namespace tw

struct Viewport {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 1024;
    std::int32_t h = 768;
    std::int32_t cell_size = 32;
    std::int32_t cell_coords = tw::CELL_BASED;
    std::int32_t origin_x = 0;
    std::int32_t origin_y = 0;

    void SetRect(int new_x, int new_y, int new_w, int new_h) {
        x = new_x;
        y = new_y;
        w = new_w;
        h = new_h;
    }
    void SetCellSize(int size) { cell_size = size; }
    void SetOrigin(int new_x, int new_y) {
        origin_x = new_x;
        origin_y = new_y;
    }
    void SetPixelCoords() { cell_coords = tw::PIXEL_BASED; }
    void SetCellCoords() { cell_coords = tw::CELL_BASED; }

    SDL_Rect rect() const { return SDL_Rect{x, y, w, h}; }

    // A text position (line, column) in window pixels: cells scale by cell_size in single precision.
    tw::WindowPoint map(float line, float column) const;
    // A point given in pixels from the rectangle's corner, moved by the origin, in window pixels.
    tw::WindowPoint offset(int dx, int dy) const;
};
