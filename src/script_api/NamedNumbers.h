// NamedNumbers.h: tables of named numbers (SDL constants and the like) and their copying into Lua
// tables, shared by the registration sets; also the one list of game-controller button numbers.
#pragma once

#include <lua.hpp>

#include <cstddef>

namespace tw {

struct NamedNumber {
    const char* name;
    lua_Number value;
};

// Sets each entry as a field of the table on top of the stack.
template <std::size_t N>
void set_numbers(lua_State* L, const NamedNumber (&entries)[N]) {
    for (const NamedNumber& entry : entries) {
        lua_pushnumber(L, entry.value);
        lua_setfield(L, -2, entry.name);
    }
}

// Stores a new table of the entries under `key` in the table on top of the stack.
template <std::size_t N>
void set_number_table(lua_State* L, const char* key, const NamedNumber (&entries)[N]) {
    lua_createtable(L, 0, static_cast<int>(N));
    set_numbers(L, entries);
    lua_setfield(L, -2, key);
}

inline constexpr NamedNumber controller_buttons[] = {
    {"SDL_CONTROLLER_BUTTON_INVALID", -1},      {"SDL_CONTROLLER_BUTTON_A", 0},
    {"SDL_CONTROLLER_BUTTON_B", 1},             {"SDL_CONTROLLER_BUTTON_X", 2},
    {"SDL_CONTROLLER_BUTTON_Y", 3},             {"SDL_CONTROLLER_BUTTON_BACK", 4},
    {"SDL_CONTROLLER_BUTTON_GUIDE", 5},         {"SDL_CONTROLLER_BUTTON_START", 6},
    {"SDL_CONTROLLER_BUTTON_LEFTSTICK", 7},     {"SDL_CONTROLLER_BUTTON_RIGHTSTICK", 8},
    {"SDL_CONTROLLER_BUTTON_LEFTSHOULDER", 9},  {"SDL_CONTROLLER_BUTTON_RIGHTSHOULDER", 10},
    {"SDL_CONTROLLER_BUTTON_DPAD_UP", 11},      {"SDL_CONTROLLER_BUTTON_DPAD_DOWN", 12},
    {"SDL_CONTROLLER_BUTTON_DPAD_LEFT", 13},    {"SDL_CONTROLLER_BUTTON_DPAD_RIGHT", 14},
    {"SDL_CONTROLLER_BUTTON_MAX", 15},
};

}  // namespace tw
