// BasicLibraries.cpp: what every engine-prepared Lua state gets: the zari_cpp namespace and the
// constants in zari (version, platform, palette, key modifiers and codes, window event ids,
// subsystem and renderer flags).
#include "app/core/Diagnostics.h"
#include "app/game/GameApplication.h"
#include "app/game/GameWindow.h"
#include "app/host/LuaMain.h"
#include "app/host/ScriptValueBinding.h"
#include "concurrency/LuaStateQueue.h"
#include "concurrency/Worker.h"
#include "graphics/Colour.h"
#include "graphics/MyGraphics_render.h"
#include "graphics/TextPrinting.h"
#include "script_api/ConcurrencyApi.h"
#include "script_api/GameConveniences.h"
#include "script_api/MazeApi.h"
#include "script_api/NamedNumbers.h"
#include "script_api/PathGridApi.h"
#include "script_api/ScriptApi.h"
#include "script_api/UtilityFunctions.h"
#include "script_api/WorkerApi.h"
#include "script_api/binding/Binding.h"
#include "services/Digests.h"
#include "services/Paths.h"
#include "services/PerformanceCounter.h"
#include "services/ScriptDiagnostics.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <lua.hpp>

namespace {

using tw::NamedNumber;
using tw::set_number_table;

// Each of these three tables becomes a Lua table of name to number under the callback table at the
// end of set_zari_values (SDL_Keymod, SDL_SubSystems, SDL_RendererFlags); the numbers are written
// here as literals, not read from the SDL headers.
constexpr NamedNumber key_modifiers[] = {
    {"KMOD_NONE", 0},      {"KMOD_LSHIFT", 1},    {"KMOD_RSHIFT", 2},   {"KMOD_LCTRL", 64},  {"KMOD_RCTRL", 128},
    {"KMOD_LALT", 256},    {"KMOD_RALT", 512},    {"KMOD_LGUI", 1024},  {"KMOD_RGUI", 2048}, {"KMOD_NUM", 4096},
    {"KMOD_CAPS", 8192},   {"KMOD_MODE", 16384},  {"KMOD_RESERVED", 32768},
};

// SDL_INIT_EVERYTHING is the sum of the six flags above it plus SDL_INIT_TIMER: 1 + 16 + 32 + 512
// + 4096 + 8192 + 16384 = 29233; SDL_INIT_NOPARACHUTE is not part of it.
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

// One colour in every form scripts give one: r, g, b, a; packed (r in the low byte); sdl, an
// SDL_Color that refers to the engine's own constant record (assigning its parts is an error).
void push_colour_forms(lua_State* L, const SDL_Color& c) {
    // The caller has left the target table on the top of the stack; each value is pushed and then
    // stored into it at -2, so the stack ends as it began.
    const std::pair<const char*, int> fields[] = {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}};
    for (const auto& [name, value] : fields) {
        lua_pushnumber(L, value);
        lua_setfield(L, -2, name);
    }
    lua_pushnumber(L, static_cast<lua_Number>(tw::pack_colour(c)));
    lua_setfield(L, -2, "packed");
    // This is stored last, after the numeric forms, so a script reading r, g, b, a or packed gets
    // plain numbers, while sdl is the only form tied to the record itself.
    bind::push_ref(L, &c);
    lua_setfield(L, -2, "sdl");
}

// zari.colour (also zari.color): the palette by name, copied when the table is built.
void push_colour_table(lua_State* L) {
    // The outer table is sized for every palette entry plus the hot pink entry added after the
    // loop.
    lua_createtable(L, 0, tw::simple_colour_count + 1);
    for (int i = 0; i < tw::simple_colour_count; ++i) {
        const tw::NamedColour& entry = tw::palette[static_cast<std::size_t>(i)];
        // Eight fields per entry: r, g, b, a, packed and sdl from push_colour_forms, plus
        // simple_colour and simple_color, which both hold the palette index i.
        lua_createtable(L, 0, 8);
        push_colour_forms(L, entry.colour);
        lua_pushnumber(L, i);
        lua_setfield(L, -2, "simple_colour");
        lua_pushnumber(L, i);
        lua_setfield(L, -2, "simple_color");
        // The name is copied into a std::string so lua_setfield gets a nul-terminated key; this
        // pops the entry table and leaves the outer table on top for the next round.
        lua_setfield(L, -2, std::string(entry.name).c_str());
    }
    // Six fields, the colour forms alone: this entry has no simple colour index.
    lua_createtable(L, 0, 6);
    push_colour_forms(L, tw::hot_pink_means_transparent);
    lua_setfield(L, -2, "hot_pink_means_transparent");
}

