// ScriptCallback.h: how engine objects hold and call script functions without working the Lua stack.
//
// A mouse target, a draw-list element or a maze keeps its callback and the values it is called with
// as ScriptValue members and calls them through call_script. Nothing here includes a Lua header, so
// engine code stays free of the interpreter; the stack side lives in ScriptValueBinding.h, for the
// script interface only.
//
// Why the rules below: a callback may destroy the very object that is calling it (a script drops
// the last reference to a target from inside its own callback, and the collector runs). call_script
// therefore pushes the function and every argument before the call and reads nothing of the caller
// after it; the caller, too, must touch none of its members once call_script returns unless it knows
// it is still alive.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace tw {

// Any Lua value held by an engine object (a callback, or a value handed back to one). Kept in its
// state's registry and bound to that state's main thread, so a value made inside a coroutine can be
// used after the coroutine ended. Copies share the one registry entry; the last copy releases it.
// A ScriptValue that outlives its state is harmless: it then reads as nil and calls fail.
class ScriptValue {
public:
    ScriptValue();  // nil, in no state
    ScriptValue(const ScriptValue&);
    ScriptValue(ScriptValue&&) noexcept;
    ScriptValue& operator=(const ScriptValue&);
    ScriptValue& operator=(ScriptValue&&) noexcept;
    ~ScriptValue();

    bool is_nil() const;
    bool is_function() const;

    struct Held;  // the registry entry; defined by the script interface

private:
    explicit ScriptValue(std::shared_ptr<const Held> held);
    std::shared_ptr<const Held> held_;

    friend class ScriptValueAccess;
};

// An argument of call_script: a number, a boolean, a string (copied into the state before the call)
// or a held value (null pushes nil).
using ScriptArg = std::variant<double, bool, std::string_view, const ScriptValue*>;

struct ScriptCallResult {
    bool ok = true;       // ran without error
    bool truthy = false;  // its first result is neither nil nor false
    std::string error;    // when !ok: the error message with the traceback
};

// Calls the value with the arguments in protected mode, one result requested. Calling a non-function
// (nil included) gives ok == false with the interpreter's own message. Safe when the ScriptValue or
// its owner is destroyed during the call.
ScriptCallResult call_script(const ScriptValue& function, std::initializer_list<ScriptArg> args);

}  // namespace tw

// A bound function may take tw::ScriptValue parameters; it crosses as a value of its own, never as a
// registered object (the conversion is in ScriptValueBinding.h).
namespace bind::detail {
template <class T>
struct crosses_as_value;
template <>
struct crosses_as_value<tw::ScriptValue> {
    static constexpr bool value = true;
};
}  // namespace bind::detail
