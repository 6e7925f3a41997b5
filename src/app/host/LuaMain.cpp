// LuaMain.cpp: state creation, library opening, running files and the zari calling convention.
#include "app/host/LuaMain.h"

#include "app/core/Diagnostics.h"
#include "app/host/ScriptValueBinding.h"
#include "lsqlite3/lsqlite3.h"
#include "script_api/binding/ClassRegistry.h"
#include "script_api/binding/MessageHandler.h"
#include "services/Paths.h"

#include <lua.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>

// Openers of the extension modules linked from their static libraries.
extern "C" {
// Registered under their module names in open_extension_modules.
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
int luaopen_lfs(lua_State* L);
}

namespace tw {

// The name of the global table that holds the script's callbacks. The other names are built from
// it.
const std::string& callback_table_name() {
    static const std::string name = "zari";
    return name;
}

std::string script_api_table_name() { return callback_table_name() + "_cpp"; }

}  // namespace tw

namespace {

// Opened in this order. The base library is registered as "_G", so its functions become globals.
constexpr luaL_Reg standard_libraries[] = {
    {"_G", luaopen_base},           {LUA_LOADLIBNAME, luaopen_package}, {LUA_COLIBNAME, luaopen_coroutine},
    {LUA_TABLIBNAME, luaopen_table}, {LUA_IOLIBNAME, luaopen_io},       {LUA_OSLIBNAME, luaopen_os},
    {LUA_STRLIBNAME, luaopen_string}, {LUA_BITLIBNAME, luaopen_bit32},  {LUA_MATHLIBNAME, luaopen_math},
    {LUA_DBLIBNAME, luaopen_debug},
};

// Runs inside protected_call with reporting on, so an error while opening ends the process. The
// collector is paused while the libraries are opened and restarted afterwards.
int open_standard_libraries_protected(lua_State* L) {
    luaL_checkversion(L);
    lua_gc(L, LUA_GCSTOP, 0);
    for (const luaL_Reg& lib : standard_libraries) {
        luaL_requiref(L, lib.name, lib.func, 1);
        lua_pop(L, 1);
    }
    lua_gc(L, LUA_GCRESTART, 0);
    return 0;
}

// Lua module search templates, resolved under the resource folder when a state is set up.
constexpr const char* lua_path_templates[] = {"scripts/?.lua;", "scripts/?/init.lua;",
                                              "scripts/thirdparty/?.lua;", "scripts/thirdparty/?/init.lua;"};
// Each template ends in ';', so joining them gives a valid search path.
constexpr const char* c_path_templates[] = {"cmodules/?.so;", "cmodules/?/loadall.so;"};

// An error raised outside every protected call (a metamethod of zari that fails while a callback is
// looked up, say) ends the process through the fatal report like every other script error.
int report_unprotected_error(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    fatal_error("PANIC: unprotected error in call to Lua API (%s)",
                message != nullptr ? message : "(error object is not a string)");
}

// Pops up to n values: a script may name more arguments than it pushed.
void pop_at_most(lua_State* L, int n) { lua_pop(L, std::min(n, lua_gettop(L))); }

// Room a call needs besides its results: the callback table, an object, the function, the handler.
constexpr int call_slots = 4;

// Joins the templates, each resolved under the resource folder by AppResourcePath.
template <std::size_t N>
std::string resource_search_path(const char* const (&templates)[N]) {
    std::string path;
    for (const char* t : templates) {
        path += AppResourcePath(t).str();
    }
    return path;
}

}  // namespace

// The deleter of state_, so the state is closed through bind::close_state.
void LuaMain::StateCloser::operator()(lua_State* L) const { bind::close_state(L); }

// A null state, meaning allocation failed, is fatal. The panic handler is installed first, so any
// unprotected error after this point ends in the fatal report.
LuaMain::LuaMain() : state_(luaL_newstate()) {
    if (!state_) {
        fatal_error("Tarnwick cannot create state: not enough memory");
    }
    lua_State* L = state_.get();
    lua_atpanic(L, report_unprotected_error);
    // The package library then ignores LUA_PATH and its siblings: the engine reads no environment.
    lua_pushboolean(L, 1);
    lua_setfield(L, LUA_REGISTRYINDEX, "LUA_NOENV");
    console_ = std::make_unique<LuaCommandLineInterpreter>(L, &thread_claim_);  // idle until open_console
}

