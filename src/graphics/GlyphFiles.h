// GlyphFiles.h: glyph-set images as SDL surfaces for glyph editors: the images under graphics/
// loaded and saved, one glyph cell read into and written from a list of raw pixel values, and the
// pixel accessors for surfaces of 1 to 4 bytes per pixel.
//
// Glyph n of a surface laid out as a glyph set is the g x g square whose top left pixel is
// ((n mod characters_per_line) * g, (n / characters_per_line) * g). A glyph's pixels are listed in
// column order: element i * g + j is the pixel in column i, row j of the cell. Pixels of a cell that
// lie outside the surface read as 0 and are never written.
#pragma once

#include "graphics/SurfacePtr.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tw {
inline constexpr int max_glyph_side = 1024;  // load_glyph lists at most a million pixel values
}  // namespace tw

// The pixel's 1 to 4 bytes read little-endian as the surface's bytes per pixel say; 0 outside the
// surface or for any other pixel size. The caller keeps the surface locked where SDL requires it.
std::uint32_t get_pixel(const SDL_Surface& surface, std::int64_t x, std::int64_t y);
// Writes the value's low bytes likewise; nothing outside the surface or for another pixel size.
void put_pixel(SDL_Surface& surface, std::int64_t x, std::int64_t y, std::uint32_t value);

// The pixels of glyph n in column order, glyph_size * glyph_size of them; fatal without a surface.
// Throws std::invalid_argument for characters_per_line below 1 or glyph_size above max_glyph_side.
std::vector<std::uint32_t> load_glyph(SDL_Surface* surface, int characters_per_line, int glyph_size, int n);
// Writes pixels into glyph n of side `size`, in column order, as far as the list goes; true when
// some pixel changed. Fatal without a surface; throws std::invalid_argument for characters_per_line
// below 1.
bool save_glyph(SDL_Surface* surface, int characters_per_line, int size, int n,
                std::span<const std::uint32_t> pixels);

// The masks and shifts of a surface's pixel format; fatal without a surface.
const SDL_PixelFormat& get_colour_format(const SDL_Surface* surface);

// graphics/<filename> from the save data or the resources (LoadPath) as a new surface; fatal when
// it cannot be loaded.
SurfacePtr load_glyph_file(const std::string& filename);
// Saves an RGBA surface as graphics/<filename> where SaveDataPathDeveloper says, making the folder
// if needed; false, with a log line, when it was not saved. Fatal without a surface.
bool save_glyph_file(SDL_Surface* surface, const std::string& filename);
