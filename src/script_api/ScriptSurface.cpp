// ScriptSurface.cpp: listing what the engine registered for scripts in one Lua state.
#include "script_api/ScriptSurface.h"

#include "app/host/LuaMain.h"
#include "script_api/binding/Binding.h"

#include <lua.hpp>

namespace {

// The string keys of the table on top whose values are no functions, as "constant prefix.key";
// nested tables one level deep.
void add_values(lua_State* L, const std::string& prefix, int depth, std::vector<std::string>& names) {
    for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1)) {
        if (lua_type(L, -2) != LUA_TSTRING || lua_isfunction(L, -1)) continue;
        const std::string name = prefix + "." + lua_tostring(L, -2);
        names.push_back("constant " + name);
        if (depth > 0 && lua_istable(L, -1)) {
            lua_pushvalue(L, -1);
            add_values(L, name, depth - 1, names);
            lua_pop(L, 1);
        }
    }
}

}  // namespace

std::vector<std::string> script_surface(lua_State* L) {
    std::vector<std::string> names = bind::registered_names(L, tw::script_api_table_name().c_str());
    const std::string& callbacks = tw::callback_table_name();
    lua_getglobal(L, callbacks.c_str());
    if (lua_istable(L, -1)) {
        add_values(L, callbacks, 1, names);
    }
    lua_pop(L, 1);
    bind::sort_by_name(names);
    return names;
}
