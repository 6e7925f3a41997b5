// Stack.h: conversions between C++ values and the Lua stack for bound functions and properties.
//
// An argument is taken in two steps. check() validates it and reads it into a "held" value that has
// no destructor (a number, a pointer, a view into Lua's own string), so a Lua error raised while
// checking a later argument jumps over nothing. pass() then makes the parameter itself (a
// std::string, a reference, a LuaRef) inside the guarded call, after every check has passed.
#pragma once

#include "script_api/binding/ClassRegistry.h"

#include <lua.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace bind {

class LuaRef;

namespace detail {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
inline constexpr bool is_string_v = std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>;

// A class that crosses as a value with a Value<> conversion of its own, not as a registered object,
// says so by specialising this.
template <class T>
struct crosses_as_value : std::false_type {};

// A class type that crosses as an object of a registered class.
template <class T>
inline constexpr bool is_object_v = std::is_class_v<T> && !is_string_v<T> && !std::is_same_v<T, LuaRef> &&
                                    !is_optional<T>::value && !crosses_as_value<T>::value;

template <class P>
using bare_t = std::remove_cvref_t<P>;

// A Lua number as the integer type I: truncated toward zero; out of range clamps to I's range,
// NaN gives 0. Never undefined behaviour.
template <class I>
I to_integer(lua_Number n) {
    constexpr auto lowest = static_cast<lua_Number>(std::numeric_limits<I>::min());
    constexpr auto limit = static_cast<lua_Number>(std::numeric_limits<I>::max());  // may round up
    if (n >= lowest && n < limit) return static_cast<I>(n);
    if (std::isnan(n)) return 0;
    return n < lowest ? std::numeric_limits<I>::min() : std::numeric_limits<I>::max();
}

// A number argument; anything else raises Lua's own error ("number expected, got string").
inline lua_Number check_number(lua_State* L, int idx) {
    int is_number = 0;
    const lua_Number n = lua_tonumberx(L, idx, &is_number);
    return is_number ? n : luaL_checknumber(L, idx);  // only to raise the error
}

// Values that are not objects: how they are checked, passed and pushed.
template <class V>
struct Value;

template <>
struct Value<bool> {
    using held = bool;
    static held check(lua_State* L, int idx) { return lua_toboolean(L, idx) != 0; }
    static bool pass(lua_State*, held h) { return h; }
    static void push(lua_State* L, bool v) { lua_pushboolean(L, v); }
};

template <class V>
    requires(std::is_arithmetic_v<V> && !std::is_same_v<V, bool>)
struct Value<V> {
    using held = V;
    static held check(lua_State* L, int idx) {
        if constexpr (std::is_integral_v<V>) return to_integer<V>(check_number(L, idx));
        else return static_cast<V>(check_number(L, idx));
    }
    static V pass(lua_State*, held h) { return h; }
    static void push(lua_State* L, V v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

template <class V>
    requires std::is_enum_v<V>
struct Value<V> {
    using number = Value<std::underlying_type_t<V>>;
    using held = V;
    static held check(lua_State* L, int idx) { return static_cast<V>(number::check(L, idx)); }
    static V pass(lua_State*, held h) { return h; }
    static void push(lua_State* L, V v) { number::push(L, static_cast<std::underlying_type_t<V>>(v)); }
};

template <>
struct Value<const char*> {
    using held = const char*;
    static held check(lua_State* L, int idx) { return luaL_checkstring(L, idx); }
    static const char* pass(lua_State*, held h) { return h; }
    static void push(lua_State* L, const char* s) {
        if (s) lua_pushstring(L, s);
        else lua_pushnil(L);
    }
};
template <>
struct Value<char*> : Value<const char*> {};

template <>
struct Value<std::string_view> {
    using held = std::string_view;  // a view into Lua's string, which the stack keeps alive
    static held check(lua_State* L, int idx) {
        std::size_t length = 0;
        const char* text = luaL_checklstring(L, idx, &length);
        return {text, length};
    }
    static std::string_view pass(lua_State*, held h) { return h; }
    static void push(lua_State* L, std::string_view s) { lua_pushlstring(L, s.data(), s.size()); }
};

template <>
struct Value<std::string> {
    using held = std::string_view;
    static held check(lua_State* L, int idx) { return Value<std::string_view>::check(L, idx); }
    static std::string pass(lua_State*, held h) { return std::string(h); }
    static void push(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }
};

// An optional argument is empty for nil or a missing value; an empty result pushes nil.
template <class V>
struct Value<std::optional<V>> {
    using held = std::optional<typename Value<V>::held>;
    static held check(lua_State* L, int idx) {
        if (lua_isnoneornil(L, idx)) return std::nullopt;
        return Value<V>::check(L, idx);
    }
    static std::optional<V> pass(lua_State* L, const held& h) {
        if (!h) return std::nullopt;
        return Value<V>::pass(L, *h);
    }
    static void push(lua_State* L, const std::optional<V>& v) {
        if (v) Value<V>::push(L, *v);
        else lua_pushnil(L);
    }
};

// How each parameter type of a bound function is taken from the stack; `slots` is the number of
// stack values it uses.
template <class P>
struct Arg {
    using V = bare_t<P>;
    using held = typename Value<V>::held;
    static constexpr int slots = 1;
    static held check(lua_State* L, int idx) { return Value<V>::check(L, idx); }
    static decltype(auto) pass(lua_State* L, const held& h) { return Value<V>::pass(L, h); }
};

// T* and const T*: nil gives a null pointer.
template <class T>
    requires is_object_v<std::remove_cv_t<T>>
struct Arg<T*> {
    using held = T*;
    static constexpr int slots = 1;
    static held check(lua_State* L, int idx) { return to<T*>(L, idx); }
    static T* pass(lua_State*, held h) { return h; }
};

// T& and const T&: nil gives "nil passed to reference".
template <class T>
    requires is_object_v<std::remove_cv_t<T>>
struct Arg<T&> {
    using held = T*;
    static constexpr int slots = 1;
    static held check(lua_State* L, int idx) { return &bind::check<T>(L, idx); }
    static T& pass(lua_State*, held h) { return *h; }
};

// An object by value: the function gets a copy.
template <class T>
    requires is_object_v<T>
struct Arg<T> {
    using held = const T*;
    static constexpr int slots = 1;
    static held check(lua_State* L, int idx) { return &bind::check<const T>(L, idx); }
    static const T& pass(lua_State*, held h) { return *h; }
};

// The calling state itself; it takes no stack value.
template <>
struct Arg<lua_State*> {
    using held = lua_State*;
    static constexpr int slots = 0;
    static held check(lua_State* L, int) { return L; }
    static lua_State* pass(lua_State*, held h) { return h; }
};

// Pushes any supported value: object pointers and references are pushed as referred-to objects
// by push_ref; an object by value as an owned copy (see Result for function results).
template <class V>
void push_value(lua_State* L, V&& value) {
    using B = bare_t<V>;
    if constexpr (std::is_pointer_v<B> && is_object_v<std::remove_cv_t<std::remove_pointer_t<B>>>) {
        push_ref(L, value);
    } else if constexpr (is_object_v<B>) {
        push_owned<B>(L, std::forward<V>(value));
    } else if constexpr (std::is_same_v<B, LuaRef>) {
        value.push(L);
    } else if constexpr (std::is_array_v<std::remove_reference_t<V>>) {
        Value<const char*>::push(L, value);  // a string literal
    } else {
        Value<B>::push(L, value);
    }
}

}  // namespace detail

// Number arguments for hand-written wrappers, taken as bound functions take them: a number or a
// numeric string, else Lua's own argument error; integers truncated toward zero and held at their
// type's ends (NaN gives 0).
inline lua_Number check_number(lua_State* L, int idx) { return detail::check_number(L, idx); }
template <class I = int>
I check_integer(lua_State* L, int idx) {
    return detail::to_integer<I>(detail::check_number(L, idx));
}
template <class I = int>
I to_integer(lua_Number n) {
    return detail::to_integer<I>(n);
}

}  // namespace bind
