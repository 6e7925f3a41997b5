// LoopControlTest.cpp: scripts end the frame loop with quit_main_loop (also from splash and load) and
// ask for the engine's verbose log lines; finalizers at shut-down; setting up a missing Lua state is fatal.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using e2e::GameFixture;
using e2e::RunResult;
using testing::HasSubstr;

namespace {

TEST(LoopControl, QuitMainLoopEndsTheLoopAfterTheCurrentFrameAndQuitRuns) {
    struct Case {
        bool verbose;
        const char* expected_out;
    };
    // With verbose on, the engine's own lines join standard output in call order. "quit_main_loop"
    // is printed at the moment of the call, and "Destroy GameApplication" is printed after
    // zari.quit.
    const Case cases[] = {
        {false, "update 1\nupdate 2\nupdate 3 asked to quit\nquit\n"},
        {true, "update 1\nupdate 2\nquit_main_loop\nupdate 3 asked to quit\nquit\nDestroy GameApplication\n"},
    };
    for (const Case& c : cases) {
        GameFixture game;
        game.keeping_app("game_app");
        // The verbose_engine call is the first statement of main.lua, so it takes effect before
        // any callback runs.
        game.file("scripts/main.lua", std::string("game_app:verbose_engine(") + (c.verbose ? "true" : "false") + ")\n" +
                                          R"(
            local frames = 0
            function zari.update()
                frames = frames + 1
                if frames == 3 then
                    game_app:quit_main_loop()
                    print("update 3 asked to quit")  -- the frame goes on to its end
                elseif frames > 3 then
                    print("frame after the quit")
                else
                    print("update " .. frames)
                end
            end
            function zari.quit() print("quit") end
        )");
        RunResult r = game.run();
        ASSERT_TRUE(r.exited_with(0)) << r.describe();
        // The absence of "frame after the quit" shows the loop stopped after frame 3 finished.
        // "quit" appearing once shows zari.quit ran exactly once.
        EXPECT_EQ(r.out, c.expected_out) << r.describe();
    }
}

TEST(LoopControl, QuitMainLoopInSplashOrLoadEndsTheGameAfterItsFirstFrame) {
    struct Case {
        const char* asked_in;
        bool windowed;
        const char* expected_out;
    };
    // A quit asked for in splash or load still lets one update frame run. Splash runs only in the
    // windowed case. The frame-100 guard in update turns a lost quit into exit status 1 instead of
    // a timeout.
    const Case cases[] = {
        {"load", false, "load\nupdate\nquit\n"},
        {"splash", true, "splash\nload\nupdate\nquit\n"},
    };
    for (const Case& c : cases) {
        GameFixture game;
        if (c.windowed) {
            game.windowed();
        }
        // asked_in becomes a Lua local, and step quits only in the callback whose name matches it.
        game.file("scripts/main.lua", std::string("local asked_in = '") + c.asked_in + "'\n" + R"(
            local function step(name, app)
                print(name)
                if name == asked_in then app:quit_main_loop() end
            end
            function zari.splash(app) step("splash", app) end
            function zari.load(app) step("load", app) end
            local frames = 0
            function zari.update()
                frames = frames + 1
                if frames == 1 then print("update") end
                if frames == 100 then print("the quit was lost") os.exit(1) end
            end
            function zari.quit() print("quit") end
        )");
        RunResult r = game.run();
        EXPECT_TRUE(r.exited_with(0)) << c.asked_in << ": " << r.describe();
        EXPECT_EQ(r.out, c.expected_out) << c.asked_in;
    }
}

TEST(LoopControl, FinalizersRunAtShutDownMayStillUseTheGraphicsContext) {
    GameFixture game;
    game.windowed();
    game.file("scripts/main.lua", R"(
        function zari.load(app)
            game_app = app
            local graphics = app:get_standard_graphics_context()
            keeper = setmetatable({}, {__gc = function()
                graphics:go_to(3, 4)
                print("finalizer", graphics:get_line(), graphics:get_column())
            end})
        end
        function zari.update() game_app:quit_main_loop() end
        function zari.quit() print("quit") end
    )");
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, "quit\nfinalizer\t3\t4\n");
}

TEST(LoopControl, SettingUpANilLuaStateIsFatal) {
    GameFixture game;
    game.keeping_app("game_app");
    game.file("scripts/main.lua", "function zari.load() game_app:setup_tw_lua_state(nil) end");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(43)) << r.describe();
    // 43 is the status of a fatal report.
    EXPECT_THAT(r.out, HasSubstr("LuaMain null in setup_tw_lua_state()")) << r.describe();
}

}  // namespace
