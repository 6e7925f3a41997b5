// ClassRegistry.h: how objects of registered C++ classes live in Lua userdata, and how they are
// pushed and found again.
//
// Each Lua state holds, in its registry, one metatable per registered class, keyed by an address
// unique to the C++ type. Every userdata of ours starts with an Instance and has its class's
// metatable. An object is either owned by its userdata (constructed inside it, destroyed once by
// __gc), shared (the userdata holds one std::shared_ptr to it, so userdata in several states can
// keep it alive together), or referred to (owned by the engine; Lua never destroys it).
//
// A child (keep_alive) is an object that lives inside its owner's, such as a maze's cell list. Its
// userdata keeps the owner's userdata in its user value, but that does not keep the owner's object
// alive in every case: when the child, the owner and a table with a __gc all become garbage in one
// collection, the owner's __gc destroys its object and the table's finalizer may still store the
// child somewhere. So a child is usable only while every owner up its chain still has its object.
//
// Making objects owned by userdata is refused once close_state has begun: lua_close runs the
// pending finalizers, and an object made by one of them would be freed without its __gc.
//
// Recognising our userdata: the general way is the metatable (a userdata is ours only if its
// metatable holds a ClassInfo under our private key). Lookups try a quicker way first: a userdata
// at least as large as an Instance whose Instance carries our magic number and the key of the
// class asked for is exactly of that class. Another library's userdata does not hold our magic
// number next to the address of one of our static keys, and one smaller than an Instance is never
// read.
#pragma once

#include "script_api/binding/errors.h"

#include <lua.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace bind {
namespace detail {

inline constexpr std::uint64_t instance_magic = 0x7477'62696e64'2e2e;

struct Instance {
    std::uint64_t magic = instance_magic;
    const void* key = nullptr;         // the class key of the userdata's class
    void* object = nullptr;            // as the class of the userdata's metatable; null once destroyed
    void (*destroy)(void*) = nullptr;  // set while the userdata owns the object or a share of it
    void* owned = nullptr;             // what destroy releases: the object, or the userdata's share of it
    const Instance* owner = nullptr;   // a child's owner: the userdata first kept alive by keep_alive
    bool is_const = false;
};

// One registered class in one state; a userdata kept alive by the class's metatable.
struct ClassInfo {
    const void* key = nullptr;          // the class key, as in the registry
    const ClassInfo* base = nullptr;
    void* (*to_base)(void*) = nullptr;  // converts an object pointer of this class to its base
    bool has_properties = false;
    const char* name = nullptr;         // stored just after this record, in the same userdata
};

// The key of a class's ClassInfo in its metatable.
inline constexpr char class_info_field = 0;

template <class T>
struct ClassKey {
    static constexpr char id = 0;
};
template <class T>
const void* class_key() {
    return &ClassKey<std::remove_cv_t<T>>::id;
}

template <class T>
void destroy(void* object) {
    static_cast<T*>(object)->~T();
}

template <class Derived, class Base>
void* upcast(void* object) {
    return static_cast<Base*>(static_cast<Derived*>(object));
}

// What a lookup asks of the value it finds.
enum Need : unsigned { need_object = 0, nil_allowed = 1, writable = 2 };

// The registered class of the value at idx, or null for anything that is not one of our objects.
const ClassInfo* class_of(lua_State* L, int idx);
const ClassInfo* class_of_metatable(lua_State* L, int metatable_idx);
const char* registered_type_name(lua_State* L, int idx);
// The object of class `found` as its base class `wanted`, or null if `wanted` is not on its chain.
void* as_class(const ClassInfo* found, void* object, const ClassInfo* wanted);

// The object at idx if it is exactly of the class `key`, no child, and usable as `need` asks, else
// null (nil, other values, derived classes, children and errors are for lookup_other).
inline void* exact_object(lua_State* L, int idx, const void* key, unsigned need) {
    const auto* instance = static_cast<const Instance*>(lua_touserdata(L, idx));
    if (instance && lua_rawlen(L, idx) >= sizeof(Instance) && instance->magic == instance_magic &&
        instance->key == key && instance->owner == nullptr && !((need & writable) && instance->is_const)) {
        return instance->object;
    }
    return nullptr;
}

// Whether the object of our userdata at idx can be used: it is not destroyed and, for a child, no
// owner up its chain is.
bool usable(lua_State* L, int idx);

// What exact_object leaves: nil, missing values, objects of derived classes, and every error.
void* lookup_other(lua_State* L, int idx, const void* key, unsigned need);

// The object at idx as the registered class `key`, or a Lua error: see check<T>.
inline void* lookup_registered(lua_State* L, int idx, const void* key, unsigned need) {
    if (void* object = exact_object(L, idx, key, need)) return object;
    return lookup_other(L, idx, key, need);
}

// The object at idx as that class, or null for anything else; never raises.
void* try_object(lua_State* L, int idx, const void* key, bool need_writable);

// Whether the userdata made now own what they hold: objects, shares or handles.
enum class Holds { reference, ownership };

// Pushes a userdata with the metatable at metatable_idx and room for an object of the given size
// and alignment, which the caller constructs at *storage and then records in the Instance. Raises
// for an unregistered class, and for ownership while the state closes.
Instance* new_instance(lua_State* L, int metatable_idx, std::size_t size, std::size_t align, void** storage,
                       Holds holds);
void push_referred(lua_State* L, const void* key, void* object, bool is_const);

// Allocates an owned object's userdata, then constructs the object in it from make(); if make
// throws, the userdata stays empty and harmless.
template <class T, class Make>
T& construct_owned(lua_State* L, int metatable_idx, Make&& make) {
    void* storage = nullptr;
    Instance* instance = new_instance(L, metatable_idx, sizeof(T), alignof(T), &storage, Holds::ownership);
    T* object = new (storage) T(make());
    instance->object = object;
    instance->owned = object;
    instance->destroy = &destroy<T>;
    return *object;
}

template <class T>
void release_share(void* share) {
    static_cast<std::shared_ptr<T>*>(share)->~shared_ptr();
}

// Allocates a shared object's userdata, then stores in it the share that make() returns (a
// std::shared_ptr<T>, null or not); if make throws, the userdata stays empty and harmless.
template <class T, class Make>
void construct_share(lua_State* L, Make&& make) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, class_key<T>());
    void* storage = nullptr;
    Instance* instance = new_instance(L, lua_gettop(L), sizeof(std::shared_ptr<T>), alignof(std::shared_ptr<T>),
                                      &storage, Holds::ownership);
    lua_remove(L, -2);  // the metatable
    auto* share = new (storage) std::shared_ptr<T>(make());
    instance->object = share->get();
    instance->owned = share;
    instance->destroy = &release_share<T>;
}

