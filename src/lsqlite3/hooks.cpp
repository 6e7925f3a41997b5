// hooks.cpp: connection callbacks written in Lua: the busy and progress handlers, the statement
// trace, and the update, commit and rollback hooks; also busy_timeout, which replaces a handler.
//
// Each is called as func(udata, ...). SQLite forbids a hook to use its own connection, so while
// one runs the database refuses to run SQL (check_usable_database). Errors inside hooks never
// escape: they count as "give up" (busy), "interrupt" (progress), "go on" (commit) or nothing.
#include "lsqlite3/core.h"

#include <climits>

namespace lsqlite3 {
namespace {

using PushArguments = int (*)(lua_State* L, const void* arguments);

struct HookCall {
    Database* db;
    Hook hook;
    PushArguments push_arguments;
    const void* arguments;
    bool ran = false;        // the Lua function was called
    bool succeeded = false;  // and returned without error
    bool truthy = false;     // its first result was neither nil nor false
};

int hook_body(lua_State* L) {
    auto* call = static_cast<HookCall*>(lua_touserdata(L, 1));
    const HookRef& ref = call->db->hooks[call->hook];
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref.function);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref.data);
    const int count = call->push_arguments != nullptr ? call->push_arguments(L, call->arguments) : 0;
    call->ran = true;
    if (lua_pcall(L, 1 + count, 1, 0) != LUA_OK) return 0;
    call->succeeded = true;
    call->truthy = lua_toboolean(L, -1) != 0;
    return 0;
}

HookCall run_hook(Database* db, Hook hook, PushArguments push_arguments = nullptr,
                  const void* arguments = nullptr) {
    HookCall call{db, hook, push_arguments, arguments};
    if (db->L == nullptr || db->hooks[hook].function == LUA_NOREF) return call;
    ++db->hook_depth;
    call_protected(db->L, hook_body, &call);
    --db->hook_depth;
    return call;
}

int on_busy(void* data, int tries) {
    const HookCall call = run_hook(static_cast<Database*>(data), kBusyHook, [](lua_State* L, const void* a) {
        lua_pushinteger(L, *static_cast<const int*>(a));
        return 1;
    }, &tries);
    return call.succeeded && call.truthy ? 1 : 0;  // 1: try again
}

int on_progress(void* data) {
    const HookCall call = run_hook(static_cast<Database*>(data), kProgressHook);
    return call.ran && (!call.succeeded || call.truthy) ? 1 : 0;  // 1: interrupt
}

// Reports each statement as it starts, with its parameters written in; trigger comments as they are.
int on_trace(unsigned type, void* data, void* statement, void* text) {
    if (type != SQLITE_TRACE_STMT || text == nullptr) return 0;
    const auto* sql = static_cast<const char*>(text);
    char* expanded = nullptr;
    if (!(sql[0] == '-' && sql[1] == '-')) expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    const char* shown = expanded != nullptr ? expanded : sql;
    run_hook(static_cast<Database*>(data), kTraceHook, [](lua_State* L, const void* a) {
        lua_pushstring(L, static_cast<const char*>(a));
        return 1;
    }, shown);
    sqlite3_free(expanded);
    return 0;
}

struct RowChange {
    int operation;
    const char* database;
    const char* table;
    sqlite3_int64 rowid;
};

void on_update(void* data, int operation, const char* database, const char* table, sqlite3_int64 rowid) {
    const RowChange change{operation, database, table, rowid};
    run_hook(static_cast<Database*>(data), kUpdateHook, [](lua_State* L, const void* a) {
        const auto* c = static_cast<const RowChange*>(a);
        lua_pushinteger(L, c->operation);
        lua_pushstring(L, c->database);
        lua_pushstring(L, c->table);
        lua_pushnumber(L, static_cast<lua_Number>(c->rowid));
        return 4;
    }, &change);
}

