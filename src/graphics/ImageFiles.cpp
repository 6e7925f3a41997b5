// ImageFiles.cpp: the image reader's extension rules, PNG decoding and encoding with LodePNG, and
// SDL's BMP loader.
#include "graphics/ImageFiles.h"

#include "app/Diagnostics.h"

#include <lodepng.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

// Rows are copied byte for byte: the RGBA value red + green * 256 + ... is the bytes r, g, b, a.
static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "the RGBA layout is read and written as bytes");

namespace {

// The last four characters, or the whole path when it is shorter than five.
std::string_view extension(std::string_view path) { return path.size() < 5 ? path : path.substr(path.size() - 4); }

bool read_whole_file(const std::string& path, std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

SurfacePtr load_BMP(const std::string& path) {
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    SurfacePtr surface(file != nullptr ? SDL_LoadBMP_RW(file, 1) : nullptr);  // the loader closes the file
    if (!surface) {
        log_message("SDL_LoadBMP failed: %s\n", SDL_GetError());
    }
    return surface;
}

}  // namespace

SurfacePtr load_image(const std::string& path) {
    std::string_view ext = extension(path);
    if (ext == ".PNG" || ext == ".png") {
        return load_PNG(path);
    }
    if (ext == ".BMP" || ext == ".bmp") {
        return load_BMP(path);
    }
    log_message("Unknown image filename extension in load_image\n");
    return nullptr;
}

SurfacePtr load_PNG(const std::string& path) {
    std::vector<unsigned char> file;
    if (!read_whole_file(path, file)) {
        fatal_error("load_PNG() file does not exist: %s", path.c_str());
    }
    std::vector<unsigned char> rgba;
    unsigned width = 0;
    unsigned height = 0;
    unsigned error = lodepng::decode(rgba, width, height, file);  // 8-bit RGBA whatever the file holds
    if (error != 0) {
        fatal_error("load_PNG() decode error: %s", lodepng_error_text(error));
    }
    SurfacePtr surface = width <= INT_MAX && height <= INT_MAX
                             ? create_rgba_surface(static_cast<int>(width), static_cast<int>(height))
                             : nullptr;
    if (!surface) {
        fatal_error("CreateRGBSurface failed: %s", SDL_GetError());
    }
    SurfaceLock lock(*surface);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
    auto* pixels = static_cast<unsigned char*>(surface->pixels);
    for (std::size_t y = 0; y < height; ++y) {
        std::memcpy(pixels + y * static_cast<std::size_t>(surface->pitch), rgba.data() + y * row_bytes, row_bytes);
    }
    return surface;
}

int save_PNG(SDL_Surface* surface, const char* path) {
    if (surface == nullptr) {
        return tw::png_no_surface;
    }
    if (path == nullptr) {
        return tw::png_no_file_name;
    }
    if (!is_rgba_surface(*surface)) {
        log_message("save_PNG: WRONG PIXEL FORMAT FOR SURFACE!\n");
        return tw::png_wrong_pixel_format;
    }
    const auto width = static_cast<std::size_t>(surface->w);
    const auto height = static_cast<std::size_t>(surface->h);
    std::vector<unsigned char> rgba(width * height * 4);
    {
        SurfaceLock lock(*surface);
        const auto* pixels = static_cast<const unsigned char*>(surface->pixels);
        for (std::size_t y = 0; y < height; ++y) {
            std::memcpy(rgba.data() + y * width * 4, pixels + y * static_cast<std::size_t>(surface->pitch), width * 4);
        }
    }
    std::vector<unsigned char> png;
    unsigned error = lodepng::encode(png, rgba, static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (error != 0) {
        log_message("PNG encoding error %u : %s", error, lodepng_error_text(error));
        return tw::png_encoding_failed;
    }
    error = lodepng::save_file(png, path);
    if (error != 0) {
        log_message("save_PNG: could not write %s", path);
        return tw::png_not_written;
    }
    return tw::png_saved;
}
