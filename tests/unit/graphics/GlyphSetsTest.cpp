// GlyphSetsTest.cpp: texture sets loaded from glyph images, created blank, and written glyph by glyph
// and pixel by pixel, checked on pixels read back from the headless renderer.
#include "graphics/ImageFiles.h"
#include "services/Paths.h"
#include "unit/graphics/HeadlessRenderer.h"
#include "unit/graphics/ImageFixtures.h"

#include <gtest/gtest.h>

using test_support::HeadlessRenderer;
using test_support::rgb;
using test_support::rgba_at;
using test_support::rgba_value;

namespace {

constexpr int red_index = 2;   // (205, 0, 0)
constexpr int blue_index = 1;  // (0, 0, 205)
constexpr std::uint32_t hot_pink = 0xFFFC00EEu;

class GlyphSets : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(r.ok());
        SaveDataPath::reset_settings_for_tests();
        AppResourcePath::override(resources.path().string() + "/");
        SaveDataPath::override(resources.path().string() + "/no-saves/");
        std::filesystem::create_directories(resources.path() / "data" / "graphics");
        write_bar_sheet();
        use_cell_size(8);
    }
    void TearDown() override {
        SaveDataPath::reset_settings_for_tests();
        AppResourcePath::override("");
    }

    // graphics/bars.png: 16 x 16 glyphs of 8 pixels; glyph i is a white bar (i mod 8) + 1 pixels wide
    // on transparent, so the printed width tells which glyph was drawn.
    void write_bar_sheet() {
        SurfacePtr sheet = create_rgba_surface(128, 128);
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) {
                int glyph = (y / 8) * 16 + x / 8;
                rgba_at(*sheet, x, y) = x % 8 <= glyph % 8 ? 0xFFFFFFFFu : 0u;
            }
        }
        ASSERT_EQ(save_PNG(sheet.get(), (resources.path() / "data/graphics/bars.png").c_str()), tw::png_saved);
    }

    static GlyphSetDescription bars(double base_code) {
        GlyphSetDescription d;
        d.load_from_file = true;
        d.filename = "bars.png";
        d.character_base_code = base_code;
        d.glyph_set_lines = 16;
        d.glyph_size = 8;
        d.characters_per_line = 16;
        return d;
    }

    static GlyphSetDescription blank(double base_code, int per_line, int lines, int size) {
        GlyphSetDescription d;
        d.character_base_code = base_code;
        d.glyph_set_lines = lines;
        d.glyph_size = size;
        d.characters_per_line = per_line;
        return d;
    }

    void use_cell_size(int size) {
        Viewport v;
        v.SetRect(0, 0, 128, 64);
        v.SetCellSize(size);
        g().set_viewport(v);
    }

    // Red on blue at the top left cell.
    void print(int code) { g().print_at_indices(red_index, blue_index, code, 0, 0, 0.0); }

    // How many pixels of the top left cell's first row are red.
    int printed_bar_width() {
        int width = 0;
        while (width < 8 && r.pixel(width, 3) == rgb(205, 0, 0)) {
            ++width;
        }
        return width;
    }

    MyGraphics_render& g() { return r.graphics(); }
    HeadlessRenderer r{128, 64};
    test_support::TempDir resources;
};

TEST_F(GlyphSets, LoadedSetPrintsItsGlyphsInColourOnThePageOfItsBaseCode) {
    g().load_textures_from_glyph_set(bars(0x41));  // a code of page 0: the set serves page 0
    print(5);
    EXPECT_EQ(printed_bar_width(), 6);
    EXPECT_EQ(r.pixel(6, 3), rgb(0, 0, 205));  // transparent glyph pixels show the background
    print(0x41);                                // glyph 65, not glyph 0
    EXPECT_EQ(printed_bar_width(), 2);

    EXPECT_EQ(g().get_GameTexInfo(0x10000), nullptr);
    g().load_textures_from_glyph_set(bars(0x10000));  // page 256 gets an entry
    ASSERT_NE(g().get_GameTexInfo(0x100FF), nullptr);
    EXPECT_EQ(g().get_GameTexInfo(0x100FF), g().get_GameTexInfo(0x10000));
    print(0x10003);
    EXPECT_EQ(printed_bar_width(), 4);
}

