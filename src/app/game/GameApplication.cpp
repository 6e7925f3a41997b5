// GameApplication.cpp: start-up, the frame loop with its event dispatch, pacing and shut-down.
#include "app/game/GameApplication.h"

#include "app/core/Diagnostics.h"
#include "app/game/GameWindow.h"
#include "graphics/Colour.h"
#include "graphics/FrameStatistics.h"
#include "graphics/MyGraphics_render.h"

#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

GameApplication* g_application = nullptr;

constexpr SDL_Keycode quit_keycode = 113;     // 'q' together with a GUI key: Command-Q
constexpr Uint16 gui_modifier_mask = 0x0C00;  // KMOD_LGUI | KMOD_RGUI

// A boot result that converts to a number ends the program with it, truncated toward zero.
int exit_status_from_number(double value) {
    if (std::isnan(value)) {
        return 1;
    }
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (value <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(value);  // truncation toward zero
}

}  // namespace

GameApplication* application_instance() { return g_application; }
void set_application_instance(GameApplication* app) { g_application = app; }

GameApplication::GameApplication(const tw::ScriptSetup& scripts) : scripts_(scripts), input_router_(this) {
    pacer_.last_frame_end = SDL_GetTicks();
}

GameApplication::~GameApplication() {
    if (verbose_) {
        log_message("Destroy GameApplication");
    }
}

void GameApplication::setup_tw_lua_state(LuaMain* lua_main) {
    if (lua_main == nullptr) {
        fatal_error("LuaMain null in setup_tw_lua_state()");
    }
    lua_main->set_arg_table(argc_, argv_);
    lua_main->open_standard_libraries();
    lua_main->open_extension_modules();
    scripts_.set_up_basic(*lua_main);
    lua_main->load_conf_file();
}

int GameApplication::run(int argc, char* argv[]) {
    argc_ = argc;
    argv_ = argv;

    setup_tw_lua_state(&lua_main_);
    lua_main_.load_main_file("scripts/boot.lua");

    app_value_ = scripts_.application_value(lua_main_, *this);
    tw::ZariResult boot = lua_main_.call_zari_for_result("boot", {&app_value_});
    if (boot.number) {
        return exit_status_from_number(*boot.number);
    }
    ui_ = !(boot.text && *boot.text == "nogui");

    scripts_.set_up_main_thread(lua_main_);
    if (ui_) {
        if (renderer_ == nullptr) {
            fatal_error("Game boot didn't set renderer");
        }
        scripts_.set_up_ui(lua_main_, *this);
        if (SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND) != 0) {
            fatal_error("SDL_SetRenderDrawBlendMode failed: %s", SDL_GetError());
        }
        graphics_ = std::make_unique<MyGraphics_render>(renderer_);
        set_standard_graphics_context(graphics_.get());
        graphics_value_ = scripts_.graphics_value(lua_main_, *graphics_);
    }

    pacer_.set_frame_rate(100);
    lua_main_.load_main_file("scripts/main.lua");

    quit_requested_ = false;  // before splash and load, so that a game giving up there is heard
    if (ui_) {
        lua_main_.call_zari("splash", {&app_value_});
        draw_step();
    }
    lua_main_.call_zari("load", {&app_value_});

    do {
        run_frame();
    } while (!quit_requested_);

    lua_main_.call_zari("quit", {});
    // The graphics context goes with the application, after the main state is closed: finalizers that
    // run while the state closes may still draw with a context a script kept.
    return 0;
}

void GameApplication::run_frame() {
    tw::frame_statistics().frame_started();
    // SDL ends a polling round at the events that were waiting when it began (its poll sentinel, since
    // SDL 2.0.18): an event a callback pushes meanwhile waits for the next frame, so a script pushing
    // an event from every callback cannot keep the frame from ending.
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        dispatch_event(event);
    }
    lua_main_.poll_console();

    double dt = frame_clock_.elapsed_seconds(SDL_GetTicks());
    input_router_.gesture_timeout(dt);

    lua_main_.call_zari("update", {dt});
    sound_manager_.poll();  // starts music that waited for the old one to fade out

    if (ui_) {
        draw_step();
    }
    tw::frame_statistics().frame_work_done();
    pace_frame();
}

namespace {

double number(std::int64_t value) { return static_cast<double>(value); }

}  // namespace