// Width and height of a window or renderer, or false and a message.
int push_size_or_failure(lua_State* L, bool ok, int w, int h, const char* failure) {
    // Both branches return two values, so a script can always write w, h = f(x) and test w for
    // false.
    if (!ok) {
        lua_pushboolean(L, 0);
        lua_pushstring(L, failure);
        return 2;
    }
    lua_pushnumber(L, w);
    lua_pushnumber(L, h);
    return 2;
}

// A null window pointer means the argument was not a usable window; the sizes then stay 0 and
// false with the message is returned instead.
int lua_SDL_GetWindowSize(lua_State* L) {
    auto* window = bind::to<SDL_Window*>(L, 1);
    int w = 0, h = 0;
    if (window != nullptr) {
        SDL_GetWindowSize(window, &w, &h);
    }
    return push_size_or_failure(L, window != nullptr, w, h, "get SDL_Window failed");
}

int lua_SDL_GL_GetDrawableSize(lua_State* L) {
    auto* window = bind::to<SDL_Window*>(L, 1);
    int w = 0, h = 0;
    if (window != nullptr) {
        SDL_GL_GetDrawableSize(window, &w, &h);
    }
    return push_size_or_failure(L, window != nullptr, w, h, "get SDL_Window failed");
}

// SDL_GetRendererOutputSize returns nonzero on failure, and SDL's own error text becomes the
// message; on success the failure text is null and unused.
int lua_SDL_GetRendererOutputSize(lua_State* L) {
    auto* renderer = bind::to<SDL_Renderer*>(L, 1);
    if (renderer == nullptr) {
        return push_size_or_failure(L, false, 0, 0, "get SDL_Renderer failed");
    }
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) {
        return push_size_or_failure(L, false, 0, 0, SDL_GetError());
    }
    return push_size_or_failure(L, true, w, h, nullptr);
}

int revision_number() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return SDL_GetRevisionNumber();
#pragma GCC diagnostic pop
}

// The hand-over calls run a zari function of another state on values staged there. On the calling
// state itself (zari.lua_main) nothing can be staged: the values below the call are the call's own
// arguments, and the callee would take them, its own name among them.
void refuse_staging_on_own_state(lua_State* L, const LuaMain* host, int n_args, int arg) {
    // The refusal applies only when values would actually be taken (n_args above 0) and the host
    // shares a main thread with the caller; zari.lua_main with 2 arguments is refused, with 0 it
    // runs.
    if (host != nullptr && n_args > 0 && host->get_lua_state() == bind::main_thread(L)) {
        bind::errors::staged_on_own_state(L, arg, n_args);
    }
}

// run_zari_function_if_exists(host, name, argument count, result count)
int lua_run_zari_function(lua_State* L) {
    LuaMain* host = bind::to<LuaMain*>(L, 1);
    const char* name = luaL_checkstring(L, 2);
    // The integers are checked before the own-state test, which reports its error against argument
    // arg: 3 here, the argument count's position.
    const int n_args = bind::check_integer(L, 3);
    const int n_results = bind::check_integer(L, 4);
    refuse_staging_on_own_state(L, host, n_args, 3);
    return bind::guarded(L, [&] {
        lua_pushnumber(L, run_zari_function_if_exists(host, name, n_args, n_results));
        return 1;
    });
}

// run_method_in_zari_object_if_exists(host, object name, method name, argument count, result count)
int lua_run_zari_method(lua_State* L) {
    LuaMain* host = bind::to<LuaMain*>(L, 1);
    const char* object_name = luaL_checkstring(L, 2);
    const char* method_name = luaL_checkstring(L, 3);
    const int n_args = bind::check_integer(L, 4);
    const int n_results = bind::check_integer(L, 5);
    // Argument 4 is the argument count's position in this call, one further than in
    // lua_run_zari_function because of the method name.
    refuse_staging_on_own_state(L, host, n_args, 4);
    return bind::guarded(L, [&] {
        lua_pushnumber(L, run_method_in_zari_object_if_exists(host, object_name, method_name, n_args, n_results));
        return 1;
    });
}

