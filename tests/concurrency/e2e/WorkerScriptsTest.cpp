// WorkerScriptsTest.cpp: workers driven by a game's own scripts in the built engine: results coming
// back, an error in a worker raised by receive while the game goes on, a worker still running at quit
// stopped and joined, and the mistakes start_worker reports.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using e2e::GameFixture;
using e2e::RunResult;
using testing::HasSubstr;

namespace {

// Three entry points for the workers below. doubler first sends "ready", the settings name and the
// length of settings.list. It then multiplies each message by settings.factor until it reads
// zari.WORKER_STOP, and returns how many it handled. failing sends one message, then indexes a nil
// local so that it raises. waiter reads a single message and prints whether it was the stop
// message. failing is a global rather than a zari field, so the lookup also finds globals.
const char* worker_script = R"(
-- Doubles every number it receives until asked to stop; returns how many it doubled.
function zari.doubler(inbox, outbox, settings)
    outbox:send("ready " .. settings.name .. " " .. #settings.list)
    local count = 0
    while true do
        local message = inbox:read()
        if message == zari.WORKER_STOP then return count end
        outbox:send(message * settings.factor)
        count = count + 1
    end
end

function failing(inbox, outbox)  -- a global function serves too
    outbox:send("about to fail")
    local nothing
    return nothing.field
end

function zari.waiter(inbox, outbox)
    local message = inbox:read()
    print("worker saw", message == zari.WORKER_STOP and "the stop message" or message)
end
)";

// Runs a game with the worker scripts (and a broken one) and this main.lua; APP is the application.
RunResult run_game(const std::string& main_script) {
    GameFixture game;
    game.keeping_app("APP");
    game.file("scripts/worker.lua", worker_script);
    // The source has an unclosed parameter list, so loading it is a syntax error; only the
    // mistakes test starts a worker from it.
    game.file("scripts/broken.lua", "function zari.f( end");
    game.file("scripts/main.lua", main_script);
    return game.run();
}

// A main.lua whose first update runs the body and ends the game.
std::string first_update(const std::string& body) {
    return "function zari.update()" + body + "\nAPP:quit_main_loop()\nend\n";
}

TEST(WorkerScripts, ResultsComeBackInOrderThenTheReturnValue) {
    // Trace: the first receive gets "ready twice 3" (name "twice", #list 3). 10, 20 and 30 come
    // back doubled as 20, 40 and 60. With nothing queued, receive(0) gives nil and "timeout".
    // After stop, receive gives doubler's return value 3. Once that value is taken, receive(0)
    // gives nil and "finished".
    RunResult r = run_game(first_update(R"(
        local worker = zari_cpp.start_worker("scripts/worker.lua", "doubler", {name = "twice", factor = 2, list = {1, 2, 3}})
        print(worker:receive())
        for i = 1, 3 do worker:send(i * 10) end
        print(worker:receive(), worker:receive(5), worker:receive(5))
        print(worker:receive(0))
        worker:stop()
        print(worker:receive(), worker:receive(0))
        worker:stop()  -- stopping twice is harmless)"));
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out,
              "ready twice 3\n"
              "20\t40\t60\n"
              "nil\ttimeout\n"
              "3\tnil\tfinished\n");
}

TEST(WorkerScripts, AnErrorInAWorkerIsRaisedByReceiveAndTheGameGoesOn) {
    // On frame 1, the first receive gets the message sent before the failure. The second receive
    // raises inside pcall. Its message carries the caller's main.lua position, the worker's own
    // error position and a traceback. After that the worker reports nil and "finished". Frame 2
    // shows the failed worker did not end the game.
    RunResult r = run_game(R"(
        local worker, frame = nil, 0
        function zari.update()
            frame = frame + 1
            if frame == 1 then
                worker = zari_cpp.start_worker("scripts/worker.lua", "failing")
                print(worker:receive())
                local ok, message = pcall(function() return worker:receive() end)
                print(ok, message:match("main%.lua:%d+: worker failing failed: ") ~= nil,
                      message:match("scripts/worker.lua:%d+: attempt to index local 'nothing'") ~= nil,
                      message:match("stack traceback:") ~= nil)
                print(worker:receive())
            elseif frame == 2 then
                print("the game goes on")
                APP:quit_main_loop()
            end
        end
    )");
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out,
              "about to fail\n"
              "false\ttrue\ttrue\ttrue\n"
              "nil\tfinished\n"
              "the game goes on\n");
}

TEST(WorkerScripts, AWorkerStillRunningAtQuitIsStoppedAndJoined) {
    // Neither worker is stopped by the script. "quit" is printed before waiter's line, so
    // zari.quit runs before the engine sends each running worker the stop message and waits for
    // it. Exit status 0 shows that doubler, blocked on its read, was released too.
    RunResult r = run_game(R"(
        function zari.update()
            waiting = zari_cpp.start_worker("scripts/worker.lua", "waiter")
            forgotten = zari_cpp.start_worker("scripts/worker.lua", "doubler", {name = "x", factor = 1, list = {}})
            APP:quit_main_loop()
        end
        function zari.quit() print("quit") end
    )");
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, "quit\nworker saw\tthe stop message\n");
}

TEST(WorkerScripts, StartWorkerReportsItsMistakesAsErrors) {
    RunResult r = run_game(first_update(R"(
            local looped = {}
            looped.self = looped
            for _, call in ipairs({
                function() zari_cpp.start_worker("scripts/missing.lua", "f") end,
                function() zari_cpp.start_worker("scripts/broken.lua", "f") end,
                function() zari_cpp.start_worker("scripts/worker.lua", "no_such_function") end,
                function() zari_cpp.start_worker("scripts/worker.lua", "doubler", looped) end,
                function() zari_cpp.start_worker("scripts/worker.lua") end,
                function() zari_cpp.start_worker("scripts/worker.lua", "waiter"):send(looped) end,
                function() zari_cpp.start_worker("scripts/worker.lua", "waiter"):receive("soon") end,
            }) do
                local ok, message = pcall(call)
                print(ok, message:gsub("\n.*", ""):match("scripts/main%.lua:.*"))
            end)"));
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_THAT(r.out, HasSubstr("false\tscripts/main.lua:5: cannot run scripts/missing.lua: cannot open "));
    EXPECT_THAT(r.out, HasSubstr("false\tscripts/main.lua:6: cannot run scripts/broken.lua: "));
    EXPECT_THAT(r.out, HasSubstr("false\tscripts/main.lua:7: scripts/worker.lua has no function no_such_function "
                                 "(in zari or as a global)\n"));
    // Only the position is checked for a settings table that contains itself.
    EXPECT_THAT(r.out, HasSubstr("false\tscripts/main.lua:8: "));
    EXPECT_THAT(r.out, HasSubstr("false\tscripts/main.lua:9: bad argument #2 to 'start_worker' (string expected, "
                                 "got no value)\n"));
    EXPECT_THAT(r.out, HasSubstr("false\tscripts/main.lua:10: cannot send a table that contains itself\n"));
    EXPECT_THAT(r.out, HasSubstr("false\tscripts/main.lua:11: bad argument #1 to 'receive' (number expected, got "
                                 "string)\n"));
}

}  // namespace
