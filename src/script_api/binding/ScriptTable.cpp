// ScriptTable.cpp: reading script tables, raw or through metamethods, with one wording for values
// of the wrong kind (errors.cpp).
#include "script_api/binding/ScriptTable.h"

#include "script_api/binding/errors.h"

#include <cstdio>
#include <cstring>

namespace bind {

// A key built from a field name pushes that string; one built from an index leaves field_ null and
// pushes index_ as a Lua integer.
void TableKey::push(lua_State* L) const {
    if (field_) lua_pushstring(L, field_);
    else lua_pushinteger(L, static_cast<lua_Integer>(index_));
}

// path is a NUL-terminated buffer of size bytes. Nothing is appended when not even one character
// fits, and snprintf cuts the rest to what is left. A field gets a dot only after an existing
// path: "" with "pixels" gives "pixels", then key 3 gives "pixels[3]"; an index first gives "[2]",
// which table_value words as an entry.
void TableKey::append_to(char* path, std::size_t size) const {
    const std::size_t used = std::strlen(path);
    if (used + 1 >= size) return;
    if (field_) {
        std::snprintf(path + used, size - used, used == 0 ? "%s" : ".%s", field_);
    } else {
        std::snprintf(path + used, size - used, "[%lld]", static_cast<long long>(index_));
    }
}

// The index is made absolute so it stays right after keys and values are pushed above it. The
// original arg is kept only to be named in messages. not_a_table does not return.
ScriptTable ScriptTable::argument(lua_State* L, int arg, TableAccess access) {
    if (lua_type(L, arg) != LUA_TTABLE) errors::not_a_table(L, arg);
    return ScriptTable(L, lua_absindex(L, arg), arg, access);
}

std::optional<ScriptTable> ScriptTable::if_table(lua_State* L, int arg, TableAccess access) {
    if (lua_type(L, arg) != LUA_TTABLE) return std::nullopt;
    return ScriptTable(L, lua_absindex(L, arg), arg, access);
}

// Both rawget and gettable replace the key with t[k], so each call leaves exactly one value on
// top. In lookup mode __index may run script code and raise.
void ScriptTable::push(TableKey key) const {
    luaL_checkstack(L_, 2, "reading a script table");
    key.push(L_);
    if (access_ == TableAccess::raw) lua_rawget(L_, index_);
    else lua_gettable(L_, index_);
}

// rawlen gives an unsigned size, which is cast to the signed result.
lua_Integer ScriptTable::length() const {
    lua_Integer n = 0;
    if (access_ == TableAccess::raw) {
        n = static_cast<lua_Integer>(lua_rawlen(L_, index_));
    } else {
        // Not luaL_len: it casts to int, so a __len of 2^32 or NaN would give any length at all.
        luaL_checkstack(L_, 1, "reading a script table");
        lua_len(L_, index_);
        int is_number = 0;
        // lua_tonumberx also accepts a numeric string returned by __len.
        const lua_Number length = lua_tonumberx(L_, -1, &is_number);
        lua_pop(L_, 1);
        if (!is_number) luaL_error(L_, "object length is not a number");
        n = detail::to_integer<lua_Integer>(length);  // truncated; NaN gives 0
    }
    // A __len of -5 gives 0, so a loop from 1 to length() runs no times; a __len of 3.7 gave 3
    // above.
    return n < 0 ? 0 : n;
}

int ScriptTable::type(TableKey key) const {
    push(key);
    const int type = lua_type(L_, -1);
    lua_pop(L_, 1);
    return type;
}

bool ScriptTable::truthy(TableKey key) const {
    push(key);
    const bool truth = lua_toboolean(L_, -1) != 0;
    lua_pop(L_, 1);
    return truth;
}

// The pop comes after the check because raise_on_top reports the type of the value still on top.
lua_Number ScriptTable::number(TableKey key) const {
    push(key);
    int is_number = 0;
    const lua_Number n = lua_tonumberx(L_, -1, &is_number);
    if (!is_number) raise_on_top(key, "number");
    lua_pop(L_, 1);
    return n;
}

// A missing field reads as nil, so it gives nothing like an explicit nil; any other non-number
// raises.
std::optional<lua_Number> ScriptTable::optional_number(TableKey key) const {
    push(key);
    if (lua_isnil(L_, -1)) {
        lua_pop(L_, 1);
        return std::nullopt;
    }
    int is_number = 0;
    const lua_Number n = lua_tonumberx(L_, -1, &is_number);
    if (!is_number) raise_on_top(key, "number");
    lua_pop(L_, 1);
    return n;
}

lua_Number ScriptTable::number(TableKey key, lua_Number if_nil) const {
    return optional_number(key).value_or(if_nil);
}

// Only the Lua type number counts: the string "12" gives nothing here but 12 from
// number_if_numeric.
std::optional<lua_Number> ScriptTable::number_if_number(TableKey key) const {
    push(key);
    std::optional<lua_Number> n;
    if (lua_type(L_, -1) == LUA_TNUMBER) n = lua_tonumber(L_, -1);
    lua_pop(L_, 1);
    return n;
}

std::optional<lua_Number> ScriptTable::number_if_numeric(TableKey key) const {
    push(key);
    int is_number = 0;
    const lua_Number n = lua_tonumberx(L_, -1, &is_number);
    lua_pop(L_, 1);
    return is_number ? std::optional<lua_Number>(n) : std::nullopt;
}

// The type is checked before lua_tolstring, so a number raises rather than being turned into a
// string in its stack slot. The view points into the string left on top and is valid until it is
// popped.
std::string_view ScriptTable::push_string(TableKey key) const {
    push(key);
    if (lua_type(L_, -1) != LUA_TSTRING) raise_on_top(key, "string");
    std::size_t length = 0;
    const char* text = lua_tolstring(L_, -1, &length);
    return {text, length};
}

// The nested reader uses the new top as its absolute index and keeps this reader's argument number
// and access. Its path is this path plus the key, so its bad values are named in full.
ScriptTable ScriptTable::push_table(TableKey key) const {
    push(key);
    if (lua_type(L_, -1) != LUA_TTABLE) raise_on_top(key, "table");
    ScriptTable nested(L_, lua_gettop(L_), arg_, access_);
    nested.path_ = path_;
    key.append_to(nested.path_.data(), nested.path_.size());
    return nested;
}

void ScriptTable::raise(TableKey key, const char* expected) const {
    push(key);
    raise_on_top(key, expected);
}

// The path is copied so this reader's own path stays unchanged. The 64-byte buffer cuts long
// paths. The offending value must be on top, where table_value reads its type.
void ScriptTable::raise_on_top(TableKey key, const char* expected) const {
    std::array<char, 64> path = path_;
    key.append_to(path.data(), path.size());
    errors::table_value(L_, arg_, path.data(), expected);
}

}  // namespace bind
