// LuaThreadScriptsTest.cpp: Lua threads and queues driven by a game's own scripts in the built engine,
// including the misuses that end the program.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using e2e::GameFixture;
using e2e::RunResult;
using testing::EndsWith;
using testing::HasSubstr;

namespace {

// Functions that the thread states offer, and a helper in the main state that makes one.
const char* worker_script = R"(
function zari.seven() return 7 end
function zari.nothing() end
function zari.text() return "abc" end
function zari.fraction() return 2.9 end
function zari.init(q) Q = q end
function zari.report() Q:send({done = true, list = {1, 2, 3}}) return 1 end
function zari.sleeper() Q:read() return 0 end
function zari.broken() error("worker failed") end
)";

// thread_state makes a fresh LuaMain, prepared by APP and loaded with worker.lua. Given a queue,
// it pushes it and calls zari.init with that one argument, so the state's Q is set before any
// thread runs there.
const char* main_prelude = R"(
function thread_state(queue)
    local state = zari_cpp.LuaMain()
    APP:setup_tw_lua_state(state)
    zari_cpp.load_main_file(state, "scripts/worker.lua")
    if queue then
        zari_cpp.LuaMain_push_queue(state, queue)
        zari_cpp.run_zari_function_if_exists(state, "init", 1, 0)
    end
    return state
end
)";

// Runs a game whose zari.load is main_body.
RunResult run_game(const std::string& main_body) {
    GameFixture game;
    game.keeping_app("APP");  // main.lua prepares thread states with it
    game.file("scripts/worker.lua", worker_script);
    // The prelude comes first in main.lua, so thread_state exists when zari.load runs.
    game.file("scripts/main.lua", std::string(main_prelude) + "function zari.load()\n" + main_body + "\nend\n");
    return game.run();
}

TEST(LuaThreadScripts, ExitStatusIsTheFunctionsResultAsAnInteger) {
    // Each thread gets its own state. 7 stays 7, no result and a string give 0, and 2.9 truncates
    // to 2, hence "7 0 0 2". os.exit(0) ends the game so that its exit code and output can be
    // checked.
    RunResult r = run_game(R"(
        local results = {}
        for _, name in ipairs({"seven", "nothing", "text", "fraction"}) do
            local state = thread_state()
            local thread = zari_cpp.LuaThread(state, name, name)
            results[#results + 1] = thread:WaitThread()
        end
        print(table.concat(results, " "))
        os.exit(0))");
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, "7 0 0 2\n");
}

TEST(LuaThreadScripts, RunningUntilTheFunctionReturnsThenWaitable) {
    // sleeper blocks in Q:read until wake up is sent, so the first IsRunning is reliably true. The
    // reporter's message is read first, then IsRunning is polled until it is false. Its nil name
    // reads back as nil, and WaitThread yields report's 1. print separates values with tabs, hence
    // the \t in the expected text.
    RunResult r = run_game(R"(
        local q = zari_cpp.LuaStateQueue("to thread")
        local sleepy = zari_cpp.LuaThread(thread_state(q), "sleeper", "sleepy")
        print("blocked thread running", sleepy:IsRunning(), sleepy:GetThreadName())
        q:send("wake up")
        print("woken thread ends with", sleepy:WaitThread())

        local back = zari_cpp.LuaStateQueue("from thread")
        local reporter = zari_cpp.LuaThread(thread_state(back), "report", nil)
        local message = back:read()
        while reporter:IsRunning() do zari_cpp.SDL_Delay(1) end
        print("returned", message.done, #message.list, "running", reporter:IsRunning(),
              "name", reporter:GetThreadName(), "id differs", reporter:GetThreadID() ~= zari_cpp.GetCurrentThreadID())
        print("waited", reporter:WaitThread(), "running", reporter:IsRunning())
        os.exit(0))");
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out,
              "blocked thread running\ttrue\tsleepy\n"
              "woken thread ends with\t0\n"
              "returned\ttrue\t3\trunning\tfalse\tname\tnil\tid differs\ttrue\n"
              "waited\t1\trunning\tfalse\n");
}

struct FatalCase {
    const char* name;
    const char* body;
    const char* message;  // the whole report on standard output
};

std::ostream& operator<<(std::ostream& out, const FatalCase& c) { return out << c.name; }

