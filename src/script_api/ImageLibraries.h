// ImageLibraries.h: the windowed libraries' image, glyph-file and surface functions, and the
// texture-set methods of MyGraphics_render, for UiLibraries.cpp to register.
#pragma once

#include "graphics/GlyphSets.h"

struct lua_State;

namespace bind {
class Namespace;
class ScriptTable;
}

// load_image, SDL_PixelFormatEnumToMasks, SDL_CreateRGBSurface, SDL_SetTextureBlendMode,
// get_SDL_Surface_width, get_SDL_Surface_height, save_glyph, load_glyph, get_colour_format,
// load_glyph_file, save_glyph_file, then the wrappers SDL_SetTextureAlphaMod, SDL_FreeSurface,
// SDL_DestroyTexture, SDL_BlitSurface and SDL_CreateTextureFromSurface.
void register_image_libraries(bind::Namespace& ns);

// The glyph-set description in a script's table, read leniently: the engine judges what is missing.
GlyphSetDescription read_glyph_set(const bind::ScriptTable& set);

// Methods of MyGraphics_render (the object at index 1).
int lua_load_textures_from_glyph_set(lua_State* L);
int lua_create_texture_set(lua_State* L);
int lua_update_texture_set_glyph(lua_State* L);
int lua_update_texture_set_pixel(lua_State* L);
