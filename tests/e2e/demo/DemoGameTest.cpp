// DemoGameTest.cpp: the bundled game played headless. A driver script appended to its main.lua
// presses keys, clicks a button through the mouse targets and asks for a walk at fixed frames, then
// reports what happened; the test checks the report, the screenshot and, in a second run, that the
// saved progress is offered again. Without a display the game says so and ends.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

namespace {

using e2e::GameFixture;
using e2e::RunResult;
using ::testing::HasSubstr;

const std::filesystem::path built_data = std::filesystem::path(TW_ENGINE_PATH).parent_path() / "data";

// The game as built (scripts and glyph sheets), its main.lua followed by the driver.
void install_demo(GameFixture& game, const std::string& driver) {
    std::filesystem::copy(built_data, game.data_dir(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    game.file("scripts/main.lua", e2e::read_file(built_data / "scripts/main.lua") + driver);
}

// Frame by frame: three steps by keyboard, a walk to the gem at line 4, column 5 found by the
// path-finding thread, the Save button pressed and released through the mouse targets, a
// screenshot, the statistics overlay switched on, then Escape.
const char* const play_driver = R"(
local frames = 0
local demo_update = zari.update
local K = zari.SDL_Keycode
local function report(...) print("DEMO", ...) end
function zari.update(dt)
    demo_update(dt)
    frames = frames + 1
    if frames == 3 then
        report("state", demo.state())
        zari.keypressed(K.SDLK_DOWN)
        zari.keypressed(K.SDLK_RIGHT)
        zari.keypressed(K.SDLK_RIGHT)
        local p = demo.player()
        report("after keys", p.line, p.column)
        demo.walk_to(4, 5)
    elseif frames == 80 then
        local p = demo.player()
        report("after walk", p.line, p.column, #p.gems_taken)
        local x, y = demo.hud().button_centre("Save")
        report("save button hit", zari.app:run_mouse_target(x, y, true, false),
               zari.app:run_mouse_target(x, y, false, false))
    elseif frames == 90 then
        zari_cpp.capture_screenshot("demo.png")
        local world = demo.world()
        local p = demo.player()
        report("player cell", world:cell_rect(p.line, p.column))
        report("wall cell", world:cell_rect(1, 1))
        report("water cell", world:cell_rect(10, 6))
        local hud_cell = demo.hud().cell_size()
        report("message cell", 0, zari_cpp.GetWindowHeight() - 2 * hud_cell, hud_cell)
    elseif frames == 95 then
        zari.keypressed(K.SDLK_F3)  -- the statistics overlay, after the picture
    elseif frames == 100 then
        zari.keypressed(K.SDLK_ESCAPE)
    end
end
)";

// Pixels of one colour inside a square of the screenshot.
int count_colour(const e2e::Image& shot, const std::string& colour, unsigned x, unsigned y, unsigned size) {
    int n = 0;
    for (unsigned j = y; j < y + size && j < shot.height; ++j) {
        for (unsigned i = x; i < x + size && i < shot.width; ++i) {
            n += shot.at(i, j) == colour;
        }
    }
    return n;
}

// "DEMO <label> a b c" -> the three numbers.
std::vector<unsigned> reported_cell(const std::string& out, const std::string& label) {
    std::smatch m;
    const std::regex line("DEMO\t" + label + "\t([0-9.]+)\t([0-9.]+)\t([0-9.]+)");
    if (!std::regex_search(out, m, line)) {
        return {};
    }
    return {static_cast<unsigned>(std::stod(m[1])), static_cast<unsigned>(std::stod(m[2])),
            static_cast<unsigned>(std::stod(m[3]))};
}

TEST(DemoGame, PlaysHeadlessSavesAndIsOfferedItsProgressOnTheNextStart) {
    ASSERT_TRUE(std::filesystem::exists(built_data / "graphics/unifont_square_00.png")) << "glyph sheets not built";
    GameFixture game;
    install_demo(game, play_driver);
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_THAT(r.out, HasSubstr("DEMO\tstate\tplaying\n"));
    EXPECT_THAT(r.out, HasSubstr("DEMO\tafter keys\t3\t4\n"));
    EXPECT_THAT(r.out, HasSubstr("DEMO\tafter walk\t4\t5\t1\n"));  // the walk took the gem
    EXPECT_THAT(r.out, HasSubstr("DEMO\tsave button hit\ttrue\ttrue\n"));
    EXPECT_THAT(r.out, HasSubstr("the path finder answered 1 requests"));
    EXPECT_THAT(r.out, HasSubstr("Lua 5.2"));  // the console's banner
    const std::filesystem::path save_dir = game.save_dir("tarnwick", "flooded_cellar");
    EXPECT_TRUE(std::filesystem::exists(save_dir / "flooded_cellar.sqlite3"));
    EXPECT_TRUE(std::filesystem::exists(save_dir / "flooded_cellar_theme.wav"));

    // The screenshot: the player in bright yellow on its cell, a wall piece in bright blue, water
    // in bright cyan on its dark blue, the message "Saved." in bright green. A copy beside the engine
    // is the picture of the README (tools/refresh_screenshot.sh).
    e2e::Image shot = e2e::read_png(save_dir / "demo.png");
    ASSERT_GT(shot.width, 200u);
    const std::vector<unsigned> player = reported_cell(r.out, "player cell");
    const std::vector<unsigned> wall = reported_cell(r.out, "wall cell");
    const std::vector<unsigned> water = reported_cell(r.out, "water cell");
    const std::vector<unsigned> message = reported_cell(r.out, "message cell");
    ASSERT_EQ(message.size(), 3u) << r.out;
    ASSERT_EQ(player.size(), 3u) << r.out;
    ASSERT_EQ(wall.size(), 3u) << r.out;
    ASSERT_EQ(water.size(), 3u) << r.out;
    const unsigned size = player[2];
    EXPECT_GT(count_colour(shot, "255,255,0,255", player[0], player[1], size), 10);
    EXPECT_GT(count_colour(shot, "0,0,255,255", wall[0], wall[1], size), 10);
    EXPECT_GT(count_colour(shot, "0,255,255,255", water[0], water[1], size), 5);
    EXPECT_GT(count_colour(shot, "0,0,96,255", water[0], water[1], size), 10);
    EXPECT_GT(count_colour(shot, "0,255,0,255", message[0], message[1], message[2]), 5);
    std::filesystem::copy_file(save_dir / "demo.png", built_data.parent_path() / "demo-screenshot.png",
                               std::filesystem::copy_options::overwrite_existing);

    // Second start: the saved game is offered; its New game button (a mouse target) replaces the
    // level, the old maze and its mobs going at once.
    game.file("scripts/main.lua", e2e::read_file(built_data / "scripts/main.lua") + R"(
        local demo_update = zari.update
        function zari.update(dt)
            demo_update(dt)
            print("DEMO", "state", demo.state())
            local x, y = demo.hud().button_centre("New game")
            zari.app:run_mouse_target(x, y, true, false)
            zari.app:run_mouse_target(x, y, false, false)
            print("DEMO", "then", demo.state(), demo.player().line, demo.player().column)
            zari.app:quit_main_loop()
        end
    )");
    RunResult again = game.run();
    ASSERT_TRUE(again.exited_with(0)) << again.describe();
    EXPECT_THAT(again.out, HasSubstr("DEMO\tstate\toffer\n"));
    EXPECT_THAT(again.out, HasSubstr("DEMO\tthen\tplaying\t2\t2\n"));

    // A damaged row (the player in a wall, hit points that are text) is not offered: a fresh game.
    game.file("scripts/main.lua", e2e::read_file(built_data / "scripts/main.lua") + R"lua(
        local db = require("lsqlite3").open(zari_cpp.SaveDataPath("flooded_cellar.sqlite3"):c_str())
        print("DEMO", "damaged", db:exec("INSERT INTO progress VALUES (1, 1, 1, 'many', '', 0, 'today')"))
        db:close()
        local demo_update = zari.update
        function zari.update(dt)
            demo_update(dt)
            print("DEMO", "state", demo.state())
            zari.app:quit_main_loop()
        end
    )lua");
    RunResult damaged = game.run();
    ASSERT_TRUE(damaged.exited_with(0)) << damaged.describe();
    EXPECT_THAT(damaged.out, HasSubstr("DEMO\tdamaged\t0\n"));  // the row went in (New game had cleared it)
    EXPECT_THAT(damaged.out, HasSubstr("DEMO\tstate\tplaying\n"));
}

TEST(DemoGame, WithoutADisplaySaysSoAndEnds) {
    // Neither DISPLAY nor WAYLAND_DISPLAY is set in engine runs. Naming x11 makes SDL fail to open it;
    // naming no driver would let SDL fall back to its invisible offscreen one, which the game refuses.
    for (const char* driver : {"x11", ""}) {
        GameFixture game;
        install_demo(game, "");
        e2e::RunOptions options;
        options.env["SDL_VIDEODRIVER"] = driver;
        options.time_limit = std::chrono::milliseconds(20000);
        RunResult r = game.run(options);
        EXPECT_TRUE(r.exited_with(1)) << "driver '" << driver << "': " << r.describe();
        EXPECT_THAT(r.out, HasSubstr("Tarnwick demo: no display (")) << "driver '" << driver << "'";
    }
}

}  // namespace
