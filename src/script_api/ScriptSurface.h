// ScriptSurface.h: the names the engine has registered in a Lua state, as data: every function,
// class, method, property and constant of zari_cpp, and the values the engine sets in zari. The
// checked-in list tests/script_api/surface.txt is compared against it.
#pragma once

#include <string>
#include <vector>

struct lua_State;

// "kind name" lines sorted by name: what bind::registered_names lists for zari_cpp, then
// "constant zari.k" for every value in zari that is not a function (the game's own callbacks are
// functions), and "constant zari.k.x" for the string keys of the tables among them.
std::vector<std::string> script_surface(lua_State* L);
