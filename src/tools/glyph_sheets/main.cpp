// main.cpp: glyph_sheets HEX_FILE OUTPUT_DIR SHEET...: writes each sheet into OUTPUT_DIR. A sheet is a
// file name, unifont_PAGE.png (half-width glyphs centred) or unifont_square_PAGE.png (half-width glyphs
// filling the cell), or a bare PAGE, short for unifont_PAGE.png; PAGE is the code page in hexadecimal
// (00 is Latin-1, 25 box drawing and block elements, ...).
#include "GlyphSheet.h"

#include <lodepng.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: glyph_sheets HEX_FILE OUTPUT_DIR SHEET...\n");
        return 2;
    }
    std::vector<glyph_sheets::SheetName> sheets;
    std::set<std::uint32_t> pages;
    for (int i = 3; i < argc; ++i) {
        const std::string word = argv[i];
        auto sheet = glyph_sheets::parse_sheet_name(word);
        if (!sheet) {
            sheet = glyph_sheets::parse_sheet_name("unifont_" + word + ".png");
        }
        if (!sheet) {
            std::fprintf(stderr,
                         "glyph_sheets: '%s' is neither a page in hexadecimal nor unifont_PAGE.png or "
                         "unifont_square_PAGE.png\n",
                         argv[i]);
            return 2;
        }
        sheets.push_back(*sheet);
        pages.insert(sheet->page);
    }
    std::ifstream hex(argv[1]);
    if (!hex) {
        std::fprintf(stderr, "glyph_sheets: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::map<std::uint32_t, glyph_sheets::HexGlyph> glyphs = glyph_sheets::read_hex_pages(hex, pages);
    const std::filesystem::path output_dir = argv[2];
    std::filesystem::create_directories(output_dir);
    for (const glyph_sheets::SheetName& sheet : sheets) {
        const std::string path = (output_dir / glyph_sheets::sheet_file_name(sheet)).string();
        unsigned error = lodepng::encode(path, glyph_sheets::render_page(glyphs, sheet.page, sheet.style),
                                         glyph_sheets::sheet_size, glyph_sheets::sheet_size);
        if (error != 0) {
            std::fprintf(stderr, "glyph_sheets: %s: %s\n", path.c_str(), lodepng_error_text(error));
            return 1;
        }
    }
    return 0;
}
