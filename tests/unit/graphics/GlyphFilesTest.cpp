// GlyphFilesTest.cpp: the pixel accessors for 1 to 4 bytes per pixel, glyph cells read and written in
// column order (cells outside the surface included), and glyph files under graphics/.
#include "graphics/GlyphFiles.h"
#include "graphics/ImageFiles.h"
#include "services/Paths.h"
#include "unit/graphics/ImageFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

using test_support::patterned_rgba_surface;
using test_support::rgba_at;
using test_support::TempDir;

namespace {

// The surface's pixel bytes, row by row without padding.
std::vector<unsigned char> snapshot(const SDL_Surface& s) {
    // Row length without the pitch padding, so snapshots compare only pixel bytes. For example,
    // width 3 at 3 bytes per pixel gives 9 bytes per row even when the pitch is larger.
    const std::size_t row = static_cast<std::size_t>(s.w) * s.format->BytesPerPixel;
    std::vector<unsigned char> bytes(row * static_cast<std::size_t>(s.h));
    for (int y = 0; y < s.h; ++y) {
        // Each row is copied from its pitch-spaced start into the packed buffer.
        std::memcpy(bytes.data() + row * static_cast<std::size_t>(y), static_cast<const char*>(s.pixels) + y * s.pitch,
                    row);
    }
    return bytes;
}

TEST(PixelAccess, OneToFourBytesLittleEndianAndNothingOutside) {
    // One format for each pixel size: 1, 2, 3 and 4 bytes.
    const Uint32 formats[] = {SDL_PIXELFORMAT_INDEX8, SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB24,
                              SDL_PIXELFORMAT_ABGR8888};
    for (Uint32 format : formats) {
        SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, format));
        ASSERT_TRUE(s) << SDL_GetError();
        const int bytes = s->format->BytesPerPixel;
        // Keeps only the low bytes that fit: 0x11 for one byte, 0x2211 for two, 0x332211 for
        // three, and all four for four. Four bytes is a separate case because shifting a 32-bit
        // value by 32 is undefined.
        const std::uint32_t value = 0x44332211u & (bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1);
        put_pixel(*s, 2, 1, 0x44332211u);
        EXPECT_EQ(get_pixel(*s, 2, 1), value) << bytes;
        // Address of pixel (2, 1): one pitch down and two pixels across.
        const auto* at = static_cast<const unsigned char*>(s->pixels) + s->pitch + 2 * bytes;
        EXPECT_EQ(at[0], 0x11) << bytes;  // lowest byte first
        // The neighbouring pixel stays zero, so the write touched only its own pixel.
        EXPECT_EQ(get_pixel(*s, 1, 1), 0u);
        std::vector<unsigned char> before = snapshot(*s);
        // Coordinates one past each edge and one far outside: writes must change nothing and reads
        // must give 0.
        for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {1000000, 1000000}}) {
            put_pixel(*s, x, y, 0xFFFFFFFFu);
            EXPECT_EQ(get_pixel(*s, x, y), 0u);
        }
        EXPECT_EQ(snapshot(*s), before) << bytes;
    }
}

TEST(GlyphCells, ReadInColumnOrder) {
    SurfacePtr s = patterned_rgba_surface(128, 32);  // glyph size 8, 16 per line: two rows of glyphs
    // Arguments are the surface, glyphs per line, glyph size and glyph number. Glyph 17 sits at
    // column 17 mod 16 = 1 and row 17 / 16 = 1, so it starts at pixel (8, 8).
    std::vector<std::uint32_t> pixels = load_glyph(s.get(), 16, 8, 17);
    ASSERT_EQ(pixels.size(), 64u);
    EXPECT_EQ(pixels[0], rgba_at(*s, 8, 8));  // glyph 17: column 1, row 1
    EXPECT_EQ(pixels[1], rgba_at(*s, 8, 9));  // down the column first
    // Index 8 begins the second column, so index = column * 8 + row.
    EXPECT_EQ(pixels[8], rgba_at(*s, 9, 8));
    EXPECT_EQ(pixels[63], rgba_at(*s, 15, 15));
}

