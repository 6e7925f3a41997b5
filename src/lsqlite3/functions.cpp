// functions.cpp: SQL functions, aggregates and collations written in Lua.
//
// Each registration is a FunctionInfo anchored in the registry; SQLite keeps a plain pointer to it
// and tells us when it drops the definition (its destroy callback), so a function replaced under the
// same name lets its closure go at once. A scalar function gets a fresh context per call; an aggregate
// keeps one context per group, referenced from SQLite's per-group memory until the group's final call.
// An error in the Lua function becomes the SQL error, carrying the Lua message.
#include "lsqlite3/core.h"
#include "lsqlite3/messages.h"

#include <climits>
#include <new>

namespace lsqlite3 {
namespace {

constexpr char kCallbackFailed[] = "Lua function could not be called";

// A new FunctionInfo, anchored in the registry and listed by its database. Its userdata stays on the
// stack too, so it lives through the registration call whatever SQLite does with it.
FunctionInfo* anchor_function(lua_State* L, Database* db) {
    auto* info = new (lua_newuserdata(L, sizeof(FunctionInfo))) FunctionInfo{};
    info->db = db;
    lua_pushvalue(L, -1);
    info->self = luaL_ref(L, LUA_REGISTRYINDEX);
    info->next = db->functions;
    if (db->functions != nullptr) db->functions->prev = info;
    db->functions = info;
    return info;
}

// Drops the references and the anchor, once; nothing refers to the info afterwards.
void release_function(lua_State* L, FunctionInfo* info) {
    if (info->released) return;
    info->released = true;
    if (info->prev != nullptr) {
        info->prev->next = info->next;
    } else if (info->db->functions == info) {
        info->db->functions = info->next;
    }
    if (info->next != nullptr) info->next->prev = info->prev;
    release_ref(L, info->function);
    release_ref(L, info->final);
    release_ref(L, info->data);
    release_ref(L, info->self);
}

// SQLite's destroy callback: the definition is dropped (replaced, removed, or its connection closed).
// It runs inside the registering or closing call, whose thread the database records.
void on_destroy(void* data) {
    auto* info = static_cast<FunctionInfo*>(data);
    if (!info->released && info->db->L != nullptr) release_function(info->db->L, info);
}

int check_argument_count(lua_State* L, int arg) {
    const lua_Integer count = luaL_checkinteger(L, arg);
    if (count < INT_MIN) return INT_MIN;  // out of SQLite's range either way: it refuses
    if (count > INT_MAX) return INT_MAX;
    return static_cast<int>(count);
}

// ---- calls from SQLite ----

struct FunctionCall {
    FunctionInfo* info;
    sqlite3_context* ctx;
    int argc;
    sqlite3_value** argv;
};

FunctionCall* call_of(lua_State* L) { return static_cast<FunctionCall*>(lua_touserdata(L, 1)); }

// Calls the function below its `nargs` arguments with `context` valid only for the call.
void invoke(lua_State* L, Context* context, sqlite3_context* ctx, int nargs) {
    context->ctx = ctx;
    const int status = lua_pcall(L, nargs, 0, 0);
    context->ctx = nullptr;
    if (status == LUA_OK) return;
    size_t length = 0;
    const char* text = lua_isstring(L, -1) ? lua_tolstring(L, -1, &length) : "";
    sqlite3_result_error(ctx, text, length > INT_MAX ? INT_MAX : static_cast<int>(length));
}

// Pushes the function, then its arguments: the context held at slot 2 and the SQL values.
// Returns the argument count.
int push_call(lua_State* L, const FunctionCall& call, int function_ref) {
    luaL_checkstack(L, call.argc + 2, "too many arguments to an SQL function");
    lua_rawgeti(L, LUA_REGISTRYINDEX, function_ref);
    lua_pushvalue(L, 2);
    for (int i = 0; i < call.argc; ++i) push_value(L, call.argv[i]);
    return call.argc + 1;
}

int scalar_body(lua_State* L) {
    const FunctionCall& call = *call_of(L);
    Context* context = push_context(L, false);  // slot 2 keeps it alive through the call
    invoke(L, context, call.ctx, push_call(L, call, call.info->function));
    return 0;
}

struct AggregateGroup {
    int context;  // registry reference of the group's ctx object; 0 before the first step
};

int aggregate_step_body(lua_State* L) {
    const FunctionCall& call = *call_of(L);
    auto* group = static_cast<AggregateGroup*>(sqlite3_aggregate_context(call.ctx, sizeof(AggregateGroup)));
    if (group == nullptr) {
        sqlite3_result_error_nomem(call.ctx);
        return 0;
    }
    if (group->context == 0) {
        push_context(L, true);
        group->context = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, group->context);
    auto* context = static_cast<Context*>(lua_touserdata(L, 2));
    ++context->step_count;
    invoke(L, context, call.ctx, push_call(L, call, call.info->function));
    return 0;
}

// Also runs for a group without rows, with a context that saw no step.
int aggregate_final_body(lua_State* L) {
    const FunctionCall& call = *call_of(L);
    auto* group = static_cast<AggregateGroup*>(sqlite3_aggregate_context(call.ctx, 0));
    if (group != nullptr && group->context != 0) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, group->context);
        luaL_unref(L, LUA_REGISTRYINDEX, group->context);
        group->context = 0;
    } else {
        push_context(L, true);
    }
    auto* context = static_cast<Context*>(lua_touserdata(L, 2));
    invoke(L, context, call.ctx, push_call(L, call, call.info->final));
    return 0;
}

