// ClassTables.cpp: creating and extending the tables of a class in one Lua state, and the
// metamethods its objects and its class table share.
#include "script_api/binding/ClassTables.h"

#include "script_api/binding/ClassRegistry.h"
#include "script_api/binding/errors.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bind::detail {

namespace {

// Private keys in a class's metatable, and of the list of every class in the registry.
constexpr char methods_field = 0;
constexpr char getters_field = 0;
constexpr char setters_field = 0;
constexpr char statics_field = 0;
constexpr char index_function_field = 0;
constexpr char all_classes_field = 0;

const void* part_field(ClassPart part) {
    switch (part) {
        case ClassPart::methods: return &methods_field;
        case ClassPart::getters: return &getters_field;
        case ClassPart::setters: return &setters_field;
        case ClassPart::statics: return &statics_field;
    }
    return nullptr;
}

// Object metamethods ------------------------------------------------------------------------

// __index once properties exist: methods first (inherited ones too), then property readers.
int index_with_properties(lua_State* L) {  // upvalues: methods, getters
    lua_settop(L, 2);
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(1));
    if (!lua_isnil(L, -1)) return 1;
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(2));
    const auto* getter = static_cast<const Accessor*>(lua_touserdata(L, -1));
    if (!getter) return 1;  // nil: scripts reading a missing name get nil
    lua_settop(L, 2);
    return getter->run(L, getter);
}

int assign_member(lua_State* L) {  // upvalues: setters, getters, methods
    lua_settop(L, 3);
    lua_pushvalue(L, 2);
    lua_gettable(L, lua_upvalueindex(1));
    if (const auto* setter = static_cast<const Accessor*>(lua_touserdata(L, -1))) {
        lua_settop(L, 3);
        return setter->run(L, setter);
    }
    for (int table : {lua_upvalueindex(2), lua_upvalueindex(3)}) {
        lua_pushvalue(L, 2);
        lua_gettable(L, table);
        if (!lua_isnil(L, -1)) errors::read_only_member(L, 2);
        lua_pop(L, 1);
    }
    errors::no_member(L, 2);
}

// __gc: destroys an owned object exactly once, however often it is called; referred-to objects
// are left alone.
int collect(lua_State* L) {
    if (!class_of(L, 1)) return 0;
    auto* instance = static_cast<Instance*>(lua_touserdata(L, 1));
    if (instance->destroy && instance->object) {
        instance->object = nullptr;
        std::exchange(instance->destroy, nullptr)(std::exchange(instance->owned, nullptr));
    }
    return 0;
}

int describe(lua_State* L) {  // __tostring: "ClassName: 0x..."
    const ClassInfo* info = class_of(L, 1);
    if (!info) {
        luaL_tolstring(L, 1, nullptr);
        return 1;
    }
    lua_pushfstring(L, "%s: %p", info->name, static_cast<const Instance*>(lua_touserdata(L, 1))->object);
    return 1;
}

// __eq: two userdata are equal when they hold the same object, also as base and derived class.
int same_object(lua_State* L) {
    const ClassInfo* a = class_of(L, 1);
    const ClassInfo* b = class_of(L, 2);
    bool same = false;
    if (a && b) {
        void* pa = static_cast<const Instance*>(lua_touserdata(L, 1))->object;
        void* pb = static_cast<const Instance*>(lua_touserdata(L, 2))->object;
        void* a_as_b = as_class(a, pa, b);
        void* b_as_a = as_class(b, pb, a);
        same = (a_as_b && a_as_b == pb) || (b_as_a && b_as_a == pa);
    }
    lua_pushboolean(L, same);
    return 1;
}

int refuse_construction(lua_State* L) {  // upvalue: the class's metatable
    errors::no_constructor(L, class_of_metatable(L, lua_upvalueindex(1))->name);
}

// Building ----------------------------------------------------------------------------------

void push_metatable(lua_State* L, const void* key) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, key);
    if (lua_isnil(L, -1)) errors::unregistered_class(L);
}

