// GlyphSheet.cpp: drawing a page of Unifont glyphs into a glyph-set image.
#include "GlyphSheet.h"

namespace glyph_sheets {

namespace {

// Box drawing and block elements must join their neighbours, so their half-width glyphs are
// stretched to the whole cell instead of being centred.
bool joins_neighbours(std::uint32_t code) { return code >= 0x2500 && code <= 0x259F; }

}  // namespace

std::vector<std::uint8_t> render_page(const std::map<std::uint32_t, HexGlyph>& glyphs, std::uint32_t page) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(sheet_size) * sheet_size * 4, 0);
    for (std::uint32_t i = 0; i < 256; ++i) {
        auto found = glyphs.find(page * 256 + i);
        if (found == glyphs.end()) {
            continue;
        }
        const HexGlyph& glyph = found->second;
        const int stretch = glyph.width == 8 && joins_neighbours(found->first) ? 2 : 1;
        const int left = static_cast<int>(i % cells_per_line) * cell_size + (cell_size - glyph.width * stretch) / 2;
        const int top = static_cast<int>(i / cells_per_line) * cell_size;
        for (int y = 0; y < glyph_height; ++y) {
            for (int x = 0; x < glyph.width * stretch; ++x) {
                if (glyph.lit(x / stretch, y)) {
                    std::size_t at =
                        (static_cast<std::size_t>(top + y) * sheet_size + static_cast<std::size_t>(left + x)) * 4;
                    rgba[at] = rgba[at + 1] = rgba[at + 2] = rgba[at + 3] = 255;
                }
            }
        }
    }
    return rgba;
}

}  // namespace glyph_sheets
