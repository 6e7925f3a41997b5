// ColourArgument.h: full colours as scripts give them. Wherever the engine takes an SDL_Color, a
// script may give an SDL_Color object or a plain table: {r, g, b [, a]} by position, or with the
// fields r, g, b [, a] (so an entry of zari.colour serves as it is). Parts are whole numbers from 0
// to 255; a missing alpha is 255. A bound function takes a tw::ScriptColour parameter for it:
//
//   .function("DrawRect", [](MyGraphics& g, tw::ScriptColour c, double x1, ...) { g.DrawRect(c.colour, x1, ...); })
//
// Anything else is an argument error naming the argument (texts in errors.cpp):
//   "bad argument #2 to 'DrawRect' (SDL_Color or {r, g, b [, a]} expected, got string)"
//   "bad argument #2 to 'DrawRect' (g: number from 0 to 255 expected, got 300)"
// and nil stays "nil passed to reference", as for any required object.
#pragma once

#include "script_api/binding/Binding.h"

#include <SDL.h>
#include <lua.hpp>

#include <type_traits>

namespace tw {

struct ScriptColour {
    SDL_Color colour;
};

// The colour at arg, in any of the forms above.
SDL_Color check_colour(lua_State* L, int arg);
// The parts of the table or object at arg: [1] to [4] of a table whose [1] is set (read raw), else
// the fields r, g, b, a (read as Lua would, metamethods included).
SDL_Color colour_from_parts(lua_State* L, int arg);
// Four colour parts given as separate arguments from `first` on (the fourth may be left out: 255).
SDL_Color check_colour_parts(lua_State* L, int first);

}  // namespace tw

namespace bind::detail {

template <>
struct crosses_as_value<tw::ScriptColour> : std::true_type {};

template <>
struct Value<tw::ScriptColour> {
    using held = tw::ScriptColour;
    static held check(lua_State* L, int idx) { return {tw::check_colour(L, idx)}; }
    static tw::ScriptColour pass(lua_State*, held h) { return h; }
};

}  // namespace bind::detail
