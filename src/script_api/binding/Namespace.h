// Namespace.h: the builders that registrations are written with, one chained statement per class:
//
//   bind::Namespace::global(L, "zari_cpp")
//       .function("SDL_GetTicks", &SDL_GetTicks)
//       .begin_class<MD5>("MD5")
//           .constructor<>()
//           .function("update", &MD5::update)
//       .end_class();
//
// Registering a namespace or a class again adds to it; nothing is removed.
#pragma once

#include "script_api/binding/Calls.h"
#include "script_api/binding/ClassRegistry.h"
#include "script_api/binding/ClassTables.h"

#include <lua.hpp>

#include <type_traits>

namespace bind {

template <class T>
class Class;

namespace detail {

template <class F>
inline constexpr bool is_raw_function_v =
    std::is_same_v<F, lua_CFunction> || std::is_same_v<F, int (*)(lua_State*) noexcept>;

// Pushes a function for scripts: a lua_CFunction unchanged, anything else converted by a thunk.
template <class F>
void push_function(lua_State* L, F f) {
    if constexpr (std::is_class_v<F>) {
        push_function(L, +f);  // a lambda without captures
    } else if constexpr (is_raw_function_v<F>) {
        lua_pushcfunction(L, f);
    } else {
        push_callable(L, f);
        lua_pushcclosure(L, &function_thunk<F>, 1);
    }
}

}  // namespace detail

class Namespace {
public:
    // The global table `name`, created with a guard against assigning names it does not define.
    static Namespace global(lua_State* L, const char* name);

    Namespace(Namespace&& other) noexcept;
    Namespace(const Namespace&) = delete;
    Namespace& operator=(const Namespace&) = delete;
    Namespace& operator=(Namespace&&) = delete;
    ~Namespace();

    // Any function pointer (arguments and result converted), a lua_CFunction (unchanged), or a
    // lambda without captures.
    template <class F>
    Namespace& function(const char* name, F f) {
        detail::push_function(L_, f);
        set(name);
        return *this;
    }

    template <class T>
    Class<T> begin_class(const char* name) {
        detail::open_class(L_, detail::class_key<T>(), name);
        add_class(detail::class_key<T>(), name);
        return Class<T>(*this);
    }

    // A class whose objects are accepted where Base is expected and have Base's members.
    template <class Derived, class Base>
    Class<Derived> derive_class(const char* name) {
        static_assert(std::is_base_of_v<Base, Derived> && !std::is_same_v<Base, Derived>);
        detail::open_class(L_, detail::class_key<Derived>(), name);
        detail::set_base(L_, detail::class_key<Derived>(), detail::class_key<Base>(),
                         &detail::upcast<Derived, Base>);
        add_class(detail::class_key<Derived>(), name);
        return Class<Derived>(*this);
    }

    lua_State* state() const { return L_; }
    void push() const;  // pushes the namespace table

private:
    Namespace(lua_State* L, int ref) : L_(L), ref_(ref) {}
    void set(const char* name);  // pops the value on top into the table under `name`
    void add_class(const void* key, const char* name);

    lua_State* L_;
    int ref_;
};

template <class T>
class Class {
public:
    // Scripts construct with the class table: zari_cpp.Name(args...). The object is owned by its
    // userdata. A class without a constructor cannot be made by scripts.
    template <class... Args>
    Class& constructor() {
        static_assert(std::is_constructible_v<T, Args...> && std::is_destructible_v<T>);
        lua_rawgetp(L_, LUA_REGISTRYINDEX, key());
        lua_pushcclosure(L_, &detail::constructor_thunk<T, Args...>, 1);
        detail::set_constructor(L_, key());
        return *this;
    }

    // As constructor, with the object made by `make` from the script's arguments: a function or
    // capture-less lambda returning T by value, for classes whose constructor wants what scripts do not
    // pass as such (the object is made in place: T need not be copyable or movable).
    template <class F>
    Class& factory(F make) {
        if constexpr (std::is_class_v<F>) {
            return factory(+make);
        } else {
            lua_rawgetp(L_, LUA_REGISTRYINDEX, key());
            detail::push_callable(L_, make);
            lua_pushcclosure(L_, &detail::factory_thunk<T, F>, 2);
            detail::set_constructor(L_, key());
            return *this;
        }
    }

    // A constructor written as a lua_CFunction: it finds its arguments from index 2 on (the class
    // table is at 1) and pushes the new object (push_owned) or raises.
    Class& constructor_function(lua_CFunction make) {
        lua_pushcfunction(L_, make);
        detail::set_constructor(L_, key());
        return *this;
    }