void GameApplication::dispatch_event(SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        lua_main_.call_zari("windowevent",
                            {number(event.window.event), number(event.window.data1), number(event.window.data2)});
        break;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym == quit_keycode && (event.key.keysym.mod & gui_modifier_mask) != 0) {
            call_quit_event();
            break;
        }
        lua_main_.call_zari("keypressed", {number(event.key.keysym.sym), number(event.key.keysym.scancode),
                                           number(event.key.keysym.mod), event.key.repeat != 0});
        break;
    case SDL_KEYUP:
        lua_main_.call_zari("keyreleased", {number(event.key.keysym.sym), number(event.key.keysym.scancode),
                                            number(event.key.keysym.mod)});
        break;
    case SDL_TEXTEDITING:
        lua_main_.call_zari("textediting", {std::string_view(event.edit.text), number(event.edit.start),
                                            number(event.edit.length)});
        break;
    case SDL_TEXTINPUT:
        lua_main_.call_zari("textinput", {std::string_view(event.text.text)});
        break;
    case SDL_QUIT:
        call_quit_event();
        break;
    case SDL_MOUSEMOTION: {
        int x = event.motion.x;
        int y = event.motion.y;
        if (event.motion.which != tw::script_mouse_id) {
            window_to_drawable(x, y);
        }
        if ((event.motion.state & SDL_BUTTON_LMASK) != 0) {
            input_router_.mouse_down_moved(x, y, SDL_BUTTON_LEFT);
        } else if ((event.motion.state & SDL_BUTTON_RMASK) != 0) {
            input_router_.mouse_down_moved(x, y, SDL_BUTTON_RIGHT);
        } else {
            input_router_.mouse_moved(x, y);
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int x = event.button.x;
        int y = event.button.y;
        if (event.button.which != tw::script_mouse_id) {
            window_to_drawable(x, y);
        }
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            input_router_.mouse_pressed(x, y, event.button.button);
        } else {
            input_router_.mouse_released(x, y, event.button.button);
        }
        break;
    }
    case SDL_MULTIGESTURE:  // gesture positions go to the script as the windowing layer reports them
        input_router_.multi_gesture(event.mgesture.numFingers, event.mgesture.dTheta, event.mgesture.dDist,
                                    event.mgesture.x, event.mgesture.y);
        break;
    default:
        call_unknown_event(event);
        break;
    }
}

void GameApplication::call_quit_event() {
    lua_main_.call_zari("quit_event", {});
    quit_requested_ = true;
}

void GameApplication::call_unknown_event(SDL_Event& event) {
    tw::ScriptValue record = scripts_.sdl_event_value(lua_main_, event);
    lua_main_.call_zari("unknown_event", {number(event.type), &record});
    if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) {
        SDL_free(event.drop.file);  // SDL hands the dropped text over to whoever polls the event
    }
}

void GameApplication::draw_step() {
    graphics_->clear_screen(tw::simple_colour(background_colour_));
    lua_main_.call_zari("draw", {&graphics_value_});
    tw::frame_statistics().draw_overlay(*graphics_);
    tw::frame_statistics().frame_drawn();
    graphics_->present();
}

// The router's script calls: the zari functions of pointer input.
void GameApplication::mouse(Mouse call, int x, int y, bool right) {
    static constexpr const char* names[] = {"mousepressed", "mousereleased", "mouse_down_moved"};
    lua_main_.call_zari(names[static_cast<int>(call)], {number(x), number(y), false, right}, 1);
}

void GameApplication::gesture_rotate(bool clockwise, double x, double y) {
    lua_main_.call_zari("gesture_rotate", {std::string_view(clockwise ? "clockwise" : "anticlockwise"), x, y});
}

void GameApplication::gesture_pinch(bool out, double x, double y) {
    lua_main_.call_zari("gesture_pinch", {std::string_view(out ? "out" : "in"), x, y});
}

void GameApplication::gesture_fingers(int finger_count, double x, double y) {
    lua_main_.call_zari("gesture_fingers", {number(finger_count), x, y});
}

void GameApplication::set_background_colour(std::int32_t colour) {
    if (!tw::is_simple_colour(colour)) {
        throw std::out_of_range("background colour " + std::to_string(colour) + " is outside 0 to 21");
    }
    background_colour_ = colour;
}

void GameApplication::pace_frame() {
    SDL_Delay(pacer_.sleep_ms(SDL_GetTicks(), fixed_delay_pacing_));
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
    quit_requested_ = true;
}

void GameApplication::fps_test(int frames_per_second) {
    if (frames_per_second < 1) {
        throw std::invalid_argument("fps_test needs at least 1 frame per second");
    }
    pacer_.set_test_rate(frames_per_second);
}

const char* GameApplication::return_copyright() const {
    return "Tarnwick engine. Copyright (c) 2026 the Tarnwick developers. All rights reserved.";
}
