// columns.cpp: the statement's get_* methods; columns are numbered from 0.
//
// Values need a current row (the last step gave ROW); names and declared types are known
// from the moment the statement is compiled.
#include "lsqlite3/core.h"
#include "lsqlite3/messages.h"

namespace lsqlite3 {
namespace {

// How many columns a method covers: values need a current row (raising when there is none);
// names and declared types are there from the start.
using ColumnCount = int (*)(lua_State*, sqlite3_stmt*);

int row_width(lua_State* L, sqlite3_stmt* handle) {
    const int width = sqlite3_data_count(handle);
    if (width == 0) luaL_error(L, message::kNoCurrentRow);
    return width;
}

int column_count(lua_State*, sqlite3_stmt* handle) { return sqlite3_column_count(handle); }

using PushColumn = void (*)(lua_State*, sqlite3_stmt*, int);

void push_name(lua_State* L, sqlite3_stmt* handle, int column) {
    push_optional_string(L, sqlite3_column_name(handle, column));
}

void push_declared_type(lua_State* L, sqlite3_stmt* handle, int column) {
    push_optional_string(L, sqlite3_column_decltype(handle, column));
}

// {f(0), f(1), ...} for `count` columns; nil results leave holes.
int push_array(lua_State* L, sqlite3_stmt* handle, int count, PushColumn push) {
    lua_createtable(L, count, 0);
    for (int column = 0; column < count; ++column) {
        push(L, handle, column);
        lua_rawseti(L, -2, column + 1);
    }
    return 1;
}

int push_unpacked(lua_State* L, sqlite3_stmt* handle, int count, PushColumn push) {
    luaL_checkstack(L, count, "too many columns");
    for (int column = 0; column < count; ++column) push(L, handle, column);
    return count;
}

// {[name] = f(column)}; nil results are absent, and a later column wins over an earlier namesake.
int push_by_name(lua_State* L, sqlite3_stmt* handle, int count, PushColumn push) {
    lua_createtable(L, 0, count);
    for (int column = 0; column < count; ++column) {
        push_name(L, handle, column);
        push(L, handle, column);
        if (lua_isnil(L, -1) || lua_isnil(L, -2)) {
            lua_pop(L, 2);
        } else {
            lua_rawset(L, -3);
        }
    }
    return 1;
}

// get_value, get_name, get_type: one column, numbered from 0.
template <PushColumn push, ColumnCount count>
int get_one(lua_State* L) {
    sqlite3_stmt* handle = check_statement(L, 1)->handle;
    const int columns = count(L, handle);
    const lua_Integer column = luaL_checkinteger(L, 2);
    if (column < 0 || column >= columns) luaL_error(L, message::kColumnRange, columns - 1);
    push(L, handle, static_cast<int>(column));
    return 1;
}

// The other getters: every column in one of the three row shapes.
template <PushColumn push, ColumnCount count, int (*shape)(lua_State*, sqlite3_stmt*, int, PushColumn)>
int get_all(lua_State* L) {
    sqlite3_stmt* handle = check_statement(L, 1)->handle;
    return shape(L, handle, count(L, handle), push);
}

}  // namespace

int push_row(lua_State* L, sqlite3_stmt* handle, RowShape shape) {
    const int width = sqlite3_data_count(handle);
    switch (shape) {
    case RowShape::kNamed:
        return push_by_name(L, handle, width, push_column);
    case RowShape::kIndexed:
        return push_array(L, handle, width, push_column);
    case RowShape::kUnpacked:
        break;
    }
    return push_unpacked(L, handle, width, push_column);
}

extern const luaL_Reg column_methods[] = {
    {"get_value", get_one<push_column, row_width>},
    {"get_values", get_all<push_column, row_width, push_array>},
    {"get_uvalues", get_all<push_column, row_width, push_unpacked>},
    {"get_named_values", get_all<push_column, row_width, push_by_name>},
    {"get_name", get_one<push_name, column_count>},
    {"get_names", get_all<push_name, column_count, push_array>},
    {"get_unames", get_all<push_name, column_count, push_unpacked>},
    {"get_type", get_one<push_declared_type, column_count>},
    {"get_types", get_all<push_declared_type, column_count, push_array>},
    {"get_utypes", get_all<push_declared_type, column_count, push_unpacked>},
    {"get_named_types", get_all<push_declared_type, column_count, push_by_name>},
    // older names of the same methods
    {"idata", get_all<push_column, row_width, push_array>},
    {"inames", get_all<push_name, column_count, push_array>},
    {"itypes", get_all<push_declared_type, column_count, push_array>},
    {"data", get_all<push_column, row_width, push_by_name>},
    {"type", get_all<push_declared_type, column_count, push_by_name>},
    {nullptr, nullptr},
};

}  // namespace lsqlite3
