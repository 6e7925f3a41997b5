// callback.cpp: the crossing from SQLite into Lua, and the registry references callbacks are kept in.
//
// SQLite calls our C callbacks from inside its own frames, where a Lua error (a longjmp) must never
// land. So a callback does all its Lua work in a body run by lua_pcall: building arguments, calling
// the script's function and reading its results. Only the outcome crosses back to SQLite.
#include "lsqlite3/core.h"

namespace lsqlite3 {

int call_protected(lua_State* L, lua_CFunction body, void* data) {
    if (!lua_checkstack(L, 2)) return LUA_ERRMEM;  // lua_checkstack reports, it never raises
    lua_pushcfunction(L, body);
    lua_pushlightuserdata(L, data);
    const int status = lua_pcall(L, 1, 0, 0);
    if (status != LUA_OK) lua_pop(L, 1);
    return status;
}

void release_ref(lua_State* L, int& ref) {
    luaL_unref(L, LUA_REGISTRYINDEX, ref);  // ignores LUA_NOREF and LUA_REFNIL
    ref = LUA_NOREF;
}

void store_ref(lua_State* L, int& ref, int index) {
    if (lua_isnone(L, index)) {
        lua_pushnil(L);
    } else {
        lua_pushvalue(L, index);
    }
    const int fresh = luaL_ref(L, LUA_REGISTRYINDEX);
    release_ref(L, ref);
    ref = fresh;
}

}  // namespace lsqlite3