ClassInfo* info_at(lua_State* L, int metatable_idx) {
    return const_cast<ClassInfo*>(class_of_metatable(L, metatable_idx));  // ours to change
}

void set_field(lua_State* L, int table, const char* name, lua_CFunction f) {
    table = lua_absindex(L, table);
    lua_pushcfunction(L, f);
    lua_setfield(L, table, name);
}

// Creates a table, stores it in the metatable under `field` and leaves it on the stack.
int new_part(lua_State* L, int metatable, const void* field) {
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, metatable, field);
    return lua_gettop(L);
}

// Missing names of the table at idx are looked up in the table on top (popped).
void fall_back_to(lua_State* L, int idx) {
    if (!lua_getmetatable(L, idx)) {
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setmetatable(L, idx);
    }
    lua_insert(L, -2);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

bool chain_has_properties(const ClassInfo* info) {
    for (; info; info = info->base) {
        if (info->has_properties) return true;
    }
    return false;
}

void choose_index(lua_State* L, int metatable) {
    const bool properties = chain_has_properties(class_of_metatable(L, metatable));
    lua_rawgetp(L, metatable, properties ? &index_function_field : &methods_field);
    lua_setfield(L, metatable, "__index");
}

void push_all_classes(lua_State* L) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &all_classes_field);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawsetp(L, LUA_REGISTRYINDEX, &all_classes_field);
    }
}

void make_statics(lua_State* L, int metatable) {
    const int statics = new_part(L, metatable, &statics_field);
    lua_createtable(L, 0, 4);
    set_field(L, -1, "__newindex", refuse_new_name);
    lua_pushvalue(L, metatable);
    lua_pushcclosure(L, refuse_construction, 1);
    lua_setfield(L, -2, "__call");
    lua_pushboolean(L, false);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, statics);
    lua_pop(L, 1);
}

}  // namespace

int refuse_new_name(lua_State* L) { errors::no_writable_variable(L, 2); }

void open_class(lua_State* L, const void* key, const char* name) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, key);
    const bool exists = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (exists) return;

    lua_createtable(L, 0, 8);
    const int metatable = lua_gettop(L);
    const std::size_t length = std::strlen(name);
    auto* info = new (lua_newuserdata(L, sizeof(ClassInfo) + length + 1)) ClassInfo{};
    char* stored_name = reinterpret_cast<char*>(info + 1);
    std::memcpy(stored_name, name, length + 1);
    info->name = stored_name;
    info->key = key;
    lua_rawsetp(L, metatable, &class_info_field);

    const int methods = new_part(L, metatable, &methods_field);
    const int getters = new_part(L, metatable, &getters_field);
    const int setters = new_part(L, metatable, &setters_field);
    lua_pushvalue(L, methods);
    lua_pushvalue(L, getters);
    lua_pushcclosure(L, index_with_properties, 2);
    lua_rawsetp(L, metatable, &index_function_field);
    lua_pushvalue(L, setters);
    lua_pushvalue(L, getters);
    lua_pushvalue(L, methods);
    lua_pushcclosure(L, assign_member, 3);
    lua_setfield(L, metatable, "__newindex");
    lua_settop(L, metatable);
    choose_index(L, metatable);
    set_field(L, metatable, "__gc", collect);
    set_field(L, metatable, "__tostring", describe);
    set_field(L, metatable, "__eq", same_object);
    lua_pushboolean(L, false);
    lua_setfield(L, metatable, "__metatable");  // scripts cannot reach or change it
    make_statics(L, metatable);

    push_all_classes(L);
    lua_pushvalue(L, metatable);
    lua_pushboolean(L, true);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, key);
}

void set_base(lua_State* L, const void* key, const void* base_key, void* (*to_base)(void*)) {
    push_metatable(L, key);
    const int metatable = lua_gettop(L);
    push_metatable(L, base_key);
    const int base_metatable = metatable + 1;
    ClassInfo* info = info_at(L, metatable);
    if (!info->base) {
        info->base = class_of_metatable(L, base_metatable);
        info->to_base = to_base;
        for (const void* field : {&methods_field, &getters_field, &setters_field, &statics_field}) {
            lua_rawgetp(L, metatable, field);
            lua_rawgetp(L, base_metatable, field);
            fall_back_to(L, lua_gettop(L) - 1);
            lua_pop(L, 1);
        }
        choose_index(L, metatable);
    }
    lua_settop(L, metatable - 1);
}

