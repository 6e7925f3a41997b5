// GlyphSets.cpp: the texture-set methods of MyGraphics_render: a set loaded from a glyph image, a
// blank set created, one glyph copied in from a surface with hot pink made transparent, one pixel
// written. Every failure ends the program with its fatal report.
#include "app/core/Diagnostics.h"
#include "app/core/Numeric.h"
#include "graphics/GlyphFiles.h"
#include "graphics/MyGraphics_render.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::uint8_t low_byte(double value) { return static_cast<std::uint8_t>(tw::truncate_to<std::int64_t>(value) & 0xFF); }

// A record with the description's three sizes (which the caller has checked are there).
GameTexInfo sizes_record(const GlyphSetDescription& d) {
    GameTexInfo record;
    record.characters_per_line = low_byte(*d.characters_per_line);
    record.glyph_size = low_byte(*d.glyph_size);
    record.glyph_set_lines = low_byte(*d.glyph_set_lines);
    return record;
}

bool has_sizes(const GlyphSetDescription& d) {
    return d.character_base_code && d.glyph_set_lines && d.glyph_size && d.characters_per_line;
}

std::int32_t base_code(const GlyphSetDescription& d) { return tw::truncate_to<std::int32_t>(*d.character_base_code); }

// The new texture as the page's shared reference, blending; SDL's refusal is fatal.
std::shared_ptr<SDL_Texture> shared_blending_texture(SDL_Texture* texture) {
    if (texture == nullptr) {
        const std::string error = SDL_GetError();
        log_message("texture creation failed: %s\n", error.c_str());
        fatal_sdl_error(error.c_str());
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return share_texture(texture);
}

// The part of a w x h rectangle at (x, y) that lies inside a texture of the given size.
struct Clip {
    SDL_Rect inside{};
    int skip_x = 0;  // columns and rows of the rectangle cut off at its left and top
    int skip_y = 0;
};

std::optional<Clip> clip_to(std::int64_t x, std::int64_t y, int w, int h, int texture_w, int texture_h) {
    const std::int64_t x0 = std::max<std::int64_t>(x, 0);
    const std::int64_t y0 = std::max<std::int64_t>(y, 0);
    const std::int64_t x1 = std::min<std::int64_t>(x + w, texture_w);
    const std::int64_t y1 = std::min<std::int64_t>(y + h, texture_h);
    if (x1 <= x0 || y1 <= y0) {
        return std::nullopt;
    }
    return Clip{SDL_Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                         static_cast<int>(y1 - y0)},
                static_cast<int>(x0 - x), static_cast<int>(y0 - y)};
}

// Replaces a rectangle of a texture with ABGR8888 pixels (rows `pitch` bytes apart), converted to
// the texture's own format. Whatever lies outside the texture is left out.
void update_texture_rect(SDL_Texture* texture, std::int64_t x, std::int64_t y, int w, int h, const void* pixels,
                         int pitch) {
    Uint32 format = 0;
    int texture_w = 0;
    int texture_h = 0;
    if (texture == nullptr || SDL_QueryTexture(texture, &format, nullptr, &texture_w, &texture_h) != 0) {
        return;
    }
    std::optional<Clip> clip = clip_to(x, y, w, h, texture_w, texture_h);
    if (!clip) {
        return;
    }
    const auto* first = static_cast<const unsigned char*>(pixels) + static_cast<std::ptrdiff_t>(clip->skip_y) * pitch +
                        static_cast<std::ptrdiff_t>(clip->skip_x) * 4;
    if (format == SDL_PIXELFORMAT_ABGR8888) {
        SDL_UpdateTexture(texture, &clip->inside, first, pitch);
        return;
    }
    // A texture that SDL made from an image may hold another format: convert, or leave it alone.
    const int bytes = SDL_BYTESPERPIXEL(format);
    if (bytes < 1 || bytes > 4) {
        return;
    }
    const int converted_pitch = clip->inside.w * bytes;
    std::vector<unsigned char> converted(static_cast<std::size_t>(converted_pitch) *
                                         static_cast<std::size_t>(clip->inside.h));
    if (SDL_ConvertPixels(clip->inside.w, clip->inside.h, SDL_PIXELFORMAT_ABGR8888, first, pitch, format,
                          converted.data(), converted_pitch) == 0) {
        SDL_UpdateTexture(texture, &clip->inside, converted.data(), converted_pitch);
    }
}

}  // namespace