// A host is kept alive by the thread that runs in it; one destroyed all the same (a script took it out
// of the thread's user value) would close the state under the thread.
LuaMain::~LuaMain() {
    if (in_use_by_thread()) {
        fatal_error("Trying to destroy LuaMain still in use by a thread");
    }
}

// Keeps the error message in last_error_, pops the error object, and runs a full collection to
// release what the failed call left behind.
void LuaMain::record_error(int status) {
    lua_State* L = state_.get();
    if (lua_type(L, -1) == LUA_TSTRING) {
        last_error_ = lua_tostring(L, -1);
    } else {
        last_error_ = "(error object is not a string)";
    }
    last_status_ = status;
    lua_pop(L, 1);
    lua_gc(L, LUA_GCCOLLECT, 0);
}

// Puts the traceback handler under the function. Example: with two arguments on [f, a1, a2],
// handler_index is f's slot, and inserting gives [h, f, a1, a2]. After the call the handler sits
// under the results and is removed. Any failure is recorded, and is fatal only when report is
// true.
int LuaMain::protected_call(int n_args, int n_results, bool report) {
    lua_State* L = state_.get();
    int handler_index = lua_gettop(L) - n_args;
    lua_pushcfunction(L, bind::traceback_message_handler);
    lua_insert(L, handler_index);
    int status = lua_pcall(L, n_args, n_results, handler_index);
    lua_remove(L, handler_index);
    if (status != LUA_OK) {
        record_error(status);
        if (report) {
            fatal_error("Lua error: %s ", last_error_.c_str());
        }
    }
    return status;
}

void LuaMain::open_standard_libraries() {
    lua_State* L = state_.get();
    lua_pushcfunction(L, open_standard_libraries_protected);
    protected_call(0, 0, true);

    // Replaces the default package.path and package.cpath with the resource-folder search paths.
    lua_getglobal(L, LUA_LOADLIBNAME);
    lua_pushstring(L, resource_search_path(lua_path_templates).c_str());
    lua_setfield(L, -2, "path");
    lua_pushstring(L, resource_search_path(c_path_templates).c_str());
    lua_setfield(L, -2, "cpath");
    lua_pop(L, 1);
}

void LuaMain::open_extension_modules() {
    static constexpr luaL_Reg modules[] = {
        {"socket.core", luaopen_socket_core},
        {"mime.core", luaopen_mime_core},
        {"lsqlite3", luaopen_lsqlite3},
        {"lfs", luaopen_lfs},
    };
    lua_State* L = state_.get();
    // Each module is put in package.loaded and also set as a global.
    for (const luaL_Reg& module : modules) {
        luaL_requiref(L, module.name, module.func, 1);
        lua_pop(L, 1);
    }
}

// Always leaves exactly one table on the stack. A missing zari, or one that is not a table, is
// replaced by a new empty global table.
void LuaMain::push_callback_table() {
    lua_State* L = state_.get();
    const std::string& name = tw::callback_table_name();
    lua_getglobal(L, name.c_str());
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, name.c_str());
    }
}

int LuaMain::run_file(const std::string& full_path, bool report, bool missing_allowed) {
    lua_State* L = state_.get();
    int status = luaL_loadfilex(L, full_path.c_str(), nullptr);
    if (status == LUA_OK) {
        return protected_call(0, 0, report);
    }
    // A missing file that is allowed is popped without being recorded, and its file-error status
    // is returned to the caller.
    if (status == tw::lua_file_error && missing_allowed) {
        lua_pop(L, 1);
        return status;
    }
    record_error(status);
    if (report) {
        fatal_error("Lua error: %s ", last_error_.c_str());
    }
    return status;
}

void LuaMain::load_main_file(const std::string& relative_path) {
    LoadPath path(relative_path);
    run_file(path.str(), true, false);
}

void LuaMain::load_conf_file() {
    AppResourcePath path("scripts/conf.lua");
    if (run_file(path.str(), true, true) != LUA_OK) {
        fatal_error("Failed to load conf.lua from %s", path.c_str());
    }
}

