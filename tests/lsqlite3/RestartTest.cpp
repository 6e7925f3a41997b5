// RestartTest.cpp: a file database written by one Lua state is read back by the next one,
// as a game's save data must be after a restart.
#include "lsqlite3/TestState.h"

#include <gtest/gtest.h>

namespace lsqlite3_test {
namespace {

TEST(FileDatabase, SurvivesTheStateThatWroteIt) {
    TempDir temp;
    const std::string path = (temp.path() / "save" / "game.db").string();
    std::filesystem::create_directories(temp.path() / "save");
    for (const char* run : {"first_run.lua", "second_run.lua"}) {
        TestState state(temp.path());
        state.set_global("DB_PATH", path);
        ASSERT_EQ(state.run_file(test_dir() / "restart" / run), "") << run;
    }
}

}  // namespace
}  // namespace lsqlite3_test
