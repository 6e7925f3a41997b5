// errors.h: the one place where misuse of bound classes and functions by scripts is worded.
// Every function raises a Lua error in the calling script and does not return; callers make sure
// that no C++ object with a destructor is alive in their frame when they call one.
#pragma once

struct lua_State;

namespace bind::errors {

// "bad argument #n to 'f' (Sprite expected, got number)"; a userdata of another registered class is
// named by its class, anything else by its Lua type name.
[[noreturn]] void wrong_class(lua_State* L, int arg, const char* expected);
// A required object (self or a reference parameter) given as nil.
[[noreturn]] void nil_reference(lua_State* L, int arg);
// A const object passed where a changeable one is needed.
[[noreturn]] void const_argument(lua_State* L, int arg);
// An object whose C++ object is gone (destroyed by its collector, or its constructor failed).
[[noreturn]] void destroyed_object(lua_State* L, int arg, const char* expected);

// Assignments to a const object, to a missing or read-only member, to a missing namespace name.
[[noreturn]] void const_assignment(lua_State* L);
[[noreturn]] void no_member(lua_State* L, int key);
[[noreturn]] void read_only_member(lua_State* L, int key);
[[noreturn]] void no_writable_variable(lua_State* L, int key);

// Calling the table of a class that scripts cannot make.
[[noreturn]] void no_constructor(lua_State* L, const char* class_name);

// Host mistakes: an object of a class that was never registered in this state.
[[noreturn]] void unregistered_class(lua_State* L);

// An object that another thread uses right now: "bad argument #1 to 'load_main_file' (LuaMain is in
// use by another thread)".
[[noreturn]] void in_use_by_thread(lua_State* L, int arg);

// Host hand-overs: values counted as arguments on the calling state itself, which has none staged
// ("bad argument #3 to 'run_zari_function_if_exists' (no values can be staged on the calling Lua
// state: 0 arguments expected, got 2)"), and a LuaThread asked to run in the state that starts it.
[[noreturn]] void staged_on_own_state(lua_State* L, int arg, int count);
[[noreturn]] void thread_in_own_state(lua_State* L, int arg);

// An object made by a finalizer while its state closes, which would never be destroyed:
// "DrawListElement cannot be made while the Lua state closes".
[[noreturn]] void state_closing(lua_State* L, const char* class_name);

// A handle of an engine-owned object where the script's own is needed ("SDL_Surface is owned by
// the engine").
[[noreturn]] void owned_by_engine(lua_State* L, int arg);

// A value read from a script table (ScriptTable.h) that is not what was asked for. `arg` is the
// table's argument number (0: the table is no argument; the message then has no argument part),
// `path` where the value sits in it (as Lua would write it: "size", "pixels[3]", "[2][5]"), and
// the value itself is on top of the stack:
//   "bad argument #2 to 'load_glyph' (field 'glyph_size': number expected, got string)"
[[noreturn]] void table_value(lua_State* L, int arg, const char* path, const char* expected);
// A value of argument `arg` (at value_idx: the argument itself, or a field read from it) that is
// not what was asked for; a number is shown by its value, anything else by its type:
//   "bad argument #2 to 'pack_colour' (g: number from 0 to 255 expected, got 300)"
[[noreturn]] void unexpected_value(lua_State* L, int arg, int value_idx, const char* what, const char* expected);
// A table argument that is none ("table expected, got nil").
[[noreturn]] void not_a_table(lua_State* L, int arg);

// A simple colour number outside the palette: "bad argument #1 to 'set_fg_colour' (simple colour
// 22 is outside 0 to 21)".
[[noreturn]] void simple_colour_out_of_range(lua_State* L, int arg, int colour, int palette_size);

// An index outside 0 to count - 1: "bad argument #1 to 'set_compound_glyph' (part index 3 is outside
// 0 to 1)"; `what` names the index.
[[noreturn]] void index_out_of_range(lua_State* L, int arg, const char* what, int index, int count);

// A cell given by line and column (argument `arg` is the line) outside an area of lines x columns
// cells: "bad argument #1 to 'find_path' (cell (3, 120) is outside the grid of 100 lines and 100
// columns)"; `area` names it ("grid", "loaded maze").
[[noreturn]] void cell_outside(lua_State* L, int arg, int line, int column, int lines, int columns, const char* area);

// Text that should hold an encoded object but does not: "bad argument #1 to 'decode' (damaged
// PathGrid text: a cost that is not finite)"; `damage` says what was found.
[[noreturn]] void damaged_text(lua_State* L, int arg, const char* what, const char* damage);

// Raises the message on top of the stack, prefixed by the script position ("game.lua:12: ").
[[noreturn]] void raise_with_position(lua_State* L);
// Pushes the text for an exception that is not a std::exception.
void push_unknown_exception_text(lua_State* L);

}  // namespace bind::errors
