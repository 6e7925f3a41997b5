// RendererInfo.h: what a renderer, or a render driver not yet in use, can do: its name, flags,
// texture formats and largest texture, read once when the record is made. After a failed query the
// record reads as empty ("" and 0) and error() says why.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

class RendererInfo {
public:
    // With a renderer, that renderer's capabilities; with null, those of render driver `index`.
    RendererInfo(SDL_Renderer* renderer, int index);

    static int number_renderers() { return SDL_GetNumRenderDrivers(); }

    int result() const { return result_; }  // the query's result: 0, or negative on failure
    const std::string& error_text() const { return error_; }

    std::string name() const { return info_.name != nullptr ? info_.name : ""; }
    std::uint32_t flags() const { return info_.flags; }
    std::uint32_t num_texture_formats() const { return info_.num_texture_formats; }
    int max_texture_width() const { return info_.max_texture_width; }
    int max_texture_height() const { return info_.max_texture_height; }
    // Texture format i, 0 for an index outside the record's 16 entries.
    std::uint32_t get_texture_format(int i) const;
    std::string get_pixel_format_name(int i) const { return SDL_GetPixelFormatName(get_texture_format(i)); }

    static constexpr std::uint32_t software_flags_mask = SDL_RENDERER_SOFTWARE;
    static constexpr std::uint32_t accelerated_flags_mask = SDL_RENDERER_ACCELERATED;
    static constexpr std::uint32_t vsync_flags_mask = SDL_RENDERER_PRESENTVSYNC;
    static constexpr std::uint32_t target_texture_flags_mask = SDL_RENDERER_TARGETTEXTURE;

    bool software_renderer() const { return (flags() & software_flags_mask) != 0; }
    bool accelerated_renderer() const { return (flags() & accelerated_flags_mask) != 0; }
    bool vsync_renderer() const { return (flags() & vsync_flags_mask) != 0; }
    bool target_texture_renderer() const { return (flags() & target_texture_flags_mask) != 0; }

private:
    SDL_RendererInfo info_{};
    int result_ = 0;
    std::string error_;
};
