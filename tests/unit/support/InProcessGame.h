// InProcessGame.h: a temporary game folder for running a GameApplication inside the test process:
// an empty conf.lua, a "nogui" boot.lua, the given main.lua; save data inside the folder.
#pragma once

#include "app/game/GameApplication.h"
#include "script_api/ScriptApi.h"
#include "services/Paths.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

class InProcessGame {
public:
    explicit InProcessGame(const std::string& main_lua) {
        write("data/scripts/conf.lua", "");
        write("data/scripts/boot.lua", "function zari.boot() return 'nogui' end");
        write("data/scripts/main.lua", main_lua);
        setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
        SaveDataPath::reset_settings_for_tests();
        AppResourcePath::override(root_.string() + "/");
        EXPECT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    }
    ~InProcessGame() {
        SDL_Quit();
        AppResourcePath::override("");
        SaveDataPath::reset_settings_for_tests();
        std::filesystem::remove_all(root_);
    }
    InProcessGame(const InProcessGame&) = delete;
    InProcessGame& operator=(const InProcessGame&) = delete;

    // Runs the game to its end; returns run's result. The command line outlives the run, as in main().
    int run(GameApplication& app) { return app.run(1, argv_); }

private:
    void write(const std::string& relative, const std::string& content) {
        std::filesystem::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative) << content;
    }
    char program_[9] = "tarnwick";
    char* argv_[2] = {program_, nullptr};
    std::filesystem::path root_ =
        std::filesystem::temp_directory_path() / ("tw-game-" + std::to_string(::getpid()));
};

// The strings of the global array `name` of a Lua state.
inline std::vector<std::string> global_strings(lua_State* L, const char* name) {
    std::vector<std::string> values;
    lua_getglobal(L, name);
    for (int i = 1; lua_istable(L, -1); ++i) {
        lua_rawgeti(L, -1, i);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        const char* text = lua_tostring(L, -1);
        values.emplace_back(text != nullptr ? text : "(not a string)");
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return values;
}

}  // namespace test_support
