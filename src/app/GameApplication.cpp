// GameApplication.cpp: start-up, the frame loop with its event dispatch, pacing and shut-down.
#include "app/GameApplication.h"

#include "app/Diagnostics.h"
#include "app/GameWindow.h"
#include "graphics/Colour.h"
#include "graphics/FrameStatistics.h"
#include "graphics/MyGraphics_render.h"
#include "script_api/ScriptApi.h"

#include <lua.hpp>

#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// Null until set_application_instance stores a pointer; application_instance hands that pointer
// back unchanged.
GameApplication* g_application = nullptr;

constexpr SDL_Keycode quit_keycode = 113;     // 'q' together with a GUI key: Command-Q
constexpr Uint16 gui_modifier_mask = 0x0C00;  // KMOD_LGUI | KMOD_RGUI

// A boot result that converts to a number ends the program with it, truncated toward zero.
int exit_status_from_number(lua_Number value) {
    // Bounds are tested before the cast because converting a double outside int's range is
    // undefined: 3e9 gives INT_MAX, -2.7 gives -2, NaN gives 1.
    if (std::isnan(value)) {
        return 1;
    }
    if (value >= static_cast<lua_Number>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<lua_Number>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);  // truncation toward zero
}

}  // namespace

GameApplication* application_instance() { return g_application; }
void set_application_instance(GameApplication* app) { g_application = app; }

// Seeding last_frame_end lets the first pace_frame measure its frame from construction.
GameApplication::GameApplication() { pacer_.last_frame_end = SDL_GetTicks(); }

GameApplication::~GameApplication() {
    if (verbose_) {
        log_message("Destroy GameApplication");
    }
}

void GameApplication::setup_tw_lua_state(LuaMain* lua_main) {
    if (lua_main == nullptr) {
        fatal_error("LuaMain null in setup_tw_lua_state()");
    }
    lua_State* L = lua_main->get_lua_state();
    // Array slots for argc_ entries plus one hash slot: indices start at 0, so with argc 3 the
    // program name lands in arg[0] and the two arguments in arg[1] and arg[2].
    lua_createtable(L, argc_, 1);
    for (int i = 0; i < argc_; ++i) {
        lua_pushstring(L, argv_[i]);
        lua_rawseti(L, -2, i);
    }
    lua_setglobal(L, "arg");

    // arg exists before the libraries open, and the conf file runs last, so conf can use both.
    lua_main->open_standard_libraries();
    lua_main->open_extension_modules();
    set_up_basic_tw_libraries(lua_main);
    lua_main->load_conf_file();
}

int GameApplication::run(int argc, char* argv[]) {
    argc_ = argc;
    argv_ = argv;
    lua_State* L = lua_main_.get_lua_state();

    setup_tw_lua_state(&lua_main_);
    lua_main_.load_main_file("scripts/boot.lua");

    push_application(L, this);
    // boot receives the application and keeps one result; a boot that fails leaves the UI on.
    if (lua_main_.run_zari_function_if_exists("boot", 1, 1) == LUA_OK) {
        // A number or numeric string ends start-up with that status, e.g. returning "3" exits with
        // 3 before any window work; the string "nogui" turns the UI off, and anything else, nil
        // included, keeps it on.
        if (lua_type(L, -1) == LUA_TNUMBER || (lua_type(L, -1) == LUA_TSTRING && lua_isnumber(L, -1))) {
            int status = exit_status_from_number(lua_tonumber(L, -1));
            lua_pop(L, 1);
            return status;
        }
        size_t length = 0;
        const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
        ui_ = !(text != nullptr && std::string_view(text, length) == "nogui");
        lua_pop(L, 1);
    } else {
        ui_ = true;
    }

    set_up_main_thread_libraries(&lua_main_);
    if (ui_) {
        // boot must have called SetRenderer; everything drawn later goes through this renderer.
        if (renderer_ == nullptr) {
            fatal_error("Game boot didn't set renderer");
        }
        set_up_ui_tw_libraries(&lua_main_, this);
        if (SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND) != 0) {
            fatal_error("SDL_SetRenderDrawBlendMode failed: %s", SDL_GetError());
        }
        graphics_ = std::make_unique<MyGraphics_render>(renderer_);
        set_standard_graphics_context(graphics_.get());
    }

    // 100 frames per second gives the pacer a 10 ms frame period.
    pacer_.set_frame_rate(100);
    lua_main_.load_main_file("scripts/main.lua");

    if (ui_) {
        push_application(L, this);
        // One splash frame is drawn before load, so the window shows something while load runs.
        lua_main_.run_zari_function_if_exists("splash", 1, 0);
        draw_step();
    }
    push_application(L, this);
    lua_main_.run_zari_function_if_exists("load", 1, 0);
    // Reset after load, so a quit asked for during splash or load is dropped; the do-while then
    // always runs at least one frame.
    quit_requested_ = false;

    do {
        run_frame();
    } while (!quit_requested_);

    lua_main_.run_zari_function_if_exists("quit", 0, 0);
    // The graphics context goes with the application, after the main state is closed: finalizers that
    // run while the state closes may still draw with a context a script kept.
    return 0;
}

void GameApplication::run_frame() {
    tw::frame_statistics().frame_started();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        dispatch_event(event);
    }
    lua_main_.poll_console();

    // FrameClock returns 0 on its first call, so the first update sees dt 0.
    double dt = frame_clock_.elapsed_seconds(SDL_GetTicks());
    input_router_.gesture_timeout(dt);

    // dt is pushed first and counted as the one argument of update.
    lua_main_.LuaMain_push_number(dt);
    lua_main_.run_zari_function_if_exists("update", 1, 0);
    sound_manager_.poll();  // starts music that waited for the old one to fade out

    if (ui_) {
        draw_step();
    }
    tw::frame_statistics().frame_work_done();
    pace_frame();
}

