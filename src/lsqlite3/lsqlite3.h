// lsqlite3.h: the opener of the lsqlite3 Lua module (SQLite databases for scripts).
// Open it like any Lua library, e.g. luaL_requiref(L, "lsqlite3", luaopen_lsqlite3, 1).
#pragma once

struct lua_State;

extern "C" int luaopen_lsqlite3(lua_State* L);
