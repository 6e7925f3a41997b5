// ScriptSurfaceTest.cpp: every name the engine registers for scripts, in each kind of Lua state,
// against the checked-in list tests/script_api/surface.txt. A name added, removed or renamed without
// the list fails here; tools/update_script_surface.sh writes the list anew from the engine.
#include "app/game/GameApplication.h"
#include "script_api/ScriptApi.h"
#include "script_api/ScriptSurface.h"
#include "script_api/binding/Binding.h"
#include "unit/support/InProcessGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The list's path is TW_SOURCE_DIR joined with its relative path, so the same file is read for the
// comparison and overwritten when TW_UPDATE_SCRIPT_SURFACE is set.
const std::string list_path = std::string(TW_SOURCE_DIR) + "/tests/script_api/surface.txt";

// The header is written above the lines, but lines_of drops every line that starts with '#', so
// editing the header never changes what the comparison sees.
const char* list_header =
    "# Every name the engine registers for scripts: its kind, its name, and the kinds of Lua state\n"
    "# that have it (window: the main state of a game with a window; nogui: the main state of a game\n"
    "# without one; thread: a state prepared for a Lua thread).\n"
    "# Whoever adds, removes or renames a script name updates this list in the same commit:\n"
    "#   tools/update_script_surface.sh\n";

// The list as the engine makes it: one line per name, "kind name" padded, then its states.
std::string current_list() {
    // The script's update quits the main loop on its first call, so game.run returns once load has
    // run and the application's main state has been prepared the way a running game prepares it.
    test_support::InProcessGame game(
        "function zari.load(app) the_app = app end\n"
        "function zari.update() the_app:quit_main_loop() end\n");
    GameApplication app{engine_script_setup()};
    EXPECT_EQ(game.run(app), 0);

    // Keyed by the whole "kind name" text, so a name found in several states gathers all of them
    // on one line; with the passes below in order, a name present everywhere reads "nogui thread
    // window".
    std::map<std::string, std::string> states;  // "kind name" -> its states
    auto add = [&](lua_State* L, const char* state) {
        for (const std::string& line : script_surface(L)) {
            // The first state is written bare and each later one after a single space.
            states[line] += states[line].empty() ? state : std::string(" ") + state;
        }
    };
    LuaMain thread_state;
    // A separate LuaMain prepared by the application supplies the names a Lua thread's state gets.
    app.setup_tw_lua_state(&thread_state);
    lua_State* main = app.lua_main().get_lua_state();
    add(main, "nogui");
    add(thread_state.get_lua_state(), "thread");
    // The window pass reads the same main state after the nogui pass, so it must come last: if the
    // two passes were swapped, windowed names would also be listed under nogui.
    set_up_ui_tw_libraries(&app.lua_main(), &app);
    add(main, "window");

    std::vector<std::string> lines;
    // Pads "kind name" to column 64; a 20-character name gets 44 spaces, while one of 64
    // characters or more gets a single space so the states stay separate.
    for (const auto& [line, where] : states) lines.push_back(line + std::string(line.size() < 64 ? 64 - line.size() : 1, ' ') + where);
    bind::sort_by_name(lines);
    std::string text = list_header;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

TEST(ScriptSurface, EngineRegistersExactlyTheListedNames) {
    const std::string current = current_list();
    // With the variable set, the run writes the list and skips, so nothing is compared in that
    // run.
    if (std::getenv("TW_UPDATE_SCRIPT_SURFACE") != nullptr) {
        std::ofstream(list_path) << current;
        GTEST_SKIP() << "wrote " << list_path;
    }
    std::ifstream file(list_path);
    ASSERT_TRUE(file) << "missing " << list_path << " (tools/update_script_surface.sh writes it)";
    std::stringstream listed;
    listed << file.rdbuf();

    const std::vector<std::string> expected = lines_of(listed.str());
    const std::vector<std::string> actual = lines_of(current);
    std::string differences;
    // Lines are compared whole, so a name whose states changed shows up twice: once as listed and
    // not registered, once as registered and not listed.
    for (const std::string& line : expected) {
        if (std::find(actual.begin(), actual.end(), line) == actual.end()) differences += "  listed, not registered: " + line + "\n";
    }
    for (const std::string& line : actual) {
        if (std::find(expected.begin(), expected.end(), line) == expected.end()) differences += "  registered, not listed: " + line + "\n";
    }
    EXPECT_EQ(differences, "") << "update the list with tools/update_script_surface.sh";
}

TEST(ScriptSurface, WindowedNamesAreMissingWithoutWindowAndMainNamesInThreads) {
    const std::vector<std::string> lines = lines_of(current_list());
    auto states_of = [&](const std::string& kind_and_name) -> std::string {
        for (const std::string& line : lines) {
            // rfind at position 0 is a starts-with test, and the trailing space stops a name from
            // matching a longer name that begins with it; the result is the text from the first
            // non-space after the name, which is the states column.
            if (line.rfind(kind_and_name + " ", 0) == 0) return line.substr(line.find_first_not_of(' ', kind_and_name.size()));
        }
        return "(missing)";
    };
    EXPECT_EQ(states_of("class zari_cpp.MyGraphics"), "window");
    EXPECT_EQ(states_of("constant zari.app"), "window");
    EXPECT_EQ(states_of("constant zari.debug"), "window");
    EXPECT_EQ(states_of("function zari_cpp.SDL_JoystickOpen"), "window");
    EXPECT_EQ(states_of("class zari_cpp.RendererInfo"), "window");
    EXPECT_EQ(states_of("method zari_cpp.LuaMain.open_console"), "nogui window");
    EXPECT_EQ(states_of("function zari_cpp.SDL_GetTicks"), "nogui thread window");
}

}  // namespace