    // A method: a member function of T or of a base, a free function or capture-less lambda taking
    // T* or T& first, or a lua_CFunction (which finds the object at index 1 itself).
    template <class F>
    Class& function(const char* name, F f) {
        if constexpr (std::is_class_v<F>) {
            return function(name, +f);
        } else {
            if constexpr (detail::is_raw_function_v<F>) {
                lua_pushcfunction(L_, f);
            } else {
                detail::push_callable(L_, f);
                lua_pushcclosure(L_, &detail::method_thunk<T, F>, 1);
            }
            detail::set_class_member(L_, key(), detail::ClassPart::methods, name);
            return *this;
        }
    }

    // A function of the class table: zari_cpp.Name.f(...).
    template <class F>
    Class& static_function(const char* name, F f) {
        detail::push_function(L_, f);
        detail::set_class_member(L_, key(), detail::ClassPart::statics, name);
        return *this;
    }

    // A data member (read-write unless it is const), or a getter alone (read-only).
    template <class M>
    Class& property(const char* name, M member_or_getter) {
        if constexpr (std::is_member_object_pointer_v<M>) {
            add_member(name, member_or_getter, true);
        } else {
            add_accessor(name, detail::ClassPart::getters, member_or_getter);
        }
        return *this;
    }

    // A getter and a setter: member functions, or free functions taking the object first.
    template <class G, class S>
    Class& property(const char* name, G getter, S setter) {
        add_accessor(name, detail::ClassPart::getters, getter);
        add_accessor(name, detail::ClassPart::setters, setter);
        return *this;
    }

    // A data member or getter that scripts can read but not assign; or a constant of the class
    // (a pointer to a static member), readable on objects and on the class table.
    template <class M>
    Class& read_only(const char* name, M member) {
        if constexpr (std::is_member_object_pointer_v<M>) {
            add_member(name, member, false);
        } else if constexpr (std::is_pointer_v<M> && !std::is_function_v<std::remove_pointer_t<M>>) {
            for (detail::ClassPart part : {detail::ClassPart::methods, detail::ClassPart::statics}) {
                detail::push_value(L_, *member);
                detail::set_class_member(L_, key(), part, name);
            }
        } else {
            add_accessor(name, detail::ClassPart::getters, member);
        }
        return *this;
    }

    // Runs `hook` whenever bound code takes an object of this class from a script, before using it:
    // as a parameter of a bound function or method, or through check and to. The hook holds for the
    // whole process (every state that registers the class gets the same one).
    Class& on_use(void (*hook)()) {
        detail::use_hook<T>.store(hook, std::memory_order_relaxed);
        return *this;
    }

    // Refuses objects of this class to bound code while `in_use` says another thread uses them (a Lua
    // host lent to a thread): as the object of a method or property, as a parameter, or through check
    // and to, they raise "%s is in use by another thread". The check holds for the whole process, like
    // on_use.
    Class& refuse_while_in_use(bool (*in_use)(const T&)) {
        detail::in_use_hook<T>.store(in_use, std::memory_order_relaxed);
        return *this;
    }

    Namespace& end_class() { return namespace_; }

private:
    friend class Namespace;
    explicit Class(Namespace& ns) : namespace_(ns), L_(ns.state()) {}

    static const void* key() { return detail::class_key<T>(); }

    // A const member is read-only however it is registered.
    template <class C, class V>
    void add_member(const char* name, V C::*member, bool writable) {
        static_assert(std::is_base_of_v<C, T>, "a data member of another class");
        detail::push_accessor(L_, &detail::read_member<T, C, V>, member);
        detail::set_class_member(L_, key(), detail::ClassPart::getters, name);
        if constexpr (!std::is_const_v<V>) {
            if (writable) {
                detail::push_accessor(L_, &detail::write_member<T, C, V>, member);
                detail::set_class_member(L_, key(), detail::ClassPart::setters, name);
            }
        }
        detail::note_property(L_, key());
    }

    template <class F>
    void add_accessor(const char* name, detail::ClassPart part, F f) {
        if constexpr (std::is_class_v<F>) {
            add_accessor(name, part, +f);
        } else {
            static_assert(std::is_member_function_pointer_v<F> || std::is_function_v<std::remove_pointer_t<F>>,
                          "a property is a data member or getter and setter functions; "
                          "a static member can only be a read_only constant");
            detail::push_accessor(L_, &detail::run_accessor<T, F>, f);
            detail::set_class_member(L_, key(), part, name);
            detail::note_property(L_, key());
        }
    }

    Namespace& namespace_;
    lua_State* L_;
};

}  // namespace bind