// A function run whenever bound code takes an object of class T from a script (see Class::on_use).
// One per class for the whole process, since the objects it guards (a renderer, say) are too.
template <class T>
inline std::atomic<void (*)()> use_hook{nullptr};

template <class T>
void note_use(const void* object) {
    if (object != nullptr) {
        if (void (*hook)() = use_hook<std::remove_cv_t<T>>.load(std::memory_order_relaxed)) hook();
    }
}

// A function telling whether an object of class T is in use by another thread right now, so that
// bound code must not take it from a script (see Class::refuse_while_in_use). One per class for the
// whole process, like use_hook.
template <class T>
inline std::atomic<bool (*)(const T&)> in_use_hook{nullptr};

template <class T>
void refuse_if_in_use(lua_State* L, int idx, const T* object) {
    using Bare = std::remove_cv_t<T>;
    if (object != nullptr) {
        if (bool (*in_use)(const Bare&) = in_use_hook<Bare>.load(std::memory_order_relaxed)) {
            if (in_use(*object)) errors::in_use_by_thread(L, idx);
        }
    }
}

}  // namespace detail

// Runs push(L), which pushes values, under a protected call, and returns the call's status: on
// success the pushed values are on the stack; on failure (no memory, or a finalizer that the collector
// ran failed) the error is on top instead. For pushes made while C++ objects with destructors live:
// the caller releases them, then raises the error itself.
template <class Push>
int push_protected(lua_State* L, Push&& push) {
    using Body = std::remove_reference_t<Push>;
    lua_pushcfunction(L, [](lua_State* state) {
        Body& body = *static_cast<Body*>(lua_touserdata(state, 1));
        lua_pop(state, 1);
        body(state);
        return lua_gettop(state);
    });
    lua_pushlightuserdata(L, &push);
    return lua_pcall(L, 1, LUA_MULTRET, 0);
}

// Pushes an engine-owned object that Lua never destroys; a const object refuses changes; null
// pushes nil.
template <class T>
void push_ref(lua_State* L, T* object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    detail::push_referred(L, detail::class_key<T>(), const_cast<std::remove_cv_t<T>*>(object),
                          std::is_const_v<T>);
}

// Constructs a T inside a new userdata that owns it; its __gc destroys it.
template <class T, class... Args>
T& push_owned(lua_State* L, Args&&... args) {
    static_assert(std::is_destructible_v<T>, "an object owned by Lua must be destructible");
    lua_rawgetp(L, LUA_REGISTRYINDEX, detail::class_key<T>());
    T& object = detail::construct_owned<T>(L, lua_gettop(L), [&] { return T(std::forward<Args>(args)...); });
    lua_remove(L, -2);  // the metatable
    return object;
}

// The object at idx; nil gives "nil passed to reference", another value "%s expected, got %s",
// a const object where T is not const "cannot be const", one in use by another thread "%s is in use
// by another thread".
template <class T>
T& check(lua_State* L, int idx) {
    const unsigned need = std::is_const_v<T> ? detail::need_object : detail::writable;
    T* object = static_cast<T*>(detail::lookup_registered(L, idx, detail::class_key<T>(), need));
    detail::refuse_if_in_use<T>(L, idx, object);
    detail::note_use<T>(object);
    return *object;
}

