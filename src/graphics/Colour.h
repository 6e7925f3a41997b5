// Colour.h: the colour record, the fixed palette of 22 simple colours and the transparency key.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace tw {

inline constexpr int simple_colour_count = 22;

struct NamedColour {
    std::string_view name;
    SDL_Color colour;
};

// Palette order: the index of an entry is its simple colour number.
extern const std::array<NamedColour, simple_colour_count> palette;

inline constexpr SDL_Color hot_pink_means_transparent{238, 0, 252, 255};

inline bool is_simple_colour(int index) { return index >= 0 && index < simple_colour_count; }

// The palette entry of a simple colour; callers check the index with is_simple_colour first.
inline SDL_Color simple_colour(int index) { return palette[static_cast<std::size_t>(index)].colour; }

// A colour as one 32-bit value: red in the low byte, alpha in the high byte.
inline std::uint32_t pack_colour(SDL_Color c) {
    return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
           static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
}

// The colour record of a packed colour.
inline SDL_Color unpack_colour(std::uint32_t packed) {
    return SDL_Color{static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
                     static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 24)};
}

}  // namespace tw
