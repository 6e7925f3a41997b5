// GameConveniences.cpp: the key-code table and the colour packer.
#include "script_api/GameConveniences.h"

#include "graphics/Colour.h"
#include "script_api/ColourArgument.h"
#include "script_api/NamedNumbers.h"

#include <SDL_keycode.h>
#include <SDL_version.h>
#include <SDL_video.h>
#include <lua.hpp>

namespace tw {

namespace {

// Stringizing and token pasting give each entry its script name and its SDL value from one
// spelling: TW_KEY(UP) becomes {"SDLK_UP", SDLK_UP}. A name that SDL's headers lack stops the
// build.
#define TW_KEY(name) NamedNumber { "SDLK_" #name, static_cast<lua_Number>(SDLK_##name) }

// The keys games ask for: letters, digits, editing and navigation keys, function keys, the keypad,
// modifiers and the usual punctuation.
constexpr NamedNumber key_codes[] = {
    TW_KEY(UNKNOWN), TW_KEY(RETURN), TW_KEY(ESCAPE), TW_KEY(BACKSPACE), TW_KEY(TAB), TW_KEY(SPACE),
    TW_KEY(EXCLAIM), TW_KEY(QUOTEDBL), TW_KEY(HASH), TW_KEY(PERCENT), TW_KEY(DOLLAR), TW_KEY(AMPERSAND),
    TW_KEY(QUOTE), TW_KEY(LEFTPAREN), TW_KEY(RIGHTPAREN), TW_KEY(ASTERISK), TW_KEY(PLUS), TW_KEY(COMMA),
    TW_KEY(MINUS), TW_KEY(PERIOD), TW_KEY(SLASH),
    TW_KEY(0), TW_KEY(1), TW_KEY(2), TW_KEY(3), TW_KEY(4), TW_KEY(5), TW_KEY(6), TW_KEY(7), TW_KEY(8), TW_KEY(9),
    TW_KEY(COLON), TW_KEY(SEMICOLON), TW_KEY(LESS), TW_KEY(EQUALS), TW_KEY(GREATER), TW_KEY(QUESTION), TW_KEY(AT),
    TW_KEY(LEFTBRACKET), TW_KEY(BACKSLASH), TW_KEY(RIGHTBRACKET), TW_KEY(CARET), TW_KEY(UNDERSCORE),
    TW_KEY(BACKQUOTE),
    TW_KEY(a), TW_KEY(b), TW_KEY(c), TW_KEY(d), TW_KEY(e), TW_KEY(f), TW_KEY(g), TW_KEY(h), TW_KEY(i), TW_KEY(j),
    TW_KEY(k), TW_KEY(l), TW_KEY(m), TW_KEY(n), TW_KEY(o), TW_KEY(p), TW_KEY(q), TW_KEY(r), TW_KEY(s), TW_KEY(t),
    TW_KEY(u), TW_KEY(v), TW_KEY(w), TW_KEY(x), TW_KEY(y), TW_KEY(z),
    TW_KEY(CAPSLOCK),
    TW_KEY(F1), TW_KEY(F2), TW_KEY(F3), TW_KEY(F4), TW_KEY(F5), TW_KEY(F6), TW_KEY(F7), TW_KEY(F8), TW_KEY(F9),
    TW_KEY(F10), TW_KEY(F11), TW_KEY(F12),
    TW_KEY(PRINTSCREEN), TW_KEY(SCROLLLOCK), TW_KEY(PAUSE), TW_KEY(INSERT), TW_KEY(HOME), TW_KEY(PAGEUP),
    TW_KEY(DELETE), TW_KEY(END), TW_KEY(PAGEDOWN), TW_KEY(RIGHT), TW_KEY(LEFT), TW_KEY(DOWN), TW_KEY(UP),
    TW_KEY(NUMLOCKCLEAR), TW_KEY(KP_DIVIDE), TW_KEY(KP_MULTIPLY), TW_KEY(KP_MINUS), TW_KEY(KP_PLUS),
    TW_KEY(KP_ENTER), TW_KEY(KP_1), TW_KEY(KP_2), TW_KEY(KP_3), TW_KEY(KP_4), TW_KEY(KP_5), TW_KEY(KP_6),
    TW_KEY(KP_7), TW_KEY(KP_8), TW_KEY(KP_9), TW_KEY(KP_0), TW_KEY(KP_PERIOD),
    TW_KEY(LCTRL), TW_KEY(LSHIFT), TW_KEY(LALT), TW_KEY(LGUI), TW_KEY(RCTRL), TW_KEY(RSHIFT), TW_KEY(RALT),
    TW_KEY(RGUI),
};

#undef TW_KEY

// Uses the same pattern as TW_KEY: TW_WINDOW_EVENT(SHOWN) becomes {"SDL_WINDOWEVENT_SHOWN",
// SDL_WINDOWEVENT_SHOWN}.
#define TW_WINDOW_EVENT(name) NamedNumber { "SDL_WINDOWEVENT_" #name, static_cast<lua_Number>(SDL_WINDOWEVENT_##name) }

// The last two ids exist only in SDL 2.0.18 and later, so they are compiled in only when the
// headers are at least that version. Scripts built against older headers do not see those names.
constexpr NamedNumber window_events[] = {
    TW_WINDOW_EVENT(NONE),         TW_WINDOW_EVENT(SHOWN),        TW_WINDOW_EVENT(HIDDEN),
    TW_WINDOW_EVENT(EXPOSED),      TW_WINDOW_EVENT(MOVED),        TW_WINDOW_EVENT(RESIZED),
    TW_WINDOW_EVENT(SIZE_CHANGED), TW_WINDOW_EVENT(MINIMIZED),    TW_WINDOW_EVENT(MAXIMIZED),
    TW_WINDOW_EVENT(RESTORED),     TW_WINDOW_EVENT(ENTER),        TW_WINDOW_EVENT(LEAVE),
    TW_WINDOW_EVENT(FOCUS_GAINED), TW_WINDOW_EVENT(FOCUS_LOST),   TW_WINDOW_EVENT(CLOSE),
    TW_WINDOW_EVENT(TAKE_FOCUS),   TW_WINDOW_EVENT(HIT_TEST),
#if SDL_VERSION_ATLEAST(2, 0, 18)
    TW_WINDOW_EVENT(ICCPROF_CHANGED), TW_WINDOW_EVENT(DISPLAY_CHANGED),
#endif
};

#undef TW_WINDOW_EVENT

}  // namespace

// The table named SDL_Keycode is filled from key_codes by set_number_table and stored in the table
// already on top of the stack.
void set_key_code_table(lua_State* L) { set_number_table(L, "SDL_Keycode", key_codes); }

void set_window_event_table(lua_State* L) { set_number_table(L, "SDL_WindowEventID", window_events); }

// The type of argument 1 chooses the form. A number means the separate parts start at index 1. A
// table or userdata is read by its fields. Any other type raises an argument error before anything
// is converted.
int lua_pack_colour(lua_State* L) {
    SDL_Color colour{};
    if (lua_type(L, 1) == LUA_TNUMBER) {
        colour = check_colour_parts(L, 1);
    } else {
        // The type is read again here because this branch covers every non-number, including nil
        // and strings, which luaL_argcheck then refuses.
        const int t = lua_type(L, 1);
        luaL_argcheck(L, t == LUA_TTABLE || t == LUA_TUSERDATA, 1, "number or colour with fields r, g, b expected");
        colour = colour_from_parts(L, 1);
    }
    // The packed value fits in 32 bits, and a lua_Number holds every such value exactly, so no
    // colour loses bits on the way to the script.
    lua_pushnumber(L, static_cast<lua_Number>(pack_colour(colour)));
    return 1;
}

}  // namespace tw
