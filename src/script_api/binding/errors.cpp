// errors.cpp: the texts of every misuse message of the binding layer, in Lua's own argument voice.
#include "script_api/binding/errors.h"

#include "script_api/binding/ClassRegistry.h"

#include <lua.hpp>

namespace bind::errors {

namespace {

// The text ends up as "bad argument #arg to 'f' (text)".
[[noreturn]] void argument_error(lua_State* L, int arg, const char* text) {
    luaL_argerror(L, arg, text);
    __builtin_unreachable();  // luaL_argerror raises; Lua's header does not say so
}

// luaL_error puts the caller's position in front of the formatted text.
[[noreturn]] void plain_error(lua_State* L, const char* format, const char* detail) {
    luaL_error(L, format, detail);
    __builtin_unreachable();
}

// luaL_tolstring pushes its result, so the string stays anchored on the stack while the error is
// formatted. A key with __tostring may run script code here.
const char* key_text(lua_State* L, int key) {
    return luaL_tolstring(L, key, nullptr);  // names are strings; anything else is shown as tostring would
}

}  // namespace

// The formatted text is pushed by lua_pushfstring, so it stays alive until luaL_argerror copies it
// into the message.
void wrong_class(lua_State* L, int arg, const char* expected) {
    argument_error(L, arg, lua_pushfstring(L, "%s expected, got %s", expected,
                                           detail::registered_type_name(L, arg)));
}

void nil_reference(lua_State* L, int arg) { argument_error(L, arg, "nil passed to reference"); }

void const_argument(lua_State* L, int arg) { argument_error(L, arg, "cannot be const"); }

void destroyed_object(lua_State* L, int arg, const char* expected) {
    argument_error(L, arg, lua_pushfstring(L, "%s expected, got a destroyed object", expected));
}

// An assignment has no argument number, so this is a plain error with position.
void const_assignment(lua_State* L) { plain_error(L, "%s", "cannot be const"); }

// key is the stack index of the key that was looked up.
void no_member(lua_State* L, int key) { plain_error(L, "no member named '%s'", key_text(L, key)); }

void read_only_member(lua_State* L, int key) {
    plain_error(L, "member '%s' is read-only", key_text(L, key));
}

void no_writable_variable(lua_State* L, int key) {
    plain_error(L, "no writable variable '%s'", key_text(L, key));
}

void no_constructor(lua_State* L, const char* class_name) {
    plain_error(L, "class '%s' has no constructor", class_name);
}

void unregistered_class(lua_State* L) {
    plain_error(L, "%s", "object of a class that is not registered in this Lua state");
}

void in_use_by_thread(lua_State* L, int arg) {
    argument_error(L, arg, lua_pushfstring(L, "%s is in use by another thread", detail::registered_type_name(L, arg)));
}

void staged_on_own_state(lua_State* L, int arg, int count) {
    argument_error(L, arg, lua_pushfstring(L, "no values can be staged on the calling Lua state: 0 arguments expected, got %d",
                                           count));
}

void thread_in_own_state(lua_State* L, int arg) {
    argument_error(L, arg, "a LuaThread cannot run in the Lua state that starts it");
}

void state_closing(lua_State* L, const char* class_name) {
    plain_error(L, "%s cannot be made while the Lua state closes", class_name);
}

void owned_by_engine(lua_State* L, int arg) {
    argument_error(L, arg, lua_pushfstring(L, "%s is owned by the engine", detail::registered_type_name(L, arg)));
}

// The offending value must be on top of the stack. A path starting with '[' begins with an index:
// "[2][5]" gives "entry '[2][5]'", while "pixels[3]" gives "field". With arg 0 the text is raised
// as a plain error, because argument_error does not return.
void table_value(lua_State* L, int arg, const char* path, const char* expected) {
    const char* got = detail::registered_type_name(L, -1);
    const char* where = path[0] == '[' ? "entry" : "field";
    const char* text = lua_pushfstring(L, "%s '%s': %s expected, got %s", where, path, expected, got);
    if (arg > 0) argument_error(L, arg, text);
    plain_error(L, "%s", text);
}

// The index is made absolute first, so it names the same slot after the message is pushed.
// lua_isnumber is also true for numeric strings, so these are shown by their value, not as
// "string".
void unexpected_value(lua_State* L, int arg, int value_idx, const char* what, const char* expected) {
    value_idx = lua_absindex(L, value_idx);
    const char* text = lua_isnumber(L, value_idx)
                           ? lua_pushfstring(L, "%s: %s expected, got %f", what, expected, lua_tonumber(L, value_idx))
                           : lua_pushfstring(L, "%s: %s expected, got %s", what, expected,
                                             detail::registered_type_name(L, value_idx));
    argument_error(L, arg, text);
}

// This is only called for a value that is not a table, so the check always raises.
void not_a_table(lua_State* L, int arg) {
    luaL_checktype(L, arg, LUA_TTABLE);  // raises Lua's own "table expected, got nil"
    __builtin_unreachable();
}

// The message names the last valid colour: a palette of 16 and colour 20 give "simple colour 20 is
// outside 0 to 15".
void simple_colour_out_of_range(lua_State* L, int arg, int colour, int palette_size) {
    argument_error(L, arg, lua_pushfstring(L, "simple colour %d is outside 0 to %d", colour, palette_size - 1));
}

// As with colours, the upper bound shown is count - 1: index 5 of 5 gives "outside 0 to 4".
void index_out_of_range(lua_State* L, int arg, const char* what, int index, int count) {
    argument_error(L, arg, lua_pushfstring(L, "%s %d is outside 0 to %d", what, index, count - 1));
}

void cell_outside(lua_State* L, int arg, int line, int column, int lines, int columns, const char* area) {
    argument_error(L, arg, lua_pushfstring(L, "cell (%d, %d) is outside the %s of %d lines and %d columns", line,
                                           column, area, lines, columns));
}

void damaged_text(lua_State* L, int arg, const char* what, const char* damage) {
    argument_error(L, arg, lua_pushfstring(L, "damaged %s text: %s", what, damage));
}

// The message must be on top. luaL_where pushes the position of the calling function, lua_insert
// moves it below the message, and lua_concat joins the two into "where" followed by the message
// before raising. A number message is turned into a string by the concatenation.
void raise_with_position(lua_State* L) {
    luaL_where(L, 1);
    lua_insert(L, -2);
    lua_concat(L, 2);
    lua_error(L);
    __builtin_unreachable();
}

// Pushes the fixed text used for an exception of unknown type.
void push_unknown_exception_text(lua_State* L) { lua_pushliteral(L, "unknown C++ exception"); }

}  // namespace bind::errors
