// UnifontHex.cpp: parsing the lines of a Unifont .hex file.
#include "UnifontHex.h"

#include <charconv>
#include <string>

namespace glyph_sheets {

namespace {

// Accepts only a non-empty string made entirely of hex digits; a value too large for 32 bits makes
// from_chars report an error, which also gives nothing.
std::optional<std::uint32_t> hex_number(std::string_view digits) {
    std::uint32_t value = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, error] = std::from_chars(digits.data(), end, value, 16);
    if (digits.empty() || error != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::pair<std::uint32_t, HexGlyph>> parse_hex_line(std::string_view line) {
    // Trailing CR and LF are dropped, so lines with CRLF endings parse like the others.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.remove_suffix(1);
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    std::optional<std::uint32_t> code = hex_number(line.substr(0, colon));
    std::string_view bitmap = line.substr(colon + 1);
    if (!code || (bitmap.size() != 32 && bitmap.size() != 64)) {
        return std::nullopt;
    }
    HexGlyph glyph;
    glyph.width = bitmap.size() == 32 ? 8 : 16;
    // 32 digits give 2 digits per row (8 pixels), 64 digits give 4 (16 pixels).
    const std::size_t digits_per_row = bitmap.size() / glyph_height;
    for (std::size_t y = 0; y < glyph_height; ++y) {
        std::optional<std::uint32_t> row = hex_number(bitmap.substr(y * digits_per_row, digits_per_row));
        if (!row) {
            return std::nullopt;
        }
        // A half-width row moves up 8 bits so its leftmost pixel sits in bit 15, as in a
        // full-width row: "3C" becomes 0x3C00.
        glyph.rows[y] = static_cast<std::uint16_t>(glyph.width == 8 ? *row << 8 : *row);
    }
    return std::make_pair(*code, glyph);
}

std::map<std::uint32_t, HexGlyph> read_hex_pages(std::istream& in, const std::set<std::uint32_t>& pages) {
    std::map<std::uint32_t, HexGlyph> glyphs;
    std::string line;
    while (std::getline(in, line)) {
        // Lines that do not parse are skipped silently; insert keeps the first glyph when a code
        // appears twice.
        if (auto parsed = parse_hex_line(line); parsed && pages.contains(parsed->first / 256)) {
            glyphs.insert(*parsed);
        }
    }
    return glyphs;
}

}  // namespace glyph_sheets
