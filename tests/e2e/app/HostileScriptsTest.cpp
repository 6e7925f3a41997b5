// HostileScriptsTest.cpp: games whose scripts try to make the engine use an object after it is gone
// (tests/e2e/fixtures/hostile/). Each ends in a Lua error or a clean exit; under the sanitizer build
// no run may print a sanitizer report.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using e2e::GameFixture;
using e2e::RunResult;
using testing::HasSubstr;
using testing::Not;

namespace {

// One fixture game. exit_status 43 is the fatal-report status and 0 is a clean exit. An empty out
// matches any output, because every string contains the empty string.
struct HostileGame {
    const char* fixture;  // folder under tests/e2e/fixtures/hostile/
    bool window;
    int exit_status;
    const char* out;  // a part of standard output
};

// Lets gtest print a parameter by its fixture folder name.
std::ostream& operator<<(std::ostream& out, const HostileGame& c) { return out << c.fixture; }

class HostileScripts : public testing::TestWithParam<HostileGame> {};

TEST_P(HostileScripts, EndInALuaErrorOrACleanExit) {
    const HostileGame& c = GetParam();
    GameFixture game;
    if (c.window) {
        game.windowed();
    }
    game.fixture(std::string("hostile/") + c.fixture);
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(c.exit_status)) << r.describe();
    EXPECT_THAT(r.out, HasSubstr(c.out)) << r.describe();
    // These are looked for only in standard error. In a build without sanitizers none can appear,
    // so the loop passes.
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:"}) {
        EXPECT_THAT(r.err, Not(HasSubstr(report))) << r.describe();
    }
}

// Each resurrected-object case expects the engine to raise a Lua error naming a destroyed object
// rather than touch it.
const HostileGame hostile_games[] = {
    {"cell_list_resurrected", true, 43,
     "bad argument #1 to 'MazeDrawListElement' (MazeDrawList expected, got a destroyed object)"},
    {"mobs_list_resurrected", true, 43,
     "calling 'render_simple' on bad self (DrawList expected, got a destroyed object)"},
    {"console_resurrected", false, 43,
     "calling 'process_line' on bad self (LuaCommandLineInterpreter expected, got a destroyed object)"},
    {"element_made_at_close", true, 0, ""},
    {"thread_made_at_close", false, 0, ""},
    {"thread_on_main_state", false, 43,
     "bad argument #1 to 'LuaThread' (a LuaThread cannot run in the Lua state that starts it)"},
    {"second_thread_on_busy_host", false, 43,
     "bad argument #1 to 'LuaThread' (LuaMain is in use by another thread)"},
    {"bind_names_finalizes", false, 43, "attempt to use running sqlite virtual machine"},
    {"nrows_closes_database", false, 43, "attempt to close sqlite database while it runs a statement"},
    {"queue_outlives_creator", false, 0, "worker read\t1\nreader timed out\t1\n"},
    {"handover_on_own_state", false, 43,
     "bad argument #3 to 'run_zari_function_if_exists' (no values can be staged on the calling Lua state: "
     "0 arguments expected, got 3)"},
};

// The fixture folder becomes the test name, so every folder name here must be unique and a valid
// gtest name.
INSTANTIATE_TEST_SUITE_P(Fixtures, HostileScripts, testing::ValuesIn(hostile_games),
                         [](const auto& test) { return std::string(test.param.fixture); });

}  // namespace
