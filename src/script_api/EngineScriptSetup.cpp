// EngineScriptSetup.cpp: the application's view of the script interface: each request answered by
// the registration or value function that does it.
#include "app/game/ScriptSetup.h"
#include "script_api/ScriptApi.h"

namespace {

// Adapts the tw::ScriptSetup interface to the free set-up and value functions. It holds no state,
// so one constant instance serves every caller.
class EngineScriptSetup final : public tw::ScriptSetup {
public:
    // Each request passes the references on as addresses, so the free functions always receive
    // non-null pointers.
    void set_up_basic(LuaMain& lua_main) const override { set_up_basic_tw_libraries(&lua_main); }
    void set_up_main_thread(LuaMain& lua_main) const override { set_up_main_thread_libraries(&lua_main); }
    void set_up_ui(LuaMain& lua_main, GameApplication& app) const override { set_up_ui_tw_libraries(&lua_main, &app); }

    tw::ScriptValue application_value(LuaMain& lua_main, GameApplication& app) const override {
        return ::application_value(lua_main, &app);
    }
    tw::ScriptValue graphics_value(LuaMain& lua_main, MyGraphics& graphics) const override {
        return ::graphics_value(lua_main, &graphics);
    }
    tw::ScriptValue sdl_event_value(LuaMain& lua_main, const SDL_Event& event) const override {
        return ::sdl_event_value(lua_main, event);
    }
};

}  // namespace

// The function-local static is built once, on the first call, and lives until program exit;
// callers keep only a reference to it.
const tw::ScriptSetup& engine_script_setup() {
    static const EngineScriptSetup setup;
    return setup;
}
