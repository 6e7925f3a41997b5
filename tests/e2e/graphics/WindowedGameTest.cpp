// WindowedGameTest.cpp: games with a window: the drawn frame, splash, the background colour, screenshots,
// and script misuse of the graphics context.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using e2e::GameFixture;
using e2e::RunResult;
using testing::HasSubstr;

namespace {

// The one draw counted before load is the splash frame. Quitting on the third draw still lets
// zari.quit run after that draw.
TEST(WindowedGame, SplashLoadDrawAndQuitInOrderWithOneDrawnFrameAfterSplash) {
    GameFixture game;
    game.windowed();
    game.file("scripts/main.lua", R"(
        local draws = 0
        function zari.splash(app) print("splash", app == zari.app) end
        function zari.load() print("load after " .. draws .. " draw") end
        function zari.update(dt) end
        function zari.draw(g)
            draws = draws + 1
            if draws == 3 then zari.app:quit_main_loop() end
        end
        function zari.quit() print("quit after " .. draws .. " draws") end
    )");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, "splash\ttrue\nload after 1 draw\nquit after 3 draws\n");
}

// The screenshot is taken in frame 2, the first draw after load has set the blue background.
// FillRect takes cell corners, and the pixels checked bound its fill. (1, 1, 3, 2) with 10-pixel
// cells from (100, 50) fills x 110 to 129 and y 60 to 69: (129, 69) is red and (130, 60) is blue.
TEST(WindowedGame, FramesClearToTheBackgroundAndScreenshotsShowTheDrawing) {
    GameFixture game;
    game.windowed();
    game.file("scripts/main.lua", R"(
        local frame = 0
        function zari.load(app) app:set_background_colour(zari.colour.BLUE.simple_colour) end
        function zari.draw(g)
            frame = frame + 1
            local v = zari_cpp.Viewport()
            v:SetRect(100, 50, 200, 100)
            v:SetCellSize(10)
            g:set_viewport(v)
            g:FillRect(zari_cpp.get_rgb_from_simple_colour(zari.colour.RED.simple_colour), 1, 1, 3, 2)
            g:DrawAbsoluteRect(zari_cpp.get_rgb_from_simple_colour(15), 0, 0, 5, 5)
            if frame == 2 then
                print(zari_cpp.capture_screenshot("frame.png"))
                zari.app:quit_main_loop()
            end
        end
    )");
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, "true\n");
    e2e::Image shot = e2e::read_png(game.save_dir() / "frame.png");
    // This guards the reads below, which reach x = 130.
    ASSERT_GT(shot.width, 300u);
    EXPECT_EQ(shot.at(0, 0), "0,0,205,255");      // background, outside the viewport's clip
    EXPECT_EQ(shot.at(110, 60), "205,0,0,255");   // cell (1, 1) of 10 pixels, at the viewport's corner
    EXPECT_EQ(shot.at(129, 69), "205,0,0,255");
    EXPECT_EQ(shot.at(130, 60), "0,0,205,255");
    // This point is inside the viewport but in cell (0, 0), so it shows neither the fill nor the
    // absolute rectangle.
    EXPECT_EQ(shot.at(101, 51), "0,0,205,255");
}

// The clip rectangle is set field by field, SDL_RenderSetClipRect returns 0 on success, and the
// rectangle reads back whole. The clip is reset to nil before quitting.
TEST(WindowedGame, ScriptsSetAndReadTheRendererClipAfterWhatIsPrintedBeforeIt) {
    GameFixture game;
    game.windowed();
    game.file("scripts/main.lua", R"(
        local frame = 0
        function zari.draw(g)
            frame = frame + 1
            if frame < 2 then return end  -- quitting in the frame after splash is too early
            local gr = zari.app:get_standard_graphics_context()
            gr:create_texture_set({ character_base_code = 0, glyph_set_lines = 1, glyph_size = 16,
                                    characters_per_line = 16 })
            local v = zari_cpp.Viewport()
            v:SetRect(0, 0, 200, 100)
            v:SetCellSize(10)
            g:set_viewport(v)
            g:set_bg_colour(zari.colour.RED.simple_colour)
            g:go_to(0, 0)
            zari_cpp.print_glyph(g, 63)  -- row 3 of a one-row set: only the background is drawn
            local renderer = zari.app:get_SDL_renderer()
            local clip = zari_cpp.SDL_Rect()
            clip.x, clip.y, clip.h = 50, 60, 10
            clip.w = 20
            print(zari_cpp.SDL_RenderSetClipRect(renderer, clip))
            local read = zari_cpp.SDL_Rect()
            zari_cpp.SDL_RenderGetClipRect(renderer, read)
            print(read.x, read.y, read.w, read.h)
            print(zari_cpp.capture_screenshot("clip.png"))
            print(zari_cpp.SDL_RenderSetClipRect(renderer, nil))
            zari.app:quit_main_loop()
        end
    )");
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, "0\n50\t60\t20\t10\ntrue\n0\n");
    e2e::Image shot = e2e::read_png(game.save_dir() / "clip.png");
    EXPECT_EQ(shot.at(5, 5), "205,0,0,255");  // printed before the clip changed, so drawn under the old one
}

