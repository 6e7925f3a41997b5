// ConcurrencyApi.h: what scripts see of queues and threads: the LuaStateQueue and LuaThread classes,
// the functions about the calling thread, and queues handed to another state by reference.
#pragma once

#include <memory>

struct lua_State;
class LuaStateQueue;

namespace bind {
class Namespace;
}

// zari_cpp.LuaStateQueue(identifier): send, read, read_timeout, is_empty, get_identifier.
void register_lua_state_queue(bind::Namespace& ns);
// zari_cpp.LuaThread(host, function name, thread name or nil): GetThreadID, GetThreadName, WaitThread,
// IsRunning.
void register_lua_thread(bind::Namespace& ns);
// zari_cpp.GetCurrentThreadID, zari_cpp.SetCurrentThreadPriority.
void register_thread_functions(bind::Namespace& ns);

// Pushes onto `to` the queue at idx of `from`, nil staying nil. A queue made by a script arrives as
// another share of it: it lives while either state keeps it, however the two threads end. A queue the
// engine owns arrives as a reference. A state that never registered the class gets it first, in its
// zari_cpp table.
void hand_over_queue(lua_State* to, lua_State* from, int idx);

// Pushes a share of queue onto L, registering the class in L's zari_cpp table first if need be.
void push_shared_queue(lua_State* L, const std::shared_ptr<LuaStateQueue>& queue);