class LuaThreadMisuse : public testing::TestWithParam<FatalCase> {};

TEST_P(LuaThreadMisuse, EndsTheProgramWithItsReport) {
    RunResult r = run_game(GetParam().body);
    // Misuse ends the program with exit status 43, and its report is the last line of standard
    // output.
    EXPECT_TRUE(r.exited_with(43)) << r.describe();
    EXPECT_THAT(r.out, EndsWith(std::string(GetParam().message) + "\n")) << r.describe();
}

// After WaitThread, the thread can no longer be waited on, named or identified; the GetthreadName
// spelling is matched as written. In CollectedWhileRunning the LuaThread is kept nowhere, and
// sleeper waits on a queue that never receives, so collection meets a running thread; the % in its
// name must appear unchanged in the report. ErrorInsideTheThread only needs the output to end with
// in broken().
const FatalCase fatal_cases[] = {
    {"WaitThreadTwice", "local t = zari_cpp.LuaThread(thread_state(), 'seven', 'twice') t:WaitThread() t:WaitThread()",
     "thread invalid in WaitThread"},
    {"GetThreadIDAfterWait", "local t = zari_cpp.LuaThread(thread_state(), 'seven', 'x') t:WaitThread() t:GetThreadID()",
     "thread invalid in GetThreadID"},
    {"GetThreadNameAfterWait",
     "local t = zari_cpp.LuaThread(thread_state(), 'seven', 'x') t:WaitThread() t:GetThreadName()",
     "thread invalid in GetthreadName"},
    {"CollectedWhileRunning",
     "local q = zari_cpp.LuaStateQueue('never') local state = thread_state(q) "
     "zari_cpp.LuaThread(state, 'sleeper', 'sleepy 50%s') collectgarbage() collectgarbage()",
     "Trying to destroy thread still running - sleepy 50%s"},
    {"ErrorInsideTheThread", "zari_cpp.LuaThread(thread_state(), 'broken', 'broken'):WaitThread()",
     "in broken()"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LuaThreadMisuse, testing::ValuesIn(fatal_cases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(LuaThreadScripts, NilHostNilOrMissingFunctionIsALuaErrorAndStartsNothing) {
    // Each call goes through pcall, so the refusals are Lua errors the game survives. A missing
    // function is caught when the thread is made, and the error message names
    // zari.no_such_function.
    RunResult r = run_game(R"(
        print(pcall(zari_cpp.LuaThread, nil, "seven", "t"))
        local ok, message = pcall(zari_cpp.LuaThread, thread_state(), nil, "t")
        print(ok, message:match("bad argument #2.*string expected, got nil") ~= nil)
        print(pcall(zari_cpp.LuaThread, thread_state(), "no_such_function", "lost"))
        os.exit(0))");
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out,
              "false\tLuaThread needs a LuaMain to run in\nfalse\ttrue\n"
              "false\tLuaThread cannot start: the LuaMain has no function zari.no_such_function\n");
}

TEST(LuaQueueScripts, CarriesValuesBetweenStatesAndRefusesCycles) {
    // read_timeout(0) on the empty queue gives nil. send(1, 2) delivers only 2 and send() delivers
    // nil, as the second output line shows. In the table, the queue userdata at index 1 is
    // dropped, the zero byte survives and key 2.7 becomes 2. The refused cycle leaves the queue
    // empty, and the match strips the main.lua:line prefix from the error.
    RunResult r = run_game(R"(
        local q = zari_cpp.LuaStateQueue("values")
        print(q:get_identifier(), q:is_empty(), q:read_timeout(0))
        q:send(1, 2)
        q:send()
        q:send({q, n = 1, s = "a\0b", [2.7] = true})
        print(q:is_empty(), q:read(), q:read())
        local m = q:read()
        print(m[1], m.n, m.s == "a\0b", m[2])
        local cyclic = {} cyclic.again = {cyclic}
        local ok, message = pcall(function() q:send(cyclic) end)
        print(ok, message:match("main.lua:%d+: (.*)$"), q:is_empty())
        os.exit(0))");
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out,
              "values\ttrue\tnil\n"
              "false\t2\tnil\n"
              "nil\t1\ttrue\ttrue\n"
              "false\tcannot send a table that contains itself\ttrue\n");
}

}  // namespace
