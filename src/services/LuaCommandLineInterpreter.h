// LuaCommandLineInterpreter.h: the developer console's interpreter: compiles and runs typed lines in a
// Lua state the way the stand-alone Lua interpreter does ("=" shortcut, continuation of incomplete
// statements, results printed with the global print, errors with their traceback on standard error).
#pragma once

#include "services/ThreadClaim.h"

#include <string>

struct lua_State;

class LuaCommandLineInterpreter {
public:
    // claim: the state's thread claim (its LuaMain's), if it can be lent to a thread.
    explicit LuaCommandLineInterpreter(lua_State* L, const ThreadClaim* claim = nullptr) : L_(L), claim_(claim) {}
    LuaCommandLineInterpreter(const LuaCommandLineInterpreter&) = delete;
    LuaCommandLineInterpreter& operator=(const LuaCommandLineInterpreter&) = delete;

    // While a thread runs in the state, lines and prompts (which read the state) must wait.
    bool in_use_by_thread() const { return claim_ != nullptr && claim_->is_claimed(); }

    // Runs one line, or keeps it when it leaves a statement unfinished.
    void process_line(const std::string& line);
    // The linked Lua library's version banner and a newline, on standard output.
    void print_version();
    // _PROMPT (or _PROMPT2 while a statement is unfinished) if it has a string form, else "> " (">> ").
    void print_prompt();

private:
    void report_error();
    void print_results(int base);
    void collect_garbage();

    lua_State* L_;
    const ThreadClaim* claim_;
    bool new_statement_ = true;
    std::string pending_;  // the unfinished statement's lines, each ending in a newline
};
