// GlyphSets.h: a glyph set as scripts describe it, for loading a texture set from an image file or
// creating a blank one to draw into (the MyGraphics_render methods in GlyphSets.cpp).
//
// Each set serves one code page: the page of character_base_code. Its three sizes are kept as
// 8-bit values (256 becomes 0, which counts as "no set loaded"). Glyphs and pixels written into a
// set turn hot pink (238, 0, 252) into full transparency; a set loaded whole from a file keeps the
// image's own alpha.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct GlyphSetDescription {
    bool load_from_file = false;
    // Each present when the script gave a number.
    std::optional<double> character_base_code;
    std::optional<double> glyph_set_lines;
    std::optional<double> glyph_size;
    std::optional<double> characters_per_line;
    std::optional<std::string> filename;  // present when the script gave a string
    // SDL's render-quality hint for the new texture; none keeps the current setting.
    std::optional<std::string> render_quality;
    bool render_quality_invalid = false;  // given, but neither a string nor a number
};

namespace tw {
inline constexpr std::uint32_t hot_pink_pixel = 0xFFFC00EE;  // opaque hot pink as an ABGR8888 value
}  // namespace tw
