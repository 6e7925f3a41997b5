// ConsoleTest.cpp: the developer console as a developer at the terminal sees it: lines typed on
// standard input run in the game's main state, one per frame, with prompts, results and errors.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using e2e::GameFixture;
using e2e::RunResult;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

constexpr const char* banner = "Lua 5.2.4  Copyright (C) 1994-2015 Lua.org, PUC-Rio\n";
constexpr const char* end_of_input = "EOF error in stdin\nAborting stdin reading\nstdin_thread() finished\n";

// A game that opens the console when it loads and counts its frames in the global `frame`.
constexpr const char* console_game = R"(
frame = 0
function zari.load() zari.lua_main:open_console() end
function zari.update() frame = frame + 1 end
)";

// Types the lines into a running game; standard input stays open, so the reader never ends and the
// last line has to end the game.
RunResult type_into_console(const std::string& lines, const char* main_lua = console_game) {
    GameFixture game;
    game.file("scripts/main.lua", main_lua);
    e2e::RunOptions options;
    options.stdin_text = lines;
    options.keep_stdin_open = true;
    options.time_limit = std::chrono::seconds(20);
    return game.run(options);
}

TEST(Console, RunsStatementsWithPromptsResultsAndContinuations) {
    RunResult r = type_into_console(
        "=1+2\n"
        "for i=1,2 do\n"
        "print(i) end\n"
        "_PROMPT = 'lua$ '\n"
        "x = 5\n"
        "_PROMPT = {}\n"          // no string form: the standard prompt again
        "_PROMPT2 = 7\n"          // a number has one
        "if x then\n"
        "=x end\n"                // no "=" shortcut on a continuation line: a syntax error
        "=x, nil, 'a'\n"
        "\n"                      // an empty line runs as an empty chunk
        "os.exit(0)\n");
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, std::string(banner) +
                         "> 3\n"
                         "> >> 1\n2\n"
                         "> lua$ lua$ > > 7> "
                         "5\tnil\ta\n"
                         "> > ")
        << r.describe();
    EXPECT_THAT(r.err, StartsWith("stdin:2: unexpected symbol near '='\n")) << r.describe();
}

TEST(Console, ErrorsGoToStandardErrorAndTheConsoleGoesOn) {
    struct Case {
        const char* line;
        const char* error;  // the start of what standard error shows for it
    };
    const Case cases[] = {
        {"1+2", "stdin:1: unexpected symbol near '1'\n"},
        {"error('boom')", "stdin:1: boom\nstack traceback:\n"},
        {"error(setmetatable({}, {__tostring = function() return 'told' end}))", "told\n"},
        {"error({})", "(no error message)\n"},
        {"setmetatable({}, {__gc = function() error('in finalizer') end}) error('x')",
         "stdin:1: x\nstack traceback:\n"},
        // Results that leave less room on the stack than print needs (Lua's limit is a million slots).
        {"=table.unpack({}, 1, 999982)", "too many results to print\n"},
    };
    std::string lines;
    for (const Case& c : cases) {
        lines += std::string(c.line) + "\nprint('after')\n";
    }
    RunResult r = type_into_console(lines + "error(nil)\nos.exit(0)\n");
    ASSERT_TRUE(r.exited_with(0)) << r.describe();

    std::string expected_out = banner;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        expected_out += "> > after\n";
    }
    EXPECT_EQ(r.out, expected_out + "> > ") << r.describe();  // error(nil) writes nothing
    std::size_t at = 0;
    for (const Case& c : cases) {
        at = r.err.find(c.error, at);
        ASSERT_NE(at, std::string::npos) << c.line << "\n" << r.describe();
    }
    EXPECT_THAT(r.err, HasSubstr("error in __gc metamethod (stdin:1: in finalizer)\n")) << r.describe();
}

TEST(Console, AFailingPrintIsReported) {
    RunResult r = type_into_console(
        "print = function() error('no printing', 0) end\n"
        "=1\n"
        "print = function() error({}) end\n"
        "=2\n"
        "setmetatable(_G, {__index = function(_, name) error('undeclared ' .. name, 0) end})\n"
        "print = nil\n"  // and a strict globals table: neither the prompt nor print can be read
        "=3\n"
        "os.exit(0)\n");
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.err,
              "error calling 'print' (no printing)\n"
              "error calling 'print' ((error object is not a string))\n"
              "error calling 'print' (undeclared print)\n")
        << r.describe();
    EXPECT_EQ(r.out, std::string(banner) + "> > > > > > > > ") << r.describe();
}

TEST(Console, TwoLinesQueuedBeforeAFrameRunInTwoFrames) {
    // All lines are in the pipe when the game starts, and load waits for the reader to queue them.
    RunResult r = type_into_console("first = frame\nsecond = frame\n=second - first\nos.exit(0)\n", R"(
        frame = 0
        function zari.load() zari.lua_main:open_console() zari_cpp.SDL_Delay(200) end
        function zari.update() frame = frame + 1 end
    )");
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_THAT(r.out, HasSubstr("> > > 1\n> ")) << r.describe();
}

TEST(Console, TheInterpreterOfAScriptsLuaMainRunsInThatStateAndKeepsItAlive) {
    GameFixture game;
    game.file("scripts/main.lua", R"(
        function zari.load()
            local cli = zari_cpp.LuaMain():get_CLI()
            collectgarbage() collectgarbage()  -- only the interpreter's userdata holds that LuaMain now
            cli:process_line("x = 6 * 7")
            cli:process_line("=x")              -- a bare state: it has no print
            cli:print_prompt()
            print("|", x)
            os.exit(0)
        end
    )");
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, "> |\tnil\n") << r.describe();
    EXPECT_EQ(r.err, "error calling 'print' (attempt to call a nil value)\n") << r.describe();
}

TEST(Console, OnlyOneConsoleReadsStandardInput) {
    GameFixture game;
    game.file("scripts/main.lua", R"(
        function zari.load()
            other = zari_cpp.LuaMain()
            other:open_console()           -- this one reads standard input from now on
            zari.lua_main:open_console()   -- a second reader would split the lines with the first
            os.exit(0)
        end
    )");
    e2e::RunOptions options;
    options.keep_stdin_open = true;
    RunResult r = game.run(options);
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, std::string(banner) + "> \nStandard input is already read by another console\n" + banner + "> ")
        << r.describe();
}

TEST(Console, EndOfInputIsReportedOnceAndTheGameGoesOn) {
    GameFixture game;
    game.keeping_app("game_app");
    game.file("scripts/main.lua", R"(
        frame = 0
        function zari.load()
            zari.lua_main:open_console()
            zari.lua_main:open_console()  -- banner and prompt again, no second reader
        end
        function zari.update()
            frame = frame + 1
            if frame == 50 then print("frame 50") game_app:quit_main_loop() end
        end
        function zari.quit() print("quit") end
    )");
    e2e::RunOptions options;
    options.stdin_text = "=6*7\n";
    RunResult r = game.run(options);
    ASSERT_TRUE(r.exited_with(0)) << r.describe();

    // The reader's report lands wherever the reader thread got to; the rest is the console's order.
    std::string out = r.out;
    std::size_t report = out.find(end_of_input);
    ASSERT_NE(report, std::string::npos) << r.describe();
    out.erase(report, std::string(end_of_input).size());
    EXPECT_EQ(out.find(end_of_input), std::string::npos) << "a second reader reported:\n" << r.describe();
    EXPECT_EQ(out, std::string(banner) + "> " + banner + "> 42\n> frame 50\nquit\n") << r.describe();
    EXPECT_EQ(r.err, "");
}

}  // namespace
