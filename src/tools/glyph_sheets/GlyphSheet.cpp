// GlyphSheet.cpp: drawing a page of Unifont glyphs into a glyph-set image.
#include "GlyphSheet.h"

#include <charconv>
#include <cstdio>

namespace glyph_sheets {

namespace {

// Box drawing and block elements must join their neighbours, so their half-width glyphs are
// stretched to the whole cell in either style.
bool joins_neighbours(std::uint32_t code) { return code >= 0x2500 && code <= 0x259F; }

// Sheet file names are built from these three pieces and parsed against them, so parse_sheet_name
// and sheet_file_name stay inverses only while both use these same strings.
constexpr std::string_view name_start = "unifont_";
constexpr std::string_view square_marker = "square_";
constexpr std::string_view name_end = ".png";

}  // namespace

// Strips the prefix and suffix, then an optional square marker, and reads what is left as the
// page: "unifont_square_2A.png" leaves "2A", which gives page 0x2A in the square style; without
// the marker the style stays centred, SheetName's default.
std::optional<SheetName> parse_sheet_name(std::string_view name) {
    if (!name.starts_with(name_start) || !name.ends_with(name_end)) {
        return std::nullopt;
    }
    name.remove_prefix(name_start.size());
    name.remove_suffix(name_end.size());
    SheetName sheet;
    if (name.starts_with(square_marker)) {
        sheet.style = HalfWidth::square;
        name.remove_prefix(square_marker.size());
    }
    const char* end = name.data() + name.size();
    // from_chars must consume every remaining character as a hex digit, so "25x" or an empty rest
    // is refused; the size check refuses a single digit such as "5", so a page needs two digits or
    // more, as sheet_file_name writes it.
    auto [ptr, error] = std::from_chars(name.data(), end, sheet.page, 16);
    // Unicode ends on page 0x10FF.
    if (name.size() < 2 || error != std::errc{} || ptr != end || sheet.page > 0x10FF) {
        return std::nullopt;
    }
    return sheet;
}

std::string sheet_file_name(const SheetName& sheet) {
    char page[16];
    // %02X pads to two upper-case digits: page 5 gives "05", page 0x1F0 gives "1F0", and either
    // reads back as the same page.
    std::snprintf(page, sizeof page, "%02X", static_cast<unsigned>(sheet.page));
    return std::string(name_start) + (sheet.style == HalfWidth::square ? std::string(square_marker) : "") + page +
           std::string(name_end);
}

std::vector<std::uint8_t> render_page(const std::map<std::uint32_t, HexGlyph>& glyphs, std::uint32_t page,
                                      HalfWidth style) {
    // Zero bytes make every pixel transparent black, so a cell whose code has no glyph stays
    // empty.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(sheet_size) * sheet_size * 4, 0);
    for (std::uint32_t i = 0; i < 256; ++i) {
        // The codes of this page run from page * 256 to page * 256 + 255; codes absent from the
        // map are skipped.
        auto found = glyphs.find(page * 256 + i);
        if (found == glyphs.end()) {
            continue;
        }
        const HexGlyph& glyph = found->second;
        const bool fill_cell = style == HalfWidth::square || joins_neighbours(found->first);
        const int stretch = glyph.width == 8 && fill_cell ? 2 : 1;
        // For i = 0x41 the cell is column 1, row 4, so top is 64; an unstretched 8-wide glyph
        // starts at 16 + (16 - 8) / 2 = 20, a stretched one at 16, filling the cell.
        const int left = static_cast<int>(i % cells_per_line) * cell_size + (cell_size - glyph.width * stretch) / 2;
        const int top = static_cast<int>(i / cells_per_line) * cell_size;
        for (int y = 0; y < glyph_height; ++y) {
            for (int x = 0; x < glyph.width * stretch; ++x) {
                // x / stretch maps each drawn column back to its source column, so a stretched
                // glyph draws every source column twice.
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