// LuaMain_push_queue(host, queue or nil): the target gets a share of the queue, and the class if it
// lacks it.
int lua_push_queue(lua_State* L) {
    // A null target ends the program at once rather than raising a Lua error; the queue's
    // converted value is not kept, because hand_over_queue reads argument 2 from the stack itself.
    LuaMain* target = bind::to<LuaMain*>(L, 1);
    bind::to<LuaStateQueue*>(L, 2);
    if (target == nullptr) {
        fatal_error("LuaMain null in LuaMain_push_queue()");
    }
    bind::guarded(L, [&] {
        // The stack space is reserved before the hand-over, so the target has room even if the
        // class must be registered there first; this step alone runs inside bind::guarded.
        reserve_stack(*target, "LuaMain_push_queue", LUA_MINSTACK);  // the class may be registered there first
        return 0;
    });
    hand_over_queue(target->get_lua_state(), L, 2);
    return 0;
}

// SDL_GetVersion reports the SDL library linked at run time; the SDL_VERSION macro below fills in
// the version of the headers the program was built with, so scripts can compare the two.
void get_version(SDL_version& version) { SDL_GetVersion(&version); }
void compiled_version(SDL_version& version) { SDL_VERSION(&version); }
void compiled_mixer_version(SDL_version& version) { SDL_MIXER_VERSION(&version); }
// SDL_GetModState returns an enum; the cast exports it to scripts as a plain number to test
// against zari.SDL_Keymod.
int modifier_state() { return static_cast<int>(SDL_GetModState()); }

void register_functions(bind::Namespace& ns) {
    // Each name is the key scripts call in the namespace; many entries bind SDL or helper
    // functions directly, and the binding converts their arguments and results.
    ns.function("to_utf8",                             &lua_to_utf8)
      .function("from_utf8",                           &lua_from_utf8)
      .function("utf8_byte",                           &lua_utf8_byte)
      .function("utf8_char",                           &lua_utf8_char)
      .function("table_from_utf8_string",              &lua_table_from_utf8_string)
      .function("text_width",                          [](std::string_view text) { return text_width(text); })
      .function("SDL_GetTicks",                        &SDL_GetTicks)
      .function("SDL_GetRevision",                     &SDL_GetRevision)
      .function("SDL_GetRevisionNumber",               &revision_number)
      .function("SDL_GetVersion",                      &get_version)
      .function("SDL_VERSION",                         &compiled_version)
      .function("Mix_Linked_Version",                  &Mix_Linked_Version)
      .function("SDL_MIXER_VERSION",                   &compiled_mixer_version)
      .function("SDL_GetPlatform",                     &SDL_GetPlatform)
      .function("SDL_GetCPUCount",                     &SDL_GetCPUCount)
      .function("SDL_Delay",                           &SDL_Delay)
      .function("SDL_GetPerformanceCounter",           &lua_SDL_GetPerformanceCounter)
      .function("SDL_GetPerformanceFrequency",         &lua_SDL_GetPerformanceFrequency)
      .function("SetWindowTitle",                      &SetWindowTitle)
      .function("SDL_GetModState",                     &modifier_state)
      .function("SDL_InitSubSystem",                   &SDL_InitSubSystem)
      .function("SDL_GetError",                        &SDL_GetError)
      .function("SDL_RenderClear",                     &SDL_RenderClear)
      .function("SDL_RenderPresent",                   &present_renderer)
      .function("SDL_AUDIO_ISFLOAT",                   &lua_SDL_AUDIO_ISFLOAT)
      .function("map_transform",                       &lua_map_transform)
      .function("calculate_crc32",                     &lua_calculate_crc32)
      .function("inflate",                             &lua_inflate)
      .function("set_up_basic_tw_libraries",           &set_up_basic_tw_libraries)
      .function("load_main_file",                      &load_main_file)
      .function("load_conf_file",                      &load_conf_file)
      .function("run_zari_function_if_exists",         &lua_run_zari_function)
      .function("run_method_in_zari_object_if_exists", &lua_run_zari_method)
      .function("LuaMain_push_number",                 &LuaMain_push_number)
      .function("LuaMain_push_queue",                  &lua_push_queue);
    // The thread functions are registered between the two blocks, into the same namespace.
    register_thread_functions(ns);
    ns.function("initialise_random_seed",              &initialise_random_seed)
      .function("debugMessage",                        &debugMessage)
      .function("CreateGameWindow",                    &CreateGameWindow)
      .function("GetGameWindow",                       &GetGameWindow)
      .function("SDL_CreateRenderer",                  &SDL_CreateRenderer)
      .function("SDL_GetWindowSize",                   &lua_SDL_GetWindowSize)
      .function("SDL_GL_GetDrawableSize",              &lua_SDL_GL_GetDrawableSize)
      .function("SDL_GetRendererOutputSize",           &lua_SDL_GetRendererOutputSize)
      .function("UpdateScreenData_game_window",        &UpdateScreenData_game_window)
      .function("get_time_since_last_call",            &get_time_since_last_call)
      .function("print_time_since_last_call",          &print_time_since_last_call)
      .function("enable_print_time_since_last_call",   &enable_print_time_since_last_call)
      .function("switch_to_program",                   &lua_switch_to_program)
      .function("pack_colour",                         &tw::lua_pack_colour);
}

