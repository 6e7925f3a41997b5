// EngineRunner.h: runs the built engine on a small fixture game in a temporary folder.
//
//   e2e::GameFixture game;                      // data/scripts/conf.lua (empty) and a "nogui" boot.lua
//   game.file("scripts/main.lua", "function zari.load() print('hi') os.exit(0) end");
//   e2e::RunResult r = game.run();
//   EXPECT_EQ(r.exit_code, 0);
//   EXPECT_THAT(r.out, HasSubstr("hi"));
//
// The engine binary is copied into the folder with data/ beside it; save data (XDG_DATA_HOME) and HOME
// point into the folder; the run is headless (offscreen video, dummy audio, no DISPLAY) with a time limit.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int exit_code = -1;      // the process's exit status (0 to 255), or -1 when it did not exit
    int signal = 0;          // the signal that ended it, or 0
    bool timed_out = false;  // killed after the time limit
    std::string out;         // standard output
    std::string err;         // standard error

    // The status as main() returned it, for statuses that are negative in the engine (-9999 reads as 241).
    bool exited_with(int status) const { return exit_code == (status & 0xFF) && signal == 0 && !timed_out; }
    // Everything, for failure messages.
    std::string describe() const;
};

struct RunOptions {
    std::vector<std::string> args;              // after the program path
    std::map<std::string, std::string> env;     // added to (or replacing) the engine's environment
    std::string stdin_text;                     // written to standard input, which is then closed
    bool keep_stdin_open = false;               // leave standard input open until the process ends
    std::chrono::milliseconds time_limit{30000};
    // Called on the runner's thread whenever more standard output has arrived, with all of it so far
    // and the engine's process id, while the engine may still run: for tests that act on what it said.
    std::function<void(const std::string& out, int pid)> on_output;
};

class GameFixture {
public:
    // Makes the folder with an empty scripts/conf.lua and a scripts/boot.lua that returns "nogui".
    GameFixture();
    ~GameFixture();
    GameFixture(const GameFixture&) = delete;
    GameFixture& operator=(const GameFixture&) = delete;

    // Writes data/<relative> (folders are made as needed).
    GameFixture& file(const std::string& relative, const std::string& content);
    // Removes data/<relative>.
    GameFixture& remove(const std::string& relative);
    // Copies the fixture folder tests/e2e/fixtures/<name>/ over data/.
    GameFixture& fixture(const std::string& name);
    // Replaces scripts/boot.lua with one that starts video, creates the game window and a renderer on SDL's
    // default driver, and hands it to the application.
    GameFixture& windowed();
    // Replaces scripts/boot.lua with a "nogui" one that keeps the application in `global` (a Lua name such
    // as "game_app" or "zari.app_for_setup"), for scripts that call the application's methods.
    GameFixture& keeping_app(const std::string& global);
    // Writes <save folder>/<relative>, the engine's save data for the default organisation and application.
    GameFixture& save_file(const std::string& relative, const std::string& content);

    RunResult run(const RunOptions& options = {}) const;
    RunResult run(std::vector<std::string> args) const;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path engine_path() const { return root_ / "game" / "tarnwick"; }
    std::filesystem::path data_dir() const { return root_ / "game" / "data"; }
    std::filesystem::path xdg_data_home() const { return root_ / "xdg"; }
    // The engine's save-data folder for an organisation and application (the defaults unless given).
    std::filesystem::path save_dir(const std::string& org = "my_company", const std::string& app = "my_new_app") const;

private:
    std::filesystem::path root_;
};

// Reads a whole file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// An RGBA image read from a PNG file (empty when it cannot be read).
struct Image {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgba;

    // "r,g,b,a" of one pixel, readable in test failures.
    std::string at(unsigned x, unsigned y) const;
};
Image read_png(const std::filesystem::path& path);

}  // namespace e2e
