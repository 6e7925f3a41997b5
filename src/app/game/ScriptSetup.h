// ScriptSetup.h: what the application asks of the script interface, in engine terms: the three
// registration sets and the engine objects that the frame loop hands to callbacks, as script values.
// The registrations sit above the application (they call its methods), so the application never
// names them; main() hands it the one set-up the script interface makes (engine_script_setup).
#pragma once

#include "app/host/ScriptCallback.h"

#include <SDL.h>

class GameApplication;
class LuaMain;
class MyGraphics;

namespace tw {

class ScriptSetup {
public:
    virtual ~ScriptSetup() = default;

    // Every engine-prepared state: zari_cpp functions and classes, zari constants.
    virtual void set_up_basic(LuaMain& lua_main) const = 0;
    // The application's main state only, after boot, in both modes.
    virtual void set_up_main_thread(LuaMain& lua_main) const = 0;
    // The application's main state only, after boot, with UI.
    virtual void set_up_ui(LuaMain& lua_main, GameApplication& app) const = 0;

    // The application and the graphics context as values that refer to them (Lua never destroys them).
    virtual ScriptValue application_value(LuaMain& lua_main, GameApplication& app) const = 0;
    virtual ScriptValue graphics_value(LuaMain& lua_main, MyGraphics& graphics) const = 0;
    // The frame loop's event record for unknown_event (the script gets a copy of its own).
    virtual ScriptValue sdl_event_value(LuaMain& lua_main, const SDL_Event& event) const = 0;
};

}  // namespace tw