void GameApplication::dispatch_event(SDL_Event& event) {
    lua_State* L = lua_main_.get_lua_state();
    switch (event.type) {
    case SDL_WINDOWEVENT:
        lua_pushnumber(L, event.window.event);
        lua_pushnumber(L, event.window.data1);
        lua_pushnumber(L, event.window.data2);
        lua_main_.run_zari_function_if_exists("windowevent", 3, 0);
        break;
    case SDL_KEYDOWN:
        // Command-Q goes to quit_event and never reaches keypressed.
        if (event.key.keysym.sym == quit_keycode && (event.key.keysym.mod & gui_modifier_mask) != 0) {
            call_quit_event();
            break;
        }
        // keypressed gets four arguments with the repeat flag last; keyreleased gets the same
        // first three without it.
        lua_pushnumber(L, event.key.keysym.sym);
        lua_pushnumber(L, event.key.keysym.scancode);
        lua_pushnumber(L, event.key.keysym.mod);
        lua_pushboolean(L, event.key.repeat != 0);
        lua_main_.run_zari_function_if_exists("keypressed", 4, 0);
        break;
    case SDL_KEYUP:
        lua_pushnumber(L, event.key.keysym.sym);
        lua_pushnumber(L, event.key.keysym.scancode);
        lua_pushnumber(L, event.key.keysym.mod);
        lua_main_.run_zari_function_if_exists("keyreleased", 3, 0);
        break;
    case SDL_TEXTEDITING:
        lua_pushstring(L, event.edit.text);
        lua_pushnumber(L, event.edit.start);
        lua_pushnumber(L, event.edit.length);
        lua_main_.run_zari_function_if_exists("textediting", 3, 0);
        break;
    case SDL_TEXTINPUT:
        lua_pushstring(L, event.text.text);
        lua_main_.run_zari_function_if_exists("textinput", 1, 0);
        break;
    case SDL_QUIT:
        call_quit_event();
        break;
    case SDL_MOUSEMOTION:
        window_to_drawable(event.motion.x, event.motion.y);
        // The input router (pointer input) takes it from here.
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        window_to_drawable(event.button.x, event.button.y);
        break;
    // Multi-finger gestures are dropped here instead of reaching unknown_event.
    case SDL_MULTIGESTURE:
        break;
    default:
        call_unknown_event(event);
        break;
    }
}

void GameApplication::call_quit_event() {
    // The script runs first, but the flag is set whatever it does, so quit_event cannot cancel the
    // quit.
    lua_main_.run_zari_function_if_exists("quit_event", 0, 0);
    quit_requested_ = true;
}

void GameApplication::call_unknown_event(SDL_Event& event) {
    lua_State* L = lua_main_.get_lua_state();
    lua_pushnumber(L, event.type);
    push_sdl_event(L, &event);
    lua_main_.run_zari_function_if_exists("unknown_event", 2, 0);
    // The dropped text is freed only after unknown_event returns, so the script can read it during
    // the call and not after.
    if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) {
        SDL_free(event.drop.file);  // SDL hands the dropped text over to whoever polls the event
    }
}

void GameApplication::draw_step() {
    graphics_->clear_screen(tw::simple_colour(background_colour_));
    push_graphics(lua_main_.get_lua_state(), graphics_.get());
    lua_main_.run_zari_function_if_exists("draw", 1, 0);
    // The statistics overlay is drawn after the script so it stays on top, and present comes last.
    tw::frame_statistics().draw_overlay(*graphics_);
    tw::frame_statistics().frame_drawn();
    graphics_->present();
}

void GameApplication::set_background_colour(std::int32_t colour) {
    // Throws before storing, so a rejected value leaves the old colour in place.
    if (!tw::is_simple_colour(colour)) {
        throw std::out_of_range("background colour " + std::to_string(colour) + " is outside 0 to 21");
    }
    background_colour_ = colour;
}

void GameApplication::pace_frame() {
    // With a 10 ms period, work ending 4 ms after the last frame end sleeps 6 ms, and work taking
    // 12 ms sleeps 1 ms; fixed-delay pacing sleeps fixed_delay_ms whatever the work took.
    SDL_Delay(pacer_.sleep_ms(SDL_GetTicks(), fixed_delay_pacing_));
    // Read after the sleep, so the next frame's elapsed time starts at wake-up.
    pacer_.last_frame_end = SDL_GetTicks();
}

void GameApplication::SetRenderer(SDL_Renderer* renderer, bool fixed_delay_pacing) {
    renderer_ = renderer;
    fixed_delay_pacing_ = fixed_delay_pacing;
}

void GameApplication::quit_main_loop() {
    if (verbose_) {
        log_message("quit_main_loop");
    }
    // Only a flag: the loop ends once the current frame has finished drawing and pacing.
    quit_requested_ = true;
}

void GameApplication::fps_test(int frames_per_second) {
    // Checked here because set_test_rate divides by the rate: 25 gives a 40 ms period and a 40 ms
    // fixed delay.
    if (frames_per_second < 1) {
        throw std::invalid_argument("fps_test needs at least 1 frame per second");
    }
    pacer_.set_test_rate(frames_per_second);
}

const char* GameApplication::return_copyright() const {
    return "Tarnwick engine. Copyright (c) 2026 the Tarnwick developers. All rights reserved.";
}
