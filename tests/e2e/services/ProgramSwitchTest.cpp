// ProgramSwitchTest.cpp: a game replaces the engine by another program with switch_to_program, or
// goes on running when the system refuses the program.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using e2e::GameFixture;
using e2e::RunResult;
using testing::HasSubstr;
using testing::Not;

namespace {

// main.lua: calls switch_to_program with the given Lua arguments in load, then runs three frames.
std::string switching_main(const std::string& arguments) {
    return R"(
function zari.load()
    local result, message = zari_cpp.switch_to_program()" + arguments + R"()
    print('switch gave', tostring(result), message)
end
local frames = 0
function zari.update()
    frames = frames + 1
    if frames == 3 then print('still running') os.exit(0) end
end
)";
}

TEST(GameProgramSwitch, AMissingProgramLeavesTheGameRunning) {
    GameFixture game;
    game.file("scripts/main.lua", switching_main("'/nonexistent/program', '-a'"));
    const RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_THAT(r.out, HasSubstr("switch gave\tnil\tFailed to switch\nstill running\n")) << r.describe();
    EXPECT_THAT(r.err, HasSubstr("Execv error: No such file or directory\n")) << r.describe();
}

TEST(GameProgramSwitch, TheProgramTakesOverTheProcessWithTheGivenArguments) {
    GameFixture game;
    const std::filesystem::path program = game.root() / "print_args.sh";
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '[%s]' \"$a\"; done\nexit 5\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    game.file("scripts/main.lua", switching_main("'" + program.string() + "', '-a', 'b'"));
    const RunResult r = game.run();
    // The program's exit status is the process's: the engine ran nothing more, not even quit.
    EXPECT_TRUE(r.exited_with(5)) << r.describe();
    EXPECT_THAT(r.out, HasSubstr("[" + program.string() + "][-a][b]")) << r.describe();
    EXPECT_THAT(r.out, Not(HasSubstr("switch gave"))) << r.describe();
    EXPECT_THAT(r.out, Not(HasSubstr("still running"))) << r.describe();
}

}  // namespace
