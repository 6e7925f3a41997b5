// ConcurrencyApi.cpp: registration of queues and threads, and the wrappers for the queue methods
// that take their value from the top of the stack or push one.
#include "script_api/ConcurrencyApi.h"

#include "app/host/LuaMain.h"
#include "concurrency/LuaStateQueue.h"
#include "concurrency/LuaThread.h"
#include "script_api/binding/Binding.h"

#include <lua.hpp>

#include <memory>
#include <optional>
#include <string_view>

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

// zari_cpp.LuaStateQueue(identifier): a queue that every state holding it keeps alive, the making one
// and those it is handed to alike; the last of them frees it.
int new_queue(lua_State* L) {
    lua_remove(L, 1);  // the class table
    std::size_t length = 0;
    const char* identifier = luaL_checklstring(L, 1, &length);
    return bind::guarded(L, [&] {
        bind::push_new_shared<LuaStateQueue>(L, std::string_view(identifier, length));
        return 1;
    });
}

// zari_cpp.LuaThread(host, function name, thread name or nil). The host's state belongs to the thread
// until the function has returned: a host in use by another thread is refused (by the binding), and so
// is the calling state itself, which runs this very script. The thread keeps its host alive, so a
// script that drops its last reference to the host cannot have the collector close it under the thread.
int new_thread(lua_State* L) {
    lua_remove(L, 1);  // the class table
    LuaMain* host = bind::to<LuaMain*>(L, 1);
    const char* function_name = luaL_checkstring(L, 2);
    std::optional<std::string_view> thread_name;
    if (!lua_isnoneornil(L, 3)) {
        std::size_t length = 0;
        const char* text = luaL_checklstring(L, 3, &length);
        thread_name = std::string_view(text, length);
    }
    if (host != nullptr && host->get_lua_state() == bind::main_thread(L)) {
        bind::errors::thread_in_own_state(L, 1);
    }
    bind::guarded(L, [&] {
        bind::push_owned<LuaThread>(L, host, function_name, thread_name);
        return 1;
    });
    bind::keep_alive(L, -1, 1);
    return 1;
}

}  // namespace

void register_lua_state_queue(bind::Namespace& ns) {
    ns.begin_class<LuaStateQueue>("LuaStateQueue")
        .constructor_function(&new_queue)
        .function("send",           &queue_send)
        .function("read",           &queue_read)
        .function("read_timeout",   &queue_read_timeout)
        .function("is_empty",       &LuaStateQueue::is_empty)
        .function("get_identifier", &LuaStateQueue::get_identifier)
        .end_class();
}

void register_lua_thread(bind::Namespace& ns) {
    ns.begin_class<LuaThread>("LuaThread")
        .constructor_function(&new_thread)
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

void push_shared_queue(lua_State* L, const std::shared_ptr<LuaStateQueue>& queue) {
    if (!bind::is_registered<LuaStateQueue>(L)) {
        bind::Namespace ns = bind::Namespace::global(L, tw::script_api_table_name().c_str());
        register_lua_state_queue(ns);
    }
    bind::push_shared(L, queue);
}

void hand_over_queue(lua_State* to, lua_State* from, int idx) {
    LuaStateQueue* queue = bind::to<LuaStateQueue*>(from, idx);
    if (queue == nullptr) {
        lua_pushnil(to);
        return;
    }
    if (const std::shared_ptr<LuaStateQueue>* share = bind::share_of<LuaStateQueue>(from, idx)) {
        push_shared_queue(to, *share);
    } else {
        if (!bind::is_registered<LuaStateQueue>(to)) {
            bind::Namespace ns = bind::Namespace::global(to, tw::script_api_table_name().c_str());
            register_lua_state_queue(ns);
        }
        bind::push_ref(to, queue);  // a queue that the engine owns
    }
}
