// LuaValueCopy.cpp: copying Lua values out of a state into a tree and back into another state.
//
// Copying out uses only Lua calls that cannot raise an error, so it may hold C++ objects and throw.
// Copying in allocates in the reader's state and so may raise a memory error: it runs under
// lua_pcall, in frames that hold nothing with a destructor.
#include "concurrency/LuaValueCopy.h"

#include "app/core/Diagnostics.h"
#include "concurrency/CopyNodePool.h"

#include <lua.hpp>

#include <array>
#include <cmath>
#include <new>

static_assert(sizeof(LuaValueCopy) <= tw::copy_node_pool::block_size);

void* LuaValueCopy::operator new(std::size_t size) {
    if (size > tw::copy_node_pool::block_size) {
        throw std::bad_alloc();  // cannot happen: nothing derives from LuaValueCopy
    }
    return tw::copy_node_pool::allocate();
}

void LuaValueCopy::operator delete(void* node) noexcept { tw::copy_node_pool::release(node); }

LuaValueCopy::~LuaValueCopy() {
    std::unique_ptr<LuaValueCopy> entry = std::move(list);
    while (entry) {
        std::unique_ptr<LuaValueCopy> next = std::move(entry->list_next);
        entry.reset();  // recurses only into a nested table's own list
        entry = std::move(next);
    }
}

namespace tw {
namespace {

constexpr const char* refused_cycle = "cannot send a table that contains itself";
constexpr const char* refused_depth = "cannot send tables nested more than 200 levels deep";
constexpr const char* refused_size = "cannot send a value made of more than 1048576 parts";
constexpr const char* refused_key = "cannot send a number key outside the 32-bit integer range";
constexpr const char* refused_stack = "cannot send: not enough Lua stack to copy the table";

static_assert(max_copy_depth == 200 && max_copy_values == 1048576, "keep the refusal texts in step");

class CopyFromLua {
public:
    explicit CopyFromLua(lua_State* L) : L_(L) {}

    void copy_value(LuaValueCopy& node, int index) {
        if (++values_ > max_copy_values) {
            throw CopyRefused(refused_size);
        }
        switch (lua_type(L_, index)) {
        case LUA_TBOOLEAN:
            node.type = lua_type_boolean;
            node.number = lua_toboolean(L_, index) ? 1.0 : 0.0;
            break;
        case LUA_TNUMBER:
            node.type = lua_type_number;
            node.number = lua_tonumber(L_, index);
            break;
        case LUA_TSTRING: {
            std::size_t length = 0;
            const char* bytes = lua_tolstring(L_, index, &length);
            node.type = lua_type_string;
            node.text.assign(bytes, length);
            break;
        }
        case LUA_TTABLE:
            node.type = lua_type_table;
            copy_table(node, index);
            break;
        default:  // nil, and whatever cannot leave its state: functions, userdata, coroutines
            node.type = lua_type_nil;
            break;
        }
    }

private:
    void copy_table(LuaValueCopy& node, int index) {
        const void* identity = lua_topointer(L_, index);
        for (int level = 0; level < depth_; ++level) {
            if (path_[static_cast<std::size_t>(level)] == identity) {
                throw CopyRefused(refused_cycle);
            }
        }
        if (depth_ == max_copy_depth) {
            throw CopyRefused(refused_depth);
        }
        if (!lua_checkstack(L_, 2)) {  // key and value of this level
            throw CopyRefused(refused_stack);
        }
        path_[static_cast<std::size_t>(depth_++)] = identity;

        std::unique_ptr<LuaValueCopy>* tail = &node.list;
        lua_pushnil(L_);
        while (lua_next(L_, index) != 0) {
            if (copy_key_and_value(tail, lua_gettop(L_))) {
                tail = &(*tail)->list_next;
            }
            lua_pop(L_, 1);
        }
        --depth_;
    }

