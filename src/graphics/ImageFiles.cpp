// ImageFiles.cpp: the image reader's extension rules, PNG decoding and encoding with LodePNG, and
// SDL's BMP loader.
#include "graphics/ImageFiles.h"

#include "app/core/Diagnostics.h"

#include <lodepng.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

// Rows are copied byte for byte: the RGBA value red + green * 256 + ... is the bytes r, g, b, a.
static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "the RGBA layout is read and written as bytes");

namespace {

// The last four characters, or the whole path when it is shorter than five.
std::string_view extension(std::string_view path) { return path.size() < 5 ? path : path.substr(path.size() - 4); }

// lodepng_load_file's code for a file that cannot be opened or read.
constexpr unsigned file_unreadable = 78;

// Whether SDL frees a surface's pixels with the C library's free, as LodePNG allocates them with its
// malloc: so unless a program gave SDL an allocator of its own.
bool sdl_frees_like_lodepng() {
    SDL_malloc_func malloc_now = nullptr, malloc_first = nullptr;
    SDL_calloc_func calloc_now = nullptr, calloc_first = nullptr;
    SDL_realloc_func realloc_now = nullptr, realloc_first = nullptr;
    SDL_free_func free_now = nullptr, free_first = nullptr;
    SDL_GetMemoryFunctions(&malloc_now, &calloc_now, &realloc_now, &free_now);
    SDL_GetOriginalMemoryFunctions(&malloc_first, &calloc_first, &realloc_first, &free_first);
    return free_now == free_first;
}

// A surface over the decoder's RGBA rows (4 * width bytes each, the pitch SDL gives such a surface),
// which takes them over: freeing the surface frees them. Empty, with the rows freed, if SDL refuses.
SurfacePtr adopt_rgba_pixels(unsigned char* rgba, unsigned width, unsigned height) {
    if (width > INT_MAX / 4 || height > INT_MAX) {
        std::free(rgba);
        SDL_SetError("image too large: %u x %u", width, height);
        return nullptr;
    }
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (!sdl_frees_like_lodepng()) {  // copied into SDL's own allocation instead
        SurfacePtr copy = create_rgba_surface(w, h);
        if (copy) {
            SurfaceLock lock(*copy);
            for (int y = 0; y < h; ++y) {
                std::memcpy(static_cast<unsigned char*>(copy->pixels) + static_cast<std::size_t>(y) * copy->pitch,
                            rgba + static_cast<std::size_t>(y) * width * 4, width * std::size_t{4});
            }
        }
        std::free(rgba);
        return copy;
    }
    SurfacePtr surface(SDL_CreateRGBSurfaceFrom(rgba, w, h, 32, w * 4, tw::rgba_red_mask, tw::rgba_green_mask,
                                                tw::rgba_blue_mask, tw::rgba_alpha_mask));
    if (!surface) {
        std::free(rgba);
        return nullptr;
    }
    surface->flags &= ~static_cast<Uint32>(SDL_PREALLOC);  // SDL_FreeSurface frees the rows now
    return surface;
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
    // LodePNG's C interface throws nothing: running out of memory is an error code like the others,
    // and every error ends here in the fatal report.
    unsigned char* file = nullptr;
    std::size_t file_size = 0;
    unsigned error = lodepng_load_file(&file, &file_size, path.c_str());
    if (error == file_unreadable) {
        std::free(file);
        fatal_error("load_PNG() file does not exist: %s", path.c_str());
    }
    unsigned char* rgba = nullptr;
    unsigned width = 0;
    unsigned height = 0;
    if (error == 0) {
        error = lodepng_decode32(&rgba, &width, &height, file, file_size);  // 8-bit RGBA whatever the file holds
    }
    std::free(file);
    if (error != 0) {
        std::free(rgba);
        fatal_error("load_PNG() decode error: %s", lodepng_error_text(error));
    }
    SurfacePtr surface = adopt_rgba_pixels(rgba, width, height);
    if (!surface) {
        fatal_error("CreateRGBSurface failed: %s", SDL_GetError());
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
