// MainThreadLibraries.cpp: what only the main state gets, after boot and in both modes: SDL's error
// functions, the developer console, control of the frame loop, the set-up of further Lua states,
// the SDL event mirror and events pushed by scripts, and in zari the main LuaMain and the event-type
// numbers.
#include "app/core/Diagnostics.h"
#include "app/game/GameApplication.h"
#include "app/host/LuaMain.h"
#include "script_api/NamedNumbers.h"
#include "script_api/PushedEventsApi.h"
#include "script_api/ScriptApi.h"
#include "script_api/SdlEventMirror.h"
#include "script_api/binding/Binding.h"

#include <SDL.h>

namespace {

// The text is SDL's error text as it stands, never a format.
int set_sdl_error(std::string_view text) {
    return SDL_SetError("%.*s", static_cast<int>(text.size()), text.data());
}

// lua_main:get_CLI(). The interpreter lives inside its LuaMain, which a script may own: the
// interpreter's userdata keeps the LuaMain's userdata alive, so it never refers to a destroyed one.
int get_cli(lua_State* L) {
    LuaMain& lua_main = bind::check<LuaMain>(L, 1);
    bind::push_ref(L, lua_main.get_CLI());
    bind::keep_alive(L, -1, 1);
    return 1;
}

constexpr tw::NamedNumber event_types[] = {
    {"SDL_FIRSTEVENT", 0},
    {"SDL_QUIT", 0x100},
    {"SDL_APP_TERMINATING", 0x101},
    {"SDL_APP_LOWMEMORY", 0x102},
    {"SDL_APP_WILLENTERBACKGROUND", 0x103},
    {"SDL_APP_DIDENTERBACKGROUND", 0x104},
    {"SDL_APP_WILLENTERFOREGROUND", 0x105},
    {"SDL_APP_DIDENTERFOREGROUND", 0x106},
    {"SDL_WINDOWEVENT", 0x200},
    {"SDL_SYSWMEVENT", 0x201},
    {"SDL_KEYDOWN", 0x300},
    {"SDL_KEYUP", 0x301},
    {"SDL_TEXTEDITING", 0x302},
    {"SDL_TEXTINPUT", 0x303},
    {"SDL_KEYMAPCHANGED", 0x304},
    {"SDL_MOUSEMOTION", 0x400},
    {"SDL_MOUSEBUTTONDOWN", 0x401},
    {"SDL_MOUSEBUTTONUP", 0x402},
    {"SDL_MOUSEWHEEL", 0x403},
    {"SDL_JOYAXISMOTION", 0x600},
    {"SDL_JOYBALLMOTION", 0x601},
    {"SDL_JOYHATMOTION", 0x602},
    {"SDL_JOYBUTTONDOWN", 0x603},
    {"SDL_JOYBUTTONUP", 0x604},
    {"SDL_JOYDEVICEADDED", 0x605},
    {"SDL_JOYDEVICEREMOVED", 0x606},
    {"SDL_CONTROLLERAXISMOTION", 0x650},
    {"SDL_CONTROLLERBUTTONDOWN", 0x651},
    {"SDL_CONTROLLERBUTTONUP", 0x652},
    {"SDL_CONTROLLERDEVICEADDED", 0x653},
    {"SDL_CONTROLLERDEVICEREMOVED", 0x654},
    {"SDL_CONTROLLERDEVICEREMAPPED", 0x655},
    {"SDL_FINGERDOWN", 0x700},
    {"SDL_FINGERUP", 0x701},
    {"SDL_FINGERMOTION", 0x702},
    {"SDL_DOLLARGESTURE", 0x800},
    {"SDL_DOLLARRECORD", 0x801},
    {"SDL_MULTIGESTURE", 0x802},
    {"SDL_CLIPBOARDUPDATE", 0x900},
    {"SDL_DROPFILE", 0x1000},
    {"SDL_DROPTEXT", 0x1001},
    {"SDL_DROPBEGIN", 0x1002},
    {"SDL_DROPCOMPLETE", 0x1003},
    {"SDL_AUDIODEVICEADDED", 0x1100},
    {"SDL_AUDIODEVICEREMOVED", 0x1101},
    {"SDL_RENDER_TARGETS_RESET", 0x2000},
    {"SDL_RENDER_DEVICE_RESET", 0x2001},
    {"SDL_USEREVENT", 0x8000},
    {"SDL_LASTEVENT", 0xFFFF},
};

void register_classes_and_functions(lua_State* L) {
    bind::Namespace ns = bind::Namespace::global(L, tw::script_api_table_name().c_str());
    ns.function("SDL_GetError",   &SDL_GetError)
      .function("SDL_ClearError", &SDL_ClearError)
      .function("SDL_SetError",   &set_sdl_error)
      .begin_class<LuaCommandLineInterpreter>("LuaCommandLineInterpreter")
        .function("process_line",  &LuaCommandLineInterpreter::process_line)
        .function("print_version", &LuaCommandLineInterpreter::print_version)
        .function("print_prompt",  &LuaCommandLineInterpreter::print_prompt)
        .refuse_while_in_use(+[](const LuaCommandLineInterpreter& console) { return console.in_use_by_thread(); })
        .end_class()
      .begin_class<LuaMain>("LuaMain")
        .function("open_console", &LuaMain::open_console)
        .function("get_CLI",      &get_cli)
        .end_class()
      .begin_class<GameApplication>("GameApplication")
        .function("quit_main_loop",     &GameApplication::quit_main_loop)
        .function("verbose_engine",     &GameApplication::verbose_engine)
        .function("setup_tw_lua_state", &GameApplication::setup_tw_lua_state)
        .end_class();
    register_sdl_event_mirror(ns);
    register_pushed_events(ns);
}

}  // namespace

void set_up_main_thread_libraries(LuaMain* lua_main) {
    if (lua_main == nullptr) {
        fatal_error("LuaMain null in set_up_main_thread_libraries()");
    }
    lua_State* L = lua_main->get_lua_state();
    register_classes_and_functions(L);

    lua_main->push_callback_table();
    bind::push_ref(L, lua_main);
    lua_setfield(L, -2, "lua_main");
    lua_createtable(L, 0, static_cast<int>(std::size(tw::controller_buttons) + std::size(event_types)));
    tw::set_numbers(L, tw::controller_buttons);
    tw::set_numbers(L, event_types);
    lua_setfield(L, -2, "SDL_EventType");
    lua_pop(L, 1);
}
