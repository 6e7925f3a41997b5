// GlyphSheetTest.cpp: .hex lines parsed, and glyphs placed in their page's cells: half-width glyphs
// centred (or doubled to fill the cell in square sheets), full-width ones filling the cell, box drawing
// stretched to join, white on transparent; sheet styles chosen by file name.
#include "GlyphSheet.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace glyph_sheets {
namespace {

// A half-width bitmap: one lit pixel in the top left corner, and a full bottom row.
const std::string half_width_bitmap = "80" + std::string(28, '0') + "FF";
const std::string half_width_line = "0041:" + half_width_bitmap;

bool opaque_white(const std::vector<std::uint8_t>& rgba, int x, int y) {
    std::size_t at = (static_cast<std::size_t>(y) * sheet_size + static_cast<std::size_t>(x)) * 4;
    return rgba[at] == 255 && rgba[at + 1] == 255 && rgba[at + 2] == 255 && rgba[at + 3] == 255;
}

bool transparent(const std::vector<std::uint8_t>& rgba, int x, int y) {
    return rgba[(static_cast<std::size_t>(y) * sheet_size + static_cast<std::size_t>(x)) * 4 + 3] == 0;
}

TEST(HexLines, HalfAndFullWidthGlyphsParseAndAnythingElseIsSkipped) {
    auto half = parse_hex_line(half_width_line);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->first, 0x41u);
    EXPECT_EQ(half->second.width, 8);
    EXPECT_TRUE(half->second.lit(0, 0));
    EXPECT_FALSE(half->second.lit(1, 0));
    EXPECT_TRUE(half->second.lit(7, 15));

    auto full = parse_hex_line(std::string("2500:") + std::string(60, '0') + "FFFF\r");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->first, 0x2500u);
    EXPECT_EQ(full->second.width, 16);
    EXPECT_TRUE(full->second.lit(15, 15));

    const std::string bad_lines[] = {"", "0041", "0041:", "zz41:" + half_width_bitmap,
                                     "0041:" + half_width_bitmap.substr(1), "0041:" + half_width_bitmap + "0",
                                     "0041:" + half_width_bitmap.substr(0, 31) + "G"};
    for (const std::string& bad : bad_lines) {
        EXPECT_FALSE(parse_hex_line(bad)) << bad;
    }
}

TEST(HexLines, OnlyGlyphsOfTheWantedPagesAreKept) {
    std::istringstream hex(half_width_line + "\n0141:" + half_width_bitmap + "\nnot a glyph\n");
    auto glyphs = read_hex_pages(hex, {1});
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_EQ(glyphs.begin()->first, 0x141u);
}

TEST(Sheets, GlyphsSitInTheirCellsWhiteOnTransparent) {
    std::map<std::uint32_t, HexGlyph> glyphs;
    glyphs.insert(*parse_hex_line(half_width_line));  // cell column 1, row 4: (16, 64)
    glyphs.insert(*parse_hex_line(std::string("0042:8") + std::string(59, '0') + "FFFF"));  // column 2, row 4
    glyphs.insert(*parse_hex_line("2500:" + half_width_bitmap));                          // page 0x25, cell 0
    std::vector<std::uint8_t> page0 = render_page(glyphs, 0);
    ASSERT_EQ(page0.size(), static_cast<std::size_t>(sheet_size * sheet_size * 4));

    EXPECT_TRUE(opaque_white(page0, 16 + 4, 64));       // half width: centred, 4 pixels in
    EXPECT_TRUE(transparent(page0, 16 + 3, 64));
    EXPECT_TRUE(transparent(page0, 16 + 5, 64));
    EXPECT_TRUE(opaque_white(page0, 16 + 11, 64 + 15));
    EXPECT_TRUE(transparent(page0, 16 + 12, 64 + 15));
    EXPECT_TRUE(opaque_white(page0, 32, 64));           // full width: from the cell's edge
    EXPECT_TRUE(opaque_white(page0, 32 + 15, 64 + 15));
    EXPECT_TRUE(transparent(page0, 0, 0));              // no glyph for code 0

    std::vector<std::uint8_t> page25 = render_page(glyphs, 0x25);
    EXPECT_TRUE(opaque_white(page25, 0, 0));            // box drawing: stretched, each pixel twice
    EXPECT_TRUE(opaque_white(page25, 1, 0));
    EXPECT_TRUE(transparent(page25, 2, 0));
    EXPECT_TRUE(opaque_white(page25, 15, 15));
    EXPECT_TRUE(transparent(page25, 16 + 4, 64));       // glyphs of other pages stay out
}

