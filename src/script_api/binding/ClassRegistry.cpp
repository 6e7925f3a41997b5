// ClassRegistry.cpp: finding our objects in userdata (exact class first, then the base chain),
// naming what a script passed instead, and making the userdata for referred-to and owned objects.
#include "script_api/binding/ClassRegistry.h"

#include <cstdint>

namespace bind::detail {

namespace {

bool derives_from(const ClassInfo* found, const ClassInfo* wanted) {
    for (const ClassInfo* c = found; c; c = c->base) {
        if (c == wanted) return true;
    }
    return false;
}

// Converts an object pointer of class `found` to its base class `wanted` (which derives_from said
// is on its chain), adjusting the address at every step.
void* as_base(const ClassInfo* found, void* object, const ClassInfo* wanted) {
    for (const ClassInfo* c = found; c != wanted; c = c->base) object = c->to_base(object);
    return object;
}

void* lookup_slow(lua_State* L, int idx, int metatable_idx, unsigned need) {
    const int type = lua_type(L, idx);
    if (type == LUA_TNIL && (need & nil_allowed)) return nullptr;
    const ClassInfo* wanted = class_of_metatable(L, metatable_idx);
    if (!wanted) errors::unregistered_class(L);
    if (type == LUA_TNIL) errors::nil_reference(L, idx);
    const ClassInfo* found = class_of(L, idx);
    if (!found || !derives_from(found, wanted)) errors::wrong_class(L, idx, wanted->name);
    const auto* instance = static_cast<const Instance*>(lua_touserdata(L, idx));
    if (!usable(L, idx)) errors::destroyed_object(L, idx, wanted->name);
    if ((need & writable) && instance->is_const) errors::const_argument(L, idx);
    return as_base(found, instance->object, wanted);
}

// Registry key of the flag that close_state sets.
constexpr char closing_field = 0;

bool closing(lua_State* L) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &closing_field);
    const bool closing = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return closing;
}

// Whether the chain of owners from `owner` on reaches `instance`.
bool owns(const Instance* owner, const Instance* instance) {
    for (; owner != nullptr; owner = owner->owner) {
        if (owner == instance) return true;
    }
    return false;
}

}  // namespace

bool usable(lua_State* L, int idx) {
    const auto* instance = static_cast<const Instance*>(lua_touserdata(L, idx));
    if (instance->object == nullptr) return false;
    if (instance->owner == nullptr) return true;
    // The owner's memory is alive while its userdata sits first in the child's user value. A script can
    // replace that value (debug.setuservalue), so the owner is read only when found there.
    if (!lua_checkstack(L, 2)) return false;  // never raises: try_object relies on that
    const int top = lua_gettop(L);
    bool alive = true;
    for (lua_pushvalue(L, idx); alive && instance->owner != nullptr; instance = instance->owner) {
        lua_getuservalue(L, -1);
        if (lua_istable(L, -1)) {
            lua_rawgeti(L, -1, 1);
            lua_remove(L, -2);
        }
        lua_remove(L, -2);  // keep only the owner's userdata, whose user value is read next
        alive = lua_touserdata(L, -1) == instance->owner && instance->owner->object != nullptr;
    }
    lua_settop(L, top);
    return alive;
}

void* as_class(const ClassInfo* found, void* object, const ClassInfo* wanted) {
    return object && derives_from(found, wanted) ? as_base(found, object, wanted) : nullptr;
}

const ClassInfo* class_of_metatable(lua_State* L, int metatable_idx) {
    if (lua_type(L, metatable_idx) != LUA_TTABLE) return nullptr;
    lua_rawgetp(L, metatable_idx, &class_info_field);
    const auto* info = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return info;
}

const ClassInfo* class_of(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
    const ClassInfo* info = class_of_metatable(L, lua_gettop(L));
    lua_pop(L, 1);
    return info;
}

const char* registered_type_name(lua_State* L, int idx) {
    const ClassInfo* info = class_of(L, idx);
    return info ? info->name : luaL_typename(L, idx);
}

