// UiLibrariesTest.cpp: the windowed libraries from scripts: renderer information, joysticks and game
// controllers through SDL's virtual joystick, and the records scripts make.
#include "app/game/GameApplication.h"
#include "app/host/LuaMain.h"
#include "graphics/FrameStatistics.h"
#include "script_api/ScriptApi.h"
#include "script_api/binding/Binding.h"
#include "unit/graphics/HeadlessRenderer.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

namespace {

// A main state with the basic and windowed libraries; `renderer` is a global of the script.
class UiLibraries : public testing::Test {
protected:
    // Members are built in declaration order (screen, app, lua_main), so the screen exists here;
    // the renderer global is set only when the screen opened, which is why tests that use it
    // assert screen.ok() first.
    UiLibraries() {
        set_up_basic_tw_libraries(&lua_main);
        set_up_ui_tw_libraries(&lua_main, &app);
        if (screen.ok()) {
            bind::push_ref(L, screen.renderer());
            lua_setglobal(L, "renderer");
        }
    }

    // The chunk's results, joined by spaces (tostring), or "error: " and the message.
    std::string run(const std::string& chunk) {
        // The stack top is saved so that only the chunk's own results are read, and it is restored
        // on both the error path and the success path.
        const int top = lua_gettop(L);
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test") != LUA_OK ||
            lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK) {
            std::string error = lua_tostring(L, -1);
            lua_settop(L, top);
            return "error: " + error;
        }
        std::string results;
        for (int i = top + 1; i <= lua_gettop(L); ++i) {
            // luaL_tolstring pushes a converted copy, and the pop removes that copy, so index i
            // still addresses the results; nil, booleans and integers print as "nil", "true" and
            // "7".
            results += (i > top + 1 ? " " : "") + std::string(luaL_tolstring(L, i, nullptr));
            lua_pop(L, 1);
        }
        lua_settop(L, top);
        return results;
    }

    // Members are destroyed in reverse order, so lua_main's state closes while app and the screen
    // still exist.
    test_support::HeadlessRenderer screen{64, 64};
    GameApplication app{engine_script_setup()};
    LuaMain lua_main;
    lua_State* L = lua_main.get_lua_state();
};

TEST_F(UiLibraries, RendererInfoOfTheRendererAndOfDrivers) {
    ASSERT_TRUE(screen.ok());
    SDL_RendererInfo info{};
    // The expected values come from SDL itself, so the test holds whichever driver the headless
    // renderer ends up using.
    ASSERT_EQ(SDL_GetRendererInfo(screen.renderer(), &info), 0);
    const std::string flags = std::to_string(info.flags);
    // The lambda yields "true" or "false" so its output matches how the script's booleans are
    // printed.
    auto flag = [&](Uint32 mask) { return (info.flags & mask) != 0 ? "true" : "false"; };
    EXPECT_EQ(run("local i = zari_cpp.RendererInfo(renderer, 0) "
                  "return i:error(), i.name, i.flags, i.software_renderer, i.accelerated_renderer, "
                  "i.vsync_renderer, i.target_texture_renderer, i.max_texture_width"),
              "0 " + std::string(info.name) + " " + flags + " " + flag(SDL_RENDERER_SOFTWARE) + " " +
                  flag(SDL_RENDERER_ACCELERATED) + " " + flag(SDL_RENDERER_PRESENTVSYNC) + " " +
                  flag(SDL_RENDERER_TARGETTEXTURE) + " " + std::to_string(info.max_texture_width));
    EXPECT_EQ(run("local i = zari_cpp.RendererInfo(renderer, 0) "
                  "return i.num_texture_formats, i:get_texture_format(0), i:get_pixel_format_name(0)"),
              std::to_string(info.num_texture_formats) + " " + std::to_string(info.texture_formats[0]) + " " +
                  SDL_GetPixelFormatName(info.texture_formats[0]));

    SDL_RendererInfo driver{};
    ASSERT_EQ(SDL_GetRenderDriverInfo(0, &driver), 0);
    // With nil in place of a renderer, the second argument selects a render driver, checked here
    // against driver 0 as SDL reports it.
    EXPECT_EQ(run("local i = zari_cpp.RendererInfo(nil, 0) return i:error(), i.name, i.flags"),
              "0 " + std::string(driver.name) + " " + std::to_string(driver.flags));
    // number_renderers can be read both from the class table and from an instance.
    EXPECT_EQ(run("return zari_cpp.RendererInfo.number_renderers, zari_cpp.RendererInfo(nil, 0).number_renderers"),
              std::to_string(SDL_GetNumRenderDrivers()) + " " + std::to_string(SDL_GetNumRenderDrivers()));
    // The masks are the values of SDL_RENDERER_SOFTWARE, ACCELERATED, PRESENTVSYNC and
    // TARGETTEXTURE, and they are read under the names the binding gives them.
    EXPECT_EQ(run("local i = zari_cpp.RendererInfo(nil, 0) return i.software_flags_mask, "
                  "i.accleratated_flags_mask, i.vsync_flags_mask, i.target_texture_flags_mask"),
              "1 2 4 8");
}

