// Calls.h: the C functions that Lua calls for bound functions, methods, constructors and
// properties, made from C++ function pointers at compile time.
//
// Every call runs in the same order: find the object (methods), check every argument, then call
// the C++ function inside `guarded`, which turns a std::exception into a Lua error carrying its
// text once no C++ object is left alive in the frame.
#pragma once

#include "script_api/binding/ClassRegistry.h"
#include "script_api/binding/ClassTables.h"
#include "script_api/binding/LuaRef.h"
#include "script_api/binding/Stack.h"
#include "script_api/binding/errors.h"

#include <array>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace bind {

// The exception guard of every bound call, for hand-written wrappers too: runs body (which returns
// the number of results it pushed) and turns a thrown exception into a Lua error carrying its text,
// prefixed by the script position, once the catch block has closed. Check arguments before it.
template <class Body>
[[gnu::always_inline]] inline int guarded(lua_State* L, Body&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
    } catch (...) {
        errors::push_unknown_exception_text(L);
    }
    errors::raise_with_position(L);  // nothing with a destructor is alive here any more
}

}  // namespace bind

namespace bind::detail {

// The parameters of a bound function after its object, if any.
template <class... A>
struct ArgList {
    using Held = std::tuple<typename Arg<A>::held...>;
    static_assert(std::is_trivially_destructible_v<Held>, "checked arguments must not need destruction");

    // Stack offset of each parameter from the first one.
    static constexpr std::array<int, sizeof...(A) + 1> offsets() {
        std::array<int, sizeof...(A) + 1> at{};
        [[maybe_unused]] std::size_t i = 0;
        [[maybe_unused]] int slot = 0;
        ((at[i++] = slot, slot += Arg<A>::slots), ...);
        return at;
    }

    static Held check(lua_State* L, int first) { return check(L, first, std::index_sequence_for<A...>{}); }

    template <class R, class F, class... Self>
    static R invoke(lua_State* L, Held& held, F f, Self&&... self) {
        return invoke<R>(L, held, f, std::index_sequence_for<A...>{}, std::forward<Self>(self)...);
    }

private:
    template <std::size_t... I>
    static Held check([[maybe_unused]] lua_State* L, [[maybe_unused]] int first, std::index_sequence<I...>) {
        [[maybe_unused]] constexpr auto at = offsets();
        return Held{Arg<A>::check(L, first + at[I])...};  // braces: checked left to right
    }

    template <class R, class F, std::size_t... I, class... Self>
    static R invoke([[maybe_unused]] lua_State* L, [[maybe_unused]] Held& held, F f, std::index_sequence<I...>,
                    Self&&... self) {
        return std::invoke(f, std::forward<Self>(self)..., Arg<A>::pass(L, std::get<I>(held))...);
    }
};

template <class T>
inline constexpr bool is_optional_object_v = false;
template <class T>
inline constexpr bool is_optional_object_v<std::optional<T>> = is_object_v<T>;

// Calls invoke() and pushes what it returns; returns the number of results.
template <class R>
struct Result {
    using B = bare_t<R>;

