// GuideExamplesTest.cpp: the Lua examples of docs/guide.md run as printed, inside small games that
// give them what the text around them assumes (a loaded maze, a start button).
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using e2e::GameFixture;
using e2e::RunResult;

// The guide's ```lua blocks, in order.
std::vector<std::string> guide_blocks() {
    std::istringstream guide(e2e::read_file(std::filesystem::path(TW_SOURCE_DIR) / "docs/guide.md"));
    std::vector<std::string> blocks;
    bool in_block = false;
    for (std::string line; std::getline(guide, line);) {
        if (!in_block && line == "```lua") {
            in_block = true;
            blocks.emplace_back();
        } else if (in_block && line == "```") {
            in_block = false;
        } else if (in_block) {
            blocks.back() += line + "\n";
        }
    }
    return blocks;
}

// The block whose text starts with `start`; a test fails without it.
std::string block_starting(const std::string& start) {
    for (const std::string& block : guide_blocks()) {
        if (block.rfind(start, 0) == 0) {
            return block;
        }
    }
    ADD_FAILURE() << "docs/guide.md has no example starting with " << start;
    return "";
}

TEST(GuideExamples, WallPiecesSavedScoresAndAWorker) {
    GameFixture game;
    game.keeping_app("APP");
    game.file("scripts/sums.lua", block_starting("-- data/scripts/sums.lua"));
    game.file("scripts/main.lua", "function zari.update()\n"
                                  "local maze = zari_cpp.PresentationMaze(3, 3)\n"
                                  "maze:load_current_maze({{35, 35, 35}, {35, 46, 35}, {35, 35, 35}})\n" +
                                      block_starting("local WALL = 35") +
                                      "print(string.format('%X %X %X', maze:get_glyph(0, 0), maze:get_glyph(0, 1), "
                                      "maze:get_glyph(1, 1)))\n" +
                                      block_starting("local sqlite3 = require") + block_starting("-- in the game") +
                                      "print('sum', total or worker:receive(5))\n"
                                      "APP:quit_main_loop()\n"
                                      "end\n");
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    // The corner touches the map's edge above and to the left, so it joins all four ways; the floor
    // in the middle keeps its glyph.
    EXPECT_EQ(r.out, "253C 2534 2E\nAda\t120\nsum\t6\n");
}

TEST(GuideExamples, AGamePressingItsOwnStartButton) {
    GameFixture game;
    game.windowed();
    game.file("scripts/main.lua", "function zari.load(app)\n"
                                  "    button = zari_cpp.MouseTargetRectangle(app, 100, 60, 140, 100, function(_, x, y, down)\n"
                                  "        started = started or not down\n"
                                  "    end)\n"
                                  "    app:add_mouse_target(button)\n"
                                  "end\n"
                                  "function zari.quit() print('started', started) end\n" +
                                      block_starting("local steps = {"));
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, "started\ttrue\n");
}

}  // namespace