void* lookup_other(lua_State* L, int idx, const void* key, unsigned need) {
    idx = lua_absindex(L, idx);
    if (idx > lua_gettop(L)) {  // no value: answer before pushing anything takes its place
        if (need & nil_allowed) return nullptr;
        lua_rawgetp(L, LUA_REGISTRYINDEX, key);
        const ClassInfo* wanted = class_of_metatable(L, -1);
        lua_pop(L, 1);
        if (!wanted) errors::unregistered_class(L);
        errors::wrong_class(L, idx, wanted->name);
    }
    lua_rawgetp(L, LUA_REGISTRYINDEX, key);
    const int metatable = lua_gettop(L);
    void* object = lookup_slow(L, idx, metatable, need);
    lua_settop(L, metatable - 1);
    return object;
}

void* try_object(lua_State* L, int idx, const void* key, bool need_writable) {
    const ClassInfo* found = class_of(L, idx);
    if (!found) return nullptr;
    lua_rawgetp(L, LUA_REGISTRYINDEX, key);
    const ClassInfo* wanted = class_of_metatable(L, lua_gettop(L));
    lua_pop(L, 1);
    const auto* instance = static_cast<const Instance*>(lua_touserdata(L, idx));
    if (!wanted || (need_writable && instance->is_const) || !usable(L, idx)) return nullptr;
    return as_class(found, instance->object, wanted);
}

Instance* new_instance(lua_State* L, int metatable_idx, std::size_t size, std::size_t align, void** storage,
                       Holds holds) {
    metatable_idx = lua_absindex(L, metatable_idx);
    const ClassInfo* info = class_of_metatable(L, metatable_idx);
    if (!info) errors::unregistered_class(L);
    if (holds == Holds::ownership && closing(L)) errors::state_closing(L, info->name);
    // Lua aligns userdata for doubles and pointers only: leave room to align stricter classes.
    const std::size_t slack = align > alignof(Instance) ? align - 1 : 0;
    void* block = lua_newuserdata(L, sizeof(Instance) + slack + size);
    auto* instance = new (block) Instance{};
    if (storage) {
        const auto after_header = reinterpret_cast<std::uintptr_t>(instance + 1);
        *storage = reinterpret_cast<void*>((after_header + align - 1) / align * align);
    }
    instance->key = info->key;
    lua_pushvalue(L, metatable_idx);
    lua_setmetatable(L, -2);
    return instance;
}

void push_referred(lua_State* L, const void* key, void* object, bool is_const) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, key);
    Instance* instance = new_instance(L, lua_gettop(L), 0, 1, nullptr, Holds::reference);
    instance->object = object;
    instance->is_const = is_const;
    lua_remove(L, -2);  // the metatable
}

}  // namespace bind::detail

namespace bind {

void keep_alive(lua_State* L, int idx, int owner) {
    idx = lua_absindex(L, idx);
    owner = lua_absindex(L, owner);
    luaL_checkstack(L, 2, "keep_alive");
    lua_getuservalue(L, idx);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_createtable(L, 1, 0);
        lua_pushvalue(L, -1);
        lua_setuservalue(L, idx);
    }
    lua_pushvalue(L, owner);
    lua_rawseti(L, -2, static_cast<int>(lua_rawlen(L, -2)) + 1);
    lua_pop(L, 1);

    if (detail::class_of(L, idx) == nullptr || detail::class_of(L, owner) == nullptr) return;
    auto* child = static_cast<detail::Instance*>(lua_touserdata(L, idx));
    const auto* parent = static_cast<const detail::Instance*>(lua_touserdata(L, owner));
    lua_getuservalue(L, idx);
    lua_rawgeti(L, -1, 1);
    const bool first_kept = lua_touserdata(L, -1) == parent;  // usable() finds the owner there
    lua_pop(L, 2);
    if (child->owner == nullptr && first_kept && !detail::owns(parent, child)) child->owner = parent;
}

bool is_closing(lua_State* L) { return detail::closing(L); }

void close_state(lua_State* L) {
    lua_pushboolean(L, 1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &detail::closing_field);
    lua_close(L);
}

}  // namespace bind
