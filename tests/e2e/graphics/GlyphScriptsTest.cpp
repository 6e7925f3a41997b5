// GlyphScriptsTest.cpp: images, glyph files and texture sets used from a game's scripts: glyphs edited,
// saved and printed, surfaces and textures that cannot be used once freed, script misuse, every fatal
// report.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <lodepng.h>

#include <filesystem>

using e2e::GameFixture;
using e2e::RunResult;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// Makes the game windowed; its first draw (the one after splash) runs `body`, the next ends the game.
// The body has the graphics context as g and as gr, the MyGraphics_render with the texture-set methods.
void draw_once(GameFixture& game, const std::string& body) {
    game.windowed();
    // The body sits on lines of its own, so a Lua comment on its last line cannot swallow the
    // closing end. drawn makes a body that returns normally run exactly once, and the next draw
    // ends the main loop.
    game.file("scripts/main.lua", "local drawn = false\nfunction zari.draw(g)\nif drawn then zari.app:quit_main_loop() "
                                  "return end\ndrawn = true\nlocal gr = zari.app:get_standard_graphics_context()\n" +
                                      body + "\nend\n");
}

// graphics/white.png: 2 x 1 glyphs of 8 pixels, glyph 0 white, glyph 1 transparent.
void add_white_glyphs(GameFixture& game) {
    // This is 16 x 8 pixels of 4 bytes each, 512 bytes in all, every one zero, so each pixel
    // starts transparent black.
    std::vector<unsigned char> rgba(16 * 8 * 4, 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The row stride is 16 pixels: for y = 1, x = 0 the offset is (1 * 16 + 0) * 4 = 64.
            // So only the left 8 x 8 block, glyph 0, turns opaque white.
            std::fill_n(rgba.begin() + (y * 16 + x) * 4, 4, 255);
        }
    }
    // lodepng::encode only writes the file, so the graphics folder must exist before it is called.
    std::filesystem::create_directories(game.data_dir() / "graphics");
    // An ASSERT in a void helper returns only from the helper; the calling test goes on
    // regardless.
    ASSERT_EQ(lodepng::encode((game.data_dir() / "graphics/white.png").string(), rgba, 16, 8), 0u);
}

// Each use inserts this expression, so each use creates a new 32 x 16, 32-bit surface. The masks
// put red in the lowest byte and alpha in the highest, which the printed Rshift 0 and Ashift 24
// confirm.
const char* const rgba_surface = "zari_cpp.SDL_CreateRGBSurface(0, 32, 16, 32, 255, 65280, 16711680, 4278190080)";