void push_class_part(lua_State* L, const void* key, ClassPart part) {
    push_metatable(L, key);
    lua_rawgetp(L, -1, part_field(part));
    lua_remove(L, -2);
}

void set_class_member(lua_State* L, const void* key, ClassPart part, const char* name) {
    push_class_part(L, key, part);
    lua_pushstring(L, name);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);  // raw: the class table refuses new names to scripts, not to us
    lua_pop(L, 2);
}

void set_constructor(lua_State* L, const void* key) {
    push_class_part(L, key, ClassPart::statics);
    lua_getmetatable(L, -1);
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, "__call");
    lua_pop(L, 3);
}

void note_property(lua_State* L, const void* key) {
    push_metatable(L, key);
    ClassInfo* info = info_at(L, lua_gettop(L));
    lua_pop(L, 1);
    if (info->has_properties) return;
    info->has_properties = true;
    // Objects of this class and of every class derived from it must now read properties.
    push_all_classes(L);
    for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1)) choose_index(L, lua_gettop(L) - 1);
    lua_pop(L, 1);
}

}  // namespace bind::detail

namespace bind {

namespace {

using detail::ClassInfo;

// Replaces the value on top of the stack by the metatable of the class whose class table it is and
// returns true; leaves it and returns false when it is no class table.
bool push_metatable_of_class_table(lua_State* L) {
    const int statics = lua_gettop(L);
    detail::push_all_classes(L);
    for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1)) {
        lua_rawgetp(L, -2, &detail::statics_field);
        const bool found = lua_rawequal(L, -1, statics);
        lua_pop(L, 1);
        if (found) {
            lua_pushvalue(L, -2);  // the metatable, the key of this entry
            lua_replace(L, statics);
            lua_settop(L, statics);
            return true;
        }
    }
    lua_settop(L, statics);
    return false;
}

// The string keys of the class part `field` of the metatable on top, each as "kind prefix.key".
void add_part(lua_State* L, const void* field, const std::string& prefix, std::vector<std::string>& names,
              const char* function_kind, const char* value_kind) {
    lua_rawgetp(L, -1, field);
    for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1)) {
        if (lua_type(L, -2) != LUA_TSTRING) continue;
        const char* kind = lua_isfunction(L, -1) ? function_kind : value_kind;
        if (kind != nullptr) names.push_back(std::string(kind) + " " + prefix + "." + lua_tostring(L, -2));
    }
    lua_pop(L, 1);
}

}  // namespace

void sort_by_name(std::vector<std::string>& lines) {
    const auto name = [](const std::string& line) { return std::string_view(line).substr(line.find(' ') + 1); };
    std::sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
        return name(a) != name(b) ? name(a) < name(b) : a < b;
    });
}

std::vector<std::string> registered_names(lua_State* L, const char* namespace_name) {
    std::vector<std::string> names;
    const int top = lua_gettop(L);
    lua_getglobal(L, namespace_name);
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return names;
    }
    for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1)) {
        if (lua_type(L, -2) != LUA_TSTRING) continue;
        const std::string name = std::string(namespace_name) + "." + lua_tostring(L, -2);
        if (lua_isfunction(L, -1)) {
            names.push_back("function " + name);
            continue;
        }
        lua_pushvalue(L, -1);
        if (!push_metatable_of_class_table(L)) {
            lua_pop(L, 1);
            names.push_back("constant " + name);
            continue;
        }
        names.push_back("class " + name);
        add_part(L, &detail::methods_field, name, names, "method", "constant");
        add_part(L, &detail::getters_field, name, names, "property", "property");
        add_part(L, &detail::statics_field, name, names, "function", nullptr);  // its constants are listed above
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    sort_by_name(names);
    return names;
}

}  // namespace bind
