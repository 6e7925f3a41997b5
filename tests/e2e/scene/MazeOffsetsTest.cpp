// MazeOffsetsTest.cpp: a maze's scroll offsets read back as they were set, fractions and negative
// values included, so a game can turn the click report (counted from the view's corner) into cells.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

TEST(MazeOffsets, ReadBackAsSet) {
    e2e::GameFixture game;
    game.file("scripts/main.lua", R"(
        function zari.load()
            local maze = zari_cpp.PresentationMaze(10, 10)
            print(maze:get_line_offset(), maze:get_column_offset())
            maze:set_offset(2.5, -3)
            print(maze:get_line_offset(), maze:get_column_offset())
            maze:set_offset(1e6, 0.25)
            print(maze:get_line_offset(), maze:get_column_offset())
            os.exit(0)
        end
    )");
    e2e::RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, "0\t0\n2.5\t-3\n1000000\t0.25\n");
}

}  // namespace
