// UiLibraries.cpp: what the main state gets when the game runs with a window: screen queries and the
// window size, the graphics context with its text printing and its records (rectangles, viewports,
// texture-set pages), text input and clip rectangles; from the subsystems' own files images and
// surfaces, joysticks and game controllers, mouse targets, draw lists, the maze's drawing members,
// sound, the frame statistics and renderer information; and in zari the sound table, debug, app and
// the SDL constant tables.
#include "app/core/Diagnostics.h"
#include "app/core/Numeric.h"
#include "app/game/GameApplication.h"
#include "app/game/GameWindow.h"
#include "app/host/LuaMain.h"
#include "graphics/Colour.h"
#include "graphics/MyGraphics_render.h"
#include "graphics/Screenshot.h"
#include "graphics/TextPrinting.h"
#include "script_api/ColourArgument.h"
#include "script_api/DebugApi.h"
#include "script_api/DrawListApi.h"
#include "script_api/ImageLibraries.h"
#include "script_api/MazeApi.h"
#include "script_api/MouseTargetApi.h"
#include "script_api/NamedNumbers.h"
#include "script_api/ScriptApi.h"
#include "script_api/SdlInputApi.h"
#include "script_api/SimpleColourArgument.h"
#include "script_api/SoundApi.h"
#include "script_api/binding/Binding.h"

#include <SDL.h>
#include <lua.hpp>

#include <string>

