// ColourArgument.cpp: reading a full colour from an SDL_Color, a table of four parts, or four numbers.
#include "script_api/ColourArgument.h"

#include <cmath>
#include <cstdint>

namespace tw {

namespace {

constexpr const char* part_names[] = {"r", "g", "b", "a"};
constexpr std::uint8_t opaque = 255;

// The value at value_idx as one part of argument arg: a whole number from 0 to 255.
std::uint8_t colour_part(lua_State* L, int value_idx, int arg, const char* part) {
    const lua_Number value = lua_tonumber(L, value_idx);
    // The range test is negated so that NaN, which fails both comparisons, is refused too;
    // lua_isnumber also accepts numeric strings such as "12". For example, 12.5 fails the floor
    // test and 300 fails the range test.
    if (!lua_isnumber(L, value_idx) || !(value >= 0 && value <= 255) || value != std::floor(value)) {
        bind::errors::unexpected_value(L, arg, value_idx, part, "number from 0 to 255");
    }
    return static_cast<std::uint8_t>(value);
}

}  // namespace

SDL_Color colour_from_parts(lua_State* L, int arg) {
    // Made absolute because the pushes below would shift a relative index such as -1 off the
    // argument.
    arg = lua_absindex(L, arg);
    bool by_position = false;
    if (lua_istable(L, arg)) {
        lua_rawgeti(L, arg, 1);
        // A table whose [1] is set is read by position, anything else by the fields r, g, b, a.
        by_position = !lua_isnil(L, -1);
        lua_pop(L, 1);
    }
    std::uint8_t parts[4] = {0, 0, 0, opaque};
    for (int i = 0; i < 4; ++i) {
        if (by_position) {
            lua_rawgeti(L, arg, i + 1);
        } else {
            lua_getfield(L, arg, part_names[i]);
        }
        // Only alpha may be nil: {10, 20, 30} gives alpha 255, while a missing r, g or b reaches
        // colour_part as nil and is refused.
        if (i < 3 || !lua_isnil(L, -1)) {
            parts[i] = colour_part(L, -1, arg, part_names[i]);
        }
        lua_pop(L, 1);
    }
    return SDL_Color{parts[0], parts[1], parts[2], parts[3]};
}

SDL_Color check_colour(lua_State* L, int arg) {
    arg = lua_absindex(L, arg);
    if (bind::is<SDL_Color>(L, arg)) {
        return bind::check<const SDL_Color>(L, arg);
    }
    if (lua_istable(L, arg)) {
        return colour_from_parts(L, arg);
    }
    // An absent or nil argument gets the nil-reference error rather than wrong_class.
    if (lua_isnoneornil(L, arg)) {
        bind::errors::nil_reference(L, arg);
    }
    bind::errors::wrong_class(L, arg, "SDL_Color or {r, g, b [, a]}");
}

SDL_Color check_colour_parts(lua_State* L, int first) {
    std::uint8_t parts[4] = {0, 0, 0, opaque};
    for (int i = 0; i < 4; ++i) {
        const int arg = first + i;
        // The error names the part and blames that argument's own position.
        if (i < 3 || !lua_isnoneornil(L, arg)) {
            parts[i] = colour_part(L, arg, arg, part_names[i]);
        }
    }
    return SDL_Color{parts[0], parts[1], parts[2], parts[3]};
}

}  // namespace tw
