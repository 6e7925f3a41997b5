// context.cpp: the `ctx` object passed to SQL functions written in Lua: setting the result,
// the registration's user data, and an aggregate's per-group data and step count.
// It is valid only while its callback runs; afterwards every method raises.
#include "lsqlite3/core.h"
#include "lsqlite3/messages.h"

#include <climits>
#include <new>

namespace lsqlite3 {
namespace {

// Implements the methods of the `ctx` object that SQL functions written in Lua receive. Each
// method takes the record from argument 1 and raises unless its `ctx` pointer is set, and the
// aggregate methods also require the `aggregate` flag. Results go to SQLite through the
// `sqlite3_result_*` calls, with text and blobs copied. An aggregate's per-group data is kept in a
// table in the userdata's user value. `push_context` leaves `ctx` null, so every checked method
// raises until a caller stores the SQLite context in it.
Context* to_context(lua_State* L) { return static_cast<Context*>(luaL_checkudata(L, 1, kContextType)); }

sqlite3_context* check_context(lua_State* L) {
    Context* context = to_context(L);
    if (context->ctx == nullptr) luaL_argerror(L, 1, message::kInvalidContext);
    return context->ctx;
}

// `check_context` is called only for its raise; the record is fetched again because
// `check_context` returns the SQLite context, not the record.
Context* check_aggregate(lua_State* L) {
    check_context(L);
    Context* context = to_context(L);
    if (!context->aggregate) luaL_error(L, message::kScalarContext);
    return context;
}

void result_text(sqlite3_context* ctx, const char* text, size_t length) {
    // `SQLITE_TRANSIENT` makes SQLite copy the bytes, so the Lua string need not outlive this
    // call, and the 64-bit length takes any `size_t` without cutting.
    sqlite3_result_text64(ctx, text, length, SQLITE_TRANSIENT, SQLITE_UTF8);
}

int context_result(lua_State* L) {
    sqlite3_context* ctx = check_context(L);
    // A missing argument and nil both give NULL. Every number, integers too, is passed as a
    // double. Booleans, tables and other types raise.
    switch (lua_type(L, 2)) {
    case LUA_TNONE:
    case LUA_TNIL:
        sqlite3_result_null(ctx);
        break;
    case LUA_TNUMBER:
        sqlite3_result_double(ctx, lua_tonumber(L, 2));
        break;
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, 2, &length);
        result_text(ctx, text, length);
        break;
    }
    default:
        return luaL_error(L, message::kResultType, luaL_typename(L, 2));
    }
    return 0;
}

int context_result_null(lua_State* L) {
    sqlite3_result_null(check_context(L));
    return 0;
}

int context_result_number(lua_State* L) {
    sqlite3_context* ctx = check_context(L);
    sqlite3_result_double(ctx, luaL_checknumber(L, 2));
    return 0;
}

// Cut toward zero; a value beyond 64 bits (or NaN) has no integer to give.
int context_result_int(lua_State* L) {
    sqlite3_context* ctx = check_context(L);
    const lua_Number number = luaL_checknumber(L, 2);
    constexpr lua_Number kLimit = 9223372036854775808.0;  // 2^63
    // The negated test also refuses NaN, because every comparison with NaN is false. The range is
    // -2^63 inclusive to 2^63 exclusive, and the cast cuts 3.9 to 3 and -3.9 to -3.
    if (!(number >= -kLimit && number < kLimit)) return luaL_argerror(L, 2, message::kNoInteger);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(number));
    return 0;
}

int context_result_text(lua_State* L) {
    sqlite3_context* ctx = check_context(L);
    size_t length = 0;
    const char* text = luaL_checklstring(L, 2, &length);
    result_text(ctx, text, length);
    return 0;
}

int context_result_blob(lua_State* L) {
    sqlite3_context* ctx = check_context(L);
    size_t length = 0;
    const char* bytes = luaL_checklstring(L, 2, &length);
    sqlite3_result_blob64(ctx, bytes, length, SQLITE_TRANSIENT);
    return 0;
}

int context_result_error(lua_State* L) {
    sqlite3_context* ctx = check_context(L);
    size_t length = 0;
    const char* text = luaL_checklstring(L, 2, &length);
    // `sqlite3_result_error` takes an int length, so a longer message is cut to `INT_MAX` bytes.
    sqlite3_result_error(ctx, text, length > INT_MAX ? INT_MAX : static_cast<int>(length));
    return 0;
}

int context_user_data(lua_State* L) {
    auto* info = static_cast<FunctionInfo*>(sqlite3_user_data(check_context(L)));
    lua_rawgeti(L, LUA_REGISTRYINDEX, info->data);
    return 1;
}

int context_aggregate_count(lua_State* L) {
    // This file only reads `step_count`; it never changes it.
    lua_pushinteger(L, check_aggregate(L)->step_count);
    return 1;
}

// The group's data is kept in the context's user value, a table holding it at [1].
int context_get_aggregate_data(lua_State* L) {
    check_aggregate(L);
    lua_getuservalue(L, 1);
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

int context_set_aggregate_data(lua_State* L) {
    check_aggregate(L);
    // Trimming to two slots turns a missing value into nil, so calling with no value clears the
    // data.
    lua_settop(L, 2);
    lua_getuservalue(L, 1);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        // The table is made on the first set and stored as the user value; the copy left on the
        // stack is the target of `rawseti`.
        lua_createtable(L, 1, 0);
        lua_pushvalue(L, -1);
        lua_setuservalue(L, 1);
    }
    lua_pushvalue(L, 2);
    lua_rawseti(L, -2, 1);
    return 0;
}

int context_tostring(lua_State* L) {
    Context* context = to_context(L);
    // A context with no SQLite context passes null, which gives the "(closed)" form.
    return push_description(L, "sqlite function context", context->ctx != nullptr ? context : nullptr);
}

}  // namespace

Context* push_context(lua_State* L, bool aggregate) {
    // The record is built in place in the userdata's memory, starting with `ctx` null and
    // `step_count` 0.
    auto* context = new (lua_newuserdata(L, sizeof(Context))) Context{};
    context->aggregate = aggregate;
    luaL_setmetatable(L, kContextType);
    return context;
}

extern const luaL_Reg context_methods[] = {
    {"result", context_result},
    {"result_null", context_result_null},
    {"result_number", context_result_number},
    {"result_double", context_result_number},
    {"result_int", context_result_int},
    {"result_text", context_result_text},
    {"result_blob", context_result_blob},
    {"result_error", context_result_error},
    {"user_data", context_user_data},
    {"aggregate_count", context_aggregate_count},
    {"get_aggregate_data", context_get_aggregate_data},
    {"set_aggregate_data", context_set_aggregate_data},
    {"__tostring", context_tostring},
    {nullptr, nullptr},
};

}  // namespace lsqlite3
