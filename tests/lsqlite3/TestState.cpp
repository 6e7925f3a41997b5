// TestState.cpp: the Lua state behind the lsqlite3 tests, and the temporary folders they write in.
#include "lsqlite3/TestState.h"

#include "lsqlite3/lsqlite3.h"

#include <lua.hpp>

#include <cstdlib>
#include <stdexcept>

namespace fs = std::filesystem;

namespace lsqlite3_test {
namespace {

// Message handler for lua_pcall: it receives the error object at index 1 and returns one string,
// that message followed by a stack traceback. Errors that are not strings, such as a table or nil,
// make lua_tostring return null, so they get the fixed text instead.
int traceback(lua_State* L) {
    const char* message = lua_tostring(L, 1);
    luaL_traceback(L, L, message != nullptr ? message : "(error object is not a string)", 1);
    return 1;
}

// Calls the function on top with `nargs` arguments; "" or the error text.
std::string protected_call(lua_State* L, int nargs, int nresults) {
    // Index of the function to call, which sits just below its arguments; for example, a top of 3
    // with 0 arguments gives base 3.
    const int base = lua_gettop(L) - nargs;
    lua_pushcfunction(L, traceback);
    // Slides the handler under the function so that the errfunc index given to lua_pcall names it,
    // while the function and its arguments stay on top.
    lua_insert(L, base);
    const int status = lua_pcall(L, nargs, nresults, base);
    // Takes the handler out again, so that only the results (or the error message) are left where
    // the function and its arguments were.
    lua_remove(L, base);
    if (status == LUA_OK) return "";
    std::string error = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "(no message)";
    lua_pop(L, 1);
    return error;
}

}  // namespace

fs::path test_dir() { return TW_LSQLITE3_TEST_DIR; }

TempDir::TempDir() {
    // mkdtemp replaces the six trailing X characters in place and creates the folder, so the
    // writable buffer from data() must be the exact name, with nothing after the Xs.
    std::string name = (fs::temp_directory_path() / "tarnwick-lsqlite3-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = name;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void TestState::Closer::operator()(lua_State* L) const { lua_close(L); }

// The order matters: TEST_TMPDIR is set before support.lua runs, so that file can read it.
// requiref with glob 1 also sets the global lsqlite3, and the copy it leaves on the stack is
// popped. If the constructor throws, state_ is already built, so Closer closes the state.
TestState::TestState(const fs::path& temp_dir) : state_(luaL_newstate()) {
    if (!state_) throw std::runtime_error("no Lua state");
    lua_State* L = state_.get();
    luaL_openlibs(L);
    luaL_requiref(L, "lsqlite3", luaopen_lsqlite3, 1);
    lua_pop(L, 1);
    set_global("TEST_TMPDIR", temp_dir.string());
    const std::string error = run_file(test_dir() / "support.lua");
    if (!error.empty()) throw std::runtime_error(error);
}

std::string TestState::run_file(const fs::path& file) {
    lua_State* L = state_.get();
    // A load failure (a missing file or a syntax error) comes back without a traceback, because
    // nothing has run yet.
    if (luaL_loadfile(L, file.c_str()) != LUA_OK) {
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }
    return protected_call(L, 0, 0);
}

std::string TestState::run_cases() {
    lua_State* L = state_.get();
    lua_getglobal(L, "run_tests");
    // Asks for two results; Lua pads missing ones with nil. If run_tests is not defined, the call
    // error ("attempt to call a nil value") is returned, and case_count_ is left unchanged.
    std::string error = protected_call(L, 0, 2);
    if (!error.empty()) return error;
    // lua_tointeger gives 0 when the first result is nil or not a number, which the caller's check
    // for more than 0 cases then catches.
    case_count_ = static_cast<int>(lua_tointeger(L, -2));
    std::string failures = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
    lua_pop(L, 2);
    return failures;
}

void TestState::set_global(const char* name, const std::string& value) {
    lua_State* L = state_.get();
    // The explicit length keeps any embedded NUL bytes in the value.
    lua_pushlstring(L, value.data(), value.size());
    lua_setglobal(L, name);
}

}  // namespace lsqlite3_test
