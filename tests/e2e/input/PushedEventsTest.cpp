// PushedEventsTest.cpp: a game presses its own buttons headless with pushed events only: a mouse
// target, a draw-list element and a maze cell, then a key and typed text; each event takes the real
// route through the next frame's event handling, and the callbacks come in the order a player's
// clicks would make them.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using e2e::GameFixture;
using e2e::RunResult;

namespace {

// Events pushed in one update are handled in the next frame before that frame's update counts it.
// So each callback prints the number of the frame that pushed its event.
TEST(PushedEvents, AGamePressesItsOwnButtonsAndKeysHeadless) {
    GameFixture game;
    game.windowed();
    // Steps one to five push events, and the counter then runs on to 10. That way the repeats
    // chained from the key press, at frames 6 and 7, are all handled before the quit.
    game.file("scripts/main.lua", R"(
        local frame = 0
        local function note(...) print(frame, ...) end

        function zari.load(app)
            button = zari_cpp.MouseTargetRectangle(app, 10, 10, 50, 50, function(name, x, y, down)
                note(name, x, y, down)
            end, "target")
            app:add_mouse_target(button)

            -- Cells of 32 pixels: the text covers x from 96 to 160, y from 64 to 96.
            label = zari_cpp.DrawListText(app:get_absolute_draw_list(), "OK", 2, 3, 0, 15)
            label:set_click_callback(function(name) note(name) return true end, "element")
            label:show()

            -- A 4 x 4 maze in the square from (300, 300) to (460, 460): cells of 40 pixels.
            maze = zari_cpp.PresentationMaze(4, 4)
            maze:set_rect(300, 300, 460, 460)
            maze:load_current_maze({{46, 46, 46, 46}, {46, 46, 46, 46}, {46, 46, 46, 46}, {46, 46, 46, 46}})
            maze:set_click_callback(function(name, column, line)
                note(name, string.format("column %.2f line %.2f", column, line))
                return true
            end, "maze")
        end

        function zari.mousepressed(x, y) note("mousepressed", x, y) end
        function zari.mousereleased(x, y) note("mousereleased", x, y) end
        function zari.mouse_down_moved(x, y) note("mouse_down_moved", x, y) end
        function zari.textinput(text) note("textinput", text) end
        function zari.keypressed(key, scancode, modifiers, is_repeat)
            note("keypressed", key == zari.SDL_Keycode.SDLK_SPACE and "space" or key, is_repeat)
            if echoes and echoes > 0 then  -- a key that presses itself again: one press per frame
                echoes = echoes - 1
                zari_cpp.push_key_event(zari.SDL_Keycode.SDLK_SPACE, true, true)
            end
        end

        local press = zari_cpp.push_mouse_event
        local steps = {
            function() press(20, 30, 1, true) press(20, 30, 1, false) end,
            function() press(100, 70, 1, true) press(100, 70, 1, false) end,
            function() press(390, 350, 1, true) press(390, 350, 1, false) end,
            function() zari_cpp.push_mouse_motion(200, 200, 1) zari_cpp.push_mouse_motion(201, 200) end,
            function()
                echoes = 2
                print("pushed", zari_cpp.push_key_event(zari.SDL_Keycode.SDLK_SPACE, true))
                zari_cpp.push_text_input(string.rep("x", 30) .. "\195\169!")  -- the 2-byte character crosses byte 31
            end,
        }
        function zari.update()
            frame = frame + 1
            if steps[frame] then
                steps[frame]()
            elseif frame == 10 then
                zari.app:quit_main_loop()
            end
        end
    )");
    // In frame 4 the first motion carries button mask 1 and so reaches mouse_down_moved. The
    // second carries no buttons, and its absence from the output shows it reaches no callback.
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out,
              "1\ttarget\t20\t30\ttrue\n"            // a mouse target takes the press and the release
              "1\ttarget\t20\t30\tfalse\n"
              "2\tmousepressed\t100\t70\n"           // an element is clicked on release; the press goes on
              "2\telement\n"
              "3\tmousepressed\t390\t350\n"          // so does a maze's, in fractional cells
              "3\tmaze\tcolumn 2.25 line 1.25\n"
              "4\tmouse_down_moved\t200\t200\n"      // plain motion reaches no script function
              "pushed\ttrue\n"
              "5\tkeypressed\tspace\tfalse\n"
              "5\ttextinput\txxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n"  // cut before a character, as SDL cuts long input
              "5\ttextinput\t\xC3\xA9!\n"
              "6\tkeypressed\tspace\ttrue\n"
              "7\tkeypressed\tspace\ttrue\n");
}

// match cuts each error down to the chunk name and what follows it, and every rejected argument
// names its expected type or range.
TEST(PushedEvents, MisuseIsAnArgumentError) {
    GameFixture game;
    game.windowed();
    game.file("scripts/main.lua", R"(
        function zari.update()
            for _, call in ipairs({
                function() zari_cpp.push_mouse_event("left", 0, 1, true) end,
                function() zari_cpp.push_mouse_event(0, 0, 0, true) end,
                function() zari_cpp.push_mouse_motion(0, 0, 32) end,
                function() zari_cpp.push_key_event(nil, true) end,
                function() zari_cpp.push_text_input("a\0b") end,
            }) do
                print((select(2, pcall(call)):match("scripts/main%.lua:.*")))
            end
            zari.app:quit_main_loop()
        end
    )");
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out,
              "scripts/main.lua:4: bad argument #1 to 'push_mouse_event' (number expected, got string)\n"
              "scripts/main.lua:5: bad argument #3 to 'push_mouse_event' (button: whole number from 1 to 255 "
              "expected, got 0)\n"
              "scripts/main.lua:6: bad argument #3 to 'push_mouse_motion' (buttons_down: whole number from 0 to 31 "
              "expected, got 32)\n"
              "scripts/main.lua:7: bad argument #1 to 'push_key_event' (number expected, got nil)\n"
              "scripts/main.lua:8: bad argument #1 to 'push_text_input' (string contains zeros)\n");
}

}  // namespace