TEST_F(GlyphSets, SizesKeepTheirLowEightBits) {
    GlyphSetDescription d = bars(0);
    d.characters_per_line = 256;  // kept as 0: the page counts as not loaded
    g().load_textures_from_glyph_set(d);
    EXPECT_FALSE(g().get_GameTexInfo(0)->loaded());
    g().load_textures_from_glyph_set(bars(0));
    d.character_base_code = 0x100;
    d.characters_per_line = 16 + 256;
    d.glyph_size = 8.9;  // truncated
    g().load_textures_from_glyph_set(d);
    const GameTexInfo* page1 = g().get_GameTexInfo(0x100);
    EXPECT_EQ(page1->characters_per_line, 16);
    EXPECT_EQ(page1->glyph_size, 8);
}

TEST_F(GlyphSets, RenderQualityHintIsSetFromStringsAndNumbersAndKeptForNil) {
    const char* before = SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY);
    std::string saved = before != nullptr ? before : "";
    GlyphSetDescription d = bars(0);
    d.render_quality = "linear";
    g().load_textures_from_glyph_set(d);
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY), "linear");
    g().load_textures_from_glyph_set(bars(0));
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY), "linear");
    d.render_quality_invalid = true;
    EXPECT_THROW(g().load_textures_from_glyph_set(d), std::invalid_argument);
    d.filename.reset();
    EXPECT_THROW(g().load_textures_from_glyph_set(d), std::invalid_argument);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, before != nullptr ? saved.c_str() : nullptr);
}

TEST_F(GlyphSets, BlankSetHasTheSizeOfItsGridInAbgrWithBlending) {
    g().create_texture_set(blank(0, 16, 8, 32));
    SDL_Texture* texture = g().get_GameTexInfo(0)->texture.get();
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    ASSERT_EQ(SDL_QueryTexture(texture, &format, &access, &w, &h), 0);
    EXPECT_EQ(format, static_cast<Uint32>(SDL_PIXELFORMAT_ABGR8888));
    EXPECT_EQ(access, SDL_TEXTUREACCESS_STATIC);
    EXPECT_EQ(w, 512);
    EXPECT_EQ(h, 256);
    SDL_BlendMode mode{};
    SDL_GetTextureBlendMode(texture, &mode);
    EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
}

// A source sheet of two 16-pixel glyphs per line; glyph 1 is hot pink on its left half and white on
// its right half.
SurfacePtr pink_and_white_source(Uint32 format) {
    SurfacePtr rgba = create_rgba_surface(32, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 16; x < 32; ++x) {
            rgba_at(*rgba, x, y) = x < 24 ? hot_pink : 0xFFFFFFFFu;
        }
    }
    return SurfacePtr(SDL_ConvertSurfaceFormat(rgba.get(), format, 0));
}

TEST_F(GlyphSets, GlyphWrittenFromASurfaceTurnsHotPinkTransparent) {
    use_cell_size(32);
    for (Uint32 format : {Uint32{SDL_PIXELFORMAT_ABGR8888}, Uint32{SDL_PIXELFORMAT_RGB24}}) {
        g().create_texture_set(blank(0, 16, 8, 32));
        // Destination cell 3 is at (96, 0); the 16-pixel buffer glyph fills its top left corner.
        g().update_texture_set_glyph(0, 3, 16, pink_and_white_source(format), 1, 2);
        print(3);
        EXPECT_EQ(r.pixel(2, 2), rgb(0, 0, 205)) << SDL_GetPixelFormatName(format);    // hot pink: transparent
        EXPECT_EQ(r.pixel(12, 12), rgb(205, 0, 0)) << SDL_GetPixelFormatName(format);  // white, tinted red
    }
}