// The arguments must already be on the stack. When zari has no such function, they are popped and
// function_absent is returned. Any error in the call is fatal, so the only results are LUA_OK and
// function_absent.
int LuaMain::run_zari_function_if_exists(const char* function_name, int n_args, int n_results) {
    lua_State* L = state_.get();
    push_callback_table();
    lua_getfield(L, -1, function_name);
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        pop_at_most(L, n_args);
        return tw::function_absent;
    }
    if (n_args > 0) {
        // Counts the values below the function just fetched.
        int found = lua_gettop(L) - 1;
        if (found < n_args) {
            fatal_error("zari.%s function call given %d parameters but wanted %d", function_name, found, n_args);
        }
        // Example with two arguments: [a1, a2, f] becomes [f, a1, a2].
        lua_insert(L, -(n_args + 1));
    }
    int status = protected_call(n_args, n_results, false);
    if (status != LUA_OK) {
        fatal_error("%s in %s()", last_error_.c_str(), function_name);
    }
    return status;
}

// The lookup runs inside lua_pcall, so an error raised by a metamethod on zari returns false
// instead of panicking. Only light userdata are pushed beforehand, so nothing allocates outside
// the protected call.
bool LuaMain::has_zari_function(const char* function_name) {
    lua_State* L = state_.get();
    if (!lua_checkstack(L, 3)) {
        return false;
    }
    // Light values only: nothing here allocates outside the protected call.
    lua_pushcfunction(L, [](lua_State* S) {
        auto* self = static_cast<LuaMain*>(lua_touserdata(S, 1));
        const auto* name = static_cast<const char*>(lua_touserdata(S, 2));
        self->push_callback_table();
        lua_getfield(S, -1, name);
        lua_pushboolean(S, lua_isfunction(S, -1));
        return 1;
    });
    lua_pushlightuserdata(L, this);
    lua_pushlightuserdata(L, const_cast<char*>(function_name));
    const bool found = lua_pcall(L, 2, 1, 0) == LUA_OK && lua_toboolean(L, -1);
    lua_pop(L, 1);
    return found;
}

// The object is passed as the first argument, like a Lua method call. A missing object, a
// non-table object or a missing method all pop the arguments and return function_absent.
int LuaMain::run_method_in_zari_object_if_exists(const char* object_name, const char* method_name, int n_args,
                                                 int n_results) {
    lua_State* L = state_.get();
    push_callback_table();
    lua_getfield(L, -1, object_name);
    lua_remove(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        pop_at_most(L, n_args);
        return tw::function_absent;
    }
    lua_getfield(L, -1, method_name);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        pop_at_most(L, n_args);
        return tw::function_absent;
    }
    if (lua_gettop(L) - 2 < n_args) {
        fatal_error("zari.%s function call given %d parameters but wanted %d", method_name, lua_gettop(L) - 2,
                    n_args);
    }
    // Stack: args..., object, method  ->  method, object, args...
    lua_insert(L, -(n_args + 2));
    // Example with one argument: [a, o, m], then [m, a, o], then [m, o, a].
    lua_insert(L, -(n_args + 1));
    int status = protected_call(n_args + 1, n_results, false);
    if (status != LUA_OK) {
        fatal_error("%s in %s()", last_error_.c_str(), method_name);
    }
    return status;
}

void LuaMain::LuaMain_push_number(double value) { lua_pushnumber(state_.get(), value); }

// Reserves room for the arguments, the results and call_slots before pushing. Any failure here
// ends the process.
void LuaMain::push_zari_args(const char* function_name, std::initializer_list<tw::ScriptArg> args, int n_results) {
    lua_State* L = state_.get();
    if (!lua_checkstack(L, static_cast<int>(args.size()) + n_results + call_slots)) {
        fatal_error("Lua stack overflow calling %s()", function_name);
    }
    for (const tw::ScriptArg& arg : args) {
        if (!tw::push_script_arg(L, arg)) {
            fatal_error("zari.%s called with a value of another Lua state", function_name);
        }
    }
}

// The results are dropped. A missing function returns function_absent with nothing left on the
// stack.
int LuaMain::call_zari(const char* function_name, std::initializer_list<tw::ScriptArg> args, int n_results) {
    push_zari_args(function_name, args, n_results);
    int status = run_zari_function_if_exists(function_name, static_cast<int>(args.size()), n_results);
    if (status == LUA_OK) {
        lua_pop(state_.get(), n_results);  // a missing function pushed nothing
    }
    return status;
}