int on_commit(void* data) {
    const HookCall call = run_hook(static_cast<Database*>(data), kCommitHook);
    return call.succeeded && call.truthy ? 1 : 0;  // 1: roll back instead
}

void on_rollback(void* data) { run_hook(static_cast<Database*>(data), kRollbackHook); }

void release_hook(lua_State* L, HookRef& ref) {
    release_ref(L, ref.function);
    release_ref(L, ref.data);
}

// Stores func and udata for `hook` from the arguments at `function` and `function + 1`;
// false (and the hook released) when func is nil or absent.
bool store_hook(lua_State* L, Database* db, Hook hook, int function) {
    HookRef& ref = db->hooks[hook];
    if (lua_isnoneornil(L, function)) {
        release_hook(L, ref);
        return false;
    }
    luaL_checktype(L, function, LUA_TFUNCTION);
    store_ref(L, ref.function, function);
    store_ref(L, ref.data, function + 1);
    return true;
}

int check_int(lua_State* L, int arg) {
    const lua_Integer value = luaL_checkinteger(L, arg);
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Points SQLite's side of each hook at our trampoline, or takes it away.
using Install = void (*)(Database* db, bool on);

void install_busy(Database* db, bool on) { sqlite3_busy_handler(db->handle, on ? on_busy : nullptr, db); }

void install_progress(Database* db, bool on) {
    sqlite3_progress_handler(db->handle, on ? db->progress_instructions : 0, on ? on_progress : nullptr, db);
}

void install_trace(Database* db, bool on) {
    sqlite3_trace_v2(db->handle, on ? SQLITE_TRACE_STMT : 0, on ? on_trace : nullptr, db);
}

void install_update(Database* db, bool on) { sqlite3_update_hook(db->handle, on ? on_update : nullptr, db); }
void install_commit(Database* db, bool on) { sqlite3_commit_hook(db->handle, on ? on_commit : nullptr, db); }
void install_rollback(Database* db, bool on) { sqlite3_rollback_hook(db->handle, on ? on_rollback : nullptr, db); }

constexpr Install kInstall[kHookCount] = {install_busy,   install_progress, install_trace,
                                          install_update, install_commit,   install_rollback};

// db:<hook>(func [, udata]); nil or nothing removes the hook.
template <Hook hook>
int set_hook(lua_State* L) {
    Database* db = check_database(L, 1);
    kInstall[hook](db, store_hook(L, db, hook, 2));
    return 0;
}

int database_busy_timeout(lua_State* L) {
    Database* db = check_database(L, 1);
    const int milliseconds = check_int(L, 2);
    sqlite3_busy_timeout(db->handle, milliseconds);  // replaces any busy handler
    release_hook(L, db->hooks[kBusyHook]);
    return 0;
}

// progress_handler(n, func [, udata]); no arguments, or nil for n or func, removes the handler.
int database_progress_handler(lua_State* L) {
    Database* db = check_database(L, 1);
    const bool on = !lua_isnoneornil(L, 2) && !lua_isnoneornil(L, 3);
    if (on) db->progress_instructions = check_int(L, 2);
    install_progress(db, on && store_hook(L, db, kProgressHook, 3));
    if (!on) release_hook(L, db->hooks[kProgressHook]);
    return 0;
}

}  // namespace

void uninstall_hooks(lua_State* L, Database* db) {
    for (int hook = 0; hook < kHookCount; ++hook) {
        kInstall[hook](db, false);
        release_hook(L, db->hooks[hook]);
    }
}

extern const luaL_Reg hook_methods[] = {
    {"busy_handler", set_hook<kBusyHook>},
    {"busy_timeout", database_busy_timeout},
    {"progress_handler", database_progress_handler},
    {"trace", set_hook<kTraceHook>},
    {"update_hook", set_hook<kUpdateHook>},
    {"commit_hook", set_hook<kCommitHook>},
    {"rollback_hook", set_hook<kRollbackHook>},
    {nullptr, nullptr},
};

}  // namespace lsqlite3
