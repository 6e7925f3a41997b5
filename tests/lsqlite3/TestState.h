// TestState.h: a plain Lua state for the lsqlite3 tests: the standard libraries, the module opened
// as a global the way the engine opens it, and the Lua test harness (support.lua).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

struct lua_State;

namespace lsqlite3_test {

// The folder holding the Lua test files.
std::filesystem::path test_dir();

// A fresh temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class TestState {
public:
    // Sets the global TEST_TMPDIR to `temp_dir` for the files run in this state.
    explicit TestState(const std::filesystem::path& temp_dir);

    // Runs a Lua file; returns "" or the error with a traceback.
    std::string run_file(const std::filesystem::path& file);
    // Runs the cases registered with test(name, fn); returns "" or every failure.
    std::string run_cases();
    void set_global(const char* name, const std::string& value);
    int case_count() const { return case_count_; }

private:
    struct Closer {
        void operator()(lua_State* L) const;
    };
    std::unique_ptr<lua_State, Closer> state_;
    int case_count_ = 0;
};

}  // namespace lsqlite3_test
