// LuaFilesTest.cpp: runs each *_test.lua file of this folder in its own Lua state, one test per file.
// The state is closed at the end of each file, so collecting the module's objects is exercised too.
#include "lsqlite3/TestState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace lsqlite3_test {
namespace {

std::vector<std::string> lua_test_files() {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(test_dir())) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 9 && name.ends_with("_test.lua")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class LuaFile : public testing::TestWithParam<std::string> {};

TEST_P(LuaFile, PassesEveryCase) {
    TempDir temp;
    int cases = 0;
    {
        TestState state(temp.path());
        ASSERT_EQ(state.run_file(test_dir() / GetParam()), "");
        EXPECT_EQ(state.run_cases(), "");
        cases = state.case_count();
    }  // closing the state collects whatever the cases left open
    EXPECT_GT(cases, 0) << GetParam() << " registered no case";
}

std::string test_name(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.substr(0, info.param.size() - 9);  // without "_test.lua"
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Lsqlite3, LuaFile, testing::ValuesIn(lua_test_files()), test_name);

}  // namespace
}  // namespace lsqlite3_test