namespace {

using tw::NamedNumber;
using tw::set_number_table;

// Scripts read this table as zari.SDL_BlendMode, set near the end of set_up_ui_tw_libraries. The
// values go up in powers of two, so MOD is 4, not 3.
constexpr NamedNumber blend_modes[] = {
    {"SDL_BLENDMODE_NONE", 0}, {"SDL_BLENDMODE_BLEND", 1}, {"SDL_BLENDMODE_ADD", 2}, {"SDL_BLENDMODE_MOD", 4}};

// Scripts read this table as zari.SDL_JoystickCurrentPowerLevel. UNKNOWN is the one negative
// entry, so a script cannot treat every negative level as empty.
constexpr NamedNumber power_levels[] = {
    {"SDL_JOYSTICK_POWER_UNKNOWN", -1}, {"SDL_JOYSTICK_POWER_EMPTY", 0}, {"SDL_JOYSTICK_POWER_LOW", 1},
    {"SDL_JOYSTICK_POWER_MEDIUM", 2},   {"SDL_JOYSTICK_POWER_FULL", 3},  {"SDL_JOYSTICK_POWER_WIRED", 4},
    {"SDL_JOYSTICK_POWER_MAX", 5}};

// Scripts read this table as zari.SDL_GameControllerAxis. INVALID is -1, and MAX comes after the
// six real axes (0 to 5).
constexpr NamedNumber controller_axes[] = {
    {"SDL_CONTROLLER_AXIS_INVALID", -1},     {"SDL_CONTROLLER_AXIS_LEFTX", 0},
    {"SDL_CONTROLLER_AXIS_LEFTY", 1},        {"SDL_CONTROLLER_AXIS_RIGHTX", 2},
    {"SDL_CONTROLLER_AXIS_RIGHTY", 3},       {"SDL_CONTROLLER_AXIS_TRIGGERLEFT", 4},
    {"SDL_CONTROLLER_AXIS_TRIGGERRIGHT", 5}, {"SDL_CONTROLLER_AXIS_MAX", 6}};

// printExT(line, column, colour index, code, options): number fields of an options table replace
// the defaults; fields of other kinds, and options that are no table, keep them.
int lua_printExT(lua_State* L) {
    // Every argument is checked before bind::guarded is entered, so an argument error raised here
    // never unwinds out of the lambda below.
    MyGraphics& graphics = bind::check<MyGraphics>(L, 1);
    // Line and column stay fractional, so text can be placed between cells.
    auto line = static_cast<float>(luaL_checknumber(L, 2));
    auto column = static_cast<float>(luaL_checknumber(L, 3));
    const int colour = tw::check_simple_colour(L, 4);
    // A fractional code is not rejected: it goes through tw::truncate_to_int.
    const int code = tw::truncate_to_int(luaL_checknumber(L, 5));
    // Each option starts at the default set in PrintExOptions itself and keeps it unless the table
    // overrides it.
    PrintExOptions options;
    // if_table gives nothing when argument 6 is absent, nil or any non-table, so the defaults
    // stand.
    if (auto table = bind::ScriptTable::if_table(L, 6, bind::TableAccess::lookup)) {
        const std::pair<const char*, double*> fields[] = {{"scale_x", &options.scale_x},
                                                          {"scale_y", &options.scale_y},
                                                          {"angle", &options.angle},
                                                          {"rot_center_x", &options.rot_center_x},
                                                          {"rot_center_y", &options.rot_center_y}};
        // value_or keeps the current default for a missing or non-numeric field. For example,
        // {scale_x = 2, angle = "x"} changes only scale_x.
        for (const auto& [name, target] : fields) {
            *target = table->number_if_number(name).value_or(*target);
        }
        // flip is an integer field, so it is read apart from the double fields above.
        if (auto flip = table->number_if_number("flip")) {
            options.flip = tw::truncate_to_int(*flip);
        }
    }
    return bind::guarded(L, [&] {
        lua_pushnumber(L, graphics.printExT(line, column, colour, code, options));
        return 1;
    });
}

// capture_screenshot(path): the frame drawn so far as a PNG in the save-data folder; true, or false
// and the reason.
int lua_capture_screenshot(lua_State* L) {
    // path may hold embedded zero bytes, so its length is kept and the std::string is built from
    // both.
    size_t length = 0;
    const char* path = luaL_checklstring(L, 1, &length);
    GameApplication* app = application_instance();
    // Without an application, or with one that has no standard context, the result is false and
    // "no renderer".
    MyGraphics_render* graphics = app == nullptr ? nullptr : app->get_standard_graphics_context();
    int results = 0;
    int status = LUA_OK;
    {
        const std::string error = graphics == nullptr ? std::string("no renderer")
                                                      : capture_screenshot(*graphics, std::string(path, length));
        // The result count is taken here, while error still exists: 1 for plain true, 2 for false
        // and the reason.
        results = error.empty() ? 1 : 2;
        // The pushes run under protection. An allocation error leaves status non-OK with the
        // message on top, ready for lua_error.
        status = bind::push_protected(L, [&](lua_State* state) {
            lua_pushboolean(state, error.empty());
            if (!error.empty()) {
                lua_pushstring(state, error.c_str());
            }
        });
    }
    if (status != LUA_OK) {
        return lua_error(L);  // raised once the text is released
    }
    return results;
}

// An empty optional (a nil text) prints nothing instead of failing.
void print_text(MyGraphics& graphics, std::optional<std::string_view> text) {
    if (text) {
        print_string(graphics, *text);
    }
}

// print_wrapped(graphics, text or nil, width in cells [, align]): the number of lines printed.
int lua_print_wrapped(lua_State* L) {
    MyGraphics& graphics = bind::check<MyGraphics>(L, 1);
    std::size_t length = 0;
    // A nil text becomes the empty string, with length left at 0, so print_wrapped still runs and
    // returns its own line count.
    const char* text = lua_isnil(L, 2) ? "" : luaL_checklstring(L, 2, &length);
    const int width = bind::check_integer(L, 3);
    // unexpected_value raises, so a width of 0 or less never reaches print_wrapped.
    if (width < 1) {
        bind::errors::unexpected_value(L, 3, 3, "width", "number of cells from 1");
    }
    // The list ends in nullptr, as luaL_checkoption needs. Both spellings of centre are accepted,
    // and align_of has one entry per list index. For example, "center" is index 2, and align_of[2]
    // is centre. An absent argument 4 means "left", and an unknown string raises.
    static const char* const aligns[] = {"left", "centre", "center", "right", nullptr};
    static constexpr TextAlign align_of[] = {TextAlign::left, TextAlign::centre, TextAlign::centre, TextAlign::right};
    const TextAlign align = align_of[luaL_checkoption(L, 4, "left", aligns)];
    return bind::guarded(L, [&] {
        lua_pushnumber(L, print_wrapped(graphics, std::string_view(text, length), width, align));
        return 1;
    });
}

void print_glyph(MyGraphics& graphics, int code) { graphics.print_code(code, 0.0); }

// The script's order (code, angle, scale, width, height) is rearranged into print_block's order
// (code, width, height, angle, scale).
void print_glyph_ex(MyGraphics& graphics, int code, double angle, double scale, int width, int height) {
    graphics.print_block(code, width, height, angle, scale);
}

// index_of turns the script's simple colour number into the index the context's colour setters
// take.
void set_fg_colour(MyGraphics& graphics, tw::SimpleColourNumber colour) { graphics.set_fg_colour(index_of(colour)); }
void set_bg_colour(MyGraphics& graphics, tw::SimpleColourNumber colour) { graphics.set_bg_colour(index_of(colour)); }

// The graphics context's methods that take a full colour, which scripts give in any form of ColourArgument.h.
void set_fg_fullcolour(MyGraphics& graphics, tw::ScriptColour c) { graphics.set_fg_fullcolour(c.colour); }
void set_bg_fullcolour(MyGraphics& graphics, tw::ScriptColour c) { graphics.set_bg_fullcolour(c.colour); }
void draw_rect(MyGraphics& graphics, tw::ScriptColour c, double x1, double y1, double x2, double y2) {
    graphics.DrawRect(c.colour, x1, y1, x2, y2);
}
// This is the only drawing wrapper whose coordinates are integers. The others pass doubles
// through.
void draw_absolute_rect(MyGraphics& graphics, tw::ScriptColour c, int x1, int y1, int x2, int y2) {
    graphics.DrawAbsoluteRect(c.colour, x1, y1, x2, y2);
}
void draw_point(MyGraphics& graphics, tw::ScriptColour c, double x, double y) { graphics.DrawPoint(c.colour, x, y); }
void draw_line(MyGraphics& graphics, tw::ScriptColour c, double x1, double y1, double x2, double y2) {
    graphics.DrawLine(c.colour, x1, y1, x2, y2);
}
void fill_rect(MyGraphics& graphics, tw::ScriptColour c, double x1, double y1, double x2, double y2) {
    graphics.FillRect(c.colour, x1, y1, x2, y2);
}

void set_background_colour(GameApplication& app, tw::SimpleColourNumber colour) {
    app.set_background_colour(index_of(colour));
}

void register_functions(bind::Namespace& ns) {
    // The lambdas adapt SDL signatures: the pixel format is cast to a double, SDL_bool becomes a
    // Lua boolean, and SetTextInputRect takes a script SDL_Rect by reference and passes its
    // address.
    ns.function("GetWindowWidth",                        &GetWindowWidth)
      .function("GetWindowHeight",                       &GetWindowHeight)
      .function("GetWindowDiagonalInches",               &GetWindowDiagonalInches)
      .function("ToggleFullscreen",                      &ToggleFullscreen)
      .function("IsFullscreen",                          &IsFullscreen)
      .function("SetWindowSize",                         &SetWindowSize)
      .function("get_SDL_PIXELFORMAT_ABGR8888",          [] { return static_cast<double>(SDL_PIXELFORMAT_ABGR8888); })
      .function("SDL_IsTextInputActive",                 [] { return SDL_IsTextInputActive() == SDL_TRUE; })
      .function("get_rgb_from_simple_colour",            &tw::colour_of)
      .function("SDL_GameControllerAddMappingsFromFile", [](const char* path) { return SDL_GameControllerAddMappingsFromFile(path); })
      .function("print_string",                          &print_text)
      .function("print_wrapped",                         &lua_print_wrapped)
      .function("print_glyph",                           &print_glyph)
      .function("print_glyph_ex",                        &print_glyph_ex)
      .function("SDL_RenderGetClipRect",                 [](SDL_Renderer* r, SDL_Rect* rect) { SDL_RenderGetClipRect(r, rect); })
      .function("SDL_RenderSetClipRect",                 &SDL_RenderSetClipRect)
      .function("SDL_StartTextInput",                    &SDL_StartTextInput)
      .function("SDL_StopTextInput",                     &SDL_StopTextInput)
      .function("SDL_SetTextInputRect",                  [](SDL_Rect& rect) { SDL_SetTextInputRect(&rect); })
      .function("capture_screenshot",                    &lua_capture_screenshot);
}

void register_classes(bind::Namespace& ns) {
    // GameTexInfo below registers no members. Scripts can only hold what get_GameTexInfo returns
    // and hand it back to overwrite_GameTexInfo.
    ns.begin_class<SDL_Rect>("SDL_Rect")
        .constructor<>()
        .property("x", &SDL_Rect::x)
        .property("y", &SDL_Rect::y)
        .property("w", &SDL_Rect::w)
        .property("h", &SDL_Rect::h)
        .end_class()
      .begin_class<MyGraphics>("MyGraphics")
        .function("go_to",                 &MyGraphics::go_to)
        .function("set_fg_colour",         &set_fg_colour)
        .function("set_bg_colour",         &set_bg_colour)
        .function("set_fg_fullcolour",     &set_fg_fullcolour)
        .function("set_bg_fullcolour",     &set_bg_fullcolour)
        .function("set_bg_transparent",    &MyGraphics::set_bg_transparent)
        .function("set_bg_opaque",         &MyGraphics::set_bg_opaque)
        .function("skip_1_forward",        &MyGraphics::skip_1_forward)
        .function("wrap",                  &MyGraphics::wrap)
        .function("get_wrap",              &MyGraphics::get_wrap)
        .function("set_wrap_limits",       &MyGraphics::set_wrap_limits)
        .function("get_column",            &MyGraphics::get_column)
        .function("get_line",              &MyGraphics::get_line)
        .function("SetTextureAlphaMod",    &MyGraphics::SetTextureAlphaMod)
        .function("printExT",              &lua_printExT)
        .function("set_viewport",          &MyGraphics::set_viewport)
        .function("DrawRect",              &draw_rect)
        .function("DrawAbsoluteRect",      &draw_absolute_rect)
        .function("DrawPoint",             &draw_point)
        .function("DrawLine",              &draw_line)
        .function("FillRect",              &fill_rect)
        .function("FillRectSimple",        &MyGraphics::FillRectSimple)
        .function("RenderCopy",            &MyGraphics::RenderCopy)
        .function("get_GameTexInfo",       &MyGraphics::get_GameTexInfo)
        .function("overwrite_GameTexInfo", &MyGraphics::overwrite_GameTexInfo)
        .end_class()
      .begin_class<GameTexInfo>("GameTexInfo")
        .end_class()
      .derive_class<MyGraphics_render, MyGraphics>("MyGraphics_render")
        .function("load_textures_from_glyph_set", &lua_load_textures_from_glyph_set)
        .function("create_texture_set",           &lua_create_texture_set)
        .function("update_texture_set_glyph",     &lua_update_texture_set_glyph)
        .function("update_texture_set_pixel",     &lua_update_texture_set_pixel)
        .function("get_GameTexInfo",              &MyGraphics_render::get_GameTexInfo)
        .function("overwrite_GameTexInfo",        &MyGraphics_render::overwrite_GameTexInfo)
        .end_class()
      .begin_class<GameApplication>("GameApplication")
        .function("get_SDL_renderer",              &GameApplication::get_SDL_renderer)
        .function("get_standard_graphics_context", &GameApplication::get_standard_graphics_context)
        .function("set_background_colour",         &set_background_colour)
        .function("fps_test",                      &GameApplication::fps_test)
        .end_class()
      .begin_class<Viewport>("Viewport")
        .constructor<>()
        .function("SetRect",        &Viewport::SetRect)
        .function("SetCellSize",    &Viewport::SetCellSize)
        .function("SetOrigin",      &Viewport::SetOrigin)
        .function("SetPixelCoords", &Viewport::SetPixelCoords)
        .function("SetCellCoords",  &Viewport::SetCellCoords)
        .end_class();
    register_maze_ui_members(ns);
    register_debug(ns);
    // A script handing a renderer or texture to SDL finds what was printed before it drawn.
    ns.begin_class<SDL_Renderer>("SDL_Renderer")
        .on_use(&flush_standard_graphics_context)
        .end_class()
      .begin_class<SDL_Texture>("SDL_Texture")
        .on_use(&flush_standard_graphics_context)
        .end_class()
      .begin_class<SDL_Surface>("SDL_Surface")
        .end_class();
    register_input_device_classes(ns);
    register_renderer_info(ns);
}

}  // namespace

