// GlyphTablesFuzzer.cpp: the readers of script tables in the glyph tools, on values built from the
// fuzz bytes: glyph-set descriptions (then a blank texture set made from them, on a software
// renderer), and the set and glyph tables of save_glyph and load_glyph on surfaces of 1 to 4 bytes
// per pixel. Checks: a reader either raises a Lua error with a message or reads what the table holds;
// a glyph read back has the size asked for; nothing crashes.
#include "fuzz/FuzzValues.h"
#include "graphics/MyGraphics_render.h"
#include "script_api/ImageLibraries.h"
#include "script_api/ScriptHandles.h"
#include "script_api/binding/Binding.h"
#include "script_api/binding/ScriptTable.h"

#include <lua.hpp>

#include <cmath>
#include <memory>
#include <optional>

using fuzz::Bytes;
using fuzz::require;

namespace {

constexpr const char* words[] = {"pixels", "size", "characters_per_line", "glyph_size", "glyph_set_lines",
                                 "character_base_code", "filename", "render_quality", "load_from_file"};

// One software renderer and graphics context for the whole run.
MyGraphics_render& graphics() {
    static SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    static SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    static MyGraphics_render context(renderer);
    return context;
}

std::optional<double> raw_number(lua_State* L, int table, const char* field) {
    lua_getfield(L, table, field);
    std::optional<double> n;
    if (lua_type(L, -1) == LUA_TNUMBER) n = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return n;
}

bool same(const std::optional<double>& a, const std::optional<double>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b || (std::isnan(*a) && std::isnan(*b)));
}

// The description read from the table at 1, checked against the table itself; then a blank set made
// from it when it names a small one (SDL's refusal of a huge texture is fatal, as it should be).
int read_and_make_set(lua_State* L) {
    const GlyphSetDescription d = read_glyph_set(bind::ScriptTable::argument(L, 1));
    for (const auto& [field, value] : {std::pair{"character_base_code", d.character_base_code},
                                       std::pair{"glyph_set_lines", d.glyph_set_lines},
                                       std::pair{"glyph_size", d.glyph_size},
                                       std::pair{"characters_per_line", d.characters_per_line}}) {
        require(same(value, raw_number(L, 1, field)));
    }
    lua_getfield(L, 1, "filename");
    require(d.filename.has_value() == (lua_type(L, -1) == LUA_TSTRING));
    lua_getfield(L, 1, "render_quality");
    const int quality = lua_type(L, -1);
    require(d.render_quality_invalid == (quality != LUA_TNIL && quality != LUA_TSTRING && quality != LUA_TNUMBER));
    require(d.render_quality.has_value() == (quality == LUA_TSTRING || quality == LUA_TNUMBER));
    lua_pop(L, 2);

    if (d.character_base_code && d.glyph_set_lines && d.glyph_size && d.characters_per_line) {
        auto byte = [](double v) { return static_cast<long long>(std::trunc(v)) & 0xFF; };
        const bool finite = std::isfinite(*d.glyph_size) && std::isfinite(*d.glyph_set_lines) &&
                            std::isfinite(*d.characters_per_line) && std::abs(*d.glyph_size) < 1e15 &&
                            std::abs(*d.glyph_set_lines) < 1e15 && std::abs(*d.characters_per_line) < 1e15;
        if (finite) {
            const long long side = byte(*d.glyph_size);
            const long long width = byte(*d.characters_per_line) * side, height = byte(*d.glyph_set_lines) * side;
            if (width > 0 && height > 0 && width * height <= (1 << 20)) {
                return bind::guarded(L, [&] {
                    graphics().create_texture_set(d);
                    return 0;
                });
            }
        }
    }
    return 0;
}

Uint32 surface_format(std::uint8_t choice) {
    constexpr Uint32 formats[] = {SDL_PIXELFORMAT_RGB332, SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB24,
                                  SDL_PIXELFORMAT_RGBA32};
    return formats[choice % 4];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), &lua_close);
    lua_State* L = state.get();
    luaL_openlibs(L);
    bind::Namespace ns = bind::Namespace::global(L, "zari_cpp");
    register_image_libraries(ns);
    ns.begin_class<SDL_Surface>("SDL_Surface").end_class();

    const std::uint8_t what = in.byte();
    int status = LUA_OK;
    if (what % 2 == 0) {
        lua_pushcfunction(L, &read_and_make_set);
        fuzz::build_value(L, in, words);
        status = lua_pcall(L, 1, 0, 0);
    } else {
        const int width = in.byte() % 65, height = in.byte() % 65;
        const Uint32 format = surface_format(in.byte());
        const int set_steps = in.byte(), n = static_cast<std::int8_t>(in.byte());
        lua_getglobal(L, "zari_cpp");
        const int api = lua_gettop(L);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
        if (surface == nullptr) return 0;
        push_script_surface(L, surface);
        const int surface_at = lua_gettop(L);
        fuzz::build_value(L, in, words, set_steps);
        const int set_at = lua_gettop(L);
        fuzz::build_value(L, in, words);
        const int glyph_at = lua_gettop(L);

        lua_getfield(L, api, "save_glyph");
        lua_pushvalue(L, surface_at);
        lua_pushvalue(L, set_at);
        lua_pushnumber(L, n);
        lua_pushvalue(L, glyph_at);
        status = lua_pcall(L, 4, 1, 0);
        if (status == LUA_OK) {
            require(lua_isboolean(L, -1));
        } else {
            require(lua_type(L, -1) == LUA_TSTRING);
        }
        lua_pop(L, 1);

        lua_getfield(L, api, "load_glyph");
        lua_pushvalue(L, surface_at);
        lua_pushvalue(L, set_at);
        lua_pushnumber(L, n);
        status = lua_pcall(L, 3, 1, 0);
        if (status == LUA_OK) {  // size is the set's glyph_size, and there are size * size pixels
            lua_getfield(L, -1, "size");
            const auto side = static_cast<long long>(lua_tonumber(L, -1));
            lua_getfield(L, -2, "pixels");
            require(static_cast<long long>(lua_rawlen(L, -1)) == (side > 0 ? side * side : 0));
            lua_pop(L, 3);
        }
    }
    if (status != LUA_OK) {
        require(lua_type(L, -1) == LUA_TSTRING);
    }
    return 0;
}