// The template keyword before constructor is needed because ns.begin_class<Digest> depends on the
// template parameter; each digest gets a default constructor, update and final.
template <class Digest>
void register_digest(bind::Namespace& ns, const char* name) {
    ns.begin_class<Digest>(name)
        .template constructor<>()
        .function("update", &Digest::update)
        .function("final",  &Digest::final)
        .end_class();
}

void register_classes(bind::Namespace& ns) {
    ns.begin_class<PerformanceFrequencyCounter>("PerformanceFrequencyCounter")
        .constructor<>()
        .function("set_now",                &PerformanceFrequencyCounter::set_now)
        .function("result_of_subtract_arg", &PerformanceFrequencyCounter::result_of_subtract_arg)
        .end_class();
    register_digest<MD5>(ns, "MD5");
    register_digest<SHA224>(ns, "SHA224");
    register_digest<SHA256>(ns, "SHA256");
    register_digest<SHA384>(ns, "SHA384");
    register_digest<SHA512>(ns, "SHA512");
    ns.begin_class<SDL_version>("SDL_version")
        .constructor<>()
        .property("major", &SDL_version::major)
        .property("minor", &SDL_version::minor)
        .property("patch", &SDL_version::patch)
        .end_class()
      .begin_class<AppResourcePath>("AppResourcePath")
        .constructor<const std::string&>()
        .function("c_str",           &AppResourcePath::c_str)
        .function("str",             &AppResourcePath::str)
        .static_function("override", &AppResourcePath::override)
        .end_class()
      .begin_class<LoadPath>("LoadPath")
        .constructor<const std::string&>()
        .function("c_str", &LoadPath::c_str)
        .function("str",   &LoadPath::str)
        .end_class()
      .begin_class<SaveDataPath>("SaveDataPath")
        .constructor<const std::string&>()
        .function("c_str",                     &SaveDataPath::c_str)
        .function("str",                       &SaveDataPath::str)
        .static_function("override",           &SaveDataPath::override)
        .static_function("set_subfolder",      &SaveDataPath::set_subfolder)
        .static_function("set_org_name",       &SaveDataPath::set_org_name)
        .static_function("set_app_name",       &SaveDataPath::set_app_name)
        .static_function("get_base_pref_path", &SaveDataPath::get_base_pref_path)
        .end_class()
      .begin_class<SaveDataPathDeveloper>("SaveDataPathDeveloper")
        .constructor<const std::string&>()
        .function("c_str",              &SaveDataPathDeveloper::c_str)
        .function("str",                &SaveDataPathDeveloper::str)
        .function("set_developer_mode", &SaveDataPathDeveloper::set_developer_mode)
        .end_class();
    register_maze_classes(ns);
    register_path_grid(ns);
    register_lua_state_queue(ns);
    // The unary plus turns the capture-free lambda into a plain function pointer; registration
    // refuses use of a LuaMain while in_use_by_thread reports it busy.
    ns.begin_class<LuaMain>("LuaMain")
        .constructor<>()
        .refuse_while_in_use(+[](const LuaMain& host) { return host.in_use_by_thread(); })
        .end_class();
    register_lua_thread(ns);
    register_worker(ns);
    ns.begin_class<GameApplication>("GameApplication")
        .function("SetRenderer",      &GameApplication::SetRenderer)
        .function("get_SDL_renderer", &GameApplication::get_SDL_renderer)
        .function("return_copyright", &GameApplication::return_copyright)
        .end_class()
      .begin_class<SDL_Window>("SDL_Window")
        .end_class()
      .begin_class<SDL_Color>("SDL_Color")
        .constructor<>()
        .property("r", &SDL_Color::r)
        .property("g", &SDL_Color::g)
        .property("b", &SDL_Color::b)
        .property("a", &SDL_Color::a)
        .end_class()
      .begin_class<SDL_Renderer>("SDL_Renderer")
        .end_class();
}

