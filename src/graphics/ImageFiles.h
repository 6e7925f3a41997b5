// ImageFiles.h: PNG and BMP files read into SDL surfaces, and RGBA surfaces written as PNG files.
// Every PNG, whatever its colour type and depth, is read into the RGBA layout of SurfacePtr.h; BMP
// files come in whatever format SDL's loader gives.
#pragma once

#include "graphics/SurfacePtr.h"

#include <string>

namespace tw {

// Results of save_PNG.
inline constexpr int png_saved = 0;
inline constexpr int png_no_surface = -2000;
inline constexpr int png_no_file_name = -2001;
inline constexpr int png_wrong_pixel_format = -2002;
inline constexpr int png_encoding_failed = -2003;
inline constexpr int png_not_written = -2004;  // encoded, but the file could not be written

}  // namespace tw

// By the path's last four characters: ".png"/".PNG" through load_PNG, ".bmp"/".BMP" through SDL's
// BMP loader. Empty, with a log line, for a BMP that cannot be read and for any other name.
SurfacePtr load_image(const std::string& path);
// A PNG file as a new RGBA surface; a missing, unreadable or undecodable file is fatal.
SurfacePtr load_PNG(const std::string& path);
// Writes an RGBA surface as an 8-bit RGBA PNG file (replacing it); one of the results above.
int save_PNG(SDL_Surface* surface, const char* path);
