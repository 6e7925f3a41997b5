// bind.cpp: the statement's bind methods; parameters are numbered from 1.
#include "lsqlite3/core.h"
#include "lsqlite3/messages.h"

#include <climits>

namespace lsqlite3 {
namespace {

// The parameter number at `arg`, raising unless it is in 1..bind_parameter_count().
int check_parameter(lua_State* L, sqlite3_stmt* handle, int arg) {
    const lua_Integer parameter = luaL_checkinteger(L, arg);
    const int count = sqlite3_bind_parameter_count(handle);
    if (parameter < 1 || parameter > count) luaL_error(L, message::kBindRange, count);
    return static_cast<int>(parameter);
}

int statement_bind(lua_State* L) {
    sqlite3_stmt* handle = check_statement(L, 1)->handle;
    const int parameter = check_parameter(L, handle, 2);
    lua_pushinteger(L, bind_value(L, handle, parameter, 3));
    return 1;
}

// No range check of its own: SQLite answers RANGE for a parameter that does not exist.
int statement_bind_blob(lua_State* L) {
    sqlite3_stmt* handle = check_statement(L, 1)->handle;
    const lua_Integer parameter = luaL_checkinteger(L, 2);
    size_t length = 0;
    const char* bytes = luaL_checklstring(L, 3, &length);
    const int index = parameter >= 1 && parameter <= INT_MAX ? static_cast<int>(parameter) : 0;
    lua_pushinteger(L, sqlite3_bind_blob64(handle, index, bytes, length, SQLITE_TRANSIENT));
    return 1;
}

int statement_bind_values(lua_State* L) {
    sqlite3_stmt* handle = check_statement(L, 1)->handle;
    const int given = lua_gettop(L) - 1;
    const int count = sqlite3_bind_parameter_count(handle);
    if (given != count) return luaL_error(L, message::kBindCount, given, count);
    lua_pushinteger(L, bind_values(L, handle, 2, given));
    return 1;
}

int statement_bind_names(lua_State* L) {
    Statement* st = check_statement(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    int rc = SQLITE_OK;
    if (bind_from_table(L, st, 2, &rc) != LUA_OK) return lua_error(L);
    lua_pushinteger(L, rc);
    return 1;
}

int statement_bind_parameter_count(lua_State* L) {
    lua_pushinteger(L, sqlite3_bind_parameter_count(check_statement(L, 1)->handle));
    return 1;
}

int statement_bind_parameter_name(lua_State* L) {
    sqlite3_stmt* handle = check_statement(L, 1)->handle;
    push_optional_string(L, sqlite3_bind_parameter_name(handle, check_parameter(L, handle, 2)));
    return 1;
}

struct TableBinding {
    sqlite3_stmt* handle;
    int rc;
};

int bind_table_body(lua_State* L) {  // arguments: the TableBinding, the table
    auto* binding = static_cast<TableBinding*>(lua_touserdata(L, 1));
    binding->rc = bind_names(L, binding->handle, 2);
    return 0;
}

}  // namespace

int bind_from_table(lua_State* L, Statement* st, int table, int* rc) {
    TableBinding binding{st->handle, SQLITE_OK};
    Database* db = st->db;  // kept alive by the statement's user value, the statement by the caller's stack
    lua_pushcfunction(L, bind_table_body);
    lua_pushlightuserdata(L, &binding);
    lua_pushvalue(L, table);
    // Finalize, reset, step and the bind methods refuse a running statement; close refuses a busy
    // database: none can free the statement under the binding. Lua errors are caught, so the marks
    // always come off.
    st->running = true;
    ++db->active_calls;
    const int status = lua_pcall(L, 2, 0, 0);
    --db->active_calls;
    st->running = false;
    *rc = binding.rc;
    return status;
}

extern const luaL_Reg bind_methods[] = {
    {"bind", statement_bind},
    {"bind_blob", statement_bind_blob},
    {"bind_values", statement_bind_values},
    {"bind_names", statement_bind_names},
    {"bind_parameter_count", statement_bind_parameter_count},
    {"bind_parameter_name", statement_bind_parameter_name},
    {nullptr, nullptr},
};

}  // namespace lsqlite3
