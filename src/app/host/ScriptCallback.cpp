// ScriptCallback.cpp: registry entries behind ScriptValue, and protected calls through them.
//
// Each state that holds script values gets one sentinel userdata in its registry; its finalizer runs
// while the state closes and marks the state closed, so a value released after that (or kept by an
// object that outlives the state) never touches the freed state.
#include "app/host/ScriptValueBinding.h"

#include "script_api/binding/MessageHandler.h"

#include <lua.hpp>

#include <stdexcept>
#include <string>
#include <type_traits>

namespace tw {

namespace {

struct StateLife {
    bool open = true;
};

struct Sentinel {
    std::shared_ptr<StateLife> life = std::make_shared<StateLife>();
};

constexpr char sentinel_key = 0;

int close_sentinel(lua_State* L) {
    auto* sentinel = static_cast<Sentinel*>(lua_touserdata(L, 1));
    if (sentinel != nullptr && sentinel->life) {
        sentinel->life->open = false;
        sentinel->life.reset();  // Lua frees the userdata's memory without running a destructor
    }
    return 0;
}

// The values of one bound call that the state can take without allocating (see prepare_script_values).
constexpr int values_per_call = 3;

// The life record of L's state, made with its sentinel on first use; null while the state closes
// without one, for a sentinel made then would never be finalized.
std::shared_ptr<StateLife> state_life(lua_State* L) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &sentinel_key);
    if (auto* sentinel = static_cast<Sentinel*>(lua_touserdata(L, -1))) {
        std::shared_ptr<StateLife> life = sentinel->life;
        lua_pop(L, 1);
        return life;
    }
    lua_pop(L, 1);
    if (bind::is_closing(L)) {
        return nullptr;
    }
    // Everything that may raise before the record exists, then nothing until its __gc is set: a Lua
    // error never leaves a sentinel that Lua would free without releasing its record.
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, close_sentinel);
    lua_setfield(L, -2, "__gc");
    void* block = lua_newuserdata(L, sizeof(Sentinel));
    auto* sentinel = new (block) Sentinel{};
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &sentinel_key);  // should this raise, the collector finalizes it
    return sentinel->life;
}

}  // namespace

struct ScriptValue::Held {
    lua_State* main = nullptr;  // the state's main thread
    int ref = LUA_NOREF;
    std::shared_ptr<StateLife> life;

    bool usable() const { return life && life->open; }
    void push(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }
    int type() const {
        if (!usable()) {
            return LUA_TNIL;
        }
        push(main);
        int type = lua_type(main, -1);
        lua_pop(main, 1);
        return type;
    }
    ~Held() {
        if (usable()) {
            luaL_unref(main, LUA_REGISTRYINDEX, ref);
        }
    }
};

class ScriptValueAccess {
public:
    static const ScriptValue::Held* held(const ScriptValue& value) { return value.held_.get(); }
    static ScriptValue make(std::shared_ptr<const ScriptValue::Held> held) { return ScriptValue(std::move(held)); }
};

ScriptValue::ScriptValue() = default;
ScriptValue::ScriptValue(std::shared_ptr<const Held> held) : held_(std::move(held)) {}
ScriptValue::ScriptValue(const ScriptValue&) = default;
ScriptValue::ScriptValue(ScriptValue&&) noexcept = default;
ScriptValue& ScriptValue::operator=(const ScriptValue&) = default;
ScriptValue& ScriptValue::operator=(ScriptValue&&) noexcept = default;
ScriptValue::~ScriptValue() = default;

bool ScriptValue::is_nil() const { return held_ == nullptr || held_->type() == LUA_TNIL; }
bool ScriptValue::is_function() const { return held_ != nullptr && held_->type() == LUA_TFUNCTION; }

// The sentinel, and free registry slots for the references of one call's values: a reference that
// reuses a free slot allocates nothing, so no Lua error (no memory, a failing finalizer run by the
// collector) can strike while the first values are held in C++.
void prepare_script_values(lua_State* L) {
    if (!state_life(L)) {
        return;
    }
    int refs[values_per_call];
    for (int& ref : refs) {
        lua_pushboolean(L, 1);
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    for (int ref : refs) {
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
    }
}

// The Lua work comes first, before the C++ owners; in a prepared state it allocates nothing. A value
// made while the state closes is held as nil: its state would free it without telling it.
ScriptValue script_value_at(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) {
        return ScriptValue();
    }
    std::shared_ptr<StateLife> life = state_life(L);
    if (!life) {
        return ScriptValue();
    }
    lua_pushvalue(L, idx);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    auto held = std::make_shared<ScriptValue::Held>();
    held->life = std::move(life);
    held->main = bind::main_thread(L);
    held->ref = ref;
    return ScriptValueAccess::make(std::move(held));
}

ScriptValue pop_script_value(lua_State* L) {
    ScriptValue value = script_value_at(L, -1);
    lua_pop(L, 1);
    return value;
}

namespace {

bool same_state(const ScriptValue::Held& held, lua_State* L) { return bind::main_thread(L) == held.main; }

}  // namespace

void push_script_value(lua_State* L, const ScriptValue& value) {
    const ScriptValue::Held* held = ScriptValueAccess::held(value);
    if (held == nullptr || !held->usable()) {
        lua_pushnil(L);
        return;
    }
    if (!same_state(*held, L)) {
        throw std::invalid_argument("a script value cannot cross to another Lua state");
    }
    held->push(L);
}

bool push_script_arg(lua_State* L, const ScriptArg& arg) {
    return std::visit(
        [L](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, double>) {
                lua_pushnumber(L, value);
            } else if constexpr (std::is_same_v<T, bool>) {
                lua_pushboolean(L, value ? 1 : 0);
            } else if constexpr (std::is_same_v<T, std::string_view>) {
                lua_pushlstring(L, value.data(), value.size());
            } else {
                const ScriptValue::Held* held = value != nullptr ? ScriptValueAccess::held(*value) : nullptr;
                if (held == nullptr || !held->usable()) {
                    lua_pushnil(L);
                } else if (same_state(*held, L)) {
                    held->push(L);
                } else {
                    return false;
                }
            }
            return true;
        },
        arg);
}

ScriptCallResult call_script(const ScriptValue& function, std::initializer_list<ScriptArg> args) {
    const ScriptValue::Held* held = ScriptValueAccess::held(function);
    if (held == nullptr || !held->usable()) {
        return {false, false, "attempt to call a nil value"};
    }
    // Everything the call needs is taken from the value now: it may be gone once the call returns.
    lua_State* L = held->main;
    const int base = lua_gettop(L);
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 3)) {
        return {false, false, "stack overflow"};
    }
    lua_pushcfunction(L, bind::traceback_message_handler);
    held->push(L);
    int position = 0;
    for (const ScriptArg& arg : args) {
        ++position;
        if (!push_script_arg(L, arg)) {
            lua_settop(L, base);
            return {false, false, "argument " + std::to_string(position) + " is a value of another Lua state"};
        }
    }
    ScriptCallResult result;
    if (lua_pcall(L, static_cast<int>(args.size()), 1, base + 1) == LUA_OK) {
        result.truthy = lua_toboolean(L, -1) != 0;
    } else {
        result.ok = false;
        std::size_t length = 0;
        const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
        result.error = text != nullptr ? std::string(text, length) : std::string("(error object is not a string)");
    }
    lua_settop(L, base);
    return result;
}

}  // namespace tw