TEST(Sheets, SquareSheetsDoubleHalfWidthColumnsAndLeaveFullWidthGlyphsAlone) {
    std::map<std::uint32_t, HexGlyph> glyphs;
    glyphs.insert(*parse_hex_line(half_width_line));                                        // (16, 64)
    glyphs.insert(*parse_hex_line(std::string("0042:8") + std::string(59, '0') + "FFFF"));  // (32, 64)
    const std::vector<std::uint8_t> centred = render_page(glyphs, 0, HalfWidth::centred);
    const std::vector<std::uint8_t> square = render_page(glyphs, 0, HalfWidth::square);

    EXPECT_TRUE(opaque_white(square, 16, 64));  // pixel 0 of the glyph: columns 0 and 1 of the cell
    EXPECT_TRUE(opaque_white(square, 16 + 1, 64));
    EXPECT_TRUE(transparent(square, 16 + 2, 64));
    EXPECT_TRUE(opaque_white(square, 16 + 15, 64 + 15));  // the full bottom row reaches the cell's edge
    EXPECT_TRUE(transparent(square, 16 + 15, 64 + 14));
    EXPECT_TRUE(transparent(square, 32 + 16, 64));  // nothing spills into the next cell

    // Full-width glyphs and empty cells come out the same in both styles.
    for (int y = 64; y < 80; ++y) {
        for (int x = 32; x < 48; ++x) {
            EXPECT_EQ(opaque_white(square, x, y), opaque_white(centred, x, y)) << x << "," << y;
        }
    }
    EXPECT_TRUE(transparent(square, 0, 0));
}

TEST(Sheets, FileNamesChooseThePageAndTheStyle) {
    struct Case {
        std::string name;
        std::optional<std::uint32_t> page;
        HalfWidth style;
    };
    const Case cases[] = {
        {"unifont_00.png", 0x00, HalfWidth::centred},
        {"unifont_25.png", 0x25, HalfWidth::centred},
        {"unifont_square_00.png", 0x00, HalfWidth::square},
        {"unifont_square_1F3.png", 0x1F3, HalfWidth::square},
        {"unifont_0.png", std::nullopt, HalfWidth::centred},           // two digits at least
        {"unifont_square_.png", std::nullopt, HalfWidth::centred},
        {"unifont_wide_00.png", std::nullopt, HalfWidth::centred},
        {"unifont_00.bmp", std::nullopt, HalfWidth::centred},
        {"font_00.png", std::nullopt, HalfWidth::centred},
        {"unifont_1100.png", std::nullopt, HalfWidth::centred},        // beyond Unicode
        {"unifont_-1.png", std::nullopt, HalfWidth::centred},
    };
    for (const Case& c : cases) {
        std::optional<SheetName> sheet = parse_sheet_name(c.name);
        ASSERT_EQ(sheet.has_value(), c.page.has_value()) << c.name;
        if (sheet) {
            EXPECT_EQ(sheet->page, *c.page) << c.name;
            EXPECT_EQ(sheet->style, c.style) << c.name;
            EXPECT_EQ(sheet_file_name(*sheet), c.name);
        }
    }
}

}  // namespace
}  // namespace glyph_sheets
