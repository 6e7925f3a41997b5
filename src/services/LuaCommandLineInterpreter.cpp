// LuaCommandLineInterpreter.cpp: one console line at a time: compile, run, print the results.
//
// Every Lua operation that can raise an error here (a global read through a metatable such as a
// strict-mode _G, the print call, finalizers run by the collector) runs inside a protected call: the
// interpreter is driven from the frame loop, where an unprotected error would end the process, and
// from scripts, where it would jump over this frame's strings.
#include "services/LuaCommandLineInterpreter.h"

#include "script_api/binding/MessageHandler.h"

#include <lua.hpp>

#include <cstdio>
#include <string_view>

namespace {

constexpr std::string_view incomplete_mark = "<eof>";   // how Lua's parser ends "unfinished" messages
constexpr const char* chunk_name = "=stdin";            // messages then begin with stdin:<line>:
constexpr const char* not_a_string = "(error object is not a string)";

void write_text(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

void write_line(std::FILE* stream, std::string_view text) {
    write_text(stream, text);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// The string form of the value on top, or the stand-in for values that have none.
std::string_view string_form(lua_State* L) {
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    return text != nullptr ? std::string_view(text, length) : std::string_view(not_a_string);
}

bool is_incomplete(lua_State* L) {
    size_t length = 0;
    const char* message = lua_tolstring(L, -1, &length);
    return message != nullptr && std::string_view(message, length).ends_with(incomplete_mark);
}

// Protected helpers: each runs as the function of a lua_pcall.
int get_global(lua_State* L) {
    lua_getglobal(L, lua_tostring(L, 1));
    return 1;
}

int call_print(lua_State* L) {
    int n = lua_gettop(L);
    lua_getglobal(L, "print");
    lua_insert(L, 1);
    lua_call(L, n, 0);
    return 0;
}

int full_collection(lua_State* L) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

}  // namespace

void LuaCommandLineInterpreter::process_line(const std::string& line) {
    std::string text;
    if (!new_statement_) {
        text = pending_ + line;
    } else if (!line.empty() && line.front() == '=') {
        text = "return " + line.substr(1);
    } else {
        text = line;
    }

    lua_State* L = L_;
    // Values below base belong to whoever called us (a script may); only ours are cleared.
    const int base = lua_gettop(L);
    int status = luaL_loadbuffer(L, text.data(), text.size(), chunk_name);
    if (status == LUA_ERRSYNTAX && is_incomplete(L)) {
        lua_pop(L, 1);
        if (text.empty() || text.back() != '\n') {
            text += '\n';
        }
        pending_ = std::move(text);
        new_statement_ = false;
        return;
    }
    if (status == LUA_OK) {
        lua_pushcfunction(L, bind::traceback_message_handler);
        lua_insert(L, base + 1);
        status = lua_pcall(L, 0, LUA_MULTRET, base + 1);
        lua_remove(L, base + 1);
    }
    if (status != LUA_OK) {
        report_error();
    } else if (lua_gettop(L) > base) {
        print_results(base);
    }
    lua_settop(L, base);
    pending_.clear();
    new_statement_ = true;
}

void LuaCommandLineInterpreter::report_error() {
    lua_State* L = L_;
    if (lua_isnil(L, -1)) {
        return;
    }
    write_line(stderr, string_form(L));
    lua_pop(L, 1);
    collect_garbage();
}

void LuaCommandLineInterpreter::print_results(int base) {
    lua_State* L = L_;
    if (!lua_checkstack(L, LUA_MINSTACK)) {
        write_line(stderr, "too many results to print");
        return;
    }
    int n_results = lua_gettop(L) - base;
    lua_pushcfunction(L, call_print);
    lua_insert(L, base + 1);
    if (lua_pcall(L, n_results, 0, 0) != LUA_OK) {
        std::string message = "error calling 'print' (";
        message += string_form(L);
        message += ')';
        write_line(stderr, message);
    }
}

void LuaCommandLineInterpreter::collect_garbage() {
    lua_State* L = L_;
    lua_pushcfunction(L, full_collection);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        write_line(stderr, string_form(L));  // a finalizer failed
        lua_pop(L, 1);
    }
}

void LuaCommandLineInterpreter::print_version() {
    write_line(stdout, LUA_COPYRIGHT);
}

void LuaCommandLineInterpreter::print_prompt() {
    lua_State* L = L_;
    lua_pushcfunction(L, get_global);
    lua_pushstring(L, new_statement_ ? "_PROMPT" : "_PROMPT2");
    const char* prompt = nullptr;
    size_t length = 0;
    if (lua_pcall(L, 1, 1, 0) == LUA_OK) {
        prompt = lua_tolstring(L, -1, &length);  // strings and numbers have a string form
    }
    std::string_view text = prompt != nullptr ? std::string_view(prompt, length)
                                              : std::string_view(new_statement_ ? "> " : ">> ");
    write_text(stdout, text);
    std::fflush(stdout);
    lua_pop(L, 1);
}
