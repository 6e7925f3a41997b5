// Screenshot.cpp: reading pixels back from the renderer and writing them as a PNG.
#include "graphics/Screenshot.h"

#include "graphics/MyGraphics_render.h"
#include "services/Paths.h"

#include <lodepng.h>

namespace tw {

bool read_renderer_pixels(SDL_Renderer* renderer, Pixels& pixels, std::string& error) {
    int w = 0, h = 0;
    if (renderer == nullptr || SDL_GetRendererOutputSize(renderer, &w, &h) != 0) {
        error = renderer == nullptr ? "no renderer" : SDL_GetError();
        return false;
    }
    pixels.width = w;
    pixels.height = h;
    pixels.rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.rgba.data(), w * 4) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

bool save_png(const std::string& full_path, const Pixels& pixels, std::string& error) {
    unsigned code = lodepng_encode32_file(full_path.c_str(), pixels.rgba.data(), static_cast<unsigned>(pixels.width),
                                          static_cast<unsigned>(pixels.height));
    if (code != 0) {
        error = lodepng_error_text(code);
        return false;
    }
    return true;
}

}  // namespace tw

std::string capture_screenshot(SDL_Renderer* renderer, const std::string& relative_path) {
    flush_standard_graphics_context();
    SaveDataPath path(relative_path);
    if (path.c_str() == nullptr) {
        return "save-data folder unavailable";
    }
    tw::Pixels pixels;
    std::string error;
    if (!tw::read_renderer_pixels(renderer, pixels, error) || !tw::save_png(path.str(), pixels, error)) {
        return error;
    }
    return {};
}
