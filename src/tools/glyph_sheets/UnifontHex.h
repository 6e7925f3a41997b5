// UnifontHex.h: glyphs of a Unifont .hex file: one line per code point, "XXXX:" and the bitmap in
// hexadecimal, 16 rows of 8 pixels (32 digits) or of 16 pixels (64 digits), leftmost pixel in the
// highest bit.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <map>
#include <set>
#include <optional>
#include <string_view>

namespace glyph_sheets {

inline constexpr int glyph_height = 16;

struct HexGlyph {
    int width = 0;                                   // 8 (half width) or 16 (full width)
    std::array<std::uint16_t, glyph_height> rows{};  // bit 15 - x is pixel x of the row (half width: x < 8)
    bool lit(int x, int y) const { return (rows[static_cast<std::size_t>(y)] >> (15 - x)) & 1u; }
};

// One line; nothing for a line that is not a glyph of 32 or 64 digits.
std::optional<std::pair<std::uint32_t, HexGlyph>> parse_hex_line(std::string_view line);

// Every glyph of a .hex stream whose code lies on one of the wanted pages (code / 256).
std::map<std::uint32_t, HexGlyph> read_hex_pages(std::istream& in, const std::set<std::uint32_t>& pages);

}  // namespace glyph_sheets
