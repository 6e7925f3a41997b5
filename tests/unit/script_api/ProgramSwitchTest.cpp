// ProgramSwitchTest.cpp: switch_to_program as scripts call it. The calls that reach execv run in a
// forked child whose standard output and error go to files, so the test sees what the replacing
// program printed, or the error report and what the script did after a failed switch.
#include "unit/script_api/UtilityLuaState.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using test_support::UtilityLuaState;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProgramSwitch : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("tw_switch_" + std::to_string(getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A shell script that prints its process id and its argument vector, argument 0 included.
    fs::path make_argument_printer() const {
        const fs::path script = folder_ / "print_args.sh";
        std::ofstream(script) << "#!/bin/sh\necho \"pid $$\"\nfor a in \"$0\" \"$@\"; do printf '[%s]' \"$a\"; done\n";
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }

    struct ChildRun {
        pid_t pid = 0;
        int exit_code = -1;
        std::string out;
        std::string err;
    };

    // Runs the Lua chunk in a forked child with the utility functions registered; the child ends
    // with exit status 0 after the chunk, or 3 when it raised an error.
    ChildRun run_in_child(const std::string& chunk) const {
        const fs::path out_file = folder_ / "out.txt";
        const fs::path err_file = folder_ / "err.txt";
        ChildRun run;
        run.pid = fork();
        if (run.pid == 0) {
            const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            const UtilityLuaState lua;
            const std::string error = lua.run(chunk);
            std::fputs(error.c_str(), stderr);
            std::fflush(nullptr);
            _exit(error.empty() ? 0 : 3);
        }
        int status = 0;
        waitpid(run.pid, &status, 0);
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = read_file(out_file);
        run.err = read_file(err_file);
        return run;
    }

    fs::path folder_;
};

TEST_F(ProgramSwitch, AMissingProgramReportsTheFailureAndTheScriptGoesOn) {
    const ChildRun run = run_in_child(R"(
        local result, message = switch_to_program('/nonexistent/program', '-a')
        io.write(tostring(result), '|', message, '|still running'))");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "nil|Failed to switch|still running");
    EXPECT_EQ(run.err, "Execv error: No such file or directory\n");
}

TEST_F(ProgramSwitch, AFileThatIsNotExecutableIsRefused) {
    const fs::path file = folder_ / "plain.txt";
    std::ofstream(file) << "not a program\n";
    const ChildRun run = run_in_child("io.write(tostring(select(2, switch_to_program('" + file.string() + "'))))");
    EXPECT_EQ(run.out, "Failed to switch");
    EXPECT_EQ(run.err, "Execv error: Permission denied\n");
}

TEST_F(ProgramSwitch, TheProgramReplacesTheProcessWithTheGivenArguments) {
    const std::string program = make_argument_printer().string();
    // Output written before the switch is not lost, and nothing after it runs.
    const ChildRun run = run_in_child("io.write('before\\n') switch_to_program('" + program +
                                      "', '-a', 'b', 7) io.write('not replaced')");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "before\npid " + std::to_string(run.pid) + "\n[" + program + "][-a][b][7]");
    EXPECT_EQ(run.err, "");
}

TEST_F(ProgramSwitch, ArgumentsAreCheckedBeforeAnythingRuns) {
    // These never reach execv, so they run in this process.
    const UtilityLuaState lua;
    EXPECT_EQ(lua.describe("switch_to_program()"), "nil, \"No executable supplied\"");
    EXPECT_EQ(lua.describe("switch_to_program('/bin/true', {})"),
              "error: test:1: bad argument #2 to 'switch_to_program' (string expected, got table)");
    EXPECT_EQ(lua.describe("switch_to_program(nil)"),
              "error: test:1: bad argument #1 to 'switch_to_program' (string expected, got nil)");
}

}  // namespace
