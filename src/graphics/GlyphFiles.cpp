// GlyphFiles.cpp: the pixel accessors, glyph cells walked in column order, and glyph images loaded
// through LoadPath and saved through SaveDataPathDeveloper.
#include "graphics/GlyphFiles.h"

#include "app/core/Diagnostics.h"
#include "graphics/ImageFiles.h"
#include "services/Paths.h"

#include <filesystem>
#include <stdexcept>

namespace {

// Joined to filenames directly, so the trailing slash is needed.
const std::string glyph_folder = "graphics/";

// 64-bit coordinates let far-off cell origins compare without overflow; a surface without pixel
// memory has no inside.
bool inside(const SDL_Surface& surface, std::int64_t x, std::int64_t y) {
    return surface.pixels != nullptr && x >= 0 && y >= 0 && x < surface.w && y < surface.h;
}

// A surface without a format gives 0, which both accessors reject as a pixel size.
std::size_t bytes_per_pixel(const SDL_Surface& surface) {
    return surface.format != nullptr ? surface.format->BytesPerPixel : 0;
}

// Rows are pitch bytes apart, which may exceed width times pixel size: (3, 2) at pitch 128 and 4
// bytes per pixel is byte 2 * 128 + 3 * 4 = 268.
unsigned char* pixel_address(const SDL_Surface& surface, std::int64_t x, std::int64_t y) {
    return static_cast<unsigned char*>(surface.pixels) + y * surface.pitch +
           x * static_cast<std::int64_t>(bytes_per_pixel(surface));
}

// The top left pixel of glyph n in a grid of cells of the given side.
struct CellOrigin {
    std::int64_t x;
    std::int64_t y;
};

// Example: 16 per line, side 8 and n = 35 give (24, 16); a negative n gives a negative column,
// whose pixels then lie outside and read as 0.
CellOrigin cell_origin(int characters_per_line, int side, int n) {
    if (characters_per_line < 1) {
        throw std::invalid_argument("characters_per_line must be at least 1");
    }
    return CellOrigin{static_cast<std::int64_t>(n % characters_per_line) * side,
                      static_cast<std::int64_t>(n / characters_per_line) * side};
}

}  // namespace

std::uint32_t get_pixel(const SDL_Surface& surface, std::int64_t x, std::int64_t y) {
    const std::size_t size = bytes_per_pixel(surface);
    if (!inside(surface, x, y) || size < 1 || size > 4) {
        return 0;
    }
    const unsigned char* bytes = pixel_address(surface, x, y);
    std::uint32_t value = 0;
    // Example at 3 bytes per pixel: the bytes 0x11, 0x22, 0x33 read as 0x332211, whatever the host
    // byte order.
    for (std::size_t i = 0; i < size; ++i) {
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    }
    return value;
}

void put_pixel(SDL_Surface& surface, std::int64_t x, std::int64_t y, std::uint32_t value) {
    const std::size_t size = bytes_per_pixel(surface);
    if (!inside(surface, x, y) || size < 1 || size > 4) {
        return;
    }
    unsigned char* bytes = pixel_address(surface, x, y);
    // Bytes above the pixel size are dropped: 0xAABBCCDD written at 2 bytes per pixel stores 0xDD,
    // then 0xCC.
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

std::vector<std::uint32_t> load_glyph(SDL_Surface* surface, int characters_per_line, int glyph_size, int n) {
    if (surface == nullptr) {
        fatal_error("load_glyph has NULL == glyph_set_surface");
    }
    if (glyph_size > tw::max_glyph_side) {
        throw std::invalid_argument("glyph_size must be at most " + std::to_string(tw::max_glyph_side));
    }
    // Computed before the size check, so characters_per_line below 1 throws even for an empty
    // glyph; a size of 0 or less then yields an empty list.
    const CellOrigin cell = cell_origin(characters_per_line, glyph_size, n);
    std::vector<std::uint32_t> pixels;
    if (glyph_size <= 0) {
        return pixels;
    }
    pixels.reserve(static_cast<std::size_t>(glyph_size) * static_cast<std::size_t>(glyph_size));
    // The lock spans the whole read loop, since get_pixel leaves locking to its caller.
    SurfaceLock lock(*surface);
    for (int x = 0; x < glyph_size; ++x) {
        for (int y = 0; y < glyph_size; ++y) {
            pixels.push_back(get_pixel(*surface, cell.x + x, cell.y + y));
        }
    }
    return pixels;
}

bool save_glyph(SDL_Surface* surface, int characters_per_line, int size, int n,
                std::span<const std::uint32_t> pixels) {
    if (surface == nullptr) {
        fatal_error("save_glyph has NULL == glyph_set_surface");
    }
    const CellOrigin cell = cell_origin(characters_per_line, size, n);
    SurfaceLock lock(*surface);
    bool changed = false;
    std::size_t k = 0;
    // Both loops stop at the end of the list, so a short list changes only the leading columns and
    // extra values are ignored.
    for (int x = 0; x < size && k < pixels.size(); ++x) {
        for (int y = 0; y < size && k < pixels.size(); ++y, ++k) {
            // Writing only the pixels that differ lets an unchanged glyph return false.
            if (pixels[k] != get_pixel(*surface, cell.x + x, cell.y + y)) {
                put_pixel(*surface, cell.x + x, cell.y + y, pixels[k]);
                changed = true;
            }
        }
    }
    return changed;
}

const SDL_PixelFormat& get_colour_format(const SDL_Surface* surface) {
    if (surface == nullptr) {
        fatal_error("get_colour_format has NULL == glyph_set");
    }
    return *surface->format;
}

SurfacePtr load_glyph_file(const std::string& filename) {
    LoadPath path(glyph_folder + filename);
    std::string full_path = path.str();
    SurfacePtr surface = load_image(full_path);
    if (!surface) {
        log_message("Error loading bitmap: %s\n", full_path.c_str());
        fatal_error("Error loading bitmap");
    }
    return surface;
}

bool save_glyph_file(SDL_Surface* surface, const std::string& filename) {
    if (surface == nullptr) {
        fatal_error("save_glyph_file has NULL == surface");
    }
    const std::string relative = glyph_folder + filename;
    SaveDataPathDeveloper path(relative);
    const char* full_path = path.c_str();
    // A null path skips folder creation and reaches save_PNG, which then returns png_no_file_name,
    // so the call returns false.
    if (full_path != nullptr) {
        std::error_code ignored;  // a folder that cannot be made shows as a file that cannot be written
        std::filesystem::create_directories(std::filesystem::path(full_path).parent_path(), ignored);
    }
    // Any other code, such as png_wrong_pixel_format for a surface that is not RGBA, returns false
    // after logging the relative name.
    if (save_PNG(surface, full_path) != tw::png_saved) {
        log_message("Error saving bitmap: %s\n", relative.c_str());
        return false;
    }
    return true;
}