void MyGraphics_render::load_textures_from_glyph_set(const GlyphSetDescription& description) {
    if (!description.load_from_file || !has_sizes(description)) {
        fatal_error("Invalid glyph set");
    }
    if (!description.filename) {
        throw std::invalid_argument("glyph set field 'filename' must be a string");
    }
    SurfacePtr surface = load_glyph_file(*description.filename);
    GameTexInfo record = sizes_record(description);
    if (description.render_quality_invalid) {
        throw std::invalid_argument("glyph set field 'render_quality' must be a string, a number or nil");
    }
    if (description.render_quality) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, description.render_quality->c_str());  // global, stays set
    }
    record.texture = shared_blending_texture(
        with_renderer([&](SDL_Renderer* renderer) { return SDL_CreateTextureFromSurface(renderer, surface.get()); }));
    surface.reset();
    overwrite_GameTexInfo(base_code(description), &record);
}

void MyGraphics_render::create_texture_set(const GlyphSetDescription& description) {
    if (!has_sizes(description)) {
        fatal_error("Invalid parameters for create_texture_set()");
    }
    GameTexInfo record = sizes_record(description);
    record.texture = shared_blending_texture(with_renderer([&](SDL_Renderer* renderer) {
        return SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                 record.characters_per_line * record.glyph_size,
                                 record.glyph_set_lines * record.glyph_size);
    }));
    overwrite_GameTexInfo(base_code(description), &record);
}

void MyGraphics_render::update_texture_set_glyph(int code, int destination_index, int buffer_glyph_size,
                                                 SurfacePtr surface, int source_index,
                                                 int source_characters_per_line) {
    const GameTexInfo* record = get_GameTexInfo(code);
    if (record == nullptr) {
        fatal_error("Invalid texture set in update_texture_set_glyph()");
    }
    const int glyph_size = record->glyph_size;
    const int b = buffer_glyph_size;
    if (glyph_size < b) {
        fatal_error("Buffer glyph size is too small in update_texture_set_glyph()");
    }
    if (source_characters_per_line < 1) {
        throw std::invalid_argument("source characters per line must be at least 1");
    }
    // Far-off cells are held at a distance that SDL's clipping arithmetic cannot overflow.
    auto coordinate = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -(1 << 30), 1 << 30)); };
    SDL_Rect source{coordinate(std::int64_t{source_index % source_characters_per_line} * b),
                    coordinate(std::int64_t{source_index / source_characters_per_line} * b), b, b};
    if (!surface) {
        fatal_error("Surface creation failed: %s\n", SDL_GetError());
    }
    if (SDL_SetColorKey(surface.get(), SDL_TRUE, SDL_MapRGB(surface->format, 238, 0, 252)) != 0) {
        log_message("SDL_SetColorKey<2> error: %s\n", SDL_GetError());
        fatal_sdl_error(std::string(SDL_GetError()).c_str());
    }
    int bpp = 0;
    Uint32 masks[4] = {};
    if (SDL_PixelFormatEnumToMasks(SDL_PIXELFORMAT_ABGR8888, &bpp, &masks[0], &masks[1], &masks[2], &masks[3]) !=
        SDL_TRUE) {
        fatal_error("SDL_PixelFormatEnumToMasks error: %s\n", SDL_GetError());
    }
    SurfacePtr glyph(SDL_CreateRGBSurface(0, glyph_size, glyph_size, bpp, masks[0], masks[1], masks[2], masks[3]));
    if (!glyph) {
        fatal_error("SDL_CreateRGBSurface error: %s\n", SDL_GetError());
    }
    SDL_Rect at{0, 0, b, b};
    if (SDL_BlitSurface(surface.get(), &source, glyph.get(), &at) != 0) {
        log_message("SDL_BlitSurface<2> error: %s\n", SDL_GetError());
        fatal_sdl_error(std::string(SDL_GetError()).c_str());
    }
    // Deferred copies from this texture draw the glyph as it was.
    with_renderer([&](SDL_Renderer*) {
        update_texture_rect(record->texture.get(), std::int64_t{glyph_size} * destination_index, 0, b, b,
                            glyph->pixels, glyph->pitch);
    });
}

void MyGraphics_render::update_texture_set_pixel(int code, int glyph_index, int x, int y, std::uint32_t pixel) {
    const GameTexInfo* record = get_GameTexInfo(code);
    if (record == nullptr) {
        fatal_error("Invalid texture set in update_texture_set_pixel()");
    }
    const std::uint32_t value = pixel == tw::hot_pink_pixel ? 0 : pixel;
    with_renderer([&](SDL_Renderer*) {
        update_texture_rect(record->texture.get(), std::int64_t{record->glyph_size} * glyph_index + x, y, 1, 1,
                            &value, 4);
    });
}
