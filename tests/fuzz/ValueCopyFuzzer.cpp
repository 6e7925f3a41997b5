// ValueCopyFuzzer.cpp: Lua values built from the fuzz bytes, sent through a queue from one state and
// read back in another. Checks: a value is refused (CopyRefused, nothing sent) exactly when it holds
// a cycle, nests too deep, has too many nodes or a number key outside 32 bits; otherwise it arrives
// equal under the copy's rules (functions, userdata and coroutines become nil, entries with other keys
// are left out, number keys are truncated); sending what arrived once more gives the very same value;
// a reader state short of memory gets an error status with a message, never a crash.
#include "concurrency/LuaStateQueue.h"
#include "concurrency/LuaValueCopy.h"
#include "fuzz/FuzzValues.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <set>

using fuzz::Bytes;
using fuzz::require;

namespace {

bool carried(int type) {
    return type == LUA_TNIL || type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TTABLE;
}
bool carried_key(int type) { return type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING; }

// Room for the key and value a walk over one more table level pushes. The helpers below recurse as deep
// as the tables nest, past the few slots Lua guarantees; lua_checkstack grows the stack in protected
// mode, so a state short of memory says no instead of raising.
void grow_stack(lua_State* L) { require(lua_checkstack(L, 3) != 0); }

// Whether the copy must refuse the value at idx: the rules of LuaValueCopy.h, walked independently.
bool must_refuse(lua_State* L, int idx, int depth, std::set<const void*>& path, std::size_t& nodes) {
    idx = lua_absindex(L, idx);
    if (++nodes > tw::max_copy_values) return true;
    if (!lua_istable(L, idx)) return false;
    if (depth >= tw::max_copy_depth || !path.insert(lua_topointer(L, idx)).second) return true;
    grow_stack(L);
    bool refuse = false;
    lua_pushnil(L);
    while (!refuse && lua_next(L, idx) != 0) {
        if (carried_key(lua_type(L, -2))) {
            if (lua_type(L, -2) == LUA_TNUMBER) {
                const double k = std::trunc(lua_tonumber(L, -2));
                using limits = std::numeric_limits<std::int32_t>;
                refuse = !(k >= limits::min() && k <= limits::max());
            }
            if (!refuse) {
                refuse = must_refuse(L, -1, depth + 1, path, nodes);
            }
        }
        lua_pop(L, 1);
    }
    if (refuse) lua_pop(L, 1);  // the key left by the stopped walk
    path.erase(lua_topointer(L, idx));
    return refuse;
}

bool same_number(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Whether the value at a (in state A) arrived as the value at b (in state B).
bool arrived_equal(lua_State* A, int a, lua_State* B, int b) {
    a = lua_absindex(A, a);
    b = lua_absindex(B, b);
    const int type = carried(lua_type(A, a)) ? lua_type(A, a) : LUA_TNIL;
    if (type != lua_type(B, b)) return false;
    switch (type) {
    case LUA_TNIL: return true;
    case LUA_TBOOLEAN: return lua_toboolean(A, a) == lua_toboolean(B, b);
    case LUA_TNUMBER: return same_number(lua_tonumber(A, a), lua_tonumber(B, b));
    case LUA_TSTRING: {
        std::size_t la = 0, lb = 0;
        const char* sa = lua_tolstring(A, a, &la);
        const char* sb = lua_tolstring(B, b, &lb);
        return la == lb && std::memcmp(sa, sb, la) == 0;
    }
    default: break;
    }
    // A fractional number key is truncated and may land on an integer key: then number keys are
    // left unchecked. Every other entry of A is in B, equal, and B holds nothing A did not give.
    grow_stack(A);
    grow_stack(B);
    auto fractional = [A] {
        return lua_type(A, -2) == LUA_TNUMBER && std::trunc(lua_tonumber(A, -2)) != lua_tonumber(A, -2);
    };
    bool number_keys_collide = false;
    lua_pushnil(A);
    while (lua_next(A, a) != 0) {
        number_keys_collide = number_keys_collide || fractional();
        lua_pop(A, 1);
    }
    bool equal = true;
    std::size_t expected = 0, fractional_keys = 0;
    lua_pushnil(A);
    while (equal && lua_next(A, a) != 0) {
        const int key_type = lua_type(A, -2);
        if (carried_key(key_type) && carried(lua_type(A, -1)) && !lua_isnil(A, -1)) {
            if (fractional()) {
                ++fractional_keys;
            } else {
                ++expected;
                if (key_type == LUA_TBOOLEAN) lua_pushboolean(B, lua_toboolean(A, -2));
                else if (key_type == LUA_TNUMBER) lua_pushnumber(B, lua_tonumber(A, -2));
                else lua_pushlstring(B, lua_tostring(A, -2), lua_rawlen(A, -2));
                lua_rawget(B, b);
                equal = (key_type == LUA_TNUMBER && number_keys_collide) || arrived_equal(A, -1, B, -1);
                lua_pop(B, 1);
            }
        }
        lua_pop(A, 1);
    }
    if (!equal) {
        lua_pop(A, 1);
        return false;
    }
    std::size_t present = 0;
    lua_pushnil(B);
    while (lua_next(B, b) != 0) {
        ++present;
        lua_pop(B, 1);
    }
    return number_keys_collide ? present <= expected + fractional_keys : present == expected;
}

// Lua's allocator with a budget, for a reader state that runs short.
struct Budget {
    std::size_t left;
};
void* budget_alloc(void* ud, void* ptr, std::size_t old_size, std::size_t new_size) {
    auto* budget = static_cast<Budget*>(ud);
    if (new_size == 0) {
        std::free(ptr);
        budget->left += ptr ? old_size : 0;
        return nullptr;
    }
    const std::size_t before = ptr ? old_size : 0;
    if (new_size > before && new_size - before > budget->left) return nullptr;
    void* moved = std::realloc(ptr, new_size);
    if (moved) budget->left = budget->left + before - new_size;
    return moved;
}

using State = std::unique_ptr<lua_State, decltype(&lua_close)>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    const std::uint8_t budget_byte = in.byte();
    State a(luaL_newstate(), &lua_close);
    fuzz::build_value(a.get(), in);

    LuaStateQueue queue("fuzz");
    std::set<const void*> path;
    std::size_t nodes = 0;
    const bool refuse = must_refuse(a.get(), -1, 0, path, nodes);
    try {
        queue.send(a.get());
    } catch (const tw::CopyRefused& refused) {
        require(refuse && std::strlen(refused.what()) > 0);
        require(queue.is_empty());
        return 0;
    }
    require(!refuse);

    // A reader with little memory (budget byte below 64) may fail, with a message; others must not.
    Budget budget{budget_byte < 64 ? std::size_t{budget_byte} * 256 + 4096 : std::size_t{1} << 30};
    State b(lua_newstate(&budget_alloc, &budget), &lua_close);
    if (!b) return 0;
    const int status = queue.read(b.get(), 0);
    if (status != LUA_OK) {
        require(budget_byte < 64 && lua_type(b.get(), -1) == LUA_TSTRING);
        return 0;
    }
    budget.left = std::size_t{1} << 30;  // the checks below push into the reader too
    require(arrived_equal(a.get(), -1, b.get(), -1));

    queue.send(b.get());  // once copied, a value copies again unchanged
    State c(luaL_newstate(), &lua_close);
    require(queue.read(c.get(), 0) == LUA_OK);
    require(arrived_equal(b.get(), -1, c.get(), -1) && arrived_equal(c.get(), -1, b.get(), -1));
    return 0;
}
