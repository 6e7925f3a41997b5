// MainThreadLibrariesTest.cpp: what the main state gets after boot: joystick events decoded by
// scripts in unknown_event, SDL's error functions, the console and event names; other states lack them.
#include "unit/support/InProcessGame.h"
#include "unit/support/PushEvents.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

namespace {

using test_support::InProcessGame;

// Runs a chunk in the state and returns its one result as a string.
std::string evaluate(lua_State* L, const char* chunk) {
    // luaL_dostring leaves the error value on the stack; popping it after copying keeps the stack
    // balanced across repeated evaluations.
    if (luaL_dostring(L, chunk) != LUA_OK) {
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return "error: " + error;
    }
    // The chunks used here all return one string, which is copied and then popped.
    std::string result = lua_tostring(L, -1);
    lua_pop(L, 1);
    return result;
}

// Queues one event of each of five joystick kinds, then a quit that ends the game loop. Every
// union member is reset with = {} before it is filled, so no field from the previous event, which
// shares the same SDL_Event, carries into the next.
void push_joystick_events() {
    SDL_Event e{};
    e.jaxis = {};
    e.jaxis.type = SDL_JOYAXISMOTION;
    e.jaxis.which = 3;
    e.jaxis.axis = 2;
    e.jaxis.value = -12345;
    SDL_PushEvent(&e);

    e.jball = {};
    e.jball.type = SDL_JOYBALLMOTION;
    e.jball.which = 1;
    e.jball.ball = 1;
    e.jball.xrel = -5;
    e.jball.yrel = 7;
    SDL_PushEvent(&e);

    e.jhat = {};
    e.jhat.type = SDL_JOYHATMOTION;
    e.jhat.which = 2;
    e.jhat.value = SDL_HAT_LEFTUP;
    SDL_PushEvent(&e);

    e.jbutton = {};
    e.jbutton.type = SDL_JOYBUTTONDOWN;
    e.jbutton.which = 3;
    e.jbutton.button = 4;
    e.jbutton.state = SDL_PRESSED;
    SDL_PushEvent(&e);

    e.jdevice = {};
    e.jdevice.type = SDL_JOYDEVICEREMOVED;
    // A negative id checks that which reaches the script as a signed value; the script records -7.
    e.jdevice.which = -7;
    SDL_PushEvent(&e);

    test_support::push_quit();
}

// For the axis event the script shows that e.jaxis hands back a copy: changing v leaves
// e.jaxis.value at -12345 until v is assigned back. It also keeps the event in a global so update
// can read it after unknown_event has returned. Audio device events are skipped because SDL may
// report one at any point, which would make the log order unpredictable.
const char* joystick_main = R"(
log = {}
local function record(...)
    local words = {}
    for i = 1, select('#', ...) do words[i] = tostring((select(i, ...))) end
    log[#log + 1] = table.concat(words, " ")
end
local T = zari.SDL_EventType
function zari.unknown_event(kind, e)
    if kind == T.SDL_JOYAXISMOTION then
        local v = e.jaxis
        record("axis", kind, e.type, v.type, v.which, v.axis, v.value, type(v.timestamp))
        v.value = 100
        record("changed copy", v.value, e.jaxis.value)
        e.jaxis = v
        record("assigned back", e.jaxis.value)
        kept = e
    elseif kind == T.SDL_JOYBALLMOTION then
        local v = e.jball
        record("ball", v.which, v.ball, v.xrel, v.yrel)
    elseif kind == T.SDL_JOYHATMOTION then
        local v = e.jhat
        record("hat", v.which, v.hat, v.value)
    elseif kind == T.SDL_JOYBUTTONDOWN then
        local v = e.jbutton
        record("button", v.which, v.button, v.state)
    elseif kind == T.SDL_JOYDEVICEREMOVED then
        record("device", e.jdevice.type, e.jdevice.which)
    elseif kind == T.SDL_AUDIODEVICEADDED then
        -- the application's audio device, reported whenever SDL gets to it
    else
        record("other", kind)
    end
end
function zari.update() record("kept after the call", kept.type, kept.jaxis.value) end
)";

TEST(MainThreadLibraries, JoystickEventsReachUnknownEventWithReadableFields) {
    InProcessGame game(joystick_main);
    push_joystick_events();
    // The events are pushed before the application is built and run, so they are already queued
    // when the loop starts; the trailing quit makes run return.
    GameApplication app{engine_script_setup()};
    ASSERT_EQ(game.run(app), 0);

    // In "hat 2 0 9" the hat index is 0 because that field stayed zeroed, and 9 is SDL_HAT_LEFTUP,
    // SDL_HAT_LEFT (8) | SDL_HAT_UP (1). In "button 3 4 1" the 1 is SDL_PRESSED.
    std::vector<std::string> expected = {
        "axis 1536 1536 1536 3 2 -12345 number",
        "changed copy 100 -12345",  // a view is a copy
        "assigned back 100",
        "ball 1 1 -5 7",
        "hat 2 0 9",
        "button 3 4 1",
        "device 1542 -7",
        "kept after the call 1536 100",  // the script's event outlives the call
    };
    EXPECT_EQ(test_support::global_strings(app.lua_main().get_lua_state(), "log"), expected);
}

constexpr const char* main_thread_names = R"(
    local cpp = zari_cpp or {}
    local names = {
        type(cpp.SDL_ClearError), type(cpp.SDL_SetError),  -- SDL_GetError is a basic library's
        type(cpp.LuaCommandLineInterpreter), type(cpp.SDL_Event), type(cpp.SDL_JoyAxisEvent),
        type(cpp.SDL_DropEvent), type(zari.lua_main), type(zari.SDL_EventType),
    }
    return table.concat(names, " ")
)";

