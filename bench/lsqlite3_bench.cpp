// lsqlite3_bench.cpp: rows per second through the lsqlite3 module, beside the sqlite3 shell.
//
// Lua: 100,000 rows inserted through one prepared statement inside one transaction, then read
// back with db:nrows. The shell, in the same run, on the same schema and rows: .import (which also
// binds one prepared INSERT per row in one transaction), a plain SQL script of INSERTs in one
// transaction, and the SELECT with its output thrown away. Every database is a file in a fresh
// temporary folder. The shell's start-up time is measured and taken off its figures.
//
// Usage: lsqlite3_bench [rows]
#include "lsqlite3/lsqlite3.h"

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr char kSchema[] = "CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT, score REAL);";
constexpr char kSelect[] = "SELECT id, name, score FROM items;";

constexpr char kLuaInsert[] = R"lua(
local db = assert(lsqlite3.open(DB_PATH))
assert(db:exec(SCHEMA) == lsqlite3.OK)
local insert = db:prepare("INSERT INTO items VALUES(?, ?, ?)")
assert(db:exec("BEGIN") == lsqlite3.OK)
for i = 1, ROWS do
  insert:bind_values(i, "item" .. i, i * 0.5)
  if insert:step() ~= lsqlite3.DONE then error(db:errmsg()) end
  insert:reset()
end
assert(db:exec("COMMIT") == lsqlite3.OK)
insert:finalize()
BENCH_DB = db
)lua";

constexpr char kLuaRead[] = R"lua(
local count, total = 0, 0
for row in BENCH_DB:nrows(SELECT) do
  count = count + 1
  total = total + row.score
end
assert(count == ROWS, "read " .. count .. " rows")
BENCH_DB:close()
)lua";

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct LuaCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

// Runs `chunk` and returns its wall time, or a negative value after printing the error.
double timed_lua(lua_State* L, const char* chunk) {
    const Clock::time_point start = Clock::now();
    if (luaL_dostring(L, chunk) != LUA_OK) {
        std::printf("Lua error: %s\n", lua_tostring(L, -1));
        return -1;
    }
    return seconds_since(start);
}

// Runs a shell command and returns its wall time, or a negative value when it fails.
double timed_command(const std::string& command) {
    const Clock::time_point start = Clock::now();
    const int status = std::system(command.c_str());
    const double elapsed = seconds_since(start);
    return status == 0 ? elapsed : -1;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void print_row(const char* label, int rows, double insert_seconds, double read_seconds) {
    auto rate = [rows](double seconds) {
        char text[32];
        if (seconds <= 0) return std::string("-");
        std::snprintf(text, sizeof text, "%.0f", rows / seconds);
        return std::string(text);
    };
    std::printf("%-44s %14s %14s\n", label, rate(insert_seconds).c_str(), rate(read_seconds).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    std::string folder_template = (fs::temp_directory_path() / "tarnwick-lsqlite3-bench-XXXXXX").string();
    if (mkdtemp(folder_template.data()) == nullptr) {
        std::printf("cannot make a temporary folder\n");
        return 1;
    }
    const fs::path folder = folder_template;

    // ---- the module ----
    std::unique_ptr<lua_State, LuaCloser> state(luaL_newstate());
    lua_State* L = state.get();
    luaL_openlibs(L);
    luaL_requiref(L, "lsqlite3", luaopen_lsqlite3, 1);
    lua_pop(L, 1);
    lua_pushstring(L, (folder / "lua.db").c_str());
    lua_setglobal(L, "DB_PATH");
    lua_pushinteger(L, rows);
    lua_setglobal(L, "ROWS");
    lua_pushstring(L, kSchema);
    lua_setglobal(L, "SCHEMA");
    lua_pushstring(L, kSelect);
    lua_setglobal(L, "SELECT");
    const double lua_insert = timed_lua(L, kLuaInsert);
    const double lua_read = lua_insert < 0 ? -1 : timed_lua(L, kLuaRead);
    state.reset();

    // ---- the shell, on the same rows (files written before the clock starts) ----
    std::string csv;
    std::string script = "BEGIN;\n";
    for (int i = 1; i <= rows; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "%d,item%d,%.17g\n", i, i, i * 0.5);
        csv += line;
        std::snprintf(line, sizeof line, "INSERT INTO items VALUES(%d, 'item%d', %.17g);\n", i, i, i * 0.5);
        script += line;
    }
    script += "COMMIT;\n";
    write_text(folder / "rows.csv", csv);
    write_text(folder / "inserts.sql", script);
    write_text(folder / "select.sql", kSelect);
    const fs::path import_db = folder / "import.db";
    const fs::path script_db = folder / "script.db";
    const std::string shell = "sqlite3 -batch ";

    double startup = -1;
    for (const fs::path& db : {import_db, script_db}) {  // creating the schema also warms the cache
        startup = timed_command(shell + quoted(db) + " \"" + kSchema + "\" > /dev/null");
    }
    if (startup < 0) {
        std::printf("the sqlite3 shell did not run; only the module's figures follow\n");
    } else {
        startup = timed_command(shell + quoted(import_db) + " 'SELECT 1;' > /dev/null");
    }
    auto net = [startup](double seconds) { return seconds < 0 || startup < 0 ? -1.0 : std::max(seconds - startup, 1e-9); };
    const double shell_import =
        net(timed_command(shell + quoted(import_db) + " \".import --csv " + quoted(folder / "rows.csv") + " items\""));
    const double shell_read =
        net(timed_command(shell + quoted(import_db) + " < " + quoted(folder / "select.sql") + " > /dev/null"));
    const double shell_script = net(timed_command(shell + quoted(script_db) + " < " + quoted(folder / "inserts.sql")));

    std::printf("lsqlite3 benchmark: %d rows, file databases, inserts in one transaction\n", rows);
    std::printf("%-44s %14s %14s\n", "", "insert rows/s", "read rows/s");
    print_row("lsqlite3: prepared INSERT, db:nrows", rows, lua_insert, lua_read);
    print_row("sqlite3 shell: .import, SELECT to /dev/null", rows, shell_import, shell_read);
    print_row("sqlite3 shell: script of INSERT statements", rows, shell_script, -1);
    if (startup >= 0) std::printf("shell start-up of %.1f ms taken off each shell figure\n", startup * 1000);

    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return lua_insert < 0 || lua_read < 0 ? 1 : 0;
}
