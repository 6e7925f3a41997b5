// Screenshot.cpp: reading pixels back from the renderer and saving them with the PNG writer.
#include "graphics/Screenshot.h"

#include "graphics/ImageFiles.h"
#include "graphics/MyGraphics_render.h"
#include "services/Paths.h"

namespace tw {

// Sizes the buffer from the renderer's output size at four bytes per pixel, so a 640 by 480 output
// takes 1,228,800 bytes. Reading with a pitch of w * 4 packs the rows with no padding, as Pixels
// expects.
bool read_renderer_pixels(SDL_Renderer* renderer, Pixels& pixels, std::string& error) {
    int w = 0, h = 0;
    if (renderer == nullptr || SDL_GetRendererOutputSize(renderer, &w, &h) != 0) {
        error = renderer == nullptr ? "no renderer" : SDL_GetError();
        return false;
    }
    pixels.width = w;
    pixels.height = h;
    // Both sizes are widened to size_t before multiplying, so the byte count is computed in the
    // wider type.
    pixels.rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    // SDL_PIXELFORMAT_RGBA32 names a byte order, so the bytes come out red, green, blue, alpha on
    // any machine, matching the rgba layout of Pixels.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.rgba.data(), w * 4) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace tw

std::string capture_screenshot(MyGraphics_render& graphics, const std::string& relative_path) {
    SaveDataPath path(relative_path);
    if (path.c_str() == nullptr) {
        return "save-data folder unavailable";
    }
    tw::Pixels pixels;
    std::string error;
    auto read = [&](SDL_Renderer* renderer) { return tw::read_renderer_pixels(renderer, pixels, error); };
    // with_renderer hands out the renderer through a Direct on the batch, which flushes deferred
    // fills and copies first, so the read sees everything drawn so far.
    if (!graphics.with_renderer(read)) {
        return error;
    }
    // A surface header over the pixels read, for the one PNG writer.
    SurfacePtr frame(SDL_CreateRGBSurfaceFrom(pixels.rgba.data(), pixels.width, pixels.height, 32, pixels.width * 4,
                                              tw::rgba_red_mask, tw::rgba_green_mask, tw::rgba_blue_mask,
                                              tw::rgba_alpha_mask));
    // The surface only points at pixels.rgba and does not own it. frame is declared after pixels,
    // so it is freed before the buffer goes.
    if (!frame) {
        return SDL_GetError();
    }
    int result = save_PNG(frame.get(), path.c_str());
    // Any result other than png_saved is reported with its number.
    if (result != tw::png_saved) {
        return "save_PNG failed with " + std::to_string(result);
    }
    return {};
}
