// FrameStatisticsOverlayTest.cpp: the frame loop hands each drawn frame to the statistics overlay,
// whose full-screen viewport the scripts find in force at their next draw.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using e2e::GameFixture;
using e2e::RunResult;

namespace {

TEST(FrameStatisticsOverlay, ItsViewportIsInForceAtTheNextDraw) {
    GameFixture game;
    game.windowed();
    // Each frame fills cell (0, 0) with the viewport it finds, then sets a small one of its own.
    game.file("scripts/main.lua", R"(
        local frame = 0
        local red = zari_cpp.SDL_Color()
        red.r, red.a = 205, 255
        function zari.load() zari.debug:set_lua_info_string(nil) end
        function zari.draw(g)
            frame = frame + 1
            g:FillRect(red, 0, 0, 1, 1)
            if frame == 4 then
                print(zari_cpp.capture_screenshot("frame.png"))
                zari.app:quit_main_loop()
            end
            local small = zari_cpp.Viewport()
            small:SetCellSize(4)
            g:set_viewport(small)
        end
    )");
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, "true\n");
    e2e::Image shot = e2e::read_png(game.save_dir() / "frame.png");
    EXPECT_EQ(shot.at(30, 30), "205,0,0,255");  // a 32-pixel cell: the overlay's viewport
    EXPECT_EQ(shot.at(33, 33), "0,0,0,255");
}

}  // namespace
