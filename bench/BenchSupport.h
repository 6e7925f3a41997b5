// BenchSupport.h: what the drawing benchmarks share: the process's CPU clock and a page of glyphs.
#pragma once

#include "graphics/MyGraphics_render.h"

#include <SDL.h>

#include <cstdint>
#include <ctime>
#include <vector>

namespace bench {

inline double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// White glyph shapes on transparent cells of `cell` pixels, 256 of them, as the texture set of code
// page 0. Returns the texture (the graphics context owns it).
inline SDL_Texture* load_glyph_page(SDL_Renderer* renderer, MyGraphics_render& graphics, int cell) {
    const int size = cell * 16;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size * size), 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int code = (y / cell) * 16 + x / cell;
            int cx = x % cell, cy = y % cell;
            bool on = cx > 2 && cx < cell - 3 && cy > 2 && cy < cell - 3 && ((cx * 7 + cy * 3 + code) % 5 != 0);
            pixels[static_cast<std::size_t>(y * size + x)] = on ? 0xFFFFFFFFu : 0u;
        }
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, size, size);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), size * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    GameTexInfo info;
    info.characters_per_line = 16;
    info.glyph_size = static_cast<std::uint8_t>(cell);
    info.glyph_set_lines = 16;
    info.texture = share_texture(texture);
    graphics.overwrite_GameTexInfo(0, &info);
    return texture;
}

}  // namespace bench