// With glyph_size 16 and two glyphs per line, the 32 x 16 surface holds glyph 0 in its left half
// and glyph 1 in its right. load_glyph returns 16 x 16 = 256 pixels, the first of them 0 on the
// new surface.
TEST(GlyphScripts, GlyphsEditedFromLuaAreSavedLoadedAsASetAndPrintedInColour) {
    GameFixture game;
    draw_once(game, std::string(R"(
        local s = )") + rgba_surface + R"(
        local set = { filename = "mine.png", glyph_size = 16, characters_per_line = 2 }
        local glyph = zari_cpp.load_glyph(s, set, 1)
        print(glyph.size, #glyph.pixels, glyph.pixels[1])
        for i = 1, 8 * 16 do glyph.pixels[i] = 0xFFFFFFFF end  -- the left half of glyph 1: white
        print(zari_cpp.save_glyph(s, set, 1, glyph), zari_cpp.save_glyph(s, set, 1, glyph))
        local f = zari_cpp.get_colour_format(s)
        print(f.Rmask, f.Gmask, f.Bmask, f.Amask, f.Rshift, f.Ashift)
        print(zari_cpp.save_glyph_file(s, set))
        zari_cpp.SDL_FreeSurface(s)

        gr:load_textures_from_glyph_set({ load_from_file = true, filename = "mine.png", character_base_code = 0,
                                         glyph_set_lines = 1, glyph_size = 16, characters_per_line = 2 })
        local v = zari_cpp.Viewport()
        v:SetRect(0, 0, 200, 100)
        v:SetCellSize(16)
        g:set_viewport(v)
        g:set_fg_colour(zari.colour.RED.simple_colour)
        g:set_bg_colour(zari.colour.BLUE.simple_colour)
        g:go_to(0, 0)
        zari_cpp.print_glyph(g, 1)
        zari_cpp.print_glyph(g, 0)
        print(zari_cpp.capture_screenshot("shot.png"))
    )");
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    // The second row records that saving the same glyph a second time returns false, where the
    // first save returned true.
    EXPECT_EQ(r.out,
              "16\t256\t0\n"
              "true\tfalse\n"
              "255\t65280\t16711680\t4278190080\t0\t24\n"
              "true\n"
              "true\n");
    // The set was named mine.png, but the file lands under graphics/ in the save folder.
    EXPECT_TRUE(std::filesystem::exists(game.save_dir() / "graphics/mine.png"));
    e2e::Image shot = e2e::read_png(game.save_dir() / "shot.png");
    // This guards the pixel reads below, which reach x = 19.
    ASSERT_GT(shot.width, 40u);
    // Cells are 16 pixels wide from the viewport's origin at (0, 0). So x 3 and x 12 fall in cell
    // 0, where glyph 1 was printed, and x 19 falls in cell 1.
    EXPECT_EQ(shot.at(3, 3), "205,0,0,255");   // glyph 1, left half: white tinted red
    EXPECT_EQ(shot.at(12, 3), "0,0,205,255");  // right half: transparent over the background
    EXPECT_EQ(shot.at(19, 3), "0,0,205,255");  // glyph 0: empty
}

// try keeps only the text from the first opening parenthesis on. For example, "scripts/main.lua:N:
// bad argument #1 to 'f' (SDL_Surface expected, got a destroyed object)" prints as just its
// parenthesised tail, so the checks do not depend on where the call sits.
TEST(GlyphScripts, FreedSurfacesAndDestroyedTexturesRaiseLuaErrorsWhenUsedAgain) {
    GameFixture game;
    draw_once(game, std::string(R"(
        local function try(f, ...) local ok, err = pcall(f, ...) print(ok, (err:gsub("^.-%(", "("))) end
        local s = )") + rgba_surface + R"(
        print(zari_cpp.get_SDL_Surface_width(s), zari_cpp.get_SDL_Surface_height(s))
        zari_cpp.SDL_FreeSurface(s)
        try(zari_cpp.get_SDL_Surface_width, s)
        try(zari_cpp.SDL_FreeSurface, s)
        zari_cpp.SDL_FreeSurface(nil)

        gr:create_texture_set({ character_base_code = 0, glyph_set_lines = 1, glyph_size = 16, characters_per_line = 16 })
        local glyphs = )" + rgba_surface + R"(
        gr:update_texture_set_glyph(0, 0, 16, glyphs, 0, 2)
        try(gr.update_texture_set_glyph, gr, 0, 0, 16, glyphs, 0, 2)
        try(zari_cpp.SDL_BlitSurface, glyphs, nil, )" + rgba_surface + R"(, nil)

        local t = zari_cpp.SDL_CreateTextureFromSurface(zari.app:get_SDL_renderer(), )" + rgba_surface + R"()
        print(zari_cpp.SDL_SetTextureAlphaMod(t, 128), zari_cpp.SDL_SetTextureBlendMode(t, 1))
        g:RenderCopy(t, nil, nil)
        zari_cpp.SDL_DestroyTexture(t)
        try(zari_cpp.SDL_SetTextureAlphaMod, t, 255)
        try(g.RenderCopy, g, t, nil, nil)
        try(zari_cpp.SDL_DestroyTexture, t)
        collectgarbage()
    )");
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    // The output shows four surface errors. The first two are the width read and the second free
    // of s. The other two show that glyphs counts as destroyed once update_texture_set_glyph has
    // taken it, failing both the repeated update and the blit. Freeing nil adds no line, and the
    // destroyed texture fails all three later uses. collectgarbage at the end checks that
    // collecting these objects does not stop the game from exiting 0.
    EXPECT_EQ(r.out,
              "32\t16\n"
              "false\t(SDL_Surface expected, got a destroyed object)\n"
              "false\t(SDL_Surface expected, got a destroyed object)\n"
              "false\t(SDL_Surface expected, got a destroyed object)\n"
              "false\t(SDL_Surface expected, got a destroyed object)\n"
              "0\t0\n"
              "false\t(SDL_Texture expected, got a destroyed object)\n"
              "false\t(SDL_Texture expected, got a destroyed object)\n"
              "false\t(SDL_Texture expected, got a destroyed object)\n");
}

// The script prints, in order: the ABGR8888 format number, then its bits per pixel and masks, then
// the failing conversion of an unknown format. After those come a surface of negative width, a
// save of a 24-bit surface, two failing image loads, and the width of an image reached through a
// relative path.
TEST(GlyphScripts, SurfaceToolsImageNamesAndTheWriterFromScripts) {
    GameFixture game;
    draw_once(game, R"(
        print(zari_cpp.get_SDL_PIXELFORMAT_ABGR8888())
        print(zari_cpp.SDL_PixelFormatEnumToMasks(zari_cpp.get_SDL_PIXELFORMAT_ABGR8888()))
        print(zari_cpp.SDL_PixelFormatEnumToMasks(12345))
        print(zari_cpp.SDL_CreateRGBSurface(0, -1, 16, 32, 0, 0, 0, 0))
        local rgb = zari_cpp.SDL_CreateRGBSurface(0, 4, 4, 24, 255, 65280, 16711680, 0)
        print(zari_cpp.save_glyph_file(rgb, { filename = "rgb.png" }))
        print(zari_cpp.load_image("white.Png"), zari_cpp.load_image("graphics/missing.bmp"))
        print(zari_cpp.get_SDL_Surface_width(zari_cpp.load_image("../game/data/graphics/white.png")))
    )");
    // This only has to happen before run, since the draw script reads the file at run time.
    add_white_glyphs(game);
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    // What follows the false from the unknown format is not pinned; the check takes up again at
    // the nil from the negative-width surface.
    EXPECT_THAT(r.out, StartsWith("376840196\n"
                                  "32\t255\t65280\t16711680\t4278190080\n"
                                  "false\t"));
    // The failed save prints its own two messages before returning false. The .Png load is refused
    // as an unknown extension, so the extension check is case-sensitive.
    EXPECT_THAT(r.out, HasSubstr("\nnil\n"
                                 "save_PNG: WRONG PIXEL FORMAT FOR SURFACE!\n\n"
                                 "Error saving bitmap: graphics/rgb.png\n\n"
                                 "false\n"
                                 "Unknown image filename extension in load_image\n\n"
                                 "SDL_LoadBMP failed: "));
    EXPECT_THAT(r.out, EndsWith("nil\tnil\n16\n"));  // load_image is relative to the working folder (home)
}

// Each case gets a fresh game, and the game must still exit 0 after the raised error. StartsWith
// confirms that pcall caught an error, and HasSubstr skips the location prefix Lua puts before the
// message.
TEST(GlyphScripts, ScriptMisuseRaisesLuaErrors) {
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"zari_cpp.load_glyph_file({ glyph_size = 'x', filename = 'white.png' })",
         "bad argument #1 to 'load_glyph_file' (field 'glyph_size': number expected, got string)"},
        {"zari_cpp.load_glyph_file({ glyph_size = 8 })",
         "bad argument #1 to 'load_glyph_file' (field 'filename': string expected, got nil)"},
        {"gr:load_textures_from_glyph_set({ load_from_file = true, character_base_code = 0, glyph_set_lines = 1, "
         "glyph_size = 8, characters_per_line = 2 })",
         "glyph set field 'filename' must be a string"},
        {"gr:load_textures_from_glyph_set({ load_from_file = true, filename = 'white.png', character_base_code = 0, "
         "glyph_set_lines = 1, glyph_size = 8, characters_per_line = 2, render_quality = {} })",
         "glyph set field 'render_quality' must be a string, a number or nil"},
        {"zari_cpp.save_glyph(zari_cpp.load_glyph_file({ glyph_size = 8, filename = 'white.png' }), "
         "{ characters_per_line = 2 }, 0, { size = 8, pixels = { 1, 2, 'x' } })",
         "bad argument #4 to 'save_glyph' (field 'pixels[3]': number expected, got string)"},
        {"zari_cpp.load_glyph(zari_cpp.load_glyph_file({ glyph_size = 8, filename = 'white.png' }), "
         "{ characters_per_line = 0, glyph_size = 8 }, 0)",
         "characters_per_line must be at least 1"},
        {"gr:update_texture_set_glyph(0, 0, 8, zari_cpp.load_glyph_file({ glyph_size = 8, filename = 'white.png' }), "
         "0, 0)",
         "bad argument #6 to 'update_texture_set_glyph' (source characters per line: number of at least 1 expected, "
         "got 0)"},
        {"zari_cpp.load_glyph(nil, 'set', 0)", "table expected, got string"},
    };
    for (const Case& c : cases) {
        GameFixture game;
    draw_once(game, std::string("print(pcall(function() ") + c.call + " end))");
        add_white_glyphs(game);
        RunResult r = game.run();
        EXPECT_TRUE(r.exited_with(0)) << c.call << "\n" << r.describe();
        EXPECT_THAT(r.out, HasSubstr(c.message)) << c.call;
        EXPECT_THAT(r.out, StartsWith("false\t")) << c.call;
    }
}

// Unlike misuse, these cases end the process. Each expects a status of 42 or 43 and standard
// output bounded by a start and an end, with an empty out_end matching any ending.
TEST(GlyphScripts, EveryFatalReport) {
    struct Case {
        const char* call;
        int status;
        const char* out_start;  // standard output starts with this, and ends with `out_end`
        const char* out_end;
    };
    // One line of two 16-pixel glyphs: a valid set for the calls that need one created first.
    const char* set16 = "{ character_base_code = 0, glyph_set_lines = 1, glyph_size = 16, characters_per_line = 2 }";
    // The trailing space lets a second call be appended on the same Lua line.
    const std::string create16 = std::string("gr:create_texture_set(") + set16 + ") ";
    const std::string rgba = rgba_surface;
    const Case cases[] = {
        {"gr:load_textures_from_glyph_set({ load_from_file = false, filename = 'white.png', character_base_code = 0, "
         "glyph_set_lines = 1, glyph_size = 8, characters_per_line = 2 })",
         43, "Invalid glyph set\n", ""},
        {"gr:load_textures_from_glyph_set({ load_from_file = true, filename = 'white.png', character_base_code = 0, "
         "glyph_set_lines = 1, glyph_size = '8', characters_per_line = 2 })",
         43, "Invalid glyph set\n", ""},
        {"gr:create_texture_set({ glyph_size = 16 })", 43, "Invalid parameters for create_texture_set()\n", ""},
        {"gr:create_texture_set({ character_base_code = 0, glyph_set_lines = 1, glyph_size = 16, "
         "characters_per_line = 0 })",
         42, "texture creation failed: ", "'\n"},
        {"gr:update_texture_set_glyph(0x10000, 0, 16, nil, 0, 1)", 43,
         "Invalid texture set in update_texture_set_glyph()\n", ""},
        {"gr:update_texture_set_pixel(0x10000, 0, 0, 0, 0)", 43, "Invalid texture set in update_texture_set_pixel()\n",
         ""},
        {"zari_cpp.load_image('nothing.png')", 43, "load_PNG() file does not exist: nothing.png\n", ""},
        {"zari_cpp.load_glyph_file({ glyph_size = 8, filename = 'missing.bmp' })", 43, "SDL_LoadBMP failed: ",
         "missing.bmp\n\nError loading bitmap\n"},
        {"zari_cpp.load_glyph_file({ glyph_size = 8, filename = 'missing.png' })", 43,
         "load_PNG() file does not exist: ", "data/graphics/missing.png\n"},
        {"zari_cpp.load_glyph_file({ glyph_size = 8, filename = 'broken.png' })", 43, "load_PNG() decode error: ",
         ""},
        {"zari_cpp.save_glyph_file(nil, { filename = 'x.png' })", 43, "save_glyph_file has NULL == surface\n", ""},
        {"zari_cpp.load_glyph(nil, { characters_per_line = 16, glyph_size = 8 }, 0)", 43,
         "load_glyph has NULL == glyph_set_surface\n", ""},
        {"zari_cpp.save_glyph(nil, { characters_per_line = 16 }, 0, { size = 8, pixels = {} })", 43,
         "save_glyph has NULL == glyph_set_surface\n", ""},
        {"zari_cpp.get_colour_format(nil)", 43, "get_colour_format has NULL == glyph_set\n", ""},
    };
    // Pairing each call string with its case lets the cases built at run time from std::string
    // pieces join the constant ones. Their own call field stays empty and is never read.
    std::vector<std::pair<std::string, Case>> all;
    for (const Case& c : cases) {
        all.emplace_back(c.call, c);
    }
    // Writing into a set needs one on the page first.
    all.emplace_back(create16 + "gr:update_texture_set_glyph(0, 0, 32, " + rgba + ", 0, 1)",
                     Case{"", 43, "Buffer glyph size is too small in update_texture_set_glyph()\n", ""});
    // With a valid set, a nil source surface gets the fatal Surface creation failed report rather
    // than a Lua argument error.
    all.emplace_back(create16 + "gr:update_texture_set_glyph(0, 0, 16, nil, 0, 1)",
                     Case{"", 43, "Surface creation failed: ", ""});
    for (const auto& [call, c] : all) {
        GameFixture game;
    draw_once(game, call);
        add_white_glyphs(game);
        // This is written for the broken.png case: a file with a PNG name but no PNG data, so
        // decoding fails rather than the lookup.
        game.file("graphics/broken.png", "not a PNG at all");
        RunResult r = game.run();
        // exited_with takes the case's status, so a report that exits with the wrong code fails
        // even when its text matches.
        EXPECT_TRUE(r.exited_with(c.status)) << call << "\n" << r.describe();
        EXPECT_THAT(r.out, StartsWith(c.out_start)) << call;
        EXPECT_THAT(r.out, EndsWith(c.out_end)) << call;
    }
}

}  // namespace
