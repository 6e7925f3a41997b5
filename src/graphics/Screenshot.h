// Screenshot.h: what the current frame has drawn so far, saved as an RGBA PNG file.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tw {

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // row by row, four bytes per pixel: red, green, blue, alpha
};

// Reads the renderer's whole output; false with SDL's error text in error on failure.
bool read_renderer_pixels(SDL_Renderer* renderer, Pixels& pixels, std::string& error);

}  // namespace tw

class MyGraphics_render;

// Reads the frame drawn so far and saves it under the save-data folder; empty on success, else the error.
std::string capture_screenshot(MyGraphics_render& graphics, const std::string& relative_path);
