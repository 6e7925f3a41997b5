// ImageLibraries.cpp: what scripts call to load images, read and edit glyphs of surfaces, save glyph
// files, fill texture sets, and the thin SDL wrappers over surfaces and textures.
//
// Surfaces and textures made here belong to the script (ScriptHandles.h). Lua errors are raised
// only from frames that hold no C++ object with a destructor: arguments are checked first, engine
// calls run inside `guarded`.
#include "script_api/ImageLibraries.h"

#include "app/core/Numeric.h"
#include "graphics/GlyphFiles.h"
#include "graphics/ImageFiles.h"
#include "graphics/MyGraphics_render.h"
#include "script_api/ScriptHandles.h"
#include "script_api/binding/Binding.h"

#include <lua.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using bind::guarded;

// A non-number argument raises a Lua error naming index idx before any conversion.
int check_int(lua_State* L, int idx) { return tw::truncate_to_int(luaL_checknumber(L, idx)); }

// A Lua number as 32 unsigned bits: truncated, then taken modulo 2^32 (so -1 is 0xFFFFFFFF and
// masks above 2^31 pass).
std::uint32_t check_uint32(lua_State* L, int idx) {
    // Narrowing the 64-bit value to unsigned 32 bits is defined by the language as reduction
    // modulo 2^32. That is what makes the wrap exact.
    return static_cast<std::uint32_t>(tw::truncate_to<std::int64_t>(luaL_checknumber(L, idx)));
}

// ---- images and surfaces ----

int lua_load_image(lua_State* L) {
    // The path is checked before guarded, so a bad argument raises while no C++ object is alive.
    const char* path = luaL_checkstring(L, 1);
    SDL_Surface* surface = nullptr;
    // release() takes the surface out of its owning pointer inside guarded, so the lambda holds
    // nothing when push_script_surface hands the surface to the script.
    guarded(L, [&] {
        surface = load_image(path).release();
        return 0;
    });
    push_script_surface(L, surface);
    return 1;
}

// bits per pixel and the four masks; or false and SDL's error text.
int lua_SDL_PixelFormatEnumToMasks(lua_State* L) {
    const std::uint32_t format = check_uint32(L, 1);
    int bpp = 0;
    Uint32 masks[4] = {};
    // SDL fills bits per pixel and the R, G, B and A masks. On success they are pushed in that
    // order, giving five results.
    if (SDL_PixelFormatEnumToMasks(format, &bpp, &masks[0], &masks[1], &masks[2], &masks[3]) != SDL_TRUE) {
        lua_pushboolean(L, 0);
        lua_pushstring(L, SDL_GetError());
        return 2;
    }
    lua_pushnumber(L, bpp);
    for (Uint32 mask : masks) {
        lua_pushnumber(L, mask);
    }
    return 5;
}

int lua_SDL_CreateRGBSurface(lua_State* L) {
    const std::uint32_t flags = check_uint32(L, 1);
    const int width = check_int(L, 2);
    const int height = check_int(L, 3);
    const int depth = check_int(L, 4);
    const std::uint32_t red = check_uint32(L, 5);
    const std::uint32_t green = check_uint32(L, 6);
    const std::uint32_t blue = check_uint32(L, 7);
    const std::uint32_t alpha = check_uint32(L, 8);
    // SDL returns null on failure, and that result goes to push_script_surface unchanged.
    push_script_surface(L, SDL_CreateRGBSurface(flags, width, height, depth, red, green, blue, alpha));
    return 1;
}

int lua_SDL_SetTextureBlendMode(lua_State* L) {
    SDL_Texture& texture = bind::check<SDL_Texture>(L, 1);
    const int mode = check_int(L, 2);
    // Outside SDL's enumeration a value is no blend mode at all.
    const SDL_BlendMode blend = mode < 0 ? SDL_BLENDMODE_INVALID : static_cast<SDL_BlendMode>(mode);
    // Pushes SDL's status code: 0 on success, a negative number on error.
    lua_pushnumber(L, SDL_SetTextureBlendMode(&texture, blend));
    return 1;
}

// ---- glyph files ----

