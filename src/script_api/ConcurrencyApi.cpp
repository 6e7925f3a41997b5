// ConcurrencyApi.cpp: registration of queues and threads, and the wrappers for the queue methods
// that take their value from the top of the stack or push one.
#include "script_api/ConcurrencyApi.h"

#include "app/LuaMain.h"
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
