// ConcurrencyApi.cpp: registration of queues and threads, and the wrappers for the queue methods
// that take their value from the top of the stack or push one.
#include "script_api/ConcurrencyApi.h"

#include "app/host/LuaMain.h"
#include "concurrency/LuaStateQueue.h"
#include "concurrency/LuaThread.h"
#include "script_api/binding/Binding.h"

#include <lua.hpp>

namespace {

// send(value): copies the last argument given; no argument sends nil.
int queue_send(lua_State* L) {
    LuaStateQueue& queue = bind::check<LuaStateQueue>(L, 1);
    if (lua_gettop(L) == 1) {
        lua_pushnil(L);
    }
    return bind::guarded(L, [&] {
        queue.send(L);
        return 0;
    });
}

// Pushes the next message or nil; a reader state out of memory raises its error here.
int push_read_result(lua_State* L, LuaStateQueue& queue, std::uint32_t timeout_ms) {
    if (queue.read(L, timeout_ms) != LUA_OK) {
        return lua_error(L);  // the error message is on top; nothing here has a destructor
    }
    return 1;
}

int queue_read(lua_State* L) {
    return push_read_result(L, bind::check<LuaStateQueue>(L, 1), LuaStateQueue::wait_forever);
}

// read_timeout(milliseconds): the last argument given is the limit; anything but a number counts as 0.
int queue_read_timeout(lua_State* L) {
    LuaStateQueue& queue = bind::check<LuaStateQueue>(L, 1);
    double milliseconds = lua_gettop(L) >= 2 ? lua_tonumber(L, -1) : 0.0;
    lua_settop(L, 1);
    return push_read_result(L, queue, LuaStateQueue::timeout_from_number(milliseconds));
}

// zari_cpp.LuaThread(state, function name, thread name), made by the bound constructor (upvalue 1);
// the new thread then keeps its state alive, so a script that drops its last reference to the state
// cannot have the collector close it under the running thread.
int new_thread_keeping_its_state(lua_State* L) {
    lua_pushvalue(L, 2);  // the state (nil if none), kept below the call
    lua_insert(L, 1);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 2);
    lua_call(L, lua_gettop(L) - 2, 1);
    if (lua_isuserdata(L, 1)) {
        bind::keep_alive(L, -1, 1);
    }
    return 1;
}

}  // namespace

void register_lua_state_queue(bind::Namespace& ns) {
    ns.begin_class<LuaStateQueue>("LuaStateQueue")
        .constructor<std::string>()
        .function("send",           &queue_send)
        .function("read",           &queue_read)
        .function("read_timeout",   &queue_read_timeout)
        .function("is_empty",       &LuaStateQueue::is_empty)
        .function("get_identifier", &LuaStateQueue::get_identifier)
        .end_class();
}

void register_lua_thread(bind::Namespace& ns) {
    ns.begin_class<LuaThread>("LuaThread")
        .constructor<LuaMain*, const char*, std::optional<std::string>>()
        .function("GetThreadID",   &LuaThread::GetThreadID)
        .function("GetThreadName", &LuaThread::GetThreadName)
        .function("WaitThread",    &LuaThread::WaitThread)
        .function("IsRunning",     &LuaThread::IsRunning)
        .end_class();
    lua_State* L = ns.state();
    const void* key = bind::detail::class_key<LuaThread>();
    bind::detail::push_class_part(L, key, bind::detail::ClassPart::statics);
    lua_getmetatable(L, -1);
    lua_getfield(L, -1, "__call");  // the bound constructor
    lua_pushcclosure(L, &new_thread_keeping_its_state, 1);
    bind::detail::set_constructor(L, key);
    lua_pop(L, 2);
}

void register_thread_functions(bind::Namespace& ns) {
    ns.function("GetCurrentThreadID",       &GetCurrentThreadID)
      .function("SetCurrentThreadPriority", &SetCurrentThreadPriority);
}

void push_queue_ref(lua_State* L, LuaStateQueue* queue) {
    if (queue != nullptr && !bind::is_registered<LuaStateQueue>(L)) {
        bind::Namespace ns = bind::Namespace::global(L, tw::script_api_table_name().c_str());
        register_lua_state_queue(ns);
    }
    bind::push_ref(L, queue);
}
