// statement.cpp: the statement object's life: compiling, stepping, resetting, finalizing.
//
// An open statement sits in its database's list, so closing the database can finalize it; it is
// taken out whenever it is finalized, however that happens. While SQLite runs a statement
// (step, reset or finalize, which may call back into Lua) scripts cannot touch it.
#include "lsqlite3/core.h"
#include "lsqlite3/messages.h"

#include <climits>
#include <new>

namespace lsqlite3 {
namespace {

void link_statement(Statement* st, Database* db, sqlite3_stmt* handle) {
    st->handle = handle;
    st->db = db;
    st->prev = nullptr;
    st->next = db->statements;
    if (db->statements != nullptr) db->statements->prev = st;
    db->statements = st;
}

void unlink_statement(Statement* st) {
    if (st->prev != nullptr) {
        st->prev->next = st->next;
    } else if (st->db != nullptr && st->db->statements == st) {
        st->db->statements = st->next;
    }
    if (st->next != nullptr) st->next->prev = st->prev;
    st->prev = nullptr;
    st->next = nullptr;
}

Statement* to_statement(lua_State* L, int index) {
    return static_cast<Statement*>(luaL_checkudata(L, index, kStatementType));
}

int statement_step(lua_State* L) {
    Statement* st = check_runnable_statement(L, 1);
    lua_pushinteger(L, step_statement(L, st));
    return 1;
}

int statement_reset(lua_State* L) {
    Statement* st = check_runnable_statement(L, 1);
    lua_pushinteger(L, reset_statement(L, st));
    return 1;
}

int statement_finalize(lua_State* L) {
    Statement* st = check_runnable_statement(L, 1);
    lua_pushinteger(L, finalize_statement(L, st));
    return 1;
}

int statement_isopen(lua_State* L) {
    lua_pushboolean(L, to_statement(L, 1)->handle != nullptr);
    return 1;
}

int statement_columns(lua_State* L) {
    lua_pushinteger(L, sqlite3_column_count(check_statement(L, 1)->handle));
    return 1;
}

int statement_last_insert_rowid(lua_State* L) {
    Statement* st = check_statement(L, 1);
    lua_pushnumber(L, static_cast<lua_Number>(sqlite3_last_insert_rowid(st->db->handle)));
    return 1;
}

// The collector never meets a running statement (its caller holds it); a script calling __gc itself
// might, and is ignored then.
int statement_gc(lua_State* L) {
    auto* st = static_cast<Statement*>(luaL_testudata(L, 1, kStatementType));
    if (st != nullptr && st->handle != nullptr && !st->running) finalize_statement(L, st);
    return 0;
}

int statement_tostring(lua_State* L) {
    Statement* st = to_statement(L, 1);
    return push_description(L, "sqlite virtual machine", st->handle != nullptr ? st : nullptr);
}

}  // namespace

Statement* check_statement(lua_State* L, int index) {
    Statement* st = to_statement(L, index);
    if (st->handle == nullptr) luaL_argerror(L, index, message::kClosedStatement);
    if (st->running) luaL_argerror(L, index, message::kRunningStatement);
    return st;
}

Statement* check_runnable_statement(lua_State* L, int index) {
    Statement* st = check_statement(L, index);
    if (st->db->closing) luaL_argerror(L, index, message::kClosedStatement);
    if (st->db->hook_depth > 0) luaL_argerror(L, index, message::kInsideHook);
    return st;
}

Statement* push_statement(lua_State* L, int db_index, bool hidden) {
    db_index = lua_absindex(L, db_index);
    auto* st = new (lua_newuserdata(L, sizeof(Statement))) Statement{};
    st->hidden = hidden;
    luaL_setmetatable(L, kStatementType);
    lua_createtable(L, 1, 0);  // the user value holds the database: it outlives its statements
    lua_pushvalue(L, db_index);
    lua_rawseti(L, -2, 1);
    lua_setuservalue(L, -2);
    return st;
}

int prepare_statement(lua_State* L, Statement* st, Database* db, const char* sql, size_t length,
                      const char** tail) {
    if (length > INT_MAX) luaL_error(L, message::kSqlTooLong);
    sqlite3_stmt* handle = nullptr;
    const int rc = run_on(db, L, [&] {
        return sqlite3_prepare_v2(db->handle, sql, static_cast<int>(length), &handle, tail);
    });
    // Empty or comment-only SQL compiles to no statement: the object then stays closed.
    if (rc == SQLITE_OK && handle != nullptr) link_statement(st, db, handle);
    return rc;
}

namespace {

int run_statement(lua_State* L, Statement* st, int (*call)(sqlite3_stmt*)) {
    sqlite3_stmt* handle = st->handle;
    st->running = true;
    const int rc = run_on(st->db, L, [handle, call] { return call(handle); });
    st->running = false;
    return rc;
}

}  // namespace

int step_statement(lua_State* L, Statement* st) { return run_statement(L, st, sqlite3_step); }

int reset_statement(lua_State* L, Statement* st) { return run_statement(L, st, sqlite3_reset); }

int finalize_statement(lua_State* L, Statement* st) {
    Database* db = st->db;
    sqlite3_stmt* handle = st->handle;
    unlink_statement(st);  // closed before SQLite can call back into Lua
    st->handle = nullptr;
    st->db = nullptr;
    return run_on(db, L, [handle] { return sqlite3_finalize(handle); });
}

extern const luaL_Reg statement_methods[] = {
    {"step", statement_step},
    {"reset", statement_reset},
    {"finalize", statement_finalize},
    {"isopen", statement_isopen},
    {"columns", statement_columns},
    {"last_insert_rowid", statement_last_insert_rowid},
    {"__gc", statement_gc},
    {"__tostring", statement_tostring},
    {nullptr, nullptr},
};

}  // namespace lsqlite3