TEST_F(UiLibraries, RendererInfoOfAMissingDriverReadsEmpty) {
    // Driver 99 is past the last driver: error() returns a negative result with a message, the
    // empty name leaves two spaces in the expected text, and every other field reads as zero or
    // false.
    EXPECT_EQ(run("local i = zari_cpp.RendererInfo(nil, 99) local result, text = i:error() "
                  "return result < 0, #text > 0, i.name, i.flags, i.num_texture_formats, i.max_texture_width, "
                  "i.software_renderer, i:get_texture_format(0), i:get_pixel_format_name(0)"),
              "true true  0 0 0 false 0 SDL_PIXELFORMAT_UNKNOWN");
    // SDL_RendererInfo holds 16 texture formats, so indexes 16, -1 and 1e10 lie outside it; each
    // returns 0 instead of raising an error.
    EXPECT_EQ(run("local i = zari_cpp.RendererInfo(nil, 0) "
                  "return i:get_texture_format(16), i:get_texture_format(-1), i:get_texture_format(1e10)"),
              "0 0 0");
}

TEST_F(UiLibraries, DebugIsTheOneFrameStatisticsObject) {
    tw::FrameStatistics& statistics = tw::frame_statistics();
    const bool shown = statistics.shown();
    EXPECT_EQ(run("zari.debug:info_toggle() zari.debug:set_lua_info_string('level 1') return zari.debug == zari.debug"), "true");
    EXPECT_NE(statistics.shown(), shown);
    EXPECT_EQ(statistics.overlay_lines()[4], "level 1");
    // Passing nil clears the line, and a second toggle restores the shown flag, because
    // frame_statistics() is shared state that later tests read.
    EXPECT_EQ(run("zari.debug:set_lua_info_string(nil) zari.debug:info_toggle()"), "");
    EXPECT_EQ(statistics.shown(), shown);
    EXPECT_EQ(statistics.overlay_lines()[4], "");
    // With no constructor, a script cannot create a second statistics object.
    EXPECT_EQ(run("zari_cpp.Debug()"), "error: test:1: class 'Debug' has no constructor");
}

TEST_F(UiLibraries, NewRecordsStartAtZero) {
    EXPECT_EQ(run("local r, c = zari_cpp.SDL_Rect(), zari_cpp.SDL_Color() return r.x, r.y, r.w, r.h, c.r, c.g, c.b, c.a"),
              "0 0 0 0 0 0 0 0");
}

