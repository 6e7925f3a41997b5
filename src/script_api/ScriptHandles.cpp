// ScriptHandles.cpp: userdata that own SDL surfaces and textures, and taking them back out. The
// release function a handle was made with tells a script's handle from an engine object of the class.
#include "script_api/ScriptHandles.h"

#include "graphics/MyGraphics_render.h"
#include "script_api/binding/Binding.h"

#include <lua.hpp>

namespace {

void free_surface(void* surface) { SDL_FreeSurface(static_cast<SDL_Surface*>(surface)); }
void free_texture(void* texture) { destroy_script_texture(static_cast<SDL_Texture*>(texture)); }

}  // namespace

void push_script_surface(lua_State* L, SDL_Surface* surface) { bind::push_handle(L, surface, &free_surface); }
void push_script_texture(lua_State* L, SDL_Texture* texture) { bind::push_handle(L, texture, &free_texture); }

SDL_Surface* take_script_surface(lua_State* L, int idx) { return bind::take_handle<SDL_Surface>(L, idx, &free_surface); }
SDL_Texture* take_script_texture(lua_State* L, int idx) { return bind::take_handle<SDL_Texture>(L, idx, &free_texture); }

void destroy_script_texture(SDL_Texture* texture) {
    flush_standard_graphics_context();
    SDL_DestroyTexture(texture);
}
