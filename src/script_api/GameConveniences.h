// GameConveniences.h: small helpers every game wants and would otherwise write itself: SDL key codes
// and window event ids by name (so scripts need not hard-code numbers such as 1073741903) and the
// packing of a colour into the 32-bit integer that draw-list elements take.
#pragma once

struct lua_State;

namespace tw {

// Stores zari.SDL_Keycode (SDLK_a, SDLK_UP, SDLK_ESCAPE, SDLK_F1, SDLK_KP_ENTER, ...) in the table on
// top of the stack.
void set_key_code_table(lua_State* L);
// Stores zari.SDL_WindowEventID (SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_SIZE_CHANGED, ...), the event
// ids windowevent receives first, in the table on top of the stack.
void set_window_event_table(lua_State* L);

// pack_colour(r, g, b [, a]) or pack_colour(colour): the colour as one integer, r in the low byte and a
// in the high byte. colour is {r, g, b [, a]} or anything with fields r, g, b and optionally a (an
// SDL_Color, an entry of zari.colour); a missing a is 255. Each part must be a whole number from 0 to 255.
int lua_pack_colour(lua_State* L);

}  // namespace tw
