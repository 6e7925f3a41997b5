// ScriptTable.h: the one reader of tables that scripts hand to the engine (glyph descriptions,
// print options, maze grids, sample lists, lookup tables). Every wrapper reads table fields through
// it, so a wrong value is reported the same way everywhere, in the binding's argument voice:
//
//   bad argument #2 to 'load_glyph' (field 'glyph_size': number expected, got string)
//   bad argument #4 to 'save_glyph' (field 'pixels[3]': number expected, got boolean)
//   bad argument #1 to 'load_current_maze' (entry '[2][5]': number expected, got boolean)
//
// Usage, in a lua_CFunction before any C++ object with a destructor is alive (reads may raise):
//
//   bind::ScriptTable set = bind::ScriptTable::argument(L, 2);     // raw reads, the default
//   int size = set.integer("glyph_size");                         // required number
//   int layer = set.integer("layer", 0);                          // nil gives 0; a string raises
//   std::optional<double> angle = set.number_if_number("angle");  // anything else: nothing, no error
//   bind::ScriptTable pixels = set.push_table("pixels");          // stays on the stack
//   for (lua_Integer i = 1; i <= pixels.length(); ++i) total += pixels.number(i);
//
// Keys are field names or integer indices. Two ways of reading, chosen per table:
//   TableAccess::raw     rawget and rawlen: no script code runs while the engine reads (data tables
//                        whose reading must not be redirected, such as a maze grid).
//   TableAccess::lookup  t[k] and #t as a script would write them: __index and __len are honoured
//                        (lookup tables and sample lists). A metamethod may raise its own error.
//
// Three kinds of read, by how they treat a value of the wrong kind:
//   required            number(k), integer(k), push_string(k), push_table(k): anything else raises.
//   with a default      number(k, d), integer(k, d): nil (or a missing field) gives d; a value that
//                        is neither nil nor a number raises.
//   lenient             number_if_number(k) (Lua type number only), number_if_numeric(k) (numeric
//                        strings too), truthy(k), type(k): never raise in raw mode.
// Numbers follow the binding's rules: numeric strings count for the strict reads, integers are
// truncated toward zero and held at their type's ends, NaN gives 0.
//
// Reads leave the stack as they found it, except the push_ reads, whose value stays on top so
// that the string or table outlives the read (it is anchored there); pop it when done. A reader is
// a small value without a destructor: copying it is free and a Lua error may jump over it.
#pragma once

#include "script_api/binding/Stack.h"

#include <lua.hpp>

#include <array>
#include <optional>
#include <string_view>

namespace bind {

enum class TableAccess { raw, lookup };

// A field name or an integer index.
class TableKey {
public:
    TableKey(const char* field) : field_(field) {}  // NOLINT: keys read best as plain literals
    TableKey(lua_Integer index) : index_(index) {}  // NOLINT
    TableKey(int index) : index_(index) {}          // NOLINT

    void push(lua_State* L) const;
    // Appends the key to a path as Lua writes it: "a", "a.b", "a[3]", "[3]".
    void append_to(char* path, std::size_t size) const;

private:
    const char* field_ = nullptr;
    lua_Integer index_ = 0;
};

class ScriptTable {
public:
    // The table given as argument `arg` of the running function; anything else raises Lua's own
    // "bad argument #arg to 'f' (table expected, got ...)".
    static ScriptTable argument(lua_State* L, int arg, TableAccess access = TableAccess::raw);
    // The table at argument `arg`, or nothing when the argument is not a table (no error).
    static std::optional<ScriptTable> if_table(lua_State* L, int arg, TableAccess access = TableAccess::raw);

    lua_State* state() const { return L_; }
    int index() const { return index_; }  // absolute stack index of the table

    // The length as #t gives it (raw: without __len). A lookup through __len that gives no number
    // raises Lua's own error; a fraction is cut off; a negative length or NaN counts as 0.
    lua_Integer length() const;
    // The Lua type of t[k] (LUA_TNIL for a missing one).
    int type(TableKey key) const;
    // Whether t[k] is neither nil nor false.
    bool truthy(TableKey key) const;

    // Required values.
    lua_Number number(TableKey key) const;
    template <class I = int>
    I integer(TableKey key) const {
        return detail::to_integer<I>(number(key));
    }
    // nil gives the default; any other value that is not a number raises.
    lua_Number number(TableKey key, lua_Number if_nil) const;
    template <class I = int>
    I integer(TableKey key, I if_nil) const {
        const std::optional<lua_Number> n = optional_number(key);
        return n ? detail::to_integer<I>(*n) : if_nil;
    }

    // Lenient values: the number if t[k] is of Lua type number (number_if_number) or is a number or
    // a numeric string (number_if_numeric); otherwise nothing.
    std::optional<lua_Number> number_if_number(TableKey key) const;
    std::optional<lua_Number> number_if_numeric(TableKey key) const;

    // Values left on top of the stack: a string (a number is not converted) and a nested table,
    // whose reader reports its values with their full path.
    std::string_view push_string(TableKey key) const;
    ScriptTable push_table(TableKey key) const;

    // Raises the reader's message for t[k], which the caller has judged wrong: "<expected>
    // expected, got <its type>".
    [[noreturn]] void raise(TableKey key, const char* expected) const;

private:
    ScriptTable(lua_State* L, int index, int arg, TableAccess access) : L_(L), index_(index), arg_(arg), access_(access) {}

    void push(TableKey key) const;  // pushes t[k]
    std::optional<lua_Number> optional_number(TableKey key) const;
    [[noreturn]] void raise_on_top(TableKey key, const char* expected) const;

    lua_State* L_;
    int index_;
    int arg_;  // the argument number that messages name; 0 for none
    TableAccess access_;
    std::array<char, 64> path_{};  // where this table sits in the argument; empty at the top
};

}  // namespace bind
