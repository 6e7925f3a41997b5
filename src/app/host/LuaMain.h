// LuaMain.h: the owner of one Lua 5.2 state and the only way the engine runs script code.
// Calls into scripts follow one convention: a function missing from the callback table is skipped
// (result function_absent), an error raised by a script is fatal with its message and traceback.
#pragma once

#include "app/host/ScriptCallback.h"
#include "services/LuaCommandLineInterpreter.h"
#include "services/StdinThread.h"
#include "services/ThreadClaim.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

struct lua_State;

namespace tw {

inline constexpr int function_absent = -12345;  // scripts see it as LUA_FUNCTION_NOT_CALLED
inline constexpr int lua_file_error = 7;        // Lua's status for a file that cannot be opened or read

// The process-wide name of the callback table; the script API lives in this name followed by "_cpp".
const std::string& callback_table_name();
std::string script_api_table_name();

// What a zari function handed back, for the calls whose result the engine reads.
struct ZariResult {
    bool called = false;              // the function existed and ran (an error in it is fatal)
    std::optional<double> number;     // a number, or a string that converts to one
    std::optional<std::string> text;  // a string
};

}  // namespace tw

class LuaMain {
public:
    LuaMain();
    ~LuaMain();
    LuaMain(const LuaMain&) = delete;
    LuaMain& operator=(const LuaMain&) = delete;

    lua_State* get_lua_state() const { return state_.get(); }

    // The state is lent to a LuaThread from the thread's start until its function has returned;
    // meanwhile scripts can use neither this LuaMain nor its console (the binding refuses them).
    bool claim_for_thread() { return thread_claim_.claim(); }
    void release_thread_claim() { thread_claim_.release(); }
    bool in_use_by_thread() const { return thread_claim_.is_claimed(); }
    const std::string& last_error() const { return last_error_; }
    int last_status() const { return last_status_; }

    // Runs a file relative to the game, the save-data copy first; every failure is fatal.
    void load_main_file(const std::string& relative_path);
    // Runs scripts/conf.lua from the resource folder; a missing or failing file is fatal.
    void load_conf_file();

    // The caller has pushed n arguments; on status 0 the r results are on the stack for the caller.
    int run_zari_function_if_exists(const char* function_name, int n_args, int n_results);
    int run_method_in_zari_object_if_exists(const char* object_name, const char* method_name,
                                            int n_args, int n_results);

    void LuaMain_push_number(double value);

    // Whether the callback table holds a function of that name, looked up as the calls above look it
    // up, in protected mode (a lookup that fails finds none).
    bool has_zari_function(const char* function_name);

    // Typed forms of the convention, so the engine never works the stack itself: the arguments are
    // pushed here. call_zari requests n_results results and drops them unread when the call ran;
    // call_zari_for_result reads the one result.
    int call_zari(const char* function_name, std::initializer_list<tw::ScriptArg> args, int n_results = 0);
    tw::ZariResult call_zari_for_result(const char* function_name, std::initializer_list<tw::ScriptArg> args);
    // The global table arg: the command-line words, index 0 the program path.
    void set_arg_table(int argc, char* const* argv);

    // Starts the console reader (once), then prints the version banner and the prompt.
    void open_console();
    LuaCommandLineInterpreter* get_CLI() { return console_.get(); }
    // Executes at most one line typed at the developer console; called once per frame.
    void poll_console();

    // Opens the standard libraries in protected mode and sets the engine's package search paths.
    void open_standard_libraries();
    // Opens socket.core, mime.core, lsqlite3 and lfs as globals and in package.loaded.
    void open_extension_modules();

    // Leaves the callback table on the stack, creating an empty global one if needed.
    void push_callback_table();

    // Protected call of the function below n arguments, with the traceback message handler.
    // A failure records last_error/last_status; with report set it is fatal.
    int protected_call(int n_args, int n_results, bool report);
    // Loads and runs a file; see load_main_file and load_conf_file for the two uses.
    int run_file(const std::string& full_path, bool report, bool missing_allowed);

private:
    void record_error(int status);
    void push_zari_args(const char* function_name, std::initializer_list<tw::ScriptArg> args, int n_results);

    // Declared before the state so that they outlive it: finalizers run while the state closes may
    // still reach the console or record an error.
    ThreadClaim thread_claim_;
    StdinThread stdin_reader_;
    std::unique_ptr<LuaCommandLineInterpreter> console_;
    std::string last_error_;
    int last_status_ = 0;

    struct StateCloser {
        void operator()(lua_State* L) const;
    };
    std::unique_ptr<lua_State, StateCloser> state_;
};

// The script-facing forms take the LuaMain first; a null one is a fatal error naming the operation.
// Negative counts, and values or results the LuaMain's stack cannot take, throw (std::invalid_argument,
// std::length_error): scripts stage values in another state that nothing else empties.
void load_main_file(LuaMain* lua_main, const std::string& relative_path);
void load_conf_file(LuaMain* lua_main);
int run_zari_function_if_exists(LuaMain* lua_main, const char* function_name, int n_args, int n_results);
int run_method_in_zari_object_if_exists(LuaMain* lua_main, const char* object_name,
                                        const char* method_name, int n_args, int n_results);
void LuaMain_push_number(LuaMain* lua_main, double value);
// Makes room for `values` more values on the LuaMain's stack or throws std::length_error naming the operation.
void reserve_stack(LuaMain& lua_main, const char* operation, int values);
