// StartupTest.cpp: boot results, exit statuses, the two modes, conf.lua and script loading, Lua state set-up.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using e2e::GameFixture;
using e2e::RunResult;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

namespace {

// main.lua that shows which callbacks ran, and ends after a few frames.
const char* tracing_main = R"(
local frames = 0
function zari.splash() print("splash") end
function zari.load() print("load") end
function zari.draw() print("draw") end
function zari.update(dt)
    frames = frames + 1
    if frames == 3 then print("update x3") os.exit(0) end
end
function zari.quit() print("quit") end
)";

// One value returned by zari.boot. Either it becomes the exit status or it selects a mode.
// game_runs tells whether load and update should appear.
struct BootCase {
    const char* name;
    const char* boot_result;  // Lua expression returned by zari.boot
    int exit_status;
    const char* expected_output;  // a substring of standard output
    bool game_runs;               // load and update were reached
};

class BootResult : public testing::TestWithParam<BootCase> {};

// No case prints splash or draw. The nogui case never calls them, and every other case ends before
// any callback runs.
TEST_P(BootResult, SelectsExitStatusOrMode) {
    const BootCase& c = GetParam();
    GameFixture game;
    game.file("scripts/boot.lua", std::string("function zari.boot(app) return ") + c.boot_result + " end");
    game.file("scripts/main.lua", tracing_main);
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(c.exit_status)) << r.describe();
    EXPECT_THAT(r.out, HasSubstr(c.expected_output)) << r.describe();
    if (c.game_runs) {
        EXPECT_THAT(r.out, HasSubstr("load\nupdate x3"));
    } else {
        EXPECT_THAT(r.out, Not(HasSubstr("load")));
        EXPECT_THAT(r.out, Not(HasSubstr("update")));
        EXPECT_THAT(r.out, Not(HasSubstr("quit")));
    }
    EXPECT_THAT(r.out, Not(HasSubstr("splash")));
    EXPECT_THAT(r.out, Not(HasSubstr("draw")));
}

// Numbers and numeric strings become the exit status: '7' gives 7 and ' 12 ' gives 12. Fractions
// are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. -9999 first prints the version line. Only
// the exact string 'nogui' runs the game: 'NOGUI', 'nogui ', nil and a table all end in the fatal
// "didn't set renderer" report with 43.
INSTANTIATE_TEST_SUITE_P(
    Cases, BootResult,
    testing::Values(BootCase{"number", "3", 3, "", false}, BootCase{"numeric_string", "'7'", 7, "", false},
                    BootCase{"fraction", "2.9", 2, "", false}, BootCase{"negative_fraction", "-2.9", -2, "", false},
                    BootCase{"padded_numeric_string", "' 12 '", 12, "", false},
                    BootCase{"version", "-9999", -9999, "TARNWICK_ENGINE_VERSION 0.86 \n", false},
                    BootCase{"nogui", "'nogui'", 0, "update x3", true},
                    BootCase{"capitals", "'NOGUI'", 43, "Game boot didn't set renderer\n", false},
                    BootCase{"trailing_space", "'nogui '", 43, "Game boot didn't set renderer\n", false},
                    BootCase{"nil", "nil", 43, "Game boot didn't set renderer\n", false},
                    BootCase{"table", "{}", 43, "Game boot didn't set renderer\n", false}),
    [](const testing::TestParamInfo<BootCase>& p) { return std::string(p.param.name); });

// Without zari.boot the windowed mode is chosen, and it ends in the same fatal report as a
// non-'nogui' value.
TEST(Boot, MissingBootFunctionSelectsTheWindowedMode) {
    GameFixture game;
    game.file("scripts/boot.lua", "-- no zari.boot here\n");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(43)) << r.describe();
    EXPECT_EQ(r.out, "Game boot didn't set renderer\n");
}

TEST(Boot, CommandLineReachesScriptsAsArg) {
    GameFixture game;
    game.file("scripts/boot.lua", R"(
        function zari.boot(app)
            print(#arg, arg[1], arg[2], arg[0] == nil and "no program path" or "program path")
            return 0
        end)");
    RunResult r = game.run({"--level", "two words"});
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    // arg holds only the arguments after the program, so #arg is 2. "two words" stays one
    // argument, and arg[0] is still set.
    EXPECT_EQ(r.out, "2\t--level\ttwo words\tprogram path\n");
}

// One way for update to raise, the start of standard output it should produce, and whether a
// traceback follows.
struct CallbackErrorCase {
    const char* name;
    const char* raise;  // Lua statement raising the error inside update
    const char* starts_with;
    bool has_traceback;
};

class CallbackError : public testing::TestWithParam<CallbackErrorCase> {};

TEST_P(CallbackError, IsFatalWithMessageAndCallbackName) {
    const CallbackErrorCase& c = GetParam();
    GameFixture game;
    game.file("scripts/main.lua", std::string("function zari.update(dt)\n") + c.raise + "\nend\n");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(43)) << r.describe();
    EXPECT_THAT(r.out, testing::StartsWith(c.starts_with)) << r.describe();
    EXPECT_THAT(r.out, EndsWith(" in update()\n"));
    EXPECT_EQ(r.out.find("stack traceback:") != std::string::npos, c.has_traceback) << r.out;
}

