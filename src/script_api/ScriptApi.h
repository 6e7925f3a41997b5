// ScriptApi.h: what the engine asks of the script interface: the three registration sets and the
// pushing of engine objects that the frame loop hands to callbacks.
#pragma once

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

// The application as a userdata that refers to it (Lua never destroys it).
void push_application(lua_State* L, GameApplication* app);
// The graphics context as a MyGraphics userdata that refers to it.
void push_graphics(lua_State* L, MyGraphics* graphics);
// The frame loop's event record, valid only during the call it is pushed for.
void push_sdl_event(lua_State* L, SDL_Event* event);