int lua_save_glyph(lua_State* L) {
    // Every argument and field is read before guarded, so an argument error cannot cross the
    // vector built below. The pixels table stays on the stack while it is read.
    SDL_Surface* surface = bind::to<SDL_Surface*>(L, 1);
    const bind::ScriptTable set = bind::ScriptTable::argument(L, 2);
    const int n = check_int(L, 3);
    const bind::ScriptTable glyph = bind::ScriptTable::argument(L, 4);
    const bind::ScriptTable pixels = glyph.push_table("pixels");
    const int size = glyph.integer("size");
    const int characters_per_line = set.integer("characters_per_line");
    // The square is taken in 64 bits so a large size cannot overflow int, and a size of 0 or less
    // reads no pixels. For example, size 8 reads 64 pixels.
    const std::int64_t cells = std::int64_t{size > 0 ? size : 0} * (size > 0 ? size : 0);
    lua_Integer bad_element = 0;  // the first element that is not a number, if one is met
    bool changed = false;
    guarded(L, [&] {
        std::vector<std::uint32_t> values;
        // The loop stops at the first non-number. With size 2 and pixels {1, 2, "x", 4}, values is
        // {1, 2} and bad_element is 3.
        for (lua_Integer k = 1; k <= cells && bad_element == 0; ++k) {
            if (auto value = pixels.number_if_number(k)) {
                // Each pixel wraps to 32 bits the same way check_uint32 does.
                values.push_back(static_cast<std::uint32_t>(tw::truncate_to<std::int64_t>(*value)));
            } else {
                bad_element = k;
            }
        }
        // Pixels before a bad element are written, as a script writing them one by one would have.
        changed = save_glyph(surface, characters_per_line, size, n, values);
        return 0;
    });
    // The error is raised only after guarded has returned, when the vector is already destroyed.
    if (bad_element != 0) {
        pixels.raise(bad_element, "number");
    }
    lua_pushboolean(L, changed);
    return 1;
}

int lua_load_glyph(lua_State* L) {
    SDL_Surface* surface = bind::to<SDL_Surface*>(L, 1);
    const bind::ScriptTable set = bind::ScriptTable::argument(L, 2);
    const int n = check_int(L, 3);
    const int characters_per_line = set.integer("characters_per_line");
    // glyph_size comes from the set, not from an argument. It is used both to read the glyph and
    // as the result's size field.
    const int glyph_size = set.integer("glyph_size");
    int status = LUA_OK;
    guarded(L, [&] {
        const std::vector<std::uint32_t> values = load_glyph(surface, characters_per_line, glyph_size, n);
        // The result table is built in protected mode, so a Lua memory error comes back as a
        // status. It then cannot unwind through the frame that owns values.
        status = bind::push_protected(L, [&](lua_State* state) {
            // The result has the form {size = glyph_size, pixels = {p1, p2, ...}}, with pixels
            // indexed from 1.
            lua_createtable(state, 0, 2);
            lua_pushnumber(state, glyph_size);
            lua_setfield(state, -2, "size");
            lua_createtable(state, static_cast<int>(values.size()), 0);
            for (std::size_t i = 0; i < values.size(); ++i) {
                lua_pushnumber(state, values[i]);
                lua_rawseti(state, -2, static_cast<int>(i + 1));
            }
            lua_setfield(state, -2, "pixels");
        });
        return 0;
    });
    if (status != LUA_OK) {
        return lua_error(L);  // raised once the pixels are released
    }
    return 1;
}

int lua_get_colour_format(lua_State* L) {
    // Copies the surface format's four masks and four shifts into a new table with eight fields.
    const SDL_PixelFormat& format = get_colour_format(bind::to<SDL_Surface*>(L, 1));
    const struct {
        const char* name;
        Uint32 value;
    } fields[] = {{"Rmask", format.Rmask},   {"Gmask", format.Gmask},   {"Bmask", format.Bmask},
                  {"Amask", format.Amask},   {"Rshift", format.Rshift}, {"Gshift", format.Gshift},
                  {"Bshift", format.Bshift}, {"Ashift", format.Ashift}};
    lua_createtable(L, 0, 8);
    for (const auto& field : fields) {
        lua_pushnumber(L, field.value);
        lua_setfield(L, -2, field.name);
    }
    return 1;
}

int lua_load_glyph_file(lua_State* L) {
    const bind::ScriptTable set = bind::ScriptTable::argument(L, 1);
    set.integer("glyph_size");  // checked, not used
    // The string stays on the stack, so the pointer remains valid while guarded runs.
    const char* filename = set.push_string("filename").data();  // Lua's strings end in a zero byte
    SDL_Surface* surface = nullptr;
    guarded(L, [&] {
        surface = load_glyph_file(filename).release();
        return 0;
    });
    push_script_surface(L, surface);
    return 1;
}