// Wherever a full colour is taken, every form of it draws the same colour.
TEST_F(UiLibraries, FullColoursTakeAnSdlColorOrAPlainTable) {
    ASSERT_TRUE(screen.ok());
    bind::push_ref<MyGraphics>(L, &screen.graphics());
    lua_setglobal(L, "g");
    const char* forms[] = {"zari.colour.RED.sdl", "zari.colour.RED", "{205, 0, 0}", "{205, 0, 0, 255}",
                           "{r = 205, g = 0, b = 0}", "zari_cpp.get_rgb_from_simple_colour(2)"};
    // In pixel coordinates over the whole 64 by 64 screen, FillRect's arguments are pixels, so
    // each form fills its own strip 4 pixels wide.
    ASSERT_EQ(run("v = zari_cpp.Viewport() v:SetRect(0, 0, 64, 64) v:SetPixelCoords() g:set_viewport(v)"), "");
    int x = 0;
    for (const char* form : forms) {
        ASSERT_EQ(run("g:FillRect(" + std::string(form) + ", " + std::to_string(x) + ", 0, " + std::to_string(x + 4) +
                      ", 4)"),
                  "")
            << form;
        // Pixel x + 1 lies inside the strip just filled; for the six forms the strips begin at x =
        // 0, 4, 8, 12, 16 and 20.
        EXPECT_EQ(screen.pixel(x + 1, 1), test_support::rgb(205, 0, 0)) << form;
        x += 4;
    }
    EXPECT_EQ(run("local c = zari.colour.BLUE return c.packed == zari_cpp.pack_colour(c), c.sdl.b, "
                  "zari.colour.hot_pink_means_transparent.packed"),
              "true 205 4294705390");  // 0xFFFC00EE: r 238 in the low byte
    // The colour setters accept the same forms, including a table that sets alpha.
    EXPECT_EQ(run("g:set_bg_fullcolour({0, 0, 255, 128}) g:set_fg_fullcolour(zari.colour.GREEN)"), "");

    // Table forms are checked field by field, and the message names the field: missing (nil),
    // outside 0 to 255 (256, -1) or not whole (3.5); a record's fields cannot be assigned.
    const std::pair<const char*, const char*> misuse[] = {
        {"g:set_fg_fullcolour('red')", "bad argument #1 to 'set_fg_fullcolour' (SDL_Color or {r, g, b [, a]} expected, got string)"},
        {"g:set_bg_fullcolour({1, 2})", "bad argument #1 to 'set_bg_fullcolour' (b: number from 0 to 255 expected, got nil)"},
        {"g:DrawRect({r = 1, g = 2, b = 3, a = 256}, 0, 0, 1, 1)", "bad argument #1 to 'DrawRect' (a: number from 0 to 255 expected, got 256)"},
        {"g:DrawAbsoluteRect({1, 2, 3.5}, 0, 0, 1, 1)", "bad argument #1 to 'DrawAbsoluteRect' (b: number from 0 to 255 expected, got 3.5)"},
        {"g:DrawLine(nil, 0, 0, 1, 1)", "bad argument #1 to 'DrawLine' (nil passed to reference)"},
        {"g:DrawPoint(zari_cpp.Viewport(), 0, 0)", "bad argument #1 to 'DrawPoint' (SDL_Color or {r, g, b [, a]} expected, got Viewport)"},
        {"g:FillRect(true, 0, 0, 1, 1)", "bad argument #1 to 'FillRect' (SDL_Color or {r, g, b [, a]} expected, got boolean)"},
        {"zari_cpp.PresentationMaze(4, 4):set_maze_colours(0, 0, 1, {-1, 0, 0})", "bad argument #4 to 'set_maze_colours' (r: number from 0 to 255 expected, got -1)"},
        {"zari_cpp.PresentationMaze(4, 4):set_default_maze_colours(1, 'black')", "bad argument #2 to 'set_default_maze_colours' (SDL_Color or {r, g, b [, a]} expected, got string)"},
        {"zari.colour.RED.sdl.r = 0", "cannot be const"},
    };
    // run prefixes "error: ", and the chunk name "=test" supplies "test:1: ".
    for (const auto& [code, message] : misuse) {
        EXPECT_EQ(run(code), std::string("error: test:1: ") + message) << code;
    }
}

