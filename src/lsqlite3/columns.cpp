// columns.cpp: the statement's get_* methods; columns are numbered from 0.
//
// Values need a current row (the last step gave ROW); names and declared types are known
// from the moment the statement is compiled.
#include "lsqlite3/core.h"
#include "lsqlite3/messages.h"

namespace lsqlite3 {
namespace {

// The number of values in the current row, raising when there is none.
int current_row_width(lua_State* L, sqlite3_stmt* handle) {
    const int width = sqlite3_data_count(handle);
    if (width == 0) luaL_error(L, message::kNoCurrentRow);
    return width;
}

int check_column(lua_State* L, int arg, int count) {
    const lua_Integer column = luaL_checkinteger(L, arg);
    if (column < 0 || column >= count) luaL_error(L, message::kColumnRange, count - 1);
    return static_cast<int>(column);
}

void push_optional_string(lua_State* L, const char* text) {
    if (text == nullptr) {
        lua_pushnil(L);
    } else {
        lua_pushstring(L, text);
    }
}

void push_name(lua_State* L, sqlite3_stmt* handle, int column) {
    push_optional_string(L, sqlite3_column_name(handle, column));
}

void push_declared_type(lua_State* L, sqlite3_stmt* handle, int column) {
    push_optional_string(L, sqlite3_column_decltype(handle, column));
}

using PushColumn = void (*)(lua_State*, sqlite3_stmt*, int);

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

sqlite3_stmt* checked_handle(lua_State* L) { return check_statement(L, 1)->handle; }

int statement_get_value(lua_State* L) {
    sqlite3_stmt* handle = checked_handle(L);
    const int column = check_column(L, 2, current_row_width(L, handle));
    push_column(L, handle, column);
    return 1;
}

int statement_get_values(lua_State* L) {
    sqlite3_stmt* handle = checked_handle(L);
    return push_array(L, handle, current_row_width(L, handle), push_column);
}

int statement_get_uvalues(lua_State* L) {
    sqlite3_stmt* handle = checked_handle(L);
    return push_unpacked(L, handle, current_row_width(L, handle), push_column);
}

int statement_get_named_values(lua_State* L) {
    sqlite3_stmt* handle = checked_handle(L);
    return push_by_name(L, handle, current_row_width(L, handle), push_column);
}

int statement_get_name(lua_State* L) {
    sqlite3_stmt* handle = checked_handle(L);
    push_name(L, handle, check_column(L, 2, sqlite3_column_count(handle)));
    return 1;
}

int statement_get_names(lua_State* L) {
    sqlite3_stmt* handle = checked_handle(L);
    return push_array(L, handle, sqlite3_column_count(handle), push_name);
}

int statement_get_unames(lua_State* L) {
    sqlite3_stmt* handle = checked_handle(L);
    return push_unpacked(L, handle, sqlite3_column_count(handle), push_name);
}

int statement_get_type(lua_State* L) {
    sqlite3_stmt* handle = checked_handle(L);
    push_declared_type(L, handle, check_column(L, 2, sqlite3_column_count(handle)));
    return 1;
}

int statement_get_types(lua_State* L) {
    sqlite3_stmt* handle = checked_handle(L);
    return push_array(L, handle, sqlite3_column_count(handle), push_declared_type);
}

int statement_get_utypes(lua_State* L) {
    sqlite3_stmt* handle = checked_handle(L);
    return push_unpacked(L, handle, sqlite3_column_count(handle), push_declared_type);
}

int statement_get_named_types(lua_State* L) {
    sqlite3_stmt* handle = checked_handle(L);
    return push_by_name(L, handle, sqlite3_column_count(handle), push_declared_type);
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
    {"get_value", statement_get_value},
    {"get_values", statement_get_values},
    {"get_uvalues", statement_get_uvalues},
    {"get_named_values", statement_get_named_values},
    {"get_name", statement_get_name},
    {"get_names", statement_get_names},
    {"get_unames", statement_get_unames},
    {"get_type", statement_get_type},
    {"get_types", statement_get_types},
    {"get_utypes", statement_get_utypes},
    {"get_named_types", statement_get_named_types},
    // older names of the same methods
    {"idata", statement_get_values},
    {"inames", statement_get_names},
    {"itypes", statement_get_types},
    {"data", statement_get_named_values},
    {"type", statement_get_named_types},
    {nullptr, nullptr},
};

}  // namespace lsqlite3
