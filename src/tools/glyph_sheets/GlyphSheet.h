// GlyphSheet.h: one code page of glyphs as a glyph-set image: 16 x 16 cells of 16 x 16 pixels, the
// glyph of code page * 256 + i in row i / 16, column i mod 16; white glyph pixels on transparent,
// half-width glyphs centred in their cell (box drawing and block elements stretched to fill it, so
// that they join), cells without a glyph left transparent.
#pragma once

#include "UnifontHex.h"

#include <cstdint>
#include <map>
#include <vector>

namespace glyph_sheets {

inline constexpr int cell_size = 16;
inline constexpr int cells_per_line = 16;
inline constexpr int sheet_size = cell_size * cells_per_line;  // pixels per side

// RGBA bytes, row by row, sheet_size x sheet_size pixels.
std::vector<std::uint8_t> render_page(const std::map<std::uint32_t, HexGlyph>& glyphs, std::uint32_t page);

}  // namespace glyph_sheets
