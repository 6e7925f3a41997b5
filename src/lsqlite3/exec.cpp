// exec.cpp: db:exec(sql [, func [, udata]]), running every statement of `sql` through sqlite3_exec.
//
// With a callback, func(udata, ncols, values, names) is called for each result row, values as
// SQLite's text. The same two tables are refilled for every row. Only a result equal to 0 lets
// the work go on: any other result, no result, or an error aborts it (exec then gives ABORT).
#include "lsqlite3/core.h"

#include <algorithm>

namespace lsqlite3 {
namespace {

// Stack slots of db:exec while sqlite3_exec runs; the row callback reads them from the same frame.
constexpr int kFunctionSlot = 3;
constexpr int kDataSlot = 4;
constexpr int kValuesSlot = 5;
constexpr int kNamesSlot = 6;

struct ExecRows {
    lua_State* L = nullptr;
    int filled = 0;  // entries ever set in the shared tables
    int columns = 0;
    char** values = nullptr;
    char** names = nullptr;
    bool go_on = false;
};

void set_text(lua_State* L, int table, int index, const char* text) {
    push_optional_string(L, text);
    lua_rawseti(L, table, index);
}

// Arguments: rows, function, udata, values table, names table.
int exec_row_body(lua_State* L) {
    auto* rows = static_cast<ExecRows*>(lua_touserdata(L, 1));
    constexpr int values = 4;
    constexpr int names = 5;
    // Names are refilled on every row, so a second SELECT in the same SQL shows its own.
    for (int i = 0; i < std::max(rows->columns, rows->filled); ++i) {
        const bool in_row = i < rows->columns;
        set_text(L, values, i + 1, in_row ? rows->values[i] : nullptr);
        set_text(L, names, i + 1, in_row ? rows->names[i] : nullptr);
    }
    rows->filled = std::max(rows->filled, rows->columns);

    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_pushinteger(L, rows->columns);
    lua_pushvalue(L, values);
    lua_pushvalue(L, names);
    if (lua_pcall(L, 4, 1, 0) != LUA_OK) return 0;  // the error is dropped: it aborts
    int is_number = 0;
    const lua_Number result = lua_tonumberx(L, -1, &is_number);
    rows->go_on = is_number != 0 && result == 0;
    return 0;
}

// Called by sqlite3_exec for each row, while db:exec's frame is the current one of rows->L.
int exec_row(void* data, int columns, char** values, char** names) {
    auto* rows = static_cast<ExecRows*>(data);
    lua_State* L = rows->L;
    rows->columns = columns;
    rows->values = values;
    rows->names = names;
    rows->go_on = false;
    if (!lua_checkstack(L, 6)) return 1;
    lua_pushcfunction(L, exec_row_body);
    lua_pushlightuserdata(L, rows);
    for (int slot = kFunctionSlot; slot <= kNamesSlot; ++slot) lua_pushvalue(L, slot);
    if (lua_pcall(L, 5, 0, 0) != LUA_OK) {
        lua_pop(L, 1);
        return 1;
    }
    return rows->go_on ? 0 : 1;
}

int database_exec(lua_State* L) {
    Database* db = check_usable_database(L, 1);
    const char* sql = luaL_checkstring(L, 2);
    const bool with_callback = !lua_isnoneornil(L, kFunctionSlot);
    if (with_callback) {
        luaL_checktype(L, kFunctionSlot, LUA_TFUNCTION);
        lua_settop(L, kDataSlot);
        lua_newtable(L);  // kValuesSlot
        lua_newtable(L);  // kNamesSlot
    }
    ExecRows rows;
    rows.L = L;
    const int rc = run_on(db, L, [&] {
        return sqlite3_exec(db->handle, sql, with_callback ? exec_row : nullptr, &rows, nullptr);
    });
    lua_pushinteger(L, rc);
    return 1;
}

}  // namespace

extern const luaL_Reg exec_methods[] = {
    {"exec", database_exec},
    {"execute", database_exec},
    {nullptr, nullptr},
};

}  // namespace lsqlite3