int lua_save_glyph_file(lua_State* L) {
    SDL_Surface* surface = bind::to<SDL_Surface*>(L, 1);
    const char* filename = bind::ScriptTable::argument(L, 2).push_string("filename").data();
    // The lambda pushes the boolean itself and returns 1, and guarded passes that count on as the
    // function's result count.
    return guarded(L, [&] {
        lua_pushboolean(L, save_glyph_file(surface, filename));
        return 1;
    });
}

// ---- thin wrappers ----

int lua_SDL_SetTextureAlphaMod(lua_State* L) {
    SDL_Texture& texture = bind::check<SDL_Texture>(L, 1);
    // Only the low 8 bits are kept: 300 becomes 44, and -1 becomes 255.
    const auto alpha = static_cast<Uint8>(check_int(L, 2) & 0xFF);
    lua_pushnumber(L, SDL_SetTextureAlphaMod(&texture, alpha));
    return 1;
}

// nil is accepted and does nothing, as in SDL.
int lua_SDL_FreeSurface(lua_State* L) {
    if (!lua_isnoneornil(L, 1)) {
        // The surface taken from argument 1 is freed at once.
        SDL_FreeSurface(take_script_surface(L, 1));
    }
    return 0;
}

int lua_SDL_DestroyTexture(lua_State* L) {
    if (!lua_isnoneornil(L, 1)) {
        destroy_script_texture(take_script_texture(L, 1));
    }
    return 0;
}

int lua_SDL_BlitSurface(lua_State* L) {
    SDL_Surface* source = bind::to<SDL_Surface*>(L, 1);
    const SDL_Rect* source_rect = bind::to<const SDL_Rect*>(L, 2);
    SDL_Surface* destination = bind::to<SDL_Surface*>(L, 3);
    SDL_Rect* destination_rect = bind::to<SDL_Rect*>(L, 4);
    // SDL_UpperBlit is the function that SDL's SDL_BlitSurface name stands for. It clips to both
    // surfaces and may write the final rectangle into destination_rect.
    lua_pushnumber(L, SDL_UpperBlit(source, source_rect, destination, destination_rect));
    return 1;
}

int lua_SDL_CreateTextureFromSurface(lua_State* L) {
    SDL_Renderer* renderer = bind::to<SDL_Renderer*>(L, 1);
    SDL_Surface* surface = bind::to<SDL_Surface*>(L, 2);
    // push_script_texture gives the new texture to the script, the same way surfaces are handed
    // over.
    push_script_texture(L, SDL_CreateTextureFromSurface(renderer, surface));
    return 1;
}

// These are plain functions, so the binding layer converts the surface argument and the int
// result.
int surface_width(SDL_Surface& surface) { return surface.w; }
int surface_height(SDL_Surface& surface) { return surface.h; }

}  // namespace

// Each number field is read as an optional, so a field that is absent or not a number stays empty.
// filename is taken only when it is a string. A render_quality that is not a string, number or nil
// sets render_quality_invalid instead of raising.
GlyphSetDescription read_glyph_set(const bind::ScriptTable& set) {
    GlyphSetDescription d;
    d.load_from_file = set.truthy("load_from_file");
    d.character_base_code = set.number_if_number("character_base_code");
    d.glyph_set_lines = set.number_if_number("glyph_set_lines");
    d.glyph_size = set.number_if_number("glyph_size");
    d.characters_per_line = set.number_if_number("characters_per_line");
    lua_State* L = set.state();
    if (set.type("filename") == LUA_TSTRING) {
        d.filename = std::string(set.push_string("filename"));
        lua_pop(L, 1);
    }
    switch (set.type("render_quality")) {
    case LUA_TSTRING:
        d.render_quality = std::string(set.push_string("render_quality"));
        lua_pop(L, 1);
        break;
    case LUA_TNUMBER:
        // The type was just checked to be a number, so the optional holds a value.
        lua_pushnumber(L, *set.number_if_number("render_quality"));
        // lua_tostring turns the pushed copy into a string in place. The text is copied into
        // std::string before the pop discards it.
        d.render_quality = lua_tostring(L, -1);  // the number's string form
        lua_pop(L, 1);
        break;
    case LUA_TNIL:
        break;
    default:
        d.render_quality_invalid = true;
    }
    return d;
}

