// LuaRef.cpp: registry references to Lua values, and protected calls through them.
#include "script_api/binding/LuaRef.h"

namespace bind {

// Holds Lua values as registry references on the state's main thread, and calls them under
// lua_pcall. Copying takes a fresh reference, while moving hands the slot over and leaves the
// source empty. A call needs begin_call first, which pushes the handler and the function, then the
// arguments, then end_call, which turns failures into LuaException and wraps each result in its
// own LuaRef.
lua_State* main_thread(lua_State* L) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
    lua_State* main = lua_tothread(L, -1);
    lua_pop(L, 1);
    return main;
}

namespace {

// Message handler: keeps the error value's text and the traceback apart, as {text, traceback}.
int traceback_handler(lua_State* L) {
    luaL_tolstring(L, 1, nullptr);
    luaL_traceback(L, L, nullptr, 1);
    lua_createtable(L, 2, 0);
    // Stack is error, text, traceback, table; moving the table below text and traceback lets each
    // rawseti pop one into it, traceback as 2, then text as 1.
    lua_insert(L, -3);
    lua_rawseti(L, -3, 2);
    lua_rawseti(L, -2, 1);
    return 1;
}

std::string string_at(lua_State* L, int idx) {
    std::size_t length = 0;
    const char* text = lua_tolstring(L, idx, &length);
    return text ? std::string(text, length) : std::string();
}

// Puts the stack back to `top` however the scope is left.
struct StackRestore {
    lua_State* L;
    int top;
    ~StackRestore() { lua_settop(L, top); }
};

}  // namespace

// luaL_ref pops from L, but the registry is shared by all threads, so the reference stays valid on
// L_ after a coroutine L is gone.
LuaRef::LuaRef(lua_State* L, int idx) : L_(main_thread(L)) {
    lua_pushvalue(L, idx);
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaRef LuaRef::pop(lua_State* L) {
    LuaRef ref(L, -1);
    lua_pop(L, 1);
    return ref;
}

LuaRef::LuaRef(const LuaRef& other) : L_(other.L_) {
    if (!L_) return;
    other.push(L_);
    ref_ = luaL_ref(L_, LUA_REGISTRYINDEX);
}

LuaRef::LuaRef(LuaRef&& other) noexcept
    : L_(std::exchange(other.L_, nullptr)), ref_(std::exchange(other.ref_, LUA_NOREF)) {}

LuaRef& LuaRef::operator=(LuaRef other) noexcept {
    std::swap(L_, other.L_);
    std::swap(ref_, other.ref_);
    return *this;
}

LuaRef::~LuaRef() {
    if (L_) luaL_unref(L_, LUA_REGISTRYINDEX, ref_);
}

void LuaRef::push(lua_State* L) const {
    if (L_) lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    else lua_pushnil(L);
}

int LuaRef::type() const {
    if (!L_) return LUA_TNIL;
    push(L_);
    const int type = lua_type(L_, -1);
    lua_pop(L_, 1);
    return type;
}

int LuaRef::begin_call(int n_args) const {
    if (!L_) throw LuaException("attempt to call an empty reference");
    // Two extra slots, for the handler and the function.
    if (!lua_checkstack(L_, n_args + 2)) throw LuaException("stack overflow");
    lua_pushcfunction(L_, traceback_handler);
    const int handler = lua_gettop(L_);
    push(L_);
    return handler;
}

std::vector<LuaRef> LuaRef::end_call(int handler, int n_args, int n_results) const {
    // handler - 1 is the top before begin_call, so the handler, function, error value or results
    // are all removed, also when an exception is thrown.
    StackRestore restore{L_, handler - 1};
    if (lua_pcall(L_, n_args, n_results, handler) != LUA_OK) {
        if (lua_istable(L_, -1)) {
            lua_rawgeti(L_, -1, 1);
            lua_rawgeti(L_, -2, 2);
            throw LuaException(string_at(L_, -2), string_at(L_, -1));
        }
        // Out of memory, or an error in the handler itself: the value is Lua's own message.
        throw LuaException(lua_isstring(L_, -1) ? string_at(L_, -1) : "error object is not a string");
    }
    std::vector<LuaRef> results;
    // lua_pcall leaves the handler, so everything above it is a result; with n_results 1 there is
    // exactly one, which call takes with front().
    results.reserve(static_cast<std::size_t>(lua_gettop(L_) - handler));
    for (int idx = handler + 1; idx <= lua_gettop(L_); ++idx) results.emplace_back(L_, idx);
    return results;
}

}  // namespace bind
