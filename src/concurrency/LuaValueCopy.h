// LuaValueCopy.h: a Lua value copied out of one state into a tree that belongs to no state, and
// rebuilt in another. Queues carry these trees between the states of different threads.
//
// A table is a node of type 5 whose entries form a singly linked list through `list` and `list_next`;
// each entry carries its own key and value, and an entry whose value is a table has its own list.
// Entries keep the order in which Lua's `next` visited the source table.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

struct lua_State;

struct LuaValueCopy {
    int type = -998;              // Lua type code: 0 nil, 1 boolean, 3 number, 4 string, 5 table
    double number = 0.0;          // the number; 0 or 1 for a boolean
    std::string text;             // the string, byte for byte
    int key_type = -999;          // for a table entry: 1, 3 or 4; -999 for a top-level value
    std::int32_t key_integer = 0;  // number key truncated toward zero, or boolean key as 0/1
    std::string key_text;         // string key
    std::unique_ptr<LuaValueCopy> list;       // a table's first entry
    std::unique_ptr<LuaValueCopy> list_next;  // the next entry of the same table

    LuaValueCopy() = default;
    ~LuaValueCopy();  // walks each list in a loop: long tables do not deepen the C++ stack
    LuaValueCopy(const LuaValueCopy&) = delete;
    LuaValueCopy& operator=(const LuaValueCopy&) = delete;

    // Nodes come from a pool: they are made on one thread and released on another.
    static void* operator new(std::size_t size);
    static void operator delete(void* node) noexcept;
};

namespace tw {

inline constexpr int lua_type_nil = 0;
inline constexpr int lua_type_boolean = 1;
inline constexpr int lua_type_number = 3;
inline constexpr int lua_type_string = 4;
inline constexpr int lua_type_table = 5;

inline constexpr int max_copy_depth = 200;                // tables on one path, the top-level one included
inline constexpr std::size_t max_copy_values = 1u << 20;  // nodes in one copy (shared subtables multiply)

// A value that cannot be copied: a table containing itself, nesting deeper than max_copy_depth, more
// than max_copy_values nodes, or a number key outside the 32-bit range. Nothing has been copied.
class CopyRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Copies the value on top of L's stack, which stays there. Values that cannot be carried (functions,
// userdata, coroutines) become nil; entries whose key is not a boolean, number or string are left out.
// Throws CopyRefused (the stack is as it was) and std::bad_alloc; never raises a Lua error.
std::unique_ptr<LuaValueCopy> copy_from_lua(lua_State* L);

// Pushes a value equal to the copy onto L's stack. Returns 0, or a Lua error status with the error
// message pushed instead (the state ran out of memory). Never raises a Lua error itself.
int push_copy(lua_State* L, const LuaValueCopy& value);

}  // namespace tw
