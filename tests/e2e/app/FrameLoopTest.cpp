// FrameLoopTest.cpp: the frame loop as a game sees it: elapsed time, pacing, update without draw.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using e2e::GameFixture;
using e2e::RunResult;

namespace {

TEST(FrameLoop, NoguiRunsUpdateAtAbout100FramesPerSecond) {
    GameFixture game;
    game.file("scripts/main.lua", R"(
        local frames, total, first = 0, 0, nil
        function zari.draw() print("draw called") end
        function zari.update(dt)
            frames = frames + 1
            if frames == 1 then first = dt else total = total + dt end
            if frames == 51 then
                print(string.format("first=%.3f total=%.3f", first, total))
                os.exit(0)
            end
        end)");
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    double first = 0, total = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str(), "first=%lf total=%lf", &first, &total), 2) << r.out;
    EXPECT_LE(first, 0.001);
    // 50 frames of 10 ms; generous bounds, this checks the pacing exists, not its precision.
    EXPECT_GE(total, 0.45);
    EXPECT_LE(total, 2.0);
}

TEST(FrameLoop, MissingUpdateStillRunsAndPacesFrames) {
    GameFixture game;
    // Without update nothing can end the game, so it runs until the time limit.
    game.file("scripts/main.lua", R"(
        zari.update = 42   -- not a function: skipped every frame, the pushed dt popped
        function zari.load() print("loaded") end
    )");
    e2e::RunOptions options;
    options.time_limit = std::chrono::milliseconds(1500);
    RunResult r = game.run(options);
    EXPECT_TRUE(r.timed_out) << r.describe();  // the loop kept running, without crashing or erroring
    EXPECT_EQ(r.out, "loaded\n");
}

}  // namespace