TEST(GlyphCells, WrittenBackUnchangedGivesFalseAndOneChangeChangesExactlyThatPixel) {
    SurfacePtr s = patterned_rgba_surface(128, 32);
    std::vector<std::uint32_t> pixels = load_glyph(s.get(), 16, 8, 17);
    std::vector<unsigned char> before = snapshot(*s);
    // save_glyph reports whether any pixel changed. Writing back the pixels just read changes
    // none.
    EXPECT_FALSE(save_glyph(s.get(), 16, 8, 17, pixels));
    EXPECT_EQ(snapshot(*s), before);

    pixels[9] = 0x12345678u;  // column 1, row 1 of the glyph: pixel (9, 9)
    EXPECT_TRUE(save_glyph(s.get(), 16, 8, 17, pixels));
    std::vector<unsigned char> after = snapshot(*s);
    // Byte offset of pixel (9, 9) in the 128-wide RGBA snapshot: (9 * 128 + 9) * 4 = 4644.
    std::size_t changed_at = (9 * 128 + 9) * 4;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i < changed_at || i >= changed_at + 4) {
            ASSERT_EQ(after[i], before[i]) << i;
        }
    }
    EXPECT_EQ(rgba_at(*s, 9, 9), 0x12345678u);

    // A shorter list writes as far as it goes.
    EXPECT_TRUE(save_glyph(s.get(), 16, 8, 17, std::vector<std::uint32_t>{1, 2}));
    // Index 1 is column 0, row 1, which is pixel (8, 9). Index 2 is pixel (8, 10), which keeps its
    // earlier value.
    EXPECT_EQ(rgba_at(*s, 8, 9), 2u);
    EXPECT_EQ(rgba_at(*s, 8, 10), pixels[2]);
}

TEST(GlyphCells, CellsOutsideTheSurfaceReadZeroAndAreNotWritten) {
    // Glyph 1 covers x 8 to 15, but only x 8 to 11 lie inside the 12-pixel surface.
    SurfacePtr s = patterned_rgba_surface(12, 12);  // glyph 1 of size 8 straddles the right edge
    std::vector<std::uint32_t> straddling = load_glyph(s.get(), 16, 8, 1);
    EXPECT_EQ(straddling[0], rgba_at(*s, 8, 0));
    EXPECT_EQ(straddling[4 * 8], 0u);  // column 4 of the glyph is x = 12
    SurfacePtr expected(SDL_DuplicateSurface(s.get()));
    for (int y = 0; y < 8; ++y) {  // only glyph 1's part inside the surface changes
        for (int x = 8; x < 12; ++x) {
            rgba_at(*expected, x, y) = 0xFFFFFFFFu;
        }
    }
    // Glyphs 2, 40, -1 and the largest int lie wholly outside. Only glyph 1 is partly inside.
    for (int n : {1, 2, 40, -1, 2147483647}) {
        save_glyph(s.get(), 16, 8, n, std::vector<std::uint32_t>(64, 0xFFFFFFFFu));
        if (n != 1) {
            // Glyph 1 is skipped because its inside part has just been written white.
            EXPECT_EQ(load_glyph(s.get(), 16, 8, n), std::vector<std::uint32_t>(64, 0u)) << n;
        }
    }
    EXPECT_EQ(snapshot(*s), snapshot(*expected));
}

