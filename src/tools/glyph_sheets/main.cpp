// main.cpp: glyph_sheets HEX_FILE OUTPUT_DIR PAGE...: writes OUTPUT_DIR/unifont_PAGE.png for each
// code page given in hexadecimal (00 is Latin-1, 25 box drawing and block elements, ...).
#include "GlyphSheet.h"

#include <lodepng.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char* argv[]) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: glyph_sheets HEX_FILE OUTPUT_DIR PAGE...\n");
        return 2;
    }
    std::set<std::uint32_t> pages;
    for (int i = 3; i < argc; ++i) {
        try {
            pages.insert(static_cast<std::uint32_t>(std::stoul(argv[i], nullptr, 16)));
        } catch (const std::exception&) {
            std::fprintf(stderr, "glyph_sheets: '%s' is not a page number in hexadecimal\n", argv[i]);
            return 2;
        }
    }
    std::ifstream hex(argv[1]);
    if (!hex) {
        std::fprintf(stderr, "glyph_sheets: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::map<std::uint32_t, glyph_sheets::HexGlyph> glyphs = glyph_sheets::read_hex_pages(hex, pages);
    const std::filesystem::path output_dir = argv[2];
    std::filesystem::create_directories(output_dir);
    for (std::uint32_t page : pages) {
        char name[32];
        std::snprintf(name, sizeof name, "unifont_%02X.png", static_cast<unsigned>(page));
        const std::string path = (output_dir / name).string();
        unsigned error = lodepng::encode(path, glyph_sheets::render_page(glyphs, page), glyph_sheets::sheet_size,
                                         glyph_sheets::sheet_size);
        if (error != 0) {
            std::fprintf(stderr, "glyph_sheets: %s: %s\n", path.c_str(), lodepng_error_text(error));
            return 1;
        }
    }
    return 0;
}
