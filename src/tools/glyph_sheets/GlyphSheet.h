// GlyphSheet.h: one code page of glyphs as a glyph-set image: 16 x 16 cells of 16 x 16 pixels, the
// glyph of code page * 256 + i in row i / 16, column i mod 16; white glyph pixels on transparent,
// cells without a glyph left transparent.
//
// Half-width glyphs (Latin letters, digits, punctuation) come in two styles, one per sheet:
// - centred: the glyph keeps its 8 columns in the middle of its cell, so a word printed one letter
//   per cell reads spaced out; box drawing and block elements are stretched anyway so that they join;
// - square: every half-width glyph fills its cell, each pixel column drawn twice, so words in square
//   cells read like a terminal's text.
// The style of a sheet follows from its file name: unifont_PAGE.png is centred, unifont_square_PAGE.png
// square (PAGE in two or more hexadecimal digits).
#pragma once

#include "UnifontHex.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glyph_sheets {

inline constexpr int cell_size = 16;
inline constexpr int cells_per_line = 16;
inline constexpr int sheet_size = cell_size * cells_per_line;  // pixels per side

enum class HalfWidth { centred, square };

struct SheetName {
    std::uint32_t page = 0;
    HalfWidth style = HalfWidth::centred;
};

// The page and style a sheet's file name asks for; nothing for a name of neither form.
std::optional<SheetName> parse_sheet_name(std::string_view file_name);
// The file name of a page in a style, the inverse of parse_sheet_name.
std::string sheet_file_name(const SheetName& sheet);

// RGBA bytes, row by row, sheet_size x sheet_size pixels.
std::vector<std::uint8_t> render_page(const std::map<std::uint32_t, HexGlyph>& glyphs, std::uint32_t page,
                                      HalfWidth style = HalfWidth::centred);

}  // namespace glyph_sheets