// A string raised at level 0 gets no position but does get a traceback. A table without __tostring
// is reported as "(no error message)". With __tostring, its result is the message. Neither table
// case gets a traceback.
INSTANTIATE_TEST_SUITE_P(
    Cases, CallbackError,
    testing::Values(
        CallbackErrorCase{"string", "error('the dragon woke', 0)", "the dragon woke\nstack traceback:", true},
        CallbackErrorCase{"table", "error({})", "(no error message) in update()", false},
        CallbackErrorCase{"tostring", "error(setmetatable({}, {__tostring = function() return 'custom' end}))",
                          "custom in update()", false}),
    [](const testing::TestParamInfo<CallbackErrorCase>& p) { return std::string(p.param.name); });

TEST(CallbackError, MessageKeepsPositionPercentSignsAndTraceback) {
    GameFixture game;
    game.file("scripts/main.lua", "function zari.update(dt)\n  error('100%d of %s done')\nend\n");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(43)) << r.describe();
    std::string main_path = (game.data_dir() / "scripts/main.lua").string();
    EXPECT_THAT(r.out, testing::StartsWith(main_path + ":2: 100%d of %s done\nstack traceback:\n")) << r.out;
    EXPECT_THAT(r.out, EndsWith(" in update()\n"));
}

TEST(FatalReport, LongMessagesAreCutTo2046Characters) {
    GameFixture game;
    game.file("scripts/main.lua", "function zari.load() error(string.rep('x', 3000), 0) end\n");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(43)) << r.describe();
    ASSERT_FALSE(r.out.empty());
    // The 3000 characters are reduced to 2046, so standard output is 2047 bytes, nothing else
    // included.
    EXPECT_EQ(r.out.size(), 2046u + 1u);  // the cut message and its line break
    EXPECT_EQ(r.out.substr(0, 2000), std::string(2000, 'x'));
}

TEST(CallbackError, ErrorWhileLookingUpACallbackIsAFatalReport) {
    GameFixture game;
    game.file("scripts/main.lua", "setmetatable(zari, {__index = function(_, name) error('no ' .. name, 0) end})\n");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(43)) << r.describe();
    // The __index raises for any missing zari field. The first field looked up is load, which
    // main.lua never defines. That error escapes unprotected, giving the PANIC line and status 43.
    EXPECT_EQ(r.out, "PANIC: unprotected error in call to Lua API (no load)\n");
}

TEST(ScriptFiles, MissingConfIsFatalBeforeBootIsRead) {
    GameFixture game;
    game.remove("scripts/conf.lua");
    game.file("scripts/boot.lua", "print('boot was read')");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(43)) << r.describe();
    // Removing conf.lua ends the run before boot.lua is read, so "boot was read" never appears.
    EXPECT_EQ(r.out, "Failed to load conf.lua from " + (game.data_dir() / "scripts/conf.lua").string() + "\n");
}

TEST(ScriptFiles, ErrorsInScriptFilesAreFatalWithLuaMessage) {
    struct Case {
        const char* file;
        const char* content;
        const char* expected;
    };
    // Syntax errors (the first and third cases) show only the "Lua error: " prefix. Runtime errors
    // also carry their own message. Every case must name the failing file.
    const Case cases[] = {
        {"scripts/conf.lua", "this is not lua", "Lua error: "},
        {"scripts/conf.lua", "error('conf failed')", "conf failed"},
        {"scripts/boot.lua", "local x = ", "Lua error: "},
        {"scripts/main.lua", "error('main failed')", "main failed"},
    };
    // Each case uses a fresh game, so only one file is broken at a time.
    for (const Case& c : cases) {
        GameFixture game;
        game.file(c.file, c.content);
        RunResult r = game.run();
        EXPECT_TRUE(r.exited_with(43)) << c.file << "\n" << r.describe();
        EXPECT_THAT(r.out, testing::StartsWith("Lua error: ")) << c.file;
        EXPECT_THAT(r.out, HasSubstr(c.expected)) << c.file;
        EXPECT_THAT(r.out, HasSubstr(c.file)) << c.file;
    }
}