TEST(GlyphCells, BadLayoutsAreRefused) {
    SurfacePtr s = patterned_rgba_surface(8, 8);
    // Zero or negative glyphs per line and a size above max_glyph_side throw. A negative size
    // instead gives an empty list.
    EXPECT_THROW(load_glyph(s.get(), 0, 8, 0), std::invalid_argument);
    EXPECT_THROW(save_glyph(s.get(), -3, 8, 0, std::vector<std::uint32_t>{1}), std::invalid_argument);
    EXPECT_THROW(load_glyph(s.get(), 1, tw::max_glyph_side + 1, 0), std::invalid_argument);
    EXPECT_TRUE(load_glyph(s.get(), 1, -4, 0).empty());
    // A null surface ends the process with exit code 43 instead of throwing.
    EXPECT_EXIT(load_glyph(nullptr, 16, 8, 0), testing::ExitedWithCode(43), "");
    EXPECT_EXIT(save_glyph(nullptr, 16, 8, 0, {}), testing::ExitedWithCode(43), "");
    EXPECT_EXIT(get_colour_format(nullptr), testing::ExitedWithCode(43), "");
    EXPECT_EXIT(save_glyph_file(nullptr, "x.png"), testing::ExitedWithCode(43), "");
}

class GlyphFileFolders : public testing::Test {
protected:
    void SetUp() override {
        // Resources and saves point at separate temporary folders, so a test can tell which folder
        // a file came from.
        SaveDataPath::reset_settings_for_tests();
        std::filesystem::create_directories(resources.path() / "data" / "graphics");
        AppResourcePath::override(resources.path().string() + "/");
        SaveDataPath::override(saves.path().string() + "/");
    }
    void TearDown() override {
        // Developer mode is switched off again so it does not carry into the next test.
        SaveDataPathDeveloper("").set_developer_mode(false);
        SaveDataPath::reset_settings_for_tests();
        AppResourcePath::override("");
    }
    TempDir resources;
    TempDir saves;
};

TEST_F(GlyphFileFolders, SavedIntoSaveDataAndLoadedFromThereInPreferenceToTheResources) {
    SurfacePtr shipped = patterned_rgba_surface(16, 16);
    ASSERT_EQ(save_PNG(shipped.get(), (resources.path() / "data/graphics/font.png").c_str()), tw::png_saved);
    // With nothing yet in the save folder, the file comes from the resources' data/graphics
    // folder.
    SurfacePtr loaded = load_glyph_file("font.png");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(rgba_at(*loaded, 5, 5), rgba_at(*shipped, 5, 5));

    rgba_at(*loaded, 5, 5) = 0xFF0000FFu;
    EXPECT_TRUE(save_glyph_file(loaded.get(), "font.png"));  // the graphics folder is made
    EXPECT_TRUE(std::filesystem::exists(saves.path() / "graphics/font.png"));
    // The saved copy now takes precedence over the shipped file.
    EXPECT_EQ(rgba_at(*load_glyph_file("font.png"), 5, 5), 0xFF0000FFu);

    SaveDataPathDeveloper("").set_developer_mode(true);  // developers save over the shipped file
    rgba_at(*loaded, 6, 6) = 0xFF00FF00u;
    EXPECT_TRUE(save_glyph_file(loaded.get(), "font.png"));
    // In developer mode the save goes to data/graphics under the resources.
    EXPECT_EQ(rgba_at(*load_PNG((resources.path() / "data/graphics/font.png").string()), 6, 6), 0xFF00FF00u);
}

TEST_F(GlyphFileFolders, SurfacesOtherThanRgbaAreNotSaved) {
    SurfacePtr rgb(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 24, SDL_PIXELFORMAT_RGB24));
    testing::internal::CaptureStdout();
    // Only RGBA surfaces are saved. The failure is printed to standard output with the relative
    // path.
    EXPECT_FALSE(save_glyph_file(rgb.get(), "rgb.png"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "save_PNG: WRONG PIXEL FORMAT FOR SURFACE!\n\nError saving bitmap: graphics/rgb.png\n\n");
    // A glyph file found in neither folder ends the process with code 43.
    EXPECT_EXIT(load_glyph_file("missing.bmp"), testing::ExitedWithCode(43), "");
}

}  // namespace