void call_lua(lua_CFunction body, sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto* info = static_cast<FunctionInfo*>(sqlite3_user_data(ctx));
    lua_State* L = info->db->L;
    FunctionCall call{info, ctx, argc, argv};
    if (info->released || L == nullptr || call_protected(L, body, &call) != LUA_OK) {
        sqlite3_result_error(ctx, kCallbackFailed, -1);
    }
}

void on_scalar(sqlite3_context* ctx, int argc, sqlite3_value** argv) { call_lua(scalar_body, ctx, argc, argv); }

void on_step(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    call_lua(aggregate_step_body, ctx, argc, argv);
}

void on_final(sqlite3_context* ctx) { call_lua(aggregate_final_body, ctx, 0, nullptr); }

struct Comparison {
    FunctionInfo* info;
    int left_length;
    const void* left;
    int right_length;
    const void* right;
    int order;
};

// The result's sign, after cutting it to an integer; anything but a number means "equal".
int collation_body(lua_State* L) {
    auto* comparison = static_cast<Comparison*>(lua_touserdata(L, 1));
    lua_rawgeti(L, LUA_REGISTRYINDEX, comparison->info->function);
    lua_pushlstring(L, static_cast<const char*>(comparison->left), static_cast<size_t>(comparison->left_length));
    lua_pushlstring(L, static_cast<const char*>(comparison->right), static_cast<size_t>(comparison->right_length));
    if (lua_pcall(L, 2, 1, 0) != LUA_OK) return 0;
    int is_number = 0;
    const lua_Number order = lua_tonumberx(L, -1, &is_number);
    if (is_number != 0) comparison->order = order >= 1 ? 1 : order <= -1 ? -1 : 0;
    return 0;
}

int on_compare(void* data, int left_length, const void* left, int right_length, const void* right) {
    auto* info = static_cast<FunctionInfo*>(data);
    Database* db = info->db;
    if (info->released || db->L == nullptr) return 0;
    Comparison comparison{info, left_length, left, right_length, right, 0};
    ++db->hook_depth;  // a comparison must not run SQL on its own connection
    call_protected(db->L, collation_body, &comparison);
    --db->hook_depth;
    return comparison.order;
}

// ---- registration ----

// create_function(name, nargs, func [, udata]) and create_aggregate(name, nargs, step, final [, udata]).
int create_function(lua_State* L, bool aggregate) {
    Database* db = check_usable_database(L, 1);
    const char* name = luaL_checkstring(L, 2);
    const int nargs = check_argument_count(L, 3);
    luaL_checktype(L, 4, LUA_TFUNCTION);
    if (aggregate) luaL_checktype(L, 5, LUA_TFUNCTION);
    FunctionInfo* info = anchor_function(L, db);
    store_ref(L, info->function, 4);
    if (aggregate) store_ref(L, info->final, 5);
    store_ref(L, info->data, aggregate ? 6 : 5);
    const int rc = run_on(db, L, [&] {
        return sqlite3_create_function_v2(db->handle, name, nargs, SQLITE_UTF8, info, aggregate ? nullptr : on_scalar,
                                          aggregate ? on_step : nullptr, aggregate ? on_final : nullptr, on_destroy);
    });
    if (rc != SQLITE_OK) release_function(L, info);  // if SQLite's failure has not already
    lua_pushboolean(L, rc == SQLITE_OK);
    return 1;
}

int database_create_function(lua_State* L) { return create_function(L, false); }
int database_create_aggregate(lua_State* L) { return create_function(L, true); }

int database_create_collation(lua_State* L) {
    Database* db = check_usable_database(L, 1);
    const char* name = luaL_checkstring(L, 2);
    FunctionInfo* info = nullptr;
    if (lua_isfunction(L, 3)) {
        info = anchor_function(L, db);
        store_ref(L, info->function, 3);
    } else if (!lua_isnoneornil(L, 3)) {
        return luaL_error(L, message::kCollationFunction);
    }
    const int rc = run_on(db, L, [&] {
        return sqlite3_create_collation_v2(db->handle, name, SQLITE_UTF8, info, info != nullptr ? on_compare : nullptr,
                                           info != nullptr ? on_destroy : nullptr);
    });
    if (rc != SQLITE_OK && info != nullptr) release_function(L, info);  // a failed collation is never destroyed
    return 0;
}

}  // namespace

void release_functions(lua_State* L, Database* db) {
    while (db->functions != nullptr) release_function(L, db->functions);
}

extern const luaL_Reg function_methods[] = {
    {"create_function", database_create_function},
    {"create_aggregate", database_create_aggregate},
    {"create_collation", database_create_collation},
    {nullptr, nullptr},
};

}  // namespace lsqlite3
