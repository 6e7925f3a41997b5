// ClassTables.h: the Lua tables behind one registered class in one Lua state, and their
// metamethods. Used by the registration builders; scripts see only their effects.
//
//   metatable  in the registry under the class key: __index, __newindex, __gc, __tostring, __eq,
//              and under private keys the ClassInfo and the tables below
//   methods    name -> function or constant; missing names fall back to the base's methods
//   getters    name -> Accessor userdata, falling back to the base's getters (setters alike)
//   statics    the class table that scripts see: static functions; calling it constructs
//
// While no class on an object's chain has properties, __index is the methods table itself, so Lua
// finds a method without calling any C function; otherwise __index is a function that also reads
// properties.
#pragma once

struct lua_State;

namespace bind::detail {

// A property's reader or writer, held in a userdata of the getters or setters table. It runs with
// the object at index 1, the name at 2 and, for a writer, the new value at 3.
struct Accessor {
    int (*run)(lua_State* L, const Accessor* self);
};

enum class ClassPart { methods, getters, setters, statics };

// Creates the class's tables in this state on first use; later calls leave them as they are.
void open_class(lua_State* L, const void* key, const char* name);
// Makes the class derive from the registered class base_key, unless it already has a base.
void set_base(lua_State* L, const void* key, const void* base_key, void* (*to_base)(void*));
// Pops the value on top into one of the class's tables under `name`.
void set_class_member(lua_State* L, const void* key, ClassPart part, const char* name);
// Pops the function on top; calling the class table runs it (with the class table at index 1).
void set_constructor(lua_State* L, const void* key);
// Records that the class has properties, so its objects and those of derived classes read them.
void note_property(lua_State* L, const void* key);
void push_class_part(lua_State* L, const void* key, ClassPart part);

// __newindex of namespace and class tables: names they do not define cannot be assigned.
int refuse_new_name(lua_State* L);

}  // namespace bind::detail

#include <string>
#include <vector>

namespace bind {

// Every name registered in the global namespace table `namespace_name` of L, one "kind name" line
// each, sorted: "function ns.f", "class ns.C", and of each class the names it defines itself
// (inherited ones are listed with the class that defines them): "method ns.C.m", "property ns.C.p",
// "constant ns.C.k" (a value readable on objects and the class table) and "function ns.C.f" (a
// function of the class table). Other values in the namespace are listed as "constant ns.k".
std::vector<std::string> registered_names(lua_State* L, const char* namespace_name);
// Sorts "kind name" lines by name, then kind.
void sort_by_name(std::vector<std::string>& lines);

}  // namespace bind