// Each case runs in a fresh game and prints pcall's error, and HasSubstr skips the location before
// the message. Simple colours run from 0 to 21, so 22, -1, 30, 40 and 99 each fall outside one end
// or the other.
TEST(WindowedGame, GraphicsMisuseRaisesLuaErrorsInTheScript) {
    struct Case {
        const char* call;
        const char* message;
    };
    const Case cases[] = {
        {"g:set_fg_colour(22)", "bad argument #1 to 'set_fg_colour' (simple colour 22 is outside 0 to 21)"},
        {"g:set_bg_colour(-1)", "bad argument #1 to 'set_bg_colour' (simple colour -1 is outside 0 to 21)"},
        {"g:set_fg_fullcolour(nil)", "nil passed to reference"},
        {"g:set_viewport(nil)", "nil passed to reference"},
        {"g:set_viewport(zari_cpp.SDL_Rect())", "Viewport expected, got SDL_Rect"},
        {"g:go_to('x', 1)", "number expected, got string"},
        {"zari_cpp.get_rgb_from_simple_colour(99)",
         "bad argument #1 to 'get_rgb_from_simple_colour' (simple colour 99 is outside 0 to 21)"},
        {"zari.app:set_background_colour(30)",
         "bad argument #1 to 'set_background_colour' (simple colour 30 is outside 0 to 21)"},
        {"zari.app:fps_test(0)", "fps_test needs at least 1 frame per second"},
        {"g:printExT(0, 0, 40, 65, nil)", "bad argument #3 to 'printExT' (simple colour 40 is outside 0 to 21)"},
    };
    for (const Case& c : cases) {
        GameFixture game;
        game.windowed();
        game.file("scripts/main.lua", std::string("function zari.draw(g)\n  local ok, err = pcall(function() ") +
                                          c.call + " end)\n  print(err)\n  zari.app:quit_main_loop()\nend\n");
        RunResult r = game.run();
        EXPECT_TRUE(r.exited_with(0)) << c.call << "\n" << r.describe();
        EXPECT_THAT(r.out, HasSubstr(c.message)) << c.call;
    }
}

// Without a texture set, print_glyph ends the game with status 43, naming the character in decimal
// and hexadecimal. Nothing else reaches standard output.
TEST(WindowedGame, PrintingWithoutGlyphSetsIsFatal) {
    GameFixture game;
    game.windowed();
    game.file("scripts/main.lua", "function zari.draw(g) zari_cpp.print_glyph(g, 66) end\n");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(43)) << r.describe();
    EXPECT_EQ(r.out, "Character set not loaded for character 66 or 0x42\n");
}

// Without windowed() there is no window. The app, the graphics class and the window getters are
// nil while the performance counter stays bound, and the script ends itself with os.exit(0).
TEST(WindowedGame, NoguiGamesHaveNoWindowedLibraries) {
    GameFixture game;
    game.file("scripts/main.lua", R"(
        print(zari.app, zari_cpp.MyGraphics, zari_cpp.GetWindowWidth, zari_cpp.PerformanceFrequencyCounter ~= nil)
        os.exit(0)
    )");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, "nil\tnil\tnil\ttrue\n");
}

}  // namespace
