// ScriptHandles.h: SDL surfaces and textures that belong to scripts.
//
// Each one reaches scripts exactly once, in a userdata of the class SDL_Surface or SDL_Texture that
// owns it: the collector frees it if the script never did. A function that frees it or takes it
// over (SDL_FreeSurface, SDL_DestroyTexture, update_texture_set_glyph) takes it out of its userdata
// first, so every later use of that userdata is a Lua error ("SDL_Surface expected, got a destroyed
// object") instead of a use after free. Surfaces and textures the engine owns are refused there.
#pragma once

#include <SDL.h>

struct lua_State;

// Push a new userdata owning the surface or texture; null pushes nil.
void push_script_surface(lua_State* L, SDL_Surface* surface);
void push_script_texture(lua_State* L, SDL_Texture* texture);

// The surface or texture at idx, taken out of its userdata: the caller owns it now. Raises a Lua
// error for nil, for anything else, for an emptied userdata and for one the engine owns.
SDL_Surface* take_script_surface(lua_State* L, int idx);
SDL_Texture* take_script_texture(lua_State* L, int idx);

// Frees a script's texture: deferred drawing is flushed first, as it may still use it.
void destroy_script_texture(SDL_Texture* texture);
