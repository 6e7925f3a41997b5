// SimpleColourArgument.h: the one checked lookup of simple colour numbers that scripts pass. A
// bound function takes a tw::SimpleColourNumber parameter where a script gives a palette number,
// and a hand-written wrapper calls check_simple_colour; either way a number outside the palette is
// "bad argument #n to 'f' (simple colour 22 is outside 0 to 21)" (the text lives in errors.cpp),
// and a value that is no number is Lua's own argument error.
//
//   .function("set_fg_colour", [](MyGraphics& g, tw::SimpleColourNumber c) { g.set_fg_colour(index_of(c)); })
#pragma once

#include "graphics/Colour.h"
#include "script_api/binding/Binding.h"

#include <lua.hpp>

namespace tw {

// A number of the palette (0 to simple_colour_count - 1), checked when it was taken from a script.
enum class SimpleColourNumber : int {};

inline int index_of(SimpleColourNumber colour) { return static_cast<int>(colour); }
inline SDL_Color colour_of(SimpleColourNumber colour) { return simple_colour(index_of(colour)); }

// The argument at arg as a simple colour number: truncated toward zero, within the palette.
inline int check_simple_colour(lua_State* L, int arg) {
    const int index = bind::check_integer(L, arg);
    if (!is_simple_colour(index)) {
        bind::errors::simple_colour_out_of_range(L, arg, index, simple_colour_count);
    }
    return index;
}

}  // namespace tw

namespace bind::detail {

template <>
struct Value<tw::SimpleColourNumber> {
    using held = tw::SimpleColourNumber;
    static held check(lua_State* L, int idx) { return tw::SimpleColourNumber{tw::check_simple_colour(L, idx)}; }
    static tw::SimpleColourNumber pass(lua_State*, held h) { return h; }
    static void push(lua_State* L, tw::SimpleColourNumber colour) { lua_pushnumber(L, tw::index_of(colour)); }
};

}  // namespace bind::detail