TEST(MainThreadLibraries, OnlyTheMainStateGetsThem) {
    // get_CLI is called from update, so the command-line interpreter is created on the main state
    // during the run.
    InProcessGame game("function zari.update() zari.lua_main:get_CLI() end");  // ends on the pushed quit
    test_support::push_quit();
    GameApplication app{engine_script_setup()};
    ASSERT_EQ(game.run(app), 0);
    lua_State* main_state = app.lua_main().get_lua_state();

    // zari.lua_main is the one userdata; every other name is a function or a table.
    EXPECT_EQ(evaluate(main_state, main_thread_names),
              "function function table table table table userdata table");
    // Counting with pairs checks that no extra names were added to the event-type table. The same
    // table also carries the controller button values, INVALID being -1.
    EXPECT_EQ(evaluate(main_state, R"(
        local t, count = zari.SDL_EventType, 0
        for _ in pairs(t) do count = count + 1 end
        return table.concat({count, t.SDL_CONTROLLER_BUTTON_INVALID, t.SDL_CONTROLLER_BUTTON_START,
                             t.SDL_CONTROLLER_BUTTON_MAX, t.SDL_JOYAXISMOTION, t.SDL_USEREVENT, t.SDL_LASTEVENT}, " ")
    )"),
              "66 -1 6 15 1536 32768 65535");
    EXPECT_EQ(evaluate(main_state, "return tostring(zari.lua_main:get_CLI() ~= nil)"), "true");

    // The text is taken as it stands, never as a format.
    EXPECT_EQ(evaluate(main_state, R"(
        local result = zari_cpp.SDL_SetError("100% %s %n")
        local text = zari_cpp.SDL_GetError()
        zari_cpp.SDL_ClearError()
        return result .. "|" .. text .. "|" .. zari_cpp.SDL_GetError()
    )"),
              "-1|100% %s %n|");

    // The chunk indexes zari directly, so the thread state must still have a zari table; only a
    // missing zari_cpp is covered by the "or {}".
    LuaMain thread_state;  // as a script prepares one for a Lua thread
    app.setup_tw_lua_state(&thread_state);
    EXPECT_EQ(evaluate(thread_state.get_lua_state(), main_thread_names), "nil nil nil nil nil nil nil nil");
}

}  // namespace
