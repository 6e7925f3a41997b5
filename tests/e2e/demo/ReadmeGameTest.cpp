// ReadmeGameTest.cpp: the minimal game printed in README.md runs as printed: its three Lua blocks
// (each starting with a comment naming its file) become the game, with the built glyph sheets, and
// its screenshot shows the text without white boxes.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

using ::testing::HasSubstr;

// The ```lua blocks of the README whose first line is "-- data/<file>: ...", by file.
std::map<std::string, std::string> readme_game_files() {
    std::istringstream readme(e2e::read_file(std::filesystem::path(TW_SOURCE_DIR) / "README.md"));
    std::map<std::string, std::string> files;
    std::string line, name, block;
    bool in_block = false;
    while (std::getline(readme, line)) {
        if (!in_block && line == "```lua") {
            in_block = true;
            name.clear();
            block.clear();
        } else if (in_block && line == "```") {
            in_block = false;
            if (!name.empty()) {
                files[name] = block;
            }
        } else if (in_block) {
            if (block.empty() && line.rfind("-- data/", 0) == 0) {
                name = line.substr(8, line.find(':') - 8);
            }
            block += line + "\n";
        }
    }
    return files;
}

TEST(ReadmeGame, RunsAsPrinted) {
    const std::map<std::string, std::string> files = readme_game_files();
    ASSERT_EQ(files.size(), 3u);
    e2e::GameFixture game;
    for (const auto& [name, content] : files) {
        game.file(name, content);
    }
    const std::filesystem::path sheet =
        std::filesystem::path(TW_ENGINE_PATH).parent_path() / "data/graphics/unifont_square_00.png";
    std::filesystem::create_directories(game.data_dir() / "graphics");
    std::filesystem::copy_file(sheet, game.data_dir() / "graphics/unifont_square_00.png");

    // The console drives it: one line per frame, typed as a developer would. The first takes a
    // screenshot at the end of the next draw.
    e2e::RunOptions options;
    options.stdin_text =
        "local draw = zari.draw; zari.draw = function(g) draw(g) zari.draw = draw "
        "print('shot', zari_cpp.capture_screenshot('readme.png')) end\n"
        "print('typed: ' .. zari_cpp.GetWindowWidth())\nzari.app:quit_main_loop()\n";
    e2e::RunResult r = game.run(options);
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_THAT(r.out, HasSubstr("Hello! Arrow keys move the @"));
    EXPECT_THAT(r.out, HasSubstr("shot\ttrue"));
    EXPECT_THAT(r.out, HasSubstr("typed: "));
    EXPECT_TRUE(std::filesystem::is_directory(game.save_dir("me", "hello")));

    // Yellow text straight on the cleared screen: no glyph paints its cell white.
    const e2e::Image shot = e2e::read_png(game.save_dir("me", "hello") / "readme.png");
    ASSERT_GT(shot.width, 0u);
    int yellow = 0;
    int white = 0;
    for (unsigned y = 0; y < shot.height; ++y) {
        for (unsigned x = 0; x < shot.width; ++x) {
            yellow += shot.at(x, y) == "255,255,0,255" ? 1 : 0;
            white += shot.at(x, y) == "255,255,255,255" ? 1 : 0;
        }
    }
    EXPECT_GT(yellow, 100);
    EXPECT_EQ(white, 0);
}

}  // namespace
