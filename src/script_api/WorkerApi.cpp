// WorkerApi.cpp: zari_cpp.start_worker and the Worker class: a Lua function on a thread of its own in
// three lines.
//
//   local worker = zari_cpp.start_worker("scripts/paths.lua", "find_paths", level)
//   worker:send({from = 1, to = 9})
//   local answer = worker:receive(0)   -- in update: the next message, or nil while there is none
//
// The new state is set up as the engine sets up every state (standard libraries, the four modules,
// the basic libraries, conf.lua, and a copy of the caller's arg table), then the script runs in it and
// the function is looked up (in zari, else as a global): all this happens at once, in the caller, so
// a missing file or function is an error of start_worker itself. The function then runs on the
// worker's thread with (inbox, outbox, ...), the extra arguments copied as queues copy values.
#include "script_api/WorkerApi.h"

#include "app/host/LuaMain.h"
#include "concurrency/LuaValueCopy.h"
#include "concurrency/Worker.h"
#include "script_api/ConcurrencyApi.h"
#include "script_api/ScriptApi.h"
#include "script_api/binding/Binding.h"
#include "services/Paths.h"

#include <lua.hpp>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// L's global `name`, read raw (no script code runs), copied into the host's state as the global of
// the same name (nothing when it is nil).
void copy_global(lua_State* L, const char* name, LuaMain& host) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    std::unique_ptr<LuaValueCopy> value = lua_isnil(L, -1) ? nullptr : tw::copy_from_lua(L);
    lua_pop(L, 1);
    if (value) {
        lua_State* H = host.get_lua_state();
        if (tw::push_copy(H, *value) != LUA_OK) {
            throw std::bad_alloc();
        }
        lua_setglobal(H, name);
    }
}

// The worker's state: set up as every engine-prepared state, with the caller's arg table.
std::unique_ptr<LuaMain> new_worker_state(lua_State* L) {
    auto host = std::make_unique<LuaMain>();
    copy_global(L, "arg", *host);
    host->open_standard_libraries();
    host->open_extension_modules();
    set_up_basic_tw_libraries(host.get());
    host->load_conf_file();
    return host;
}

// Runs the script in the host and leaves the function on its stack; throws what went wrong.
void load_worker_function(LuaMain& host, const std::string& script, const std::string& function) {
    if (host.run_file(LoadPath(script).str(), false, false) != LUA_OK) {
        throw std::runtime_error("cannot run " + script + ": " + host.last_error());
    }
    lua_State* H = host.get_lua_state();
    host.push_callback_table();
    lua_getfield(H, -1, function.c_str());
    lua_remove(H, -2);
    if (!lua_isfunction(H, -1)) {
        lua_pop(H, 1);
        lua_getglobal(H, function.c_str());
    }
    if (!lua_isfunction(H, -1)) {
        lua_pop(H, 1);
        throw std::runtime_error(script + " has no function " + function + " (in zari or as a global)");
    }
}

// start_worker(script_path, function_name, ...) -> Worker
int lua_start_worker(lua_State* L) {
    const char* script = luaL_checkstring(L, 1);
    const char* function = luaL_checkstring(L, 2);
    const int n_extra = lua_gettop(L) - 2;
    return bind::guarded(L, [&] {
        std::vector<std::unique_ptr<LuaValueCopy>> extra;
        for (int i = 3; i <= 2 + n_extra; ++i) {
            lua_pushvalue(L, i);
            extra.push_back(tw::copy_from_lua(L));
            lua_pop(L, 1);
        }
        std::unique_ptr<LuaMain> host = new_worker_state(L);
        load_worker_function(*host, script, function);
        lua_State* H = host->get_lua_state();
        if (!lua_checkstack(H, n_extra + 2)) {
            throw std::length_error("too many arguments for a worker");
        }
        Worker& worker = bind::push_owned<Worker>(L, std::move(host), std::string("worker ") + function);
        push_shared_queue(H, worker.inbox());
        push_shared_queue(H, worker.outbox());
        for (const std::unique_ptr<LuaValueCopy>& value : extra) {
            if (tw::push_copy(H, *value) != LUA_OK) {
                throw std::bad_alloc();
            }
        }
        worker.start(n_extra + 2);
        return 1;
    });
}

// worker:send(value): copies the last argument given, as a queue's send does; none sends nil.
int worker_send(lua_State* L) {
    Worker& worker = bind::check<Worker>(L, 1);
    if (lua_gettop(L) == 1) {
        lua_pushnil(L);
    }
    return bind::guarded(L, [&] {
        worker.inbox()->send(L);
        return 0;
    });
}

// A time limit in seconds: none waits for ever, a negative or NaN one not at all.
std::uint32_t timeout_ms_of(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) {
        return LuaStateQueue::wait_forever;
    }
    const double seconds = bind::check_number(L, idx);
    if (!(seconds > 0)) {
        return 0;
    }
    const double ms = std::ceil(seconds * 1000.0);
    return ms >= LuaStateQueue::wait_forever ? LuaStateQueue::wait_forever : static_cast<std::uint32_t>(ms);
}

// worker:receive([timeout_seconds]) -> the next message; or nil and "timeout" or "finished"; raises
// the worker's error once it has ended with one.
int worker_receive(lua_State* L) {
    Worker& worker = bind::check<Worker>(L, 1);
    const std::uint32_t timeout_ms = timeout_ms_of(L, 2);
    lua_settop(L, 1);
    int results = 0;
    bool failed = false;
    bind::guarded(L, [&] {
        Worker::Received received = worker.receive(timeout_ms);
        switch (received.kind) {
        case Worker::Received::Kind::message:
            if (tw::push_copy(L, *received.message) != LUA_OK) {
                throw std::bad_alloc();
            }
            results = 1;
            break;
        case Worker::Received::Kind::timeout:
        case Worker::Received::Kind::finished:
            lua_pushnil(L);
            lua_pushstring(L, received.kind == Worker::Received::Kind::timeout ? "timeout" : "finished");
            results = 2;
            break;
        case Worker::Received::Kind::failed:
            lua_pushfstring(L, "%s failed: %s", worker.name().c_str(), received.error.c_str());
            failed = true;
            break;
        }
        return 0;
    });
    if (failed) {
        bind::errors::raise_with_position(L);  // the message is on top; nothing here has a destructor
    }
    return results;
}

}  // namespace

void register_worker(bind::Namespace& ns) {
    ns.function("start_worker", &lua_start_worker)
      .begin_class<Worker>("Worker")
        .function("send",    &worker_send)
        .function("receive", &worker_receive)
        .function("stop",    &Worker::stop)
        .end_class();
}