TEST(ScriptFiles, MissingMainIsFatalWithCannotOpen) {
    GameFixture game;
    game.remove("scripts/main.lua");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(43)) << r.describe();
    // A missing main.lua is reported through the Lua loader's "cannot open" message.
    EXPECT_THAT(r.out, testing::StartsWith("Lua error: cannot open "));
    EXPECT_THAT(r.out, HasSubstr("scripts/main.lua"));
}

TEST(ScriptFiles, SaveDataCopyOfBootTakesPrecedence) {
    GameFixture game;
    game.file("scripts/boot.lua", "function zari.boot() print('shipped boot') return 5 end");
    game.save_file("scripts/boot.lua", "function zari.boot() print('saved boot') return 6 end");
    RunResult r = game.run();
    // Both copies define zari.boot. Exit status 6 and the single "saved boot" line show the
    // save-data copy was loaded in place of the shipped one.
    EXPECT_TRUE(r.exited_with(6)) << r.describe();
    EXPECT_EQ(r.out, "saved boot\n");
}

TEST(LuaState, PackagePathsComeFromTheResourceFolderNotTheEnvironment) {
    GameFixture game;
    game.file("scripts/boot.lua", R"(
        print(package.path)
        print(package.cpath)
        function zari.boot() return 0 end)");
    e2e::RunOptions options;
    // These variables would normally set the paths at start-up. The expected output below shows
    // they are ignored.
    options.env = {{"LUA_PATH", "/elsewhere/?.lua"},
                   {"LUA_PATH_5_2", "/elsewhere52/?.lua"},
                   {"LUA_CPATH", "/elsewhere/?.so"}};
    RunResult r = game.run(options);
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    std::string data = game.data_dir().string() + "/";
    // package.path holds four patterns under the data folder: scripts and scripts/thirdparty, each
    // as ?.lua and ?/init.lua. package.cpath holds two under cmodules.
    EXPECT_EQ(r.out, data + "scripts/?.lua;" + data + "scripts/?/init.lua;" + data + "scripts/thirdparty/?.lua;" +
                         data + "scripts/thirdparty/?/init.lua;\n" + data + "cmodules/?.so;" + data +
                         "cmodules/?/loadall.so;\n");
}

TEST(LuaState, ModulesAreOpenAndRequireReturnsThem) {
    GameFixture game;
    game.file("scripts/helper.lua", "return { answer = 42 }");
    game.file("scripts/thirdparty/extra.lua", "return { name = 'extra' }");
    // socket.core, mime.core and lfs are already globals before any require, and require returns
    // those same tables. scripts/thirdparty is on the path, so require("extra") finds its module.
    game.file("scripts/boot.lua", R"(
        assert(type(_G["socket.core"]) == "table" and _G["socket.core"].gettime, "socket.core")
        assert(type(_G["mime.core"]) == "table" and _G["mime.core"].b64, "mime.core")
        assert(type(lfs) == "table" and lfs.currentdir, "lfs")
        assert(require("socket.core") == _G["socket.core"])
        assert(require("mime.core") == _G["mime.core"])
        assert(require("lfs") == lfs)
        assert(package.loaded["lfs"] == lfs)
        assert(require("helper").answer == 42)
        assert(require("extra").name == "extra")
        for _, name in ipairs{"string", "table", "math", "io", "os", "coroutine", "bit32", "debug", "package"} do
            assert(type(_G[name]) == "table", name)
        end
        print("modules ok")
        function zari.boot() return 0 end)");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, "modules ok\n");
}

TEST(LuaState, ZariExistsEvenWhenScriptsNeverDefineIt) {
    GameFixture game;
    // conf.lua runs before boot.lua, so it sees the engine-made zari table:
    // LUA_FUNCTION_NOT_CALLED is -12345 and platform is "Linux".
    game.file("scripts/conf.lua", "print(type(zari), zari.LUA_FUNCTION_NOT_CALLED, zari.platform)");
    // Clearing zari does not crash the engine. It only leaves no boot function.
    game.file("scripts/boot.lua", "zari = nil");
    RunResult r = game.run();
    // No boot function: the windowed mode is chosen, and no renderer was set.
    EXPECT_TRUE(r.exited_with(43)) << r.describe();
    EXPECT_EQ(r.out, "table\t-12345\tLinux\nGame boot didn't set renderer\n");
}

}  // namespace