    template <class Invoke>
    static int call_push(lua_State* L, Invoke&& invoke) {
        if constexpr (std::is_void_v<R>) {
            invoke();
            return 0;
        } else if constexpr (std::is_reference_v<R> && is_object_v<B>) {
            push_ref(L, &invoke());  // a reference: the object stays the engine's
        } else if constexpr (is_object_v<B>) {
            // By value: the userdata is made first, then the result is constructed right in it.
            lua_rawgetp(L, LUA_REGISTRYINDEX, class_key<B>());
            construct_owned<B>(L, lua_gettop(L), invoke);
        } else if constexpr (is_optional_object_v<B>) {
            using T = typename B::value_type;
            lua_rawgetp(L, LUA_REGISTRYINDEX, class_key<T>());
            if (!class_of_metatable(L, -1)) errors::unregistered_class(L);  // before the call
            const int metatable = lua_gettop(L);
            if (auto result = invoke()) construct_owned<T>(L, metatable, [&] { return std::move(*result); });
            else lua_pushnil(L);
        } else if constexpr (!std::is_reference_v<R> && !std::is_trivially_destructible_v<B>) {
            // A result that owns memory (a string) is pushed under protection: a Lua error raised
            // while the push allocates would jump over its destructor.
            int status = LUA_OK;
            {
                const B result = invoke();
                status = push_protected(L, [&](lua_State* state) { push_value(state, result); });
            }
            if (status != LUA_OK) lua_error(L);
        } else {
            push_value(L, invoke());
        }
        return 1;
    }
};

template <class R, class... A, class F, class... Self>
[[gnu::always_inline]] inline int call_bound(lua_State* L, ArgList<A...>, int first_arg, F f, Self&&... self) {
    auto held = ArgList<A...>::check(L, first_arg);
    return guarded(L, [&] {
        return Result<R>::call_push(
            L, [&]() -> R { return ArgList<A...>::template invoke<R>(L, held, f, std::forward<Self>(self)...); });
    });
}

// How a call finds its object at index 1: a method raises "cannot be const" as an argument error,
// a property writer as an error of the assignment.
struct MethodSelf {
    template <class T>
    [[gnu::always_inline]] T* find(lua_State* L, bool change) const {
        auto* object = static_cast<T*>(lookup_registered(L, 1, class_key<T>(), change ? writable : need_object));
        refuse_if_in_use<T>(L, 1, object);
        return object;
    }
};

struct PropertySelf {
    template <class T>
    T* find(lua_State* L, bool change) const {
        auto* object = static_cast<T*>(lookup_registered(L, 1, class_key<T>(), need_object));
        if (change && static_cast<const Instance*>(lua_touserdata(L, 1))->is_const) errors::const_assignment(L);
        refuse_if_in_use<T>(L, 1, object);
        return object;
    }
};

// Calls f on the object of class T at index 1; its other arguments start at first_arg. f is a
// member function (of T or a base), or a free function taking the object first.
template <class T, class Self, class R, class C, class... A, bool E>
[[gnu::always_inline]] inline int call_on_object(lua_State* L, const Self& finder, int first_arg,
                                                 R (C::*f)(A...) noexcept(E)) {
    static_assert(std::is_base_of_v<C, T>, "a member function of another class");
    C* self = finder.template find<T>(L, true);
    return call_bound<R>(L, ArgList<A...>{}, first_arg, f, self);
}

template <class T, class Self, class R, class C, class... A, bool E>
[[gnu::always_inline]] inline int call_on_object(lua_State* L, const Self& finder, int first_arg,
                                                 R (C::*f)(A...) const noexcept(E)) {
    static_assert(std::is_base_of_v<C, T>, "a member function of another class");
    const C* self = finder.template find<T>(L, false);
    return call_bound<R>(L, ArgList<A...>{}, first_arg, f, self);
}

template <class T, class Self, class R, class S, class... A, bool E>
[[gnu::always_inline]] inline int call_on_object(lua_State* L, const Self& finder, int first_arg,
                                                 R (*f)(S, A...) noexcept(E)) {
    using Object = std::remove_pointer_t<std::remove_reference_t<S>>;
    static_assert(std::is_pointer_v<S> || std::is_reference_v<S>, "the object comes first, as T* or T&");
    static_assert(std::is_base_of_v<std::remove_cv_t<Object>, T>, "the first parameter must be the object");
    Object* self = finder.template find<T>(L, !std::is_const_v<Object>);
    if constexpr (std::is_pointer_v<S>) return call_bound<R>(L, ArgList<A...>{}, first_arg, f, self);
    else return call_bound<R>(L, ArgList<A...>{}, first_arg, f, *self);
}

template <class R, class... A, bool E>
int call_free(lua_State* L, R (*f)(A...) noexcept(E)) {
    return call_bound<R>(L, ArgList<A...>{}, 1, f);
}

template <class F>
const F& upvalue_callable(lua_State* L, int upvalue) {
    return *static_cast<const F*>(lua_touserdata(L, lua_upvalueindex(upvalue)));
}

// The C functions themselves -------------------------------------------------------------------

template <class F>
int function_thunk(lua_State* L) {  // upvalue 1: F
    return call_free(L, upvalue_callable<F>(L, 1));
}

template <class T, class F>
int method_thunk(lua_State* L) {  // upvalue 1: F
    return call_on_object<T>(L, MethodSelf{}, 2, upvalue_callable<F>(L, 1));
}

template <class T, class... A>
int constructor_thunk(lua_State* L) {  // upvalue 1: the class metatable
    if (lua_gettop(L) > 0) lua_remove(L, 1);  // the class table: arguments count as the script wrote them
    auto held = ArgList<A...>::check(L, 1);
    return guarded(L, [&] {
        construct_owned<T>(L, lua_upvalueindex(1), [&] {
            return ArgList<A...>::template invoke<T>(
                L, held, [](auto&&... a) { return T(std::forward<decltype(a)>(a)...); });
        });
        return 1;
    });
}

// A constructor made by a function returning T by value (upvalue 1: the class metatable, 2: the function).
template <class T, class... A, bool E>
int call_factory(lua_State* L, T (*make)(A...) noexcept(E)) {
    auto held = ArgList<A...>::check(L, 1);
    return guarded(L, [&] {
        construct_owned<T>(L, lua_upvalueindex(1), [&] { return ArgList<A...>::template invoke<T>(L, held, make); });
        return 1;
    });
}

template <class T, class F>
int factory_thunk(lua_State* L) {
    if (lua_gettop(L) > 0) lua_remove(L, 1);  // the class table
    return call_factory<T>(L, upvalue_callable<F>(L, 2));
}

// Properties: a getter or setter function (or the pair of a data member) kept in an Accessor.
template <class F>
struct AccessorOf : Accessor {
    F f;
};

template <class T, class F>
int run_accessor(lua_State* L, const Accessor* accessor) {
    return call_on_object<T>(L, PropertySelf{}, 3, static_cast<const AccessorOf<F>*>(accessor)->f);
}

template <class T, class C, class V>
int read_member(lua_State* L, const Accessor* accessor) {
    const V C::*member = static_cast<const AccessorOf<V C::*>*>(accessor)->f;
    const C* self = PropertySelf{}.find<T>(L, false);
    return guarded(L, [&] { return Result<std::remove_cv_t<V>>::call_push(L, [&] { return self->*member; }); });
}

template <class T, class C, class V>
int write_member(lua_State* L, const Accessor* accessor) {
    V C::*member = static_cast<const AccessorOf<V C::*>*>(accessor)->f;
    C* self = PropertySelf{}.find<T>(L, true);
    auto held = Arg<V>::check(L, 3);
    return guarded(L, [&] {
        self->*member = Arg<V>::pass(L, held);
        return 0;
    });
}

// Pushes a userdata holding a trivially copyable value (a function or member pointer).
template <class F>
void push_callable(lua_State* L, F f) {
    static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>);
    new (lua_newuserdata(L, sizeof(F))) F(f);
}

template <class F>
void push_accessor(lua_State* L, int (*run)(lua_State*, const Accessor*), F f) {
    auto* accessor = new (lua_newuserdata(L, sizeof(AccessorOf<F>))) AccessorOf<F>{};
    accessor->run = run;
    accessor->f = f;
}

}  // namespace bind::detail