void register_image_libraries(bind::Namespace& ns) {
    // Each name is bound to the function that does its work. get_SDL_Surface_width and
    // get_SDL_Surface_height are plain functions that the binding layer wraps.
    ns.function("load_image",                   &lua_load_image)
      .function("SDL_PixelFormatEnumToMasks",   &lua_SDL_PixelFormatEnumToMasks)
      .function("SDL_CreateRGBSurface",         &lua_SDL_CreateRGBSurface)
      .function("SDL_SetTextureBlendMode",      &lua_SDL_SetTextureBlendMode)
      .function("get_SDL_Surface_width",        &surface_width)
      .function("get_SDL_Surface_height",       &surface_height)
      .function("save_glyph",                   &lua_save_glyph)
      .function("load_glyph",                   &lua_load_glyph)
      .function("get_colour_format",            &lua_get_colour_format)
      .function("load_glyph_file",              &lua_load_glyph_file)
      .function("save_glyph_file",              &lua_save_glyph_file)
      .function("SDL_SetTextureAlphaMod",       &lua_SDL_SetTextureAlphaMod)
      .function("SDL_FreeSurface",              &lua_SDL_FreeSurface)
      .function("SDL_DestroyTexture",           &lua_SDL_DestroyTexture)
      .function("SDL_BlitSurface",              &lua_SDL_BlitSurface)
      .function("SDL_CreateTextureFromSurface", &lua_SDL_CreateTextureFromSurface);
}

// ---- texture-set methods ----

namespace {

// A texture-set method taking a glyph-set description.
template <void (MyGraphics_render::*method)(const GlyphSetDescription&)>
int with_glyph_set(lua_State* L) {
    // The member pointer is a template argument, so each use yields its own C function. An object
    // at index 1 that is not a MyGraphics_render raises. The set is read inside guarded, so the
    // engine's exceptions become Lua errors.
    MyGraphics_render& graphics = bind::check<MyGraphics_render>(L, 1);
    const bind::ScriptTable set = bind::ScriptTable::argument(L, 2);
    return guarded(L, [&] {
        (graphics.*method)(read_glyph_set(set));
        return 0;
    });
}

}  // namespace

int lua_load_textures_from_glyph_set(lua_State* L) {
    return with_glyph_set<&MyGraphics_render::load_textures_from_glyph_set>(L);
}

int lua_create_texture_set(lua_State* L) { return with_glyph_set<&MyGraphics_render::create_texture_set>(L); }

// (code, destination index, buffer glyph size, surface, source index, source characters per line):
// the surface is the engine's from here on and is freed, whatever the outcome.
int lua_update_texture_set_glyph(lua_State* L) {
    // Every number is checked before the surface at slot 5 is taken. An argument error therefore
    // leaves the surface with the script.
    MyGraphics_render& graphics = bind::check<MyGraphics_render>(L, 1);
    const int code = check_int(L, 2);
    const int destination_index = check_int(L, 3);
    const int buffer_glyph_size = check_int(L, 4);
    const int source_index = check_int(L, 6);
    const int source_characters_per_line = check_int(L, 7);
    if (source_characters_per_line < 1) {
        // A value below 1 raises an error on argument 7.
        bind::errors::unexpected_value(L, 7, 7, "source characters per line", "number of at least 1");
    }
    // nil at slot 5 passes a null surface. Otherwise SurfacePtr owns the surface from here on.
    SDL_Surface* surface = lua_isnoneornil(L, 5) ? nullptr : take_script_surface(L, 5);
    return guarded(L, [&] {
        graphics.update_texture_set_glyph(code, destination_index, buffer_glyph_size, SurfacePtr(surface),
                                          source_index, source_characters_per_line);
        return 0;
    });
}

// (code, glyph index, x, y, pixel): the pixel as an ABGR8888 value, 0 to 0xFFFFFFFF.
int lua_update_texture_set_pixel(lua_State* L) {
    MyGraphics_render& graphics = bind::check<MyGraphics_render>(L, 1);
    const int code = check_int(L, 2);
    const int glyph_index = check_int(L, 3);
    const int x = check_int(L, 4);
    const int y = check_int(L, 5);
    // check_uint32 makes 0xFFFFFFFF and -1 the same all-bits-set pixel.
    const std::uint32_t pixel = check_uint32(L, 6);
    return guarded(L, [&] {
        graphics.update_texture_set_pixel(code, glyph_index, x, y, pixel);
        return 0;
    });
}