    // Key at value_index - 1, value at value_index; appends an entry unless the key cannot be carried.
    bool copy_key_and_value(std::unique_ptr<LuaValueCopy>* tail, int value_index) {
        int key_index = value_index - 1;
        int key_type = lua_type(L_, key_index);
        if (key_type != LUA_TBOOLEAN && key_type != LUA_TNUMBER && key_type != LUA_TSTRING) {
            return false;
        }
        auto entry = std::make_unique<LuaValueCopy>();
        if (key_type == LUA_TSTRING) {
            std::size_t length = 0;
            const char* bytes = lua_tolstring(L_, key_index, &length);  // a string: not converted
            entry->key_type = lua_type_string;
            entry->key_text.assign(bytes, length);
        } else if (key_type == LUA_TNUMBER) {
            double key = std::trunc(lua_tonumber(L_, key_index));
            if (!(key >= INT32_MIN && key <= INT32_MAX)) {
                throw CopyRefused(refused_key);
            }
            entry->key_type = lua_type_number;
            entry->key_integer = static_cast<std::int32_t>(key);
        } else {
            entry->key_type = lua_type_boolean;
            entry->key_integer = lua_toboolean(L_, key_index) ? 1 : 0;
        }
        copy_value(*entry, value_index);
        *tail = std::move(entry);
        return true;
    }

    lua_State* L_;
    int depth_ = 0;
    std::size_t values_ = 0;
    std::array<const void*, max_copy_depth> path_;  // the tables being copied, outermost first (path_[0, depth_))
};

// Restores the stack top when a copy is abandoned half-way through a traversal.
class StackTopGuard {
public:
    explicit StackTopGuard(lua_State* L) : L_(L), top_(lua_gettop(L)) {}
    ~StackTopGuard() { lua_settop(L_, top_); }
    StackTopGuard(const StackTopGuard&) = delete;
    StackTopGuard& operator=(const StackTopGuard&) = delete;

private:
    lua_State* L_;
    int top_;
};

// ---- copying in: runs under lua_pcall, frames hold plain pointers only ----

void push_node(lua_State* L, const LuaValueCopy& node);

void push_key(lua_State* L, const LuaValueCopy& entry) {
    switch (entry.key_type) {
    case lua_type_string:
        lua_pushlstring(L, entry.key_text.data(), entry.key_text.size());
        break;
    case lua_type_number:
        lua_pushnumber(L, entry.key_integer);
        break;
    case lua_type_boolean:
        lua_pushboolean(L, entry.key_integer);
        break;
    default:
        fatal_error("Unknown key type in copy_object_to_lua_state()");
    }
}

void push_table(lua_State* L, const LuaValueCopy& node) {
    luaL_checkstack(L, 3, "rebuilding a queued table");  // table, key and value of this level
    int array_size = 0;
    int hash_size = 0;
    for (const LuaValueCopy* entry = node.list.get(); entry != nullptr; entry = entry->list_next.get()) {
        if (entry->key_type == lua_type_number && entry->key_integer > 0) {
            ++array_size;
        } else {
            ++hash_size;
        }
    }
    lua_createtable(L, array_size, hash_size);
    for (const LuaValueCopy* entry = node.list.get(); entry != nullptr; entry = entry->list_next.get()) {
        push_key(L, *entry);
        push_node(L, *entry);
        lua_rawset(L, -3);  // of keys that collapsed into one, the later entry wins
    }
}

void push_node(lua_State* L, const LuaValueCopy& node) {
    switch (node.type) {
    case lua_type_nil:
        lua_pushnil(L);
        break;
    case lua_type_boolean:
        lua_pushboolean(L, node.number != 0.0);
        break;
    case lua_type_number:
        lua_pushnumber(L, node.number);
        break;
    case lua_type_string:
        lua_pushlstring(L, node.text.data(), node.text.size());
        break;
    case lua_type_table:
        push_table(L, node);
        break;
    default:
        fatal_error("Unknown type in copy_object_to_lua_state()");
    }
}

int push_copy_protected(lua_State* L) {
    const auto* node = static_cast<const LuaValueCopy*>(lua_touserdata(L, 1));
    push_node(L, *node);
    return 1;
}

}  // namespace

std::unique_ptr<LuaValueCopy> copy_from_lua(lua_State* L) {
    StackTopGuard guard(L);
    auto top = std::make_unique<LuaValueCopy>();
    CopyFromLua(L).copy_value(*top, lua_gettop(L));
    return top;
}

int push_copy(lua_State* L, const LuaValueCopy& value) {
    if (value.type != lua_type_table && value.type != lua_type_string) {  // pushing these allocates nothing
        push_node(L, value);
        return LUA_OK;
    }
    lua_pushcfunction(L, push_copy_protected);
    lua_pushlightuserdata(L, const_cast<LuaValueCopy*>(&value));
    return lua_pcall(L, 1, 1, 0);
}

}  // namespace tw