TEST_F(UiLibraries, WrappedTextAndTextWidthFromScripts) {
    ASSERT_TRUE(screen.ok());
    screen.load_test_glyphs(0);
    bind::push_ref<MyGraphics>(L, &screen.graphics());
    lua_setglobal(L, "g");
    EXPECT_EQ(run("g:go_to(1, 2) return zari_cpp.print_wrapped(g, 'ab cd', 2, 'right'), g:get_line(), g:get_column()"),
              "2 3 2");
    // nil text prints nothing and yields 0; the four bytes passed to text_width measure 3, so the
    // width is not a byte count.
    EXPECT_EQ(run("return zari_cpp.print_wrapped(g, nil, 3, 'center'), zari_cpp.text_width('h\\195\\169!')"), "0 3");
    const std::pair<const char*, const char*> misuse[] = {
        {"zari_cpp.print_wrapped(g, 'x', 0)", "bad argument #3 to 'print_wrapped' (width: number of cells from 1 expected, got 0)"},
        {"zari_cpp.print_wrapped(g, 'x', 3, 'middle')", "bad argument #4 to 'print_wrapped' (invalid option 'middle')"},
        {"zari_cpp.print_wrapped(g, {}, 3)", "bad argument #2 to 'print_wrapped' (string expected, got table)"},
        {"zari_cpp.print_wrapped(nil, 'x', 3)", "bad argument #1 to 'print_wrapped' (nil passed to reference)"},
        {"zari_cpp.text_width(nil)", "bad argument #1 to 'text_width' (string expected, got nil)"},
    };
    for (const auto& [code, message] : misuse) {
        EXPECT_EQ(run(code), std::string("error: test:1: ") + message) << code;
    }
}

// SDL's virtual joystick, attached for one test.
class Joysticks : public UiLibraries {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");  // no window of the test has the focus
        // Both subsystems are brought up for each test and shut down in TearDown, so every test
        // starts with no devices attached.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        // j, c and same are the globals the tests below set.
        run("j, c, same = nil, nil, nil collectgarbage() collectgarbage()");  // handles close before SDL quits
        // device stays -1 unless attach succeeded, so only an attached device is detached.
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    }
    void attach() {
        // Two axes, three buttons and one hat, which are the counts the script reads back as "2 3
        // 1" with no balls.
        device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 3, 1);
        ASSERT_GE(device, 0) << SDL_GetError();
    }
    int device = -1;
};

TEST_F(Joysticks, NoneAttached) {
    // With nothing attached, the opens and lookups give nil, and queries on a nil handle give 0 or
    // false instead of an error.
    EXPECT_EQ(run("return zari_cpp.SDL_NumJoysticks(), zari_cpp.SDL_JoystickOpen(0), zari_cpp.SDL_JoystickNameForIndex(0), "
                  "zari_cpp.SDL_JoystickFromInstanceID(0), zari_cpp.SDL_IsGameController(0), zari_cpp.SDL_GameControllerOpen(0), "
                  "zari_cpp.SDL_JoystickGetAxis(nil, 0), zari_cpp.SDL_JoystickGetAttached(nil)"),
              "0 nil nil nil false nil 0 false");
}

