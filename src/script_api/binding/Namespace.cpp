// Namespace.cpp: the namespace table in the globals and the entries added to it.
#include "script_api/binding/Namespace.h"

#include <utility>

namespace bind {

Namespace Namespace::global(lua_State* L, const char* name) {
    lua_getglobal(L, name);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, name);
    }
    if (lua_getmetatable(L, -1)) {
        lua_pop(L, 1);  // registered before (or a script's own table): keep its metatable
    } else {
        lua_createtable(L, 0, 2);
        lua_pushcfunction(L, detail::refuse_new_name);
        lua_setfield(L, -2, "__newindex");
        lua_pushboolean(L, false);
        lua_setfield(L, -2, "__metatable");
        lua_setmetatable(L, -2);
    }
    return Namespace(L, luaL_ref(L, LUA_REGISTRYINDEX));
}

Namespace::Namespace(Namespace&& other) noexcept
    : L_(std::exchange(other.L_, nullptr)), ref_(std::exchange(other.ref_, LUA_NOREF)) {}

Namespace::~Namespace() {
    if (L_) luaL_unref(L_, LUA_REGISTRYINDEX, ref_);
}

void Namespace::push() const { lua_rawgeti(L_, LUA_REGISTRYINDEX, ref_); }

void Namespace::set(const char* name) {
    push();
    lua_pushstring(L_, name);
    lua_pushvalue(L_, -3);
    lua_rawset(L_, -3);  // raw: the table refuses new names to scripts, not to us
    lua_pop(L_, 2);
}

void Namespace::add_class(const void* key, const char* name) {
    detail::push_class_part(L_, key, detail::ClassPart::statics);
    set(name);
}

}  // namespace bind
