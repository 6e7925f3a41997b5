// BasicLibraries.cpp: what every engine-prepared Lua state gets: the zari_cpp namespace and the
// constants in zari (version, platform, palette, key modifiers, subsystem and renderer flags).
#include "app/Diagnostics.h"
#include "app/LuaMain.h"
#include "graphics/Colour.h"
#include "script_api/ScriptApi.h"

#include <lua.hpp>

namespace {

struct NamedNumber {
    const char* name;
    lua_Number value;
};

constexpr NamedNumber key_modifiers[] = {
    {"KMOD_NONE", 0},      {"KMOD_LSHIFT", 1},    {"KMOD_RSHIFT", 2},   {"KMOD_LCTRL", 64},  {"KMOD_RCTRL", 128},
    {"KMOD_LALT", 256},    {"KMOD_RALT", 512},    {"KMOD_LGUI", 1024},  {"KMOD_RGUI", 2048}, {"KMOD_NUM", 4096},
    {"KMOD_CAPS", 8192},   {"KMOD_MODE", 16384},  {"KMOD_RESERVED", 32768},
};

constexpr NamedNumber subsystems[] = {
    {"SDL_INIT_TIMER", 1},           {"SDL_INIT_AUDIO", 16},         {"SDL_INIT_VIDEO", 32},
    {"SDL_INIT_JOYSTICK", 512},      {"SDL_INIT_HAPTIC", 4096},      {"SDL_INIT_GAMECONTROLLER", 8192},
    {"SDL_INIT_EVENTS", 16384},      {"SDL_INIT_NOPARACHUTE", 1048576}, {"SDL_INIT_EVERYTHING", 29233},
};

constexpr NamedNumber renderer_flags[] = {
    {"SDL_RENDERER_SOFTWARE", 1},
    {"SDL_RENDERER_ACCELERATED", 2},
    {"SDL_RENDERER_PRESENTVSYNC", 4},
    {"SDL_RENDERER_TARGETTEXTURE", 8},
};

template <std::size_t N>
void set_number_table(lua_State* L, const char* key, const NamedNumber (&entries)[N]) {
    lua_createtable(L, 0, static_cast<int>(N));
    for (const NamedNumber& entry : entries) {
        lua_pushnumber(L, entry.value);
        lua_setfield(L, -2, entry.name);
    }
    lua_setfield(L, -2, key);
}

void push_colour_fields(lua_State* L, SDL_Color c) {
    const std::pair<const char*, int> fields[] = {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}};
    for (const auto& [name, value] : fields) {
        lua_pushnumber(L, value);
        lua_setfield(L, -2, name);
    }
}

// zari.colour (also zari.color): the palette by name, copied when the table is built.
void push_colour_table(lua_State* L) {
    lua_createtable(L, 0, tw::simple_colour_count + 1);
    for (int i = 0; i < tw::simple_colour_count; ++i) {
        const tw::NamedColour& entry = tw::palette[static_cast<std::size_t>(i)];
        lua_createtable(L, 0, 6);
        push_colour_fields(L, entry.colour);
        lua_pushnumber(L, i);
        lua_setfield(L, -2, "simple_colour");
        lua_pushnumber(L, i);
        lua_setfield(L, -2, "simple_color");
        lua_setfield(L, -2, std::string(entry.name).c_str());
    }
    lua_createtable(L, 0, 4);
    push_colour_fields(L, tw::hot_pink_means_transparent);
    lua_setfield(L, -2, "hot_pink_means_transparent");
}

void set_zari_values(LuaMain* lua_main) {
    lua_State* L = lua_main->get_lua_state();
    lua_main->push_callback_table();

    const NamedNumber compiler_values[] = {
        {"__GNUC__", 4}, {"__GNUC_MINOR__", 2}, {"__GNUC_PATCHLEVEL__", 1}, {"GCC_VERSION", 4.21},
        {"tarnwick_engine_version", 0.86},
    };
    for (const NamedNumber& entry : compiler_values) {
        lua_pushnumber(L, entry.value);
        lua_setfield(L, -2, entry.name);
    }
    lua_pushliteral(L, "Linux");
    lua_setfield(L, -2, "platform");
    lua_pushliteral(L, "Desktop");
    lua_setfield(L, -2, "platform_type");
    lua_pushnumber(L, sizeof(void*) * 8);
    lua_setfield(L, -2, "buildsize");

    push_colour_table(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "colour");
    lua_setfield(L, -2, "color");

    lua_pushnumber(L, tw::function_absent);
    lua_setfield(L, -2, "LUA_FUNCTION_NOT_CALLED");
    set_number_table(L, "SDL_Keymod", key_modifiers);
    set_number_table(L, "SDL_SubSystems", subsystems);
    set_number_table(L, "SDL_RendererFlags", renderer_flags);
    lua_pop(L, 1);
}

}  // namespace

void set_up_basic_tw_libraries(LuaMain* lua_main) {
    if (lua_main == nullptr) {
        fatal_error("LuaMain null in set_up_basic_tw_libraries()");
    }
    set_zari_values(lua_main);
}

void set_up_main_thread_libraries(LuaMain* lua_main) { (void)lua_main; }

void set_up_ui_tw_libraries(LuaMain* lua_main, GameApplication* app) {
    (void)lua_main;
    (void)app;
}

void push_application(lua_State* L, GameApplication* app) { lua_pushlightuserdata(L, app); }

void push_graphics(lua_State* L, MyGraphics* graphics) { lua_pushlightuserdata(L, graphics); }

void push_sdl_event(lua_State* L, SDL_Event* event) {
    (void)event;
    lua_pushnil(L);
}