TEST_F(Joysticks, VirtualJoystickFromScripts) {
    attach();
    // The test opens its own handle to set the virtual state; the script's SDL_JoystickUpdate
    // makes that state readable through j.
    SDL_Joystick* mine = SDL_JoystickOpen(device);
    ASSERT_NE(mine, nullptr);
    SDL_JoystickSetVirtualAxis(mine, 1, -32768);
    SDL_JoystickSetVirtualButton(mine, 2, SDL_PRESSED);
    SDL_JoystickSetVirtualHat(mine, 0, SDL_HAT_LEFTUP);
    // Out-of-range axis and button indexes read 0, and SDL_JoystickGetBall with a bad index gives
    // -1 followed by two zero motions.
    EXPECT_EQ(run("j = zari_cpp.SDL_JoystickOpen(0) zari_cpp.SDL_JoystickUpdate() "
                  "return zari_cpp.SDL_NumJoysticks(), zari_cpp.SDL_JoystickNumAxes(j), zari_cpp.SDL_JoystickNumButtons(j), "
                  "zari_cpp.SDL_JoystickNumHats(j), zari_cpp.SDL_JoystickNumBalls(j), zari_cpp.SDL_JoystickGetAxis(j, 1), "
                  "zari_cpp.SDL_JoystickGetButton(j, 2), zari_cpp.SDL_JoystickGetHat(j, 0), zari_cpp.SDL_JoystickGetAttached(j), "
                  "zari_cpp.SDL_JoystickGetAxis(j, -1), zari_cpp.SDL_JoystickGetButton(j, -5), zari_cpp.SDL_JoystickGetBall(j, -1)"),
              "1 2 3 1 0 -32768 1 " + std::to_string(SDL_HAT_LEFTUP) + " true 0 0 -1 0 0");
    // Looking up by instance id returns a handle equal to j; the GUID string is 32 characters long
    // and converts back to the same GUID.
    EXPECT_EQ(run("local id = zari_cpp.SDL_JoystickInstanceID(j) same = zari_cpp.SDL_JoystickFromInstanceID(id) "
                  "return same == j, zari_cpp.SDL_JoystickName(j) == zari_cpp.SDL_JoystickNameForIndex(0), "
                  "#zari_cpp.SDL_JoystickGetGUID(j), zari_cpp.SDL_JoystickGetGUID(j) == zari_cpp.SDL_JoystickGetDeviceGUID(0), "
                  "zari_cpp.SDL_JoystickGetGUIDFromString(zari_cpp.SDL_JoystickGetGUID(j)) == zari_cpp.SDL_JoystickGetGUID(j)"),
              "true true 32 true true");
    // Closing a handle leaves the other open; a closed handle is an error to use, not freed memory.
    EXPECT_EQ(run("zari_cpp.SDL_JoystickClose(j) return zari_cpp.SDL_JoystickGetAttached(same)"), "true");
    // A closed handle raises a destroyed-object error instead of reaching SDL.
    EXPECT_EQ(run("return zari_cpp.SDL_JoystickNumAxes(j)"),
              "error: test:1: bad argument #1 to 'SDL_JoystickNumAxes' (SDL_Joystick expected, got a destroyed object)");
    SDL_JoystickClose(mine);
}

TEST_F(Joysticks, VirtualGameControllerFromScripts) {
    attach();
    // The device was attached as a game-controller type, so it is reported as a controller.
    ASSERT_EQ(run("return zari_cpp.SDL_IsGameController(0)"), "true");
    // Axis and button names convert both ways: 'lefty' is 1 and 'start' is 6; button 99 has no
    // name and gives nil.
    EXPECT_EQ(run("c = zari_cpp.SDL_GameControllerOpen(0) "
                  "return zari_cpp.SDL_GameControllerGetAttached(c), zari_cpp.SDL_GameControllerName(c) ~= nil, "
                  "zari_cpp.SDL_GameControllerMapping(c) ~= nil, zari_cpp.SDL_GameControllerGetAxis(c, 0), "
                  "zari_cpp.SDL_GameControllerGetButton(c, 0), zari_cpp.SDL_GameControllerGetAxisFromString('lefty'), "
                  "zari_cpp.SDL_GameControllerGetButtonFromString('start'), zari_cpp.SDL_GameControllerGetStringForAxis(1), "
                  "zari_cpp.SDL_GameControllerGetStringForButton(6), zari_cpp.SDL_GameControllerGetStringForButton(99)"),
              "true true true 0 0 1 6 lefty start nil");
    // Closing the controller leaves the joystick obtained from it attached, and its instance id no
    // longer finds a controller.
    EXPECT_EQ(run("local j = zari_cpp.SDL_GameControllerGetJoystick(c) local id = zari_cpp.SDL_JoystickInstanceID(j) "
                  "zari_cpp.SDL_GameControllerClose(c) "
                  "return zari_cpp.SDL_JoystickGetAttached(j), zari_cpp.SDL_GameControllerFromInstanceID(id), "
                  "zari_cpp.SDL_GameControllerGetBindForAxis(nil, 0)"),
              "true nil 0");
    EXPECT_EQ(run("return zari_cpp.SDL_GameControllerGetAxis(c, 0)"),
              "error: test:1: bad argument #1 to 'SDL_GameControllerGetAxis' (SDL_GameController expected, got a destroyed object)");
    // Text that is not a mapping adds 0 mappings.
    EXPECT_EQ(run("return zari_cpp.SDL_GameControllerAddMappingsFromRW('not a mapping'), "
                  "zari_cpp.SDL_GameControllerMappingForGUID('00000000000000000000000000000000')"),
              "0 nil");
}

}  // namespace
