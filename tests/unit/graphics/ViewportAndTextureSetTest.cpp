// ViewportAndTextureSetTest.cpp: the position mapping and the glyph lookup with its fall-backs.
#include "graphics/TextureSetTable.h"
#include "graphics/Viewport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

namespace {

TEST(Viewport, MapsCellAndPixelPositions) {
    Viewport v;
    v.SetRect(10, 20, 300, 200);
    v.SetOrigin(5, 0);
    v.SetCellSize(32);
    tw::WindowPoint cell = v.map(2.0f, 3.0f);
    EXPECT_EQ(cell.x, 111);
    EXPECT_EQ(cell.y, 84);

    v.SetPixelCoords();
    tw::WindowPoint pixel = v.map(2.5f, 3.5f);
    EXPECT_EQ(pixel.x, 18);
    EXPECT_EQ(pixel.y, 22);

    Viewport defaults;
    EXPECT_EQ(defaults.w, 1024);
    EXPECT_EQ(defaults.h, 768);
    EXPECT_EQ(defaults.cell_size, 32);
    EXPECT_EQ(defaults.cell_coords, tw::CELL_BASED);
    tw::WindowPoint fraction = defaults.map(-0.5f, 1.49f);  // products truncate toward zero
    EXPECT_EQ(fraction.x, 47);
    EXPECT_EQ(fraction.y, -16);
}

// A texture-less set is enough for the lookup arithmetic.
GameTexInfo set_of(int per_line, int size, int lines) {
    GameTexInfo info;
    info.characters_per_line = static_cast<std::uint8_t>(per_line);
    info.glyph_size = static_cast<std::uint8_t>(size);
    info.glyph_set_lines = static_cast<std::uint8_t>(lines);
    return info;
}

TEST(TextureSetTable, LookupFindsCellsAndFallsBackToTheQuestionMark) {
    TextureSetTable table;
    GameTexInfo page0 = set_of(16, 8, 16);
    table.overwrite_GameTexInfo(0, &page0);

    struct Case {
        int code, width, height;
        SDL_Rect expected;
    };
    const Case cases[] = {
        {0x41, 1, 1, {8, 32, 8, 8}},       // column 1, row 4
        {0x141, 1, 1, {120, 24, 8, 8}},    // page 1 not loaded: question mark, column 15 row 3
        {0x10041, 1, 1, {120, 24, 8, 8}},  // a map page with no entry
        {0xE041, 1, 1, {120, 24, 8, 8}},   // an empty private-use page
        {0x41, 2, 3, {8, 32, 16, 24}},     // a block of cells
        {0x41, INT_MAX, INT_MIN, {8, 32, INT_MAX, INT_MIN}},  // sizes beyond int are held at its ends
    };
    for (const Case& c : cases) {
        SDL_Rect r = table.lookup(c.code, c.width, c.height).source;
        EXPECT_EQ(r.x, c.expected.x) << c.code;
        EXPECT_EQ(r.y, c.expected.y) << c.code;
        EXPECT_EQ(r.w, c.expected.w) << c.code;
        EXPECT_EQ(r.h, c.expected.h) << c.code;
    }
}

TEST(TextureSetTable, RowsBeyondTheSetPrintTheQuestionMark) {
    TextureSetTable table;
    GameTexInfo short_set = set_of(16, 8, 2);
    table.overwrite_GameTexInfo(0, &short_set);
    SDL_Rect r = table.lookup(40, 1, 1).source;  // row 2 of a two-row set
    EXPECT_EQ(r.x, 120);
    EXPECT_EQ(r.y, 24);  // the question mark's own row lies outside too: only a background is drawn
}

TEST(TextureSetTable, RecordsAreSharedReferencesIntoTheTable) {
    TextureSetTable table;
    EXPECT_EQ(table.get_GameTexInfo(0x10000), nullptr);
    ASSERT_NE(table.get_GameTexInfo(0x41), nullptr);
    EXPECT_FALSE(table.get_GameTexInfo(0x41)->loaded());
    GameTexInfo* private_page = table.get_GameTexInfo(0xF8FF);
    ASSERT_NE(private_page, nullptr);

    auto texture = std::shared_ptr<SDL_Texture>(reinterpret_cast<SDL_Texture*>(0x1), [](SDL_Texture*) {});
    std::weak_ptr<SDL_Texture> watch = texture;
    GameTexInfo page0 = set_of(16, 8, 16);
    page0.texture = std::move(texture);
    table.overwrite_GameTexInfo(0, &page0);
    page0.texture.reset();

    GameTexInfo* record0 = table.get_GameTexInfo(0);
    table.overwrite_GameTexInfo(0x100, record0);        // page 1 shares page 0's texture
    table.overwrite_GameTexInfo(0x12345, record0);      // and so does a map page
    EXPECT_EQ(table.get_GameTexInfo(0x141)->texture, record0->texture);
    EXPECT_EQ(watch.use_count(), 3);
    EXPECT_EQ(table.lookup(0x141, 1, 1).source.x, 8);  // page 1 prints with page 0's glyphs

    GameTexInfo empty;
    table.overwrite_GameTexInfo(0, &empty);
    table.overwrite_GameTexInfo(0x100, &empty);
    EXPECT_FALSE(watch.expired());  // the map page still holds it
    table.overwrite_GameTexInfo(0x12345, &empty);
    EXPECT_TRUE(watch.expired());
    table.overwrite_GameTexInfo(0x41, nullptr);  // nothing happens
}

TEST(TextureSetTableDeathTest, PrintingWithoutPageZeroIsFatal) {
    TextureSetTable table;
    // The report goes to standard output; send it to standard error so the death test can see it.
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            table.lookup(66, 1, 1);
        },
        testing::ExitedWithCode(43), "Character set not loaded for character 66 or 0x42");
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            table.SetTextureAlphaMod(0x10000, 128);
        },
        testing::ExitedWithCode(43), "Invalid texture set in SetTextureAlphaMod\\(\\)");
}

}  // namespace
