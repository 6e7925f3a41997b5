// core.h: the records behind the module's userdata, and the helpers its files share.
//
// Ownership: every record lives in the memory of its Lua userdata. A database keeps an intrusive
// list of its open statements and backups so that closing it can finalize them; a statement keeps
// its database userdata alive through its user value. SQLite calls back into Lua only through
// protected calls (callback.cpp), so a Lua error never unwinds through SQLite's frames.
#pragma once

#include <lua.hpp>
#include <sqlite3.h>

namespace lsqlite3 {

// Metatable names in the registry; they also appear in argument-type errors.
inline constexpr char kDatabaseType[] = ":sqlite3";
inline constexpr char kStatementType[] = ":sqlite3:vm";
inline constexpr char kContextType[] = ":sqlite3:ctx";
inline constexpr char kBackupType[] = ":sqlite3:bu";

struct Statement;
struct Backup;
struct FunctionInfo;

enum Hook { kBusyHook, kProgressHook, kTraceHook, kUpdateHook, kCommitHook, kRollbackHook, kHookCount };

struct HookRef {
    int function = LUA_NOREF;  // registry references
    int data = LUA_NOREF;
};

struct Database {
    sqlite3* handle = nullptr;  // null once closed
    lua_State* L = nullptr;     // thread of the SQLite call in progress; callbacks run on it
    Statement* statements = nullptr;
    Backup* backups = nullptr;
    FunctionInfo* functions = nullptr;  // registered with SQLite and not yet dropped by it
    HookRef hooks[kHookCount];
    int progress_instructions = 0;  // between progress handler calls
    int active_calls = 0;  // SQLite calls in progress on this connection
    int hook_depth = 0;    // hooks running now: they must not run SQL on the connection
    bool closing = false;
};

struct Statement {
    sqlite3_stmt* handle = nullptr;  // null once finalized
    Database* db = nullptr;          // null once finalized
    Statement* prev = nullptr;
    Statement* next = nullptr;
    bool hidden = false;     // made by db:rows/nrows/urows: finalized when the loop ends
    bool exhausted = false;  // hidden and ended: the iterator keeps returning nothing
    bool running = false;    // inside sqlite3_step, reset or finalize
};

// A registered SQL function, aggregate or collation. Its userdata is anchored in the registry and
// listed by its database until SQLite drops the definition (replaced, removed, or the connection
// closed); then its references go, and the collector may take it.
struct FunctionInfo {
    Database* db = nullptr;
    int function = LUA_NOREF;  // scalar function, aggregate step, or collation
    int final = LUA_NOREF;     // aggregate final
    int data = LUA_NOREF;      // user data for ctx:user_data()
    int self = LUA_NOREF;      // this userdata
    FunctionInfo* prev = nullptr;
    FunctionInfo* next = nullptr;
    bool released = false;
};

// The `ctx` object given to SQL functions; usable only while its callback runs.
struct Context {
    sqlite3_context* ctx = nullptr;
    bool aggregate = false;
    int step_count = 0;
};

// Method tables, registered by the opener.
extern const luaL_Reg database_methods[];
extern const luaL_Reg exec_methods[];
extern const luaL_Reg database_iterator_methods[];
extern const luaL_Reg function_methods[];
extern const luaL_Reg hook_methods[];
extern const luaL_Reg statement_methods[];
extern const luaL_Reg bind_methods[];
extern const luaL_Reg column_methods[];
extern const luaL_Reg statement_iterator_methods[];
extern const luaL_Reg context_methods[];
extern const luaL_Reg backup_methods[];
extern const luaL_Reg module_database_functions[];
extern const luaL_Reg module_backup_functions[];

void set_constants(lua_State* L, int table);
// __tostring of the object kinds: "<kind> (0x...)" while open, "<kind> (closed)" after.
int push_description(lua_State* L, const char* kind, const void* open_object);

// Runs an SQLite call on `db` with `L` as the thread for callbacks, and restores the previous one.
// Nothing in `call` may raise a Lua error.
template <class Call>
auto run_on(Database* db, lua_State* L, Call call) {
    lua_State* previous = db->L;
    db->L = L;
    ++db->active_calls;
    auto result = call();
    --db->active_calls;
    db->L = previous;
    return result;
}

// ---- databases (database.cpp) ----
Database* check_database(lua_State* L, int index);         // open
Database* check_usable_database(lua_State* L, int index);  // open, and not inside one of its hooks
int close_database(lua_State* L, int index);               // finalizes, releases, closes; returns the code

// ---- statements (statement.cpp) ----
Statement* check_statement(lua_State* L, int index);           // open and not running
Statement* check_runnable_statement(lua_State* L, int index);  // also its database usable
// Pushes a new closed statement whose user value keeps the database at `db_index` alive.
Statement* push_statement(lua_State* L, int db_index, bool hidden);
// Compiles the first statement of `sql` into `st`; returns the SQLite code and the tail.
int prepare_statement(lua_State* L, Statement* st, Database* db, const char* sql, size_t length,
                      const char** tail);
int step_statement(lua_State* L, Statement* st);
int reset_statement(lua_State* L, Statement* st);
int finalize_statement(lua_State* L, Statement* st);

// ---- columns (columns.cpp) ----
enum class RowShape { kNamed, kIndexed, kUnpacked };  // nrows, rows, urows
int push_row(lua_State* L, sqlite3_stmt* handle, RowShape shape);  // the current row; returns the count

// ---- values (values.cpp) ----
void push_optional_string(lua_State* L, const char* text);  // nil for a null pointer
void push_column(lua_State* L, sqlite3_stmt* handle, int column);
void push_value(lua_State* L, sqlite3_value* value);
int bind_value(lua_State* L, sqlite3_stmt* handle, int parameter, int index);
int bind_values(lua_State* L, sqlite3_stmt* handle, int first, int count);
int bind_names(lua_State* L, sqlite3_stmt* handle, int table);

// ---- binding from a table (bind.cpp) ----
// Binds the statement's parameters from the table at `table`, which is read as scripts expect, through
// its metamethods: script code may run meanwhile, so the statement counts as running and its database
// as busy until the binding ends. Returns the Lua status (the error message on top) and leaves SQLite's
// code in *rc.
int bind_from_table(lua_State* L, Statement* st, int table, int* rc);

// ---- SQLite calling Lua (callback.cpp) ----
// Runs body(data) in a protected call on L; returns the Lua status. The error value is dropped.
int call_protected(lua_State* L, lua_CFunction body, void* data);
// Releases the registry reference in `ref` and leaves LUA_NOREF there.
void release_ref(lua_State* L, int& ref);
// Stores the value at `index` in the registry, replacing (and releasing) what `ref` held.
void store_ref(lua_State* L, int& ref, int index);

// ---- functions (functions.cpp, context.cpp) ----
void release_functions(lua_State* L, Database* db);  // those SQLite has not dropped (a deferred close)
Context* push_context(lua_State* L, bool aggregate);

// ---- hooks (hooks.cpp) ----
void uninstall_hooks(lua_State* L, Database* db);

// ---- backups (backup.cpp) ----
// Finishes the backups of `db`: those writing into it, or all of them.
void finish_backups(Database* db, bool only_into_db);

}  // namespace lsqlite3
