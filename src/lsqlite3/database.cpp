// database.cpp: the database object: opening, closing, collection, and its simple methods.
//
// Closing finalizes the database's statements, finishes its backups, drops its hooks and
// functions, then closes the connection. Whatever SQLite's close says is returned, but the
// connection is never left behind: a refused close is followed by a deferred one.
#include "lsqlite3/core.h"
#include "lsqlite3/messages.h"

#include <climits>
#include <new>

namespace lsqlite3 {
namespace {

constexpr int kDefaultOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

Database* push_database(lua_State* L) {
    auto* db = new (lua_newuserdata(L, sizeof(Database))) Database{};
    luaL_setmetatable(L, kDatabaseType);
    return db;
}

// The access mode must be read-only, read-write, or read-write-create; SQLite leaves any other
// combination undefined, so it is refused here.
bool valid_open_flags(lua_Integer flags) {
    const lua_Integer mode = flags & 7;
    return flags >= 0 && flags <= INT_MAX &&
           (mode == SQLITE_OPEN_READONLY || mode == SQLITE_OPEN_READWRITE ||
            mode == (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
}

int open_database(lua_State* L, const char* filename, lua_Integer flags) {
    if (!valid_open_flags(flags)) {
        lua_pushnil(L);
        lua_pushinteger(L, SQLITE_MISUSE);
        lua_pushstring(L, sqlite3_errstr(SQLITE_MISUSE));
        return 3;
    }
    Database* db = push_database(L);
    // The module's codes are always primary ones, so the flag asking for extended codes is dropped.
    const int open_flags = static_cast<int>(flags) & ~SQLITE_OPEN_EXRESCODE;
    const int rc = sqlite3_open_v2(filename, &db->handle, open_flags, nullptr);
    if (rc == SQLITE_OK) return 1;
    lua_pushnil(L);
    lua_pushinteger(L, rc & 0xff);
    lua_pushstring(L, db->handle != nullptr ? sqlite3_errmsg(db->handle) : sqlite3_errstr(rc));
    sqlite3_close(db->handle);
    db->handle = nullptr;
    return 3;
}

int module_open(lua_State* L) {
    const char* filename = luaL_checkstring(L, 1);
    const lua_Integer flags = luaL_optinteger(L, 2, kDefaultOpenFlags);
    return open_database(L, filename, flags);
}

int module_open_memory(lua_State* L) { return open_database(L, ":memory:", kDefaultOpenFlags); }

Database* to_database(lua_State* L, int index) {
    return static_cast<Database*>(luaL_checkudata(L, index, kDatabaseType));
}

int database_close(lua_State* L) {
    Database* db = check_usable_database(L, 1);
    if (db->active_calls > 0) return luaL_error(L, message::kCloseWhileRunning);
    lua_pushinteger(L, close_database(L, 1));
    return 1;
}

// Finalizers test the type rather than check it: a raised error would surface at some allocation.
// The collector never meets a database in use; a script calling __gc itself might, and is ignored then.
int database_gc(lua_State* L) {
    auto* db = static_cast<Database*>(luaL_testudata(L, 1, kDatabaseType));
    if (db != nullptr && db->handle != nullptr && db->active_calls == 0 && db->hook_depth == 0) close_database(L, 1);
    return 0;
}

int database_tostring(lua_State* L) {
    Database* db = to_database(L, 1);
    return push_description(L, "sqlite database", db->handle != nullptr ? db : nullptr);
}

int database_isopen(lua_State* L) {
    lua_pushboolean(L, to_database(L, 1)->handle != nullptr);
    return 1;
}

// Finalizes the database's statements, or only the hidden ones of row loops left early.
// A statement running right now (this is called from one of its callbacks) is left alone.
int database_close_vm(lua_State* L) {
    Database* db = check_usable_database(L, 1);
    const bool hidden_only = lua_toboolean(L, 2) != 0;
    for (;;) {  // rescan after each finalize: callbacks run during it may change the list
        Statement* st = db->statements;
        while (st != nullptr && (st->running || (hidden_only && !st->hidden))) st = st->next;
        if (st == nullptr) break;
        finalize_statement(L, st);
    }
    return 0;
}

int database_prepare(lua_State* L) {
    Database* db = check_usable_database(L, 1);
    size_t length = 0;
    const char* sql = luaL_checklstring(L, 2, &length);
    Statement* st = push_statement(L, 1, false);
    const char* tail = nullptr;
    const int rc = prepare_statement(L, st, db, sql, length, &tail);
    if (rc != SQLITE_OK) {
        lua_pushnil(L);
        lua_pushinteger(L, rc);
        return 2;
    }
    lua_pushlstring(L, tail, static_cast<size_t>(sql + length - tail));
    return 2;
}

template <int (*get)(sqlite3*)>
int database_number(lua_State* L) {
    lua_pushinteger(L, get(check_database(L, 1)->handle));
    return 1;
}

int database_errmsg(lua_State* L) {
    lua_pushstring(L, sqlite3_errmsg(check_database(L, 1)->handle));
    return 1;
}

int database_last_insert_rowid(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(sqlite3_last_insert_rowid(check_database(L, 1)->handle)));
    return 1;
}

int database_interrupt(lua_State* L) {
    sqlite3_interrupt(check_database(L, 1)->handle);
    return 0;
}

int database_db_filename(lua_State* L) {
    Database* db = check_database(L, 1);
    const char* name = luaL_checkstring(L, 2);
    push_optional_string(L, sqlite3_db_filename(db->handle, name));
    return 1;
}

// Native extensions run arbitrary code, so loading stays off until a script asks for a file.
// Only the C-level loader is switched on: SQL's own load_extension() stays unavailable.
int database_load_extension(lua_State* L) {
    Database* db = check_usable_database(L, 1);
    if (lua_isnoneornil(L, 2)) {
        sqlite3_db_config(db->handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        lua_pushboolean(L, 1);
        return 1;
    }
    const char* file = luaL_checkstring(L, 2);
    const char* entry = luaL_optstring(L, 3, nullptr);
    sqlite3_db_config(db->handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr);
    char* error = nullptr;
    const int rc = run_on(db, L, [&] { return sqlite3_load_extension(db->handle, file, entry, &error); });
    if (rc == SQLITE_OK) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushboolean(L, 0);
    lua_pushstring(L, error != nullptr ? error : sqlite3_errstr(rc));
    sqlite3_free(error);
    return 2;
}

}  // namespace

Database* check_database(lua_State* L, int index) {
    Database* db = to_database(L, index);
    if (db->handle == nullptr || db->closing) luaL_argerror(L, index, message::kClosedDatabase);
    return db;
}

Database* check_usable_database(lua_State* L, int index) {
    Database* db = check_database(L, index);
    if (db->hook_depth > 0) luaL_argerror(L, index, message::kInsideHook);
    return db;
}

int close_database(lua_State* L, int index) {
    index = lua_absindex(L, index);
    Database* db = to_database(L, index);
    db->closing = true;  // from here on scripts see the database as closed
    while (db->statements != nullptr) finalize_statement(L, db->statements);
    finish_backups(db, true);  // SQLite does not protect a backup's destination
    uninstall_hooks(L, db);
    sqlite3* handle = db->handle;
    const int rc = run_on(db, L, [handle] { return sqlite3_close(handle); });
    if (rc != SQLITE_OK) {  // a backup still reads from it: end that, then really close
        finish_backups(db, false);
        run_on(db, L, [handle] { return sqlite3_close_v2(handle); });
    }
    db->handle = nullptr;
    db->closing = false;
    release_functions(L, db);  // SQLite dropped them all while closing; this is for certainty
    return rc;
}

extern const luaL_Reg module_database_functions[] = {
    {"open", module_open},
    {"open_memory", module_open_memory},
    {nullptr, nullptr},
};

extern const luaL_Reg database_methods[] = {
    {"close", database_close},
    {"close_vm", database_close_vm},
    {"isopen", database_isopen},
    {"prepare", database_prepare},
    {"errcode", database_number<sqlite3_errcode>},
    {"error_code", database_number<sqlite3_errcode>},
    {"errmsg", database_errmsg},
    {"error_message", database_errmsg},
    {"changes", database_number<sqlite3_changes>},
    {"total_changes", database_number<sqlite3_total_changes>},
    {"last_insert_rowid", database_last_insert_rowid},
    {"interrupt", database_interrupt},
    {"db_filename", database_db_filename},
    {"load_extension", database_load_extension},
    {"__gc", database_gc},
    {"__tostring", database_tostring},
    {nullptr, nullptr},
};

}  // namespace lsqlite3
