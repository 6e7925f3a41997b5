// ScriptApi.h: what the engine asks of the script interface: the three registration sets and the
// engine objects that the frame loop hands to callbacks, as script values.
#pragma once

#include "app/game/ScriptSetup.h"
#include "app/host/ScriptCallback.h"

#include <SDL.h>

struct lua_State;
class LuaMain;
class GameApplication;
class MyGraphics;

// Every engine-prepared state: zari_cpp functions and classes, zari constants.
void set_up_basic_tw_libraries(LuaMain* lua_main);
// The application's main state only, after boot, in both modes.
void set_up_main_thread_libraries(LuaMain* lua_main);
// The application's main state only, after boot, with UI.
void set_up_ui_tw_libraries(LuaMain* lua_main, GameApplication* app);

// The application and the graphics context as userdata that refer to them (Lua never destroys them).
void push_application(lua_State* L, GameApplication* app);
void push_graphics(lua_State* L, MyGraphics* graphics);
// The same as values for zari calls.
tw::ScriptValue application_value(LuaMain& lua_main, GameApplication* app);
tw::ScriptValue graphics_value(LuaMain& lua_main, MyGraphics* graphics);
// The frame loop's event record for unknown_event (the script gets a copy of its own).
tw::ScriptValue sdl_event_value(LuaMain& lua_main, const SDL_Event& event);

// The set-up main() hands the application: the functions above behind the application's own interface.
const tw::ScriptSetup& engine_script_setup();
