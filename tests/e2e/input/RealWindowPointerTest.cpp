// RealWindowPointerTest.cpp: a click and a drag from a real X display (Xvfb, driven with xdotool) reach
// a mouse target and the script's mouse functions of the running engine.
#include "e2e/support/EngineRunner.h"
#include "e2e/support/VirtualDisplay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using e2e::GameFixture;
using e2e::RunResult;
using e2e::have_program;
using e2e::VirtualDisplay;

namespace {

TEST(RealWindowPointer, AClickAndADragReachTheTargetAndTheScript) {
    if (!have_program("Xvfb") || !have_program("xdotool")) {
        GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
    }
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

    GameFixture game;
    game.windowed();
    game.file("scripts/main.lua", R"(
        local releases, frames = 0, 0
        local function report(name, x, y, down, moved) print(name, x, y, down, moved) end
        function zari.load(app)
            target = zari_cpp.MouseTargetRectangle(app, 40, 30, 60, 50, report, "target")
            target:care_about_drag_button_down()
            app:add_mouse_target(target)
            zari_cpp.SetWindowTitle("tarnwick-pointer-test")
        end
        function zari.mousepressed(x, y, flag, right) print("pressed", x, y, flag, right) end
        function zari.mouse_down_moved(x, y, flag, right) print("dragged", x, y, flag, right) end
        function zari.mousereleased(x, y, flag, right)
            print("released", x, y, flag, right)
            releases = releases + 1
            if releases == 2 then zari.app:quit_main_loop() end
        end
        function zari.update()
            frames = frames + 1
            if frames == 2000 then print("no input arrived") zari.app:quit_main_loop() end
        end
    )");

    // Waits for the window, then clicks on the target, right-clicks beside it, and drags from the target
    // out of it; each step is left a moment to arrive.
    auto [r, xdotool_status] = e2e::run_with_pointer(game, display, "tarnwick-pointer-test",
                                                     "mousemove --window %1 50 40 sleep 0.3 click 1 sleep 0.3"
                                                     " mousemove --window %1 300 300 sleep 0.3 click 3 sleep 0.3"
                                                     " mousemove --window %1 50 40 sleep 0.3 mousedown 1 sleep 0.3"
                                                     " mousemove --window %1 55 45 sleep 0.3"
                                                     " mousemove --window %1 150 40 sleep 0.3 mouseup 1");
    EXPECT_EQ(xdotool_status, 0);
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out,
              "target\t50\t40\ttrue\tfalse\n"       // the click: press and release on the target
              "target\t50\t40\tfalse\tfalse\n"
              "pressed\t300\t300\tfalse\ttrue\n"    // the right click beside it reaches the script
              "released\t300\t300\tfalse\ttrue\n"
              "target\t50\t40\ttrue\tfalse\n"       // the drag starts on the target,
              "target\t55\t45\ttrue\ttrue\n"        // which cares about drags,
              "dragged\t150\t40\tfalse\tfalse\n"    // and leaves it for the script
              "released\t150\t40\tfalse\tfalse\n");
}

}  // namespace
