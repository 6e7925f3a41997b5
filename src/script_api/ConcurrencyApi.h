// ConcurrencyApi.h: what scripts see of queues and threads: the LuaStateQueue and LuaThread classes,
// the functions about the calling thread, and queues handed to another state by reference.
#pragma once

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

// Pushes a LuaStateQueue object that refers to the queue without owning it (nil for null). A state
// that never registered the class gets it first, in its zari_cpp table.
void push_queue_ref(lua_State* L, LuaStateQueue* queue);
