// ScriptValueBinding.h: the stack side of ScriptValue, for the script interface only: making one from
// a stack slot, pushing one, and the conversion that lets bound constructors and methods take
// tw::ScriptValue parameters (any Lua value, nil or missing included).
#pragma once

#include "app/host/ScriptCallback.h"
#include "script_api/binding/Binding.h"

#include <lua.hpp>

namespace tw {

// Makes what the state needs to hold script values, so that making up to three of them next
// allocates nothing in Lua (see Value<ScriptValue>::check).
void prepare_script_values(lua_State* L);
// The value at idx (a missing value counts as nil), bound to the main thread of L's state. While the
// state closes (bind::close_state) a state that never held a value gives nil.
ScriptValue script_value_at(lua_State* L, int idx);
// The value on top of the stack, which is popped.
ScriptValue pop_script_value(lua_State* L);
// Pushes the value onto L, a thread of the state it was made in; an empty value, or one whose state
// has been closed, pushes nil. A value of another state throws std::invalid_argument.
void push_script_value(lua_State* L, const ScriptValue& value);
// Pushes an argument of call_script; false (and nothing pushed) for a value of another state.
bool push_script_arg(lua_State* L, const ScriptArg& arg);

}  // namespace tw

namespace bind::detail {

template <>
struct Value<tw::ScriptValue> {
    // The stack slot, or 0 for a missing value; the ScriptValue itself is made inside the guarded call,
    // by which time a constructor has pushed its new object above the arguments. The state is prepared
    // here, while no C++ object lives: a finalizer error raised there cannot skip a destructor.
    using held = int;
    static held check(lua_State* L, int idx) {
        tw::prepare_script_values(L);
        return lua_isnone(L, idx) ? 0 : lua_absindex(L, idx);
    }
    static tw::ScriptValue pass(lua_State* L, held idx) {
        return idx == 0 ? tw::ScriptValue() : tw::script_value_at(L, idx);
    }
    static void push(lua_State* L, const tw::ScriptValue& value) { tw::push_script_value(L, value); }
};

}  // namespace bind::detail