void set_up_ui_tw_libraries(LuaMain* lua_main, GameApplication* app) {
    // A null LuaMain ends the program through fatal_error instead of being dereferenced on the
    // next line.
    if (lua_main == nullptr) {
        fatal_error("LuaMain null in set_up_ui_tw_libraries()");
    }
    lua_State* L = lua_main->get_lua_state();
    // All the functions and classes registered below go into the one global table named by
    // tw::script_api_table_name.
    bind::Namespace ns = bind::Namespace::global(L, tw::script_api_table_name().c_str());
    register_functions(ns);
    register_image_libraries(ns);
    register_input_device_functions(ns);
    register_input_device_script_forms(ns);
    register_mouse_targets(ns);
    register_classes(ns);
    register_draw_list_classes(ns);
    register_sound_api(ns);

    lua_main->push_callback_table();
    if (app != nullptr) {  // without one (the libraries alone, in tests) zari.sound and zari.app stay nil
        // The sound table refers to the application's own manager, which stays owned by the
        // application.
        push_sound_table(L, app->sound_manager());
        lua_setfield(L, -2, "sound");
    }
    set_debug_object(L);
    bind::push_ref(L, app);
    // This runs even when app is null, and the comment above says zari.app then stays nil.
    lua_setfield(L, -2, "app");
    // Each call builds a table on the callback table from a constexpr NamedNumber array, named by
    // its first argument.
    set_number_table(L, "SDL_BlendMode", blend_modes);
    set_number_table(L, "SDL_JoystickCurrentPowerLevel", power_levels);
    set_number_table(L, "SDL_GameControllerAxis", controller_axes);
    set_number_table(L, "SDL_GameControllerButton", tw::controller_buttons);
    // This pops the callback table, leaving L's stack as it was on entry.
    lua_pop(L, 1);
}
