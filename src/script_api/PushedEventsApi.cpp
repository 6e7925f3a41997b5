// PushedEventsApi.cpp: events a script puts into SDL's queue, so that a game's own automated test can
// press its buttons and keys headless. They take the real route: the frame loop polls them at its
// next turn and hands them to the input router (mouse targets, draw lists, maze click reports) and to
// the zari callbacks, exactly as it would a player's. Mouse positions are drawable pixels, the unit
// the mouse callbacks and targets use; the events are marked so the loop does not convert them again.
// Each function returns true, or false and SDL's reason when the queue refused the event.
#include "script_api/PushedEventsApi.h"

#include "app/game/GameWindow.h"
#include "script_api/binding/Binding.h"

#include <SDL.h>
#include <lua.hpp>

#include <cstring>

namespace {

Uint32 game_window_id() {
    SDL_Window* window = GetGameWindow();
    return window != nullptr ? SDL_GetWindowID(window) : 0;
}

// true for SDL_PushEvent's success, else false and the reason.
int push_result(lua_State* L, int result) {
    lua_pushboolean(L, result == 1);
    if (result == 1) {
        return 1;
    }
    lua_pushstring(L, result == 0 ? "the event was filtered out" : SDL_GetError());
    return 2;
}

int push_event(lua_State* L, SDL_Event& event) { return push_result(L, SDL_PushEvent(&event)); }

// An integer argument from low to high, else an argument error naming it.
int integer_in(lua_State* L, int arg, const char* what, int low, int high) {
    const int value = bind::check_integer(L, arg);
    if (value < low || value > high) {
        bind::errors::unexpected_value(L, arg, arg, what, lua_pushfstring(L, "whole number from %d to %d", low, high));
    }
    return value;
}

// push_mouse_event(x, y, button, pressed): a button going down (pressed true) or up; button 1 is the
// left one, 2 the middle one, 3 the right one, as SDL numbers them.
int lua_push_mouse_event(lua_State* L) {
    const auto x = bind::check_integer<Sint32>(L, 1);
    const auto y = bind::check_integer<Sint32>(L, 2);
    const int button = integer_in(L, 3, "button", 1, 255);
    const bool pressed = lua_toboolean(L, 4) != 0;
    SDL_Event event{};
    event.button.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = game_window_id();
    event.button.which = tw::script_mouse_id;
    event.button.button = static_cast<Uint8>(button);
    event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    return push_event(L, event);
}

// push_mouse_motion(x, y [, buttons_down]): the pointer moving to (x, y) with the buttons of SDL's
// mask held (1 left, 2 middle, 4 right, added; none when left out).
int lua_push_mouse_motion(lua_State* L) {
    const auto x = bind::check_integer<Sint32>(L, 1);
    const auto y = bind::check_integer<Sint32>(L, 2);
    const int buttons = lua_isnoneornil(L, 3) ? 0 : integer_in(L, 3, "buttons_down", 0, 31);
    SDL_Event event{};
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.windowID = game_window_id();
    event.motion.which = tw::script_mouse_id;
    event.motion.state = static_cast<Uint32>(buttons);
    event.motion.x = x;
    event.motion.y = y;
    return push_event(L, event);
}

// push_key_event(key_code, pressed [, repeat]): a key of zari.SDL_Keycode going down or up, with no
// modifier held.
int lua_push_key_event(lua_State* L) {
    const auto key = bind::check_integer<SDL_Keycode>(L, 1);
    const bool pressed = lua_toboolean(L, 2) != 0;
    const bool repeat = lua_toboolean(L, 3) != 0;
    SDL_Event event{};
    event.key.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = game_window_id();
    event.key.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = KMOD_NONE;
    return push_event(L, event);
}

// push_text_input(text): typed text, in as many events as SDL's text record needs (each cut at a
// character boundary, as SDL cuts long input itself). Empty text pushes nothing.
int lua_push_text_input(lua_State* L) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    if (std::memchr(text, '\0', length) != nullptr) {
        return luaL_argerror(L, 1, "string contains zeros");  // Lua's own words for it
    }
    constexpr std::size_t room = SDL_TEXTINPUTEVENT_TEXT_SIZE - 1;
    std::size_t start = 0;
    while (start < length) {
        std::size_t end = start + room < length ? start + room : length;
        while (end < length && end > start + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            --end;  // never split a character
        }
        SDL_Event event{};
        event.text.type = SDL_TEXTINPUT;
        event.text.windowID = game_window_id();
        std::memcpy(event.text.text, text + start, end - start);
        if (const int result = SDL_PushEvent(&event); result != 1) {
            return push_result(L, result);
        }
        start = end;
    }
    return push_result(L, 1);
}

}  // namespace

void register_pushed_events(bind::Namespace& ns) {
    ns.function("push_mouse_event",  &lua_push_mouse_event)
      .function("push_mouse_motion", &lua_push_mouse_motion)
      .function("push_key_event",    &lua_push_key_event)
      .function("push_text_input",   &lua_push_text_input);
}
