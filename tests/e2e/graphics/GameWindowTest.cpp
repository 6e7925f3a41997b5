// GameWindowTest.cpp: the game window's sizes as scripts see them, and switching full screen both ways.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using e2e::GameFixture;
using e2e::RunResult;

namespace {

TEST(GameWindow, StartsAt87PercentAndTogglesFullscreenBothWays) {
    GameFixture game;
    game.windowed();
    game.file("scripts/main.lua", R"(
        local function sizes(label)
            local w, h = zari_cpp.SDL_GetWindowSize(zari_cpp.GetGameWindow())
            print(label, zari_cpp.IsFullscreen(), w, h, zari_cpp.GetWindowWidth(), zari_cpp.GetWindowHeight())
        end
        function zari.update()  -- load is too early to quit: the loop clears quit requests made before it
            sizes("window")
            print("toggle", zari_cpp.ToggleFullscreen())
            sizes("fullscreen")
            print("toggle", zari_cpp.ToggleFullscreen())
            sizes("window again")
            print(zari_cpp.GetWindowDiagonalInches() >= 0)
            zari.app:quit_main_loop()
        end
    )");
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    // The offscreen driver's desktop is 1024 x 768: 87.5 % is 896 x 672; back from full screen the window is
    // 4:3 at 55 % of the desktop width (563 x 422).
    EXPECT_EQ(r.out,
              "window\tfalse\t896\t672\t896\t672\n"
              "toggle\ttrue\n"
              "fullscreen\ttrue\t1024\t768\t1024\t768\n"
              "toggle\ttrue\n"
              "window again\tfalse\t563\t422\t563\t422\n"
              "true\n");
}

}  // namespace