TEST_F(GlyphSets, PixelsAreWrittenInAbgrWithHotPinkTransparent) {
    use_cell_size(32);
    g().create_texture_set(blank(0, 16, 8, 32));
    g().load_textures_from_glyph_set(bars(0x100));  // SDL picks the format of loaded sets' textures
    SurfacePtr png_bars = load_PNG((resources.path() / "data/graphics/bars.png").string());
    SurfacePtr rgb_bars(SDL_ConvertSurfaceFormat(png_bars.get(), SDL_PIXELFORMAT_RGB24, 0));
    ASSERT_EQ(SDL_SaveBMP(rgb_bars.get(), (resources.path() / "data/graphics/bars.bmp").c_str()), 0);
    GlyphSetDescription bmp = bars(0x200);
    bmp.filename = "bars.bmp";
    g().load_textures_from_glyph_set(bmp);  // no alpha channel: another texture format
    for (int code : {0x000, 0x100, 0x200}) {
        SDL_Texture* texture = g().get_GameTexInfo(code)->texture.get();
        Uint32 format = 0;
        SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
        const char* name = SDL_GetPixelFormatName(format);
        g().update_texture_set_pixel(code, 2, 1, 1, 0xFF0000FFu);  // opaque red
        g().update_texture_set_pixel(code, 2, 2, 1, hot_pink);     // written as 0
        g().FillRect(SDL_Color{0, 0, 205, 255}, 0, 0, 4, 2);
        g().set_bg_transparent();
        g().print_block_at(SDL_Color{255, 255, 255, 255}, {}, code + 2, 1, 1, 0, 0, 0.0, 1.0);
        g().set_bg_opaque();
        const int scale = 32 / g().get_GameTexInfo(code)->glyph_size;  // a 32-pixel cell magnifies the glyph
        EXPECT_EQ(r.pixel(1 * scale, 1 * scale), rgb(255, 0, 0)) << code << " " << name;
        if (SDL_ISPIXELFORMAT_ALPHA(format)) {
            EXPECT_EQ(r.pixel(2 * scale, 1 * scale), rgb(0, 0, 205)) << code << " " << name;
        } else {
            EXPECT_EQ(r.pixel(2 * scale, 1 * scale), rgb(0, 0, 0)) << code << " " << name;
        }
    }
}

TEST_F(GlyphSets, WritesWaitForDeferredPrintsAndStayInsideTheTexture) {
    use_cell_size(32);
    g().create_texture_set(blank(0, 16, 8, 32));
    g().update_texture_set_pixel(0, 0, 5, 5, 0xFF0000FFu);
    print(0);                                                 // deferred: must show the red pixel
    g().update_texture_set_pixel(0, 0, 5, 5, 0xFF00FF00u);    // a later write must not change it
    EXPECT_EQ(r.pixel(5, 5), rgb(205, 0, 0));

    for (auto [glyph, x, y] : {std::tuple{-1, 0, 0}, {16, 0, 0}, {0, -1, 0}, {0, 0, 256}, {2147483647, 31, 0},
                               {-2147483647, 0, 0}, {0, 2147483647, 2147483647}}) {
        g().update_texture_set_pixel(0, glyph, x, y, 0xFFFFFFFFu);
    }
    for (int destination : {15, 16, -1, 1 << 30}) {  // 15 is the last cell; the others lie outside
        g().update_texture_set_glyph(0, destination, 16, pink_and_white_source(SDL_PIXELFORMAT_ABGR8888), 1, 2);
    }
    g().update_texture_set_glyph(0, 0, 16, pink_and_white_source(SDL_PIXELFORMAT_ABGR8888), -2147483647 - 1, 1);
    EXPECT_THROW(
        g().update_texture_set_glyph(0, 0, 16, pink_and_white_source(SDL_PIXELFORMAT_ABGR8888), 1, 0),
        std::invalid_argument);
}

}  // namespace