// Pointer = T* or const T*: the object at idx, or null for nil; errors as check.
template <class Pointer>
Pointer to(lua_State* L, int idx) {
    static_assert(std::is_pointer_v<Pointer>, "bind::to<T*> takes a pointer type");
    using T = std::remove_pointer_t<Pointer>;
    const unsigned need = detail::nil_allowed | (std::is_const_v<T> ? 0u : unsigned{detail::writable});
    auto object = static_cast<Pointer>(detail::lookup_registered(L, idx, detail::class_key<T>(), need));
    detail::refuse_if_in_use<T>(L, idx, object);
    detail::note_use<T>(object);
    return object;
}

// Whether the value at idx is an object of class T or of a class derived from it.
template <class T>
bool is(lua_State* L, int idx) {
    return detail::try_object(L, idx, detail::class_key<T>(), false) != nullptr;
}

// Whether class T has been registered in this state (by begin_class or derive_class).
template <class T>
bool is_registered(lua_State* L) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, detail::class_key<T>());
    const bool registered = detail::class_of_metatable(L, -1) != nullptr;
    lua_pop(L, 1);
    return registered;
}

// Makes a T shared by userdata: this first one holds a share; more userdata, in this or other states,
// get shares with push_shared. The object lives until the last share is released.
template <class T, class... Args>
T& push_new_shared(lua_State* L, Args&&... args) {
    detail::construct_share<T>(L, [&] { return std::make_shared<T>(std::forward<Args>(args)...); });
    return *static_cast<T*>(static_cast<detail::Instance*>(lua_touserdata(L, -1))->object);
}

// Pushes a userdata holding another share of the object (the userdata is made before the share is
// taken, so a Lua error while it is made leaves the count as it was). Null pushes nil.
template <class T>
void push_shared(lua_State* L, const std::shared_ptr<T>& object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    detail::construct_share<T>(L, [&] { return object; });
}

// The share held by the userdata at idx (made by push_new_shared or push_shared, of class T exactly),
// or null when the userdata holds its object another way; errors as check. The share stays in the
// userdata: copy it only where no Lua error can follow while the copy lives.
template <class T>
const std::shared_ptr<T>* share_of(lua_State* L, int idx) {
    check<T>(L, idx);
    const auto* instance = static_cast<const detail::Instance*>(lua_touserdata(L, idx));
    if (instance->destroy != &detail::release_share<std::remove_cv_t<T>>) return nullptr;
    return static_cast<const std::shared_ptr<T>*>(instance->owned);
}

// Handles: objects of a registered class made outside the binding (an SDL surface, say) and owned
// by their userdata through a release function of their own, which __gc calls once. Null pushes nil.
template <class T>
void push_handle(lua_State* L, T* object, void (*release)(void*)) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    // The object exists before its userdata: should making the userdata raise (no memory, a failing
    // finalizer, a closing state), the object is released before the error goes on.
    const int status = push_protected(L, [&](lua_State* state) {
        lua_rawgetp(state, LUA_REGISTRYINDEX, detail::class_key<T>());
        detail::Instance* instance = detail::new_instance(state, -1, 0, 1, nullptr, detail::Holds::ownership);
        instance->object = const_cast<std::remove_cv_t<T>*>(object);
        instance->owned = instance->object;
        instance->destroy = release;
        lua_remove(state, -2);  // the metatable
    });
    if (status != LUA_OK) {
        release(const_cast<std::remove_cv_t<T>*>(object));
        lua_error(L);
    }
}

// Takes the object out of a handle that push_handle made with the same release function: the
// caller owns it from now on, and every later use of the userdata is the "destroyed object" error.
// Nil, another class and an emptied handle raise as check does; an object of the class that the
// engine owns (pushed by push_ref) raises "T is owned by the engine".
template <class T>
T* take_handle(lua_State* L, int idx, void (*release)(void*)) {
    T* object = &check<T>(L, idx);
    auto* instance = static_cast<detail::Instance*>(lua_touserdata(L, idx));
    if (instance->destroy != release) errors::owned_by_engine(L, idx);
    instance->object = nullptr;
    instance->owned = nullptr;
    instance->destroy = nullptr;
    return object;
}

// Keeps the value at `owner` alive for as long as the userdata at idx lives (a child handed to
// scripts keeps its parent): the owner joins the userdata's user value. When both are ours and the
// userdata has no owner yet, it becomes a child of that owner (see the note at the top).
void keep_alive(lua_State* L, int idx, int owner);

// Whether close_state is closing the state (its last finalizers run).
bool is_closing(lua_State* L);

// Closes the state: refuses new objects owned by userdata from here on (the finalizers that
// lua_close runs could make them, and Lua would free them without their __gc), then lua_close.
void close_state(lua_State* L);

}  // namespace bind
