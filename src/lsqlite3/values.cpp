// values.cpp: how values cross between SQLite and Lua 5.2.
//
// SQLite to Lua: INTEGER and REAL become numbers (doubles), TEXT and BLOB strings of their exact
// length, NULL nil. Lua to SQLite: a number is always bound as REAL, a boolean as INTEGER 1 or 0,
// a string as TEXT, nil as NULL; any other type is a script error.
#include "lsqlite3/core.h"
#include "lsqlite3/messages.h"

namespace lsqlite3 {
namespace {

void push_bytes(lua_State* L, const void* bytes, int length) {
    if (bytes == nullptr || length <= 0) {
        lua_pushliteral(L, "");  // SQLite gives a null pointer for an empty blob
    } else {
        lua_pushlstring(L, static_cast<const char*>(bytes), static_cast<size_t>(length));
    }
}

}  // namespace

void push_optional_string(lua_State* L, const char* text) {
    if (text == nullptr) {
        lua_pushnil(L);
    } else {
        lua_pushstring(L, text);
    }
}

void push_column(lua_State* L, sqlite3_stmt* handle, int column) {
    switch (sqlite3_column_type(handle, column)) {
    case SQLITE_INTEGER:
        lua_pushnumber(L, static_cast<lua_Number>(sqlite3_column_int64(handle, column)));
        break;
    case SQLITE_FLOAT:
        lua_pushnumber(L, sqlite3_column_double(handle, column));
        break;
    case SQLITE_TEXT: {
        const unsigned char* text = sqlite3_column_text(handle, column);  // before the length
        push_bytes(L, text, sqlite3_column_bytes(handle, column));
        break;
    }
    case SQLITE_BLOB: {
        const void* blob = sqlite3_column_blob(handle, column);
        push_bytes(L, blob, sqlite3_column_bytes(handle, column));
        break;
    }
    default:
        lua_pushnil(L);
        break;
    }
}

void push_value(lua_State* L, sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        lua_pushnumber(L, static_cast<lua_Number>(sqlite3_value_int64(value)));
        break;
    case SQLITE_FLOAT:
        lua_pushnumber(L, sqlite3_value_double(value));
        break;
    case SQLITE_TEXT: {
        const unsigned char* text = sqlite3_value_text(value);
        push_bytes(L, text, sqlite3_value_bytes(value));
        break;
    }
    case SQLITE_BLOB: {
        const void* blob = sqlite3_value_blob(value);
        push_bytes(L, blob, sqlite3_value_bytes(value));
        break;
    }
    default:
        lua_pushnil(L);
        break;
    }
}

int bind_value(lua_State* L, sqlite3_stmt* handle, int parameter, int index) {
    switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL:
        return sqlite3_bind_null(handle, parameter);
    case LUA_TBOOLEAN:
        return sqlite3_bind_int(handle, parameter, lua_toboolean(L, index) ? 1 : 0);
    case LUA_TNUMBER:
        return sqlite3_bind_double(handle, parameter, lua_tonumber(L, index));
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return sqlite3_bind_text64(handle, parameter, text, length, SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    default:
        return luaL_error(L, message::kBindType, parameter, luaL_typename(L, index));
    }
}

int bind_values(lua_State* L, sqlite3_stmt* handle, int first, int count) {
    for (int parameter = 1; parameter <= count; ++parameter) {
        const int rc = bind_value(L, handle, parameter, first + parameter - 1);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

int bind_names(lua_State* L, sqlite3_stmt* handle, int table) {
    table = lua_absindex(L, table);
    const int count = sqlite3_bind_parameter_count(handle);
    for (int parameter = 1; parameter <= count; ++parameter) {
        // ":name" and "$name" are looked up by name; "?", "?NNN" and "@name" by position
        const char* name = sqlite3_bind_parameter_name(handle, parameter);
        if (name != nullptr && (name[0] == ':' || name[0] == '$')) {
            lua_pushstring(L, name + 1);
        } else {
            lua_pushinteger(L, parameter);
        }
        lua_gettable(L, table);
        const int rc = bind_value(L, handle, parameter, -1);
        lua_pop(L, 1);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

}  // namespace lsqlite3
