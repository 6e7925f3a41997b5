// DrawListsTest.cpp: the application's draw lists and a maze's mobs list in a running engine: drawn and
// checked on a screenshot (list rectangles and cells, separate lists, elements hidden again, maze walls
// of higher layers drawn over a mob), and clicked in a real window (a callback that destroys the scene
// under the click, then a callback that fails; an element placed in pixels).
#include "e2e/support/EngineRunner.h"
#include "e2e/support/VirtualDisplay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>


using e2e::GameFixture;
using e2e::RunResult;

namespace {

// The scene is built on the second draw call, and the absolute list, the status list and the maze
// are then rendered in that order. The screenshot is taken in that same call before the main loop
// is asked to stop, so one frame holds everything the pixel checks read.
TEST(DrawLists, ApplicationListsAndAMazesMobsDrawWithOcclusion) {
    GameFixture game;
    game.windowed();
    game.file("scripts/main.lua", R"(
        local frame = 0
        local function make_scene(g)
            -- Glyph 1: a full white 8 x 8 square; every other glyph of the page stays transparent.
            local gr = zari.app:get_standard_graphics_context()
            gr:create_texture_set({ character_base_code = 0, glyph_set_lines = 1, glyph_size = 8,
                                    characters_per_line = 16 })
            for y = 0, 7 do for x = 0, 7 do gr:update_texture_set_pixel(1, 1, x, y, 0xFFFFFFFF) end end

            local absolute, status = zari.app:get_absolute_draw_list(), zari.app:get_status_draw_list()
            absolute:set_rect(0, 0, 160, 80)
            absolute:set_size(8)
            zari.app:get_absolute_draw_list():set_size(8)  -- every read is the same list
            status:set_rect(0, 0, 160, 80)
            status:set_size(16)
            red = zari_cpp.DrawListElement(absolute, 1, 1, 1, 0, zari.colour.RED.simple_colour)
            red:show()
            gone = zari_cpp.DrawListElement(absolute, 1, 1, 3, 0, zari.colour.RED.simple_colour)
            gone:show()
            gone:hide()
            green = zari_cpp.DrawListElement(status, 1, 1, 1, 0, zari.colour.GREEN.simple_colour)
            green:show(true)

            -- A maze below: a wall of layer 100 in cell (0, 0), nothing in (0, 2); a mob of layer 50 on each.
            maze = zari_cpp.PresentationMaze(20, 10)
            maze:set_rect(0, 100, 160, 180)
            maze:load_current_maze({ { 1, 32, 32 }, { 32, 32, 32 } })
            local black = zari_cpp.SDL_Color()
            black.r, black.g, black.b, black.a = 0, 0, 0, 255
            maze:set_maze_colours(0, 0, zari.colour.BLUE.simple_colour, black)
            local mobs = maze:get_mobs_draw_list()
            hidden_mob = zari_cpp.DrawListElement(mobs, 1, 0, 0, 50, zari.colour.RED.simple_colour)
            free_mob = zari_cpp.DrawListElement(mobs, 1, 0, 2, 50, zari.colour.RED.simple_colour)
            hidden_mob:show()
            free_mob:show()
            print(maze:GetCellSize(), zari.debug and "debug" or "no debug")
        end
        function zari.draw(g)
            frame = frame + 1
            if frame < 2 then return end  -- the frame after splash
            if frame == 2 then make_scene(g) end
            zari.app:get_absolute_draw_list():render_simple(g)
            zari.app:get_status_draw_list():render_simple(g)
            maze:print(g)
            print(zari_cpp.capture_screenshot("lists.png"))
            zari.app:quit_main_loop()
        end
    )");
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    // The first line is the maze's cell size and whether zari.debug is set, both printed from
    // make_scene; the second is the result of capture_screenshot.
    EXPECT_EQ(r.out, "8\tdebug\ntrue\n");
    // The test reads the screenshot back from the game's save folder, which is where the bare name
    // given to capture_screenshot puts it.
    e2e::Image shot = e2e::read_png(game.save_dir() / "lists.png");
    EXPECT_EQ(shot.at(8 + 4, 8 + 4), "205,0,0,255");     // the absolute list: cell (1, 1) of 8 pixels
    EXPECT_EQ(shot.at(24 + 4, 8 + 4), "0,0,0,255");      // hidden again
    // The status list's size of 16 moves its cell (1, 1) to pixels 16 to 31, clear of the absolute
    // list's red cell, which ends at 15.
    EXPECT_EQ(shot.at(16 + 4, 16 + 4), "0,205,0,255");   // the status list: cell (1, 1) of 16 pixels
    // The maze starts at y 100 with cells of 8. Cell (0, 0) holds the white glyph, coloured blue
    // by set_maze_colours, and it covers the red mob of layer 50 in the same cell.
    EXPECT_EQ(shot.at(0 + 4, 100 + 4), "0,0,205,255");   // the wall of a higher layer covers its mob
    // Cell (0, 2) starts at x 16 and has no wall, so the mob there shows red.
    EXPECT_EQ(shot.at(16 + 4, 100 + 4), "205,0,0,255");  // the mob on an empty cell is seen
}

// The mob's list is hit first. Its callback frees the maze and the mob with two garbage
// collections while the click is still being handled. The expected output shows that same click
// then going on to the absolute element behind it.
TEST(DrawLists, ClicksSurviveACallbackReplacingTheSceneAndAFailingCallbackIsFatal) {
    // Without both programs there is no real window to send input to, so the test is skipped
    // rather than failed.
    if (!e2e::have_program("Xvfb") || !e2e::have_program("xdotool")) {
        GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
    }
    e2e::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

    GameFixture game;
    game.windowed();
    game.file("scripts/main.lua", R"(
        local frames, clicks = 0, 0
        function zari.load(app)
            local absolute = app:get_absolute_draw_list()
            absolute:set_rect(0, 0, 320, 240)  -- cells of 32: (116, 116) lies in cell (3, 3)
            behind = zari_cpp.DrawListElement(absolute, 65, 3, 3, 0, 15)
            behind:set_click_callback(function(value)
                clicks = clicks + 1
                print(value, clicks)
                if clicks == 2 then error("the second click fails") end
            end, "absolute")
            behind:show()
            -- The maze's viewport starts at (50, 50) with cells of 44: (116, 116) lies in its cell (1, 1).
            maze = zari_cpp.PresentationMaze(20, 10)
            mob = zari_cpp.DrawListElement(maze:get_mobs_draw_list(), 66, 1, 1, 0, 15)
            mob:set_click_callback(function()
                maze, mob = nil, nil
                collectgarbage() collectgarbage()
                print("scene replaced")
            end)
            mob:show()  -- its list is now the first clickable
            zari_cpp.SetWindowTitle("tarnwick-draw-list-test")
        end
        function zari.update()
            frames = frames + 1
            if frames == 2000 then print("no input arrived") zari.app:quit_main_loop() end
        end
    )");
    // Both clicks land at (116, 116); the 0.3-second pauses let each event reach the game before
    // the next is sent.
    auto [r, xdotool_status] =
        e2e::run_with_pointer(game, display, "tarnwick-draw-list-test",
                              "mousemove --window %1 116 116 sleep 0.3 click 1 sleep 0.3 click 1");
    EXPECT_EQ(xdotool_status, 0);
    // On the second click the absolute element's callback raises an error, and a failing click
    // callback ends the game with status 43 rather than being caught.
    ASSERT_TRUE(r.exited_with(43)) << r.describe();
    // Only the first click prints "scene replaced": by the second click the mob and its maze are
    // gone, so that click reaches the absolute element alone.
    EXPECT_THAT(r.out, testing::StartsWith("scene replaced\nabsolute\t1\nabsolute\t2\n"));
    EXPECT_THAT(r.out, testing::HasSubstr("DrawListElement click callback failed: "));
    EXPECT_THAT(r.out, testing::HasSubstr("the second click fails"));
}

// In pixel placement the element's line and column arguments, 100 and 200, are read as y and x in
// pixels. set_size_ratio(2) makes it span two 32-pixel cells each way.
TEST(DrawLists, PixelPositionedElementsTakeRealClicksOnTheirPixels) {
    if (!e2e::have_program("Xvfb") || !e2e::have_program("xdotool")) {
        GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
    }
    e2e::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

    GameFixture game;
    game.windowed();
    game.file("scripts/main.lua", R"(
        local frames = 0
        function zari.load(app)
            local absolute = app:get_absolute_draw_list()
            absolute:set_rect(0, 0, 320, 240)
            absolute:set_size(32)
            absolute:set_draw_location_mode(absolute.PIXEL_BASED)
            -- At y 100, x 200 in pixels, twice a 32-pixel cell: it covers 200 < x < 264, 100 < y < 164.
            element = zari_cpp.DrawListElement(absolute, 65, 100, 200, 0, 15)
            element:set_size_ratio(2)
            element:set_click_callback(function(value) print("clicked", value) return true end, "element")
            element:show()
            zari_cpp.SetWindowTitle("tarnwick-pixel-list-test")
        end
        function zari.mousereleased(x, y)
            print("missed", x, y)
            zari.app:quit_main_loop()
        end
        function zari.update()
            frames = frames + 1
            if frames == 2000 then print("no input arrived") zari.app:quit_main_loop() end
        end
    )");
    // The first click at (250, 150) falls inside x 200 to 264 and y 100 to 164; the second, at x
    // 190, is 10 pixels left of the element.
    auto [r, xdotool_status] =
        e2e::run_with_pointer(game, display, "tarnwick-pixel-list-test",
                              "mousemove --window %1 250 150 sleep 0.3 click 1 sleep 0.3"
                              " mousemove --window %1 190 150 sleep 0.3 click 1");
    EXPECT_EQ(xdotool_status, 0);
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    // The element's callback returns true and no "missed" line follows it, so the first click
    // never reaches zari.mousereleased. The second click, outside the element, does reach it, and
    // that handler stops the game.
    EXPECT_EQ(r.out, "clicked\telement\nmissed\t190\t150\n");
}

}  // namespace
