// GameApplication.h: the one application object: boots the scripts, runs the frame loop that turns
// SDL events into zari callbacks, paces frames at 100 per second, and shuts down.
#pragma once

#include "app/game/FrameTiming.h"
#include "app/game/ScriptSetup.h"
#include "app/host/LuaMain.h"
#include "input/InputRouter.h"
#include "scene/DrawList.h"
#include "sound/MySoundManager.h"

#include <SDL.h>

#include <cstdint>
#include <memory>

class MyGraphics_render;

class GameApplication : private tw::InputScriptCalls {
public:
    // The set-up outlives the application (main() passes the script interface's own).
    explicit GameApplication(const tw::ScriptSetup& scripts);
    ~GameApplication() override;
    GameApplication(const GameApplication&) = delete;
    GameApplication& operator=(const GameApplication&) = delete;

    // Boots, runs frames until a quit, calls quit; returns 0, or the number boot returned.
    int run(int argc, char* argv[]);

    // Standard set-up of a Lua state: arg, libraries, modules, basic engine libraries, conf.lua.
    void setup_tw_lua_state(LuaMain* lua_main);

    // Script-visible methods.
    void SetRenderer(SDL_Renderer* renderer, bool fixed_delay_pacing);
    SDL_Renderer* get_SDL_renderer() const { return renderer_; }
    MyGraphics_render* get_standard_graphics_context() const { return graphics_.get(); }
    void set_background_colour(std::int32_t colour);  // throws std::out_of_range outside the palette
    void quit_main_loop();
    void verbose_engine(bool on) { verbose_ = on; }
    void fps_test(int frames_per_second);  // throws std::invalid_argument below 1
    const char* return_copyright() const;

    LuaMain& lua_main() { return lua_main_; }
    MySoundManager& sound_manager() { return sound_manager_; }
    int argc() const { return argc_; }
    char** argv() const { return argv_; }
    const tw::FramePacer& pacer() const { return pacer_; }
    // Mouse targets, clickables and gestures; lives until after the main state is closed.
    tw::InputRouter& input_router() { return input_router_; }
    // The three general-purpose draw lists; scripts render them, normally from draw.
    DrawList& get_absolute_draw_list() { return absolute_draw_list_; }
    DrawList& get_status_draw_list() { return status_draw_list_; }
    DrawList& get_multiplayer_status_draw_list() { return multiplayer_status_draw_list_; }

    // Runs one frame: events, console, update, draw, pacing (public for tests that drive frames).
    void run_frame();

private:
    void dispatch_event(SDL_Event& event);
    void call_quit_event();
    void call_unknown_event(SDL_Event& event);
    void draw_step();
    void pace_frame();

    // The input router's calls into the script.
    void mouse(Mouse call, int x, int y, bool right) override;
    void gesture_rotate(bool clockwise, double x, double y) override;
    void gesture_pinch(bool out, double x, double y) override;
    void gesture_fingers(int finger_count, double x, double y) override;

    const tw::ScriptSetup& scripts_;
    bool fixed_delay_pacing_ = false;
    SDL_Renderer* renderer_ = nullptr;
    tw::FramePacer pacer_;
    std::int32_t background_colour_ = 0;
    bool quit_requested_ = false;
    int argc_ = 0;
    char** argv_ = nullptr;
    bool verbose_ = false;
    bool ui_ = false;
    std::unique_ptr<MyGraphics_render> graphics_;  // outlives lua_main_ (see run)
    tw::FrameClock frame_clock_;
    // Outlives the main state: finalizers that run while it closes may still play sounds.
    MySoundManager sound_manager_;
    tw::InputRouter input_router_;
    // After the router they register with; before the main state, whose elements they may still hold.
    DrawList absolute_draw_list_{&input_router_};
    DrawList status_draw_list_{&input_router_};
    DrawList multiplayer_status_draw_list_{&input_router_};
    // Declared after the members that closing the main state may still reach, so it is destroyed first.
    LuaMain lua_main_;
    // The application and the graphics context as the script sees them; released before the state closes.
    tw::ScriptValue app_value_;
    tw::ScriptValue graphics_value_;
};

// The one application, set by main() before run starts.
GameApplication* application_instance();
void set_application_instance(GameApplication* app);

inline constexpr int engine_version_exit_code = -9999;
inline constexpr const char* engine_version_line = "TARNWICK_ENGINE_VERSION 0.86 ";