// A missing function returns the default result, with called false. A number, or a string that
// reads as one, fills number. Only a string fills text. Example: "42" gives 42 and "42", while 7
// gives only 7.
tw::ZariResult LuaMain::call_zari_for_result(const char* function_name, std::initializer_list<tw::ScriptArg> args) {
    push_zari_args(function_name, args, 1);
    tw::ZariResult result;
    if (run_zari_function_if_exists(function_name, static_cast<int>(args.size()), 1) != LUA_OK) {
        return result;
    }
    lua_State* L = state_.get();
    result.called = true;
    const int type = lua_type(L, -1);
    if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(L, -1))) {
        result.number = lua_tonumber(L, -1);
    }
    if (type == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        result.text = std::string(text, length);
    }
    lua_pop(L, 1);
    return result;
}

void LuaMain::set_arg_table(int argc, char* const* argv) {
    lua_State* L = state_.get();
    // Arguments go at indices 0 to argc - 1, so argv[0] sits at index 0.
    lua_createtable(L, argc, 1);
    for (int i = 0; i < argc; ++i) {
        lua_pushstring(L, argv[i]);
        lua_rawseti(L, -2, i);
    }
    lua_setglobal(L, "arg");
}

// Starts the stdin reader, then prints the version and the first prompt.
void LuaMain::open_console() {
    stdin_reader_.start();
    console_->print_version();
    console_->print_prompt();
}

void LuaMain::poll_console() {
    std::optional<std::string> line = stdin_reader_.try_take_line();
    // A missing or empty line does nothing, not even a new prompt.
    if (line && !line->empty()) {
        console_->process_line(*line);
        console_->print_prompt();
    }
}

// ---- script-facing forms ----

// Scripts choose the counts, and what a call leaves on another state's stack stays there: refuse
// counts the stack cannot take instead of writing past it.
void reserve_stack(LuaMain& lua_main, const char* operation, int values) {
    // The LUAI_MAXSTACK bound is checked before lua_checkstack is asked for the room.
    if (values < 0 || values > LUAI_MAXSTACK || !lua_checkstack(lua_main.get_lua_state(), values)) {
        throw std::length_error(std::string(operation) + ": the LuaMain's stack cannot hold " +
                                std::to_string(values) + " more values");
    }
}

namespace {

// Only the results and call_slots are reserved, because the arguments are already on the stack.
// std::min keeps the sum from overflowing. Example: n_results = INT_MAX becomes LUAI_MAXSTACK + 4,
// which reserve_stack refuses.
void check_call_counts(LuaMain& lua_main, const char* operation, int n_args, int n_results) {
    if (n_args < 0 || n_results < 0) {
        throw std::invalid_argument(std::string(operation) + ": argument and result counts must be 0 or more");
    }
    reserve_stack(lua_main, operation, std::min(n_results, LUAI_MAXSTACK) + call_slots);
}

}  // namespace

// Each wrapper below treats a null LuaMain as fatal before forwarding the call.
void load_main_file(LuaMain* lua_main, const std::string& relative_path) {
    if (lua_main == nullptr) {
        fatal_error("LuaMain null in load_main_file()");
    }
    lua_main->load_main_file(relative_path);
}

void load_conf_file(LuaMain* lua_main) {
    if (lua_main == nullptr) {
        fatal_error("LuaMain null in load_conf_file()");
    }
    lua_main->load_conf_file();
}

int run_zari_function_if_exists(LuaMain* lua_main, const char* function_name, int n_args, int n_results) {
    if (lua_main == nullptr) {
        fatal_error("LuaMain null in run_zari_function_if_exists()");
    }
    // Bad counts throw before anything is popped or called.
    check_call_counts(*lua_main, "run_zari_function_if_exists", n_args, n_results);
    return lua_main->run_zari_function_if_exists(function_name, n_args, n_results);
}

int run_method_in_zari_object_if_exists(LuaMain* lua_main, const char* object_name, const char* method_name,
                                        int n_args, int n_results) {
    if (lua_main == nullptr) {
        fatal_error("LuaMain null in run_method_in_zari_object_if_exists()");
    }
    check_call_counts(*lua_main, "run_method_in_zari_object_if_exists", n_args, n_results);
    return lua_main->run_method_in_zari_object_if_exists(object_name, method_name, n_args, n_results);
}

void LuaMain_push_number(LuaMain* lua_main, double value) {
    if (lua_main == nullptr) {
        fatal_error("LuaMain null in LuaMain_push_number()");
    }
    // Makes sure there is room for one more value before pushing.
    reserve_stack(*lua_main, "LuaMain_push_number", 1);
    lua_main->LuaMain_push_number(value);
}