// Everything below is stored into the callback table left on the stack top by push_callback_table,
// which is popped at the end.
void set_zari_values(LuaMain* lua_main) {
    lua_State* L = lua_main->get_lua_state();
    lua_main->push_callback_table();

    // These numbers are fixed as written here; tw::set_numbers stores them under their names.
    const NamedNumber compiler_values[] = {
        {"__GNUC__", 4}, {"__GNUC_MINOR__", 2}, {"__GNUC_PATCHLEVEL__", 1}, {"GCC_VERSION", 4.21},
        {"tarnwick_engine_version", 0.86},
    };
    tw::set_numbers(L, compiler_values);
    // The platform is a fixed literal, not what SDL_GetPlatform reports at run time.
    lua_pushliteral(L, "Linux");
    lua_setfield(L, -2, "platform");
    lua_pushliteral(L, "Desktop");
    lua_setfield(L, -2, "platform_type");
    // The pointer size in bits: 64 on a build with 8-byte pointers.
    lua_pushnumber(L, sizeof(void*) * 8);
    lua_setfield(L, -2, "buildsize");

    push_colour_table(L);
    // The copy lets one table be stored twice: first as colour (the callback table now at -3),
    // then as color, which pops the original; both names reach the same table, so a change through
    // one is seen through the other.
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "colour");
    lua_setfield(L, -2, "color");

    lua_pushnumber(L, tw::function_absent);
    lua_setfield(L, -2, "LUA_FUNCTION_NOT_CALLED");
    lua_pushstring(L, Worker::stop_message);
    lua_setfield(L, -2, "WORKER_STOP");
    set_number_table(L, "SDL_Keymod", key_modifiers);
    set_number_table(L, "SDL_SubSystems", subsystems);
    set_number_table(L, "SDL_RendererFlags", renderer_flags);
    tw::set_key_code_table(L);
    tw::set_window_event_table(L);
    // Popping the callback table leaves the stack as it was on entry.
    lua_pop(L, 1);
}

}  // namespace

// The order matters: the functions and classes go into the namespace table before set_zari_values
// fills the callback table with constants.
void set_up_basic_tw_libraries(LuaMain* lua_main) {
    if (lua_main == nullptr) {
        fatal_error("LuaMain null in set_up_basic_tw_libraries()");
    }
    // The name is taken from a temporary std::string; its c_str is used only during this call.
    bind::Namespace ns = bind::Namespace::global(lua_main->get_lua_state(), tw::script_api_table_name().c_str());
    register_functions(ns);
    register_classes(ns);
    set_zari_values(lua_main);
}

void push_application(lua_State* L, GameApplication* app) { bind::push_ref(L, app); }

void push_graphics(lua_State* L, MyGraphics* graphics) { bind::push_ref(L, graphics); }

// The application is pushed and at once taken back off as a ScriptValue, so the Lua stack ends at
// the height it started.
tw::ScriptValue application_value(LuaMain& lua_main, GameApplication* app) {
    push_application(lua_main.get_lua_state(), app);
    return tw::pop_script_value(lua_main.get_lua_state());
}

// Same pattern as application_value, for the graphics object.
tw::ScriptValue graphics_value(LuaMain& lua_main, MyGraphics* graphics) {
    push_graphics(lua_main.get_lua_state(), graphics);
    return tw::pop_script_value(lua_main.get_lua_state());
}
