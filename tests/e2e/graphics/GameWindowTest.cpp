// GameWindowTest.cpp: the game window's sizes as scripts see them, switching full screen both ways,
// and a size of the game's own choosing at creation and later.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using e2e::GameFixture;
using e2e::RunResult;
using testing::HasSubstr;

namespace {

// The script does all its checks in a single update. Each printed row sets what SDL reports for
// the window beside the engine's own width and height getters at that moment, so a mismatch shows
// as unequal columns within one row.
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
    // ASSERT rather than EXPECT: a game that crashed or exited with another status has output not
    // worth comparing, and describe() carries what is needed to see why.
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

// There is no windowed() here: boot.lua brings up the video subsystem and creates the window and
// renderer itself. That lets the first two calls test CreateGameWindow's argument checks under
// pcall before any window exists. The third prints nil from GetGameWindow, evaluated before the
// creation that returns true.
TEST(GameWindow, TakesTheSizeTheGameAsksForAndReportsTheChange) {
    GameFixture game;
    game.file("scripts/boot.lua", R"(
        function zari.boot(app)
            assert(zari_cpp.SDL_InitSubSystem(zari.SDL_SubSystems.SDL_INIT_VIDEO) == 0, zari_cpp.SDL_GetError())
            print(pcall(zari_cpp.CreateGameWindow, 640))
            print(pcall(zari_cpp.CreateGameWindow, 0, 480))
            print(zari_cpp.GetGameWindow(), zari_cpp.CreateGameWindow(640, 480))
            app:SetRenderer(zari_cpp.SDL_CreateRenderer(zari_cpp.GetGameWindow(), -1, 0), false)
        end)");
    // The table built from zari.SDL_WindowEventID turns event ids back into names. This way only
    // the size-changed event is printed, tagged with the frame counter as it stood when the event
    // arrived.
    game.file("scripts/main.lua", R"(
        local names = {}
        for name, id in pairs(zari.SDL_WindowEventID) do names[id] = name end
        local function sizes(label)
            local w, h = zari_cpp.SDL_GetWindowSize(zari_cpp.GetGameWindow())
            print(label, w, h, zari_cpp.GetWindowWidth(), zari_cpp.GetWindowHeight())
        end
        local frame = 0
        function zari.windowevent(id, data1, data2)
            if names[id] == "SDL_WINDOWEVENT_SIZE_CHANGED" then print(frame, names[id], data1, data2) end
        end
        function zari.update()
            frame = frame + 1
            if frame == 1 then
                sizes("created")
                print(pcall(zari_cpp.SetWindowSize, 800, -1))
                print(zari_cpp.SetWindowSize(800, 600))
                sizes("resized")
            elseif frame == 3 then
                zari.app:quit_main_loop()
            end
        end
    )");
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    // StartsWith pins the boot and first-frame lines in their order. The size-changed line arrives
    // in a later frame, so it is matched on its own below.
    EXPECT_THAT(r.out, testing::StartsWith("false\twindow size needs both a width and a height\n"
                                           "false\twindow size 0 x 480 is not at least 1 x 1\n"
                                           "nil\ttrue\n"
                                           "created\t640\t480\t640\t480\n"
                                           "false\twindow size 800 x -1 is not at least 1 x 1\n"
                                           "true\n"
                                           "resized\t800\t600\t800\t600\n"));
    // Among the next frame's events, before its update counts it.
    EXPECT_THAT(r.out, HasSubstr("1\tSDL_WINDOWEVENT_SIZE_CHANGED\t800\t600\n"));
}

}  // namespace
