// DemoRealWindowTest.cpp: the bundled game in a real window on an X display of its own (Xvfb, driven
// with xdotool): a click on the maze walks the player to that cell along a path found by the
// background thread, and Escape ends the game cleanly.
#include "e2e/support/EngineRunner.h"
#include "e2e/support/VirtualDisplay.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

using ::testing::HasSubstr;

TEST(DemoRealWindow, AClickWalksThereAndEscapeQuits) {
    if (!e2e::have_program("Xvfb") || !e2e::have_program("xdotool")) {
        GTEST_SKIP() << "needs Xvfb and xdotool (tools/setup.sh installs them)";
    }
    e2e::VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

    const std::filesystem::path built_data = std::filesystem::path(TW_ENGINE_PATH).parent_path() / "data";
    e2e::GameFixture game;
    std::filesystem::copy(built_data, game.data_dir(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    // The driver reports where the click asked to go, and where the player is when the game ends.
    game.file("scripts/main.lua", e2e::read_file(built_data / "scripts/main.lua") + R"(
        local demo_walk_to = demo.walk_to
        function demo.walk_to(line, column)
            print("DEMO", "walk to", line, column)
            demo_walk_to(line, column)
        end
        local demo_quit = zari.quit
        function zari.quit()
            print("DEMO", "player", demo.player().line, demo.player().column)
            demo_quit()
        end
        local frames = 0
        local demo_update = zari.update
        function zari.update(dt)
            demo_update(dt)
            frames = frames + 1
            if frames == 3000 then print("no input arrived") zari.app:quit_main_loop() end
        end
    )");

    // A click inside the first room, whatever the exact cell size, then Escape once the walk is over.
    auto [r, xdotool_status] = e2e::run_with_pointer(game, display, "Flooded",
                                                     "windowfocus --sync %1 sleep 0.5"
                                                     " mousemove --window %1 154 146 sleep 0.3 click 1 sleep 2"
                                                     " key Escape");
    EXPECT_EQ(xdotool_status, 0);
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_THAT(r.out, ::testing::Not(HasSubstr("no input arrived")));
    std::smatch walk;
    ASSERT_TRUE(std::regex_search(r.out, walk, std::regex("DEMO\twalk to\t([0-9]+)\t([0-9]+)\n"))) << r.out;
    EXPECT_NE(walk[1].str() + "," + walk[2].str(), "2,2");  // not the starting cell
    EXPECT_THAT(r.out, HasSubstr("DEMO\tplayer\t" + walk[1].str() + "\t" + walk[2].str() + "\n"));
    EXPECT_THAT(r.out, HasSubstr("the path finder answered 1 requests"));
}

}  // namespace
