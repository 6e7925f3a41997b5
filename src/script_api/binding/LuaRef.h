// LuaRef.h: a Lua value held by an engine object (a callback and the value it is called with), and
// the exception that a failing call through one throws.
//
// A LuaRef keeps its value in the registry of its state until it is destroyed, and remembers the
// state's main thread, so it outlives the coroutine it was made in. It must be destroyed before
// its state is closed; objects owned by userdata are (lua_close runs their __gc first).
#pragma once

#include "script_api/binding/ClassRegistry.h"
#include "script_api/binding/Stack.h"

#include <lua.hpp>

#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace bind {

// The main thread of L's state, the same for every coroutine of that state.
lua_State* main_thread(lua_State* L);

// Thrown when a call through a LuaRef fails: what() is the Lua error value as text (tostring's
// conversion), traceback() the stack at the point of the error.
class LuaException : public std::exception {
public:
    explicit LuaException(std::string message, std::string traceback = {})
        : message_(std::move(message)), traceback_(std::move(traceback)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& traceback() const noexcept { return traceback_; }

private:
    std::string message_;
    std::string traceback_;
};

class LuaRef {
public:
    LuaRef() = default;             // empty: nil, in no state
    LuaRef(lua_State* L, int idx);  // refers to the value at idx (none counts as nil)
    static LuaRef pop(lua_State* L);
    LuaRef(const LuaRef& other);
    LuaRef(LuaRef&& other) noexcept;
    LuaRef& operator=(LuaRef other) noexcept;
    ~LuaRef();

    lua_State* state() const { return L_; }  // the main thread, or null when empty
    // Pushes the value onto L, a thread of the same state; an empty LuaRef pushes nil.
    void push(lua_State* L) const;

    int type() const;  // LUA_TNIL, LUA_TNUMBER, ...
    bool is_nil() const { return type() == LUA_TNIL; }
    bool is_function() const { return type() == LUA_TFUNCTION; }

    // The value as T, never raising: false, 0, "" or null when it is not of that kind.
    template <class T>
    T as() const;

    // Calls the value with the arguments (objects by pointer are pushed as referred-to) through
    // lua_pcall with a traceback handler; throws LuaException on failure.
    template <class... A>
    LuaRef call(A&&... args) const {
        const int handler = begin_call(static_cast<int>(sizeof...(A)));
        (detail::push_value(L_, std::forward<A>(args)), ...);
        return std::move(end_call(handler, static_cast<int>(sizeof...(A)), 1).front());
    }
    // As call, keeping every result.
    template <class... A>
    std::vector<LuaRef> call_results(A&&... args) const {
        const int handler = begin_call(static_cast<int>(sizeof...(A)));
        (detail::push_value(L_, std::forward<A>(args)), ...);
        return end_call(handler, static_cast<int>(sizeof...(A)), LUA_MULTRET);
    }

private:
    int begin_call(int n_args) const;  // pushes the handler and the function; returns the handler's index
    std::vector<LuaRef> end_call(int handler, int n_args, int n_results) const;

    lua_State* L_ = nullptr;
    int ref_ = LUA_NOREF;
};

namespace detail {

template <class T>
T lenient(lua_State* L, int idx) {
    if constexpr (std::is_same_v<T, bool>) {
        return lua_toboolean(L, idx) != 0;
    } else if constexpr (std::is_integral_v<T>) {
        return to_integer<T>(lua_tonumberx(L, idx, nullptr));
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(lua_tonumberx(L, idx, nullptr));
    } else if constexpr (std::is_same_v<T, std::string>) {
        std::size_t length = 0;
        const char* text = lua_type(L, idx) == LUA_TSTRING ? lua_tolstring(L, idx, &length) : nullptr;
        return text ? std::string(text, length) : std::string();
    } else {
        static_assert(std::is_pointer_v<T> && is_object_v<std::remove_cv_t<std::remove_pointer_t<T>>>,
                      "LuaRef::as takes bool, a number, std::string or a pointer to a registered class");
        using Object = std::remove_pointer_t<T>;
        return static_cast<T>(try_object(L, idx, class_key<Object>(), !std::is_const_v<Object>));
    }
}

// A LuaRef parameter of a bound function refers to whatever value the script passed.
template <>
struct Value<LuaRef> {
    // The stack slot, or 0 for a missing value (a constructor pushes its new object above the
    // arguments before the parameters are made).
    using held = int;
    static held check(lua_State* L, int idx) { return lua_isnone(L, idx) ? 0 : lua_absindex(L, idx); }
    static LuaRef pass(lua_State* L, held idx) { return idx == 0 ? LuaRef() : LuaRef(L, idx); }
    static void push(lua_State* L, const LuaRef& ref) { ref.push(L); }
};

}  // namespace detail

template <class T>
T LuaRef::as() const {
    if (!L_) return T{};
    push(L_);
    T value = detail::lenient<T>(L_, -1);
    lua_pop(L_, 1);
    return value;
}

}  // namespace bind
