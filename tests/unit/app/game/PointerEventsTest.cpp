// PointerEventsTest.cpp: mouse and gesture events pushed into SDL's queue reach the zari functions of
// pointer input through the frame loop: positions converted to drawable pixels (gesture positions not),
// buttons as the drag rules say, nothing after a gesture began.
#include "app/game/GameApplication.h"
#include "app/game/GameWindow.h"
#include "unit/support/InProcessGame.h"
#include "unit/support/PushEvents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <lua.hpp>

namespace {

using testing::ElementsAre;
using test_support::push_button;
using test_support::push_gesture;
using test_support::push_motion;
using test_support::push_quit;

const char* recording_main = R"(
log = {}
local function record(...)
    local parts = {}
    for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
    log[#log + 1] = table.concat(parts, " ")
end
for _, name in ipairs({"mousepressed", "mousereleased", "mouse_down_moved", "gesture_rotate", "gesture_pinch",
                       "gesture_fingers"}) do
    zari[name] = function(...) record(name, ...) return "ignored" end
end
)";

// The window is half the drawable size, as on a high-density screen.
class PointerEvents : public testing::Test {
protected:
    void SetUp() override {
        saved_ = tw::screen();
        tw::screen().window_width = 100;
        tw::screen().window_height = 50;
        tw::screen().drawable_width = 200;
        tw::screen().drawable_height = 100;
    }
    void TearDown() override { tw::screen() = saved_; }

    tw::ScreenValues saved_;
};

TEST_F(PointerEvents, MouseAndGestureEventsReachTheirScriptFunctions) {
    test_support::InProcessGame game(recording_main);
    push_button(SDL_MOUSEBUTTONDOWN, 10, 5, SDL_BUTTON_LEFT);
    push_button(SDL_MOUSEBUTTONUP, 10, 5, SDL_BUTTON_RIGHT);
    push_button(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_MIDDLE);
    push_motion(3, 4, SDL_BUTTON_LMASK | SDL_BUTTON_RMASK);
    push_motion(3, 4, SDL_BUTTON_RMASK);
    push_motion(3, 4, SDL_BUTTON_MMASK);  // plain motion: no script call
    push_motion(3, 4, 0);
    push_gesture(2, 0.5f, 0.03f, 0.25f, 0.75f);
    push_button(SDL_MOUSEBUTTONDOWN, 10, 5, SDL_BUTTON_LEFT);  // during the gesture: dropped
    push_quit();

    GameApplication app{engine_script_setup()};
    EXPECT_EQ(game.run(app), 0);
    EXPECT_THAT(test_support::global_strings(app.lua_main().get_lua_state(), "log"),
                ElementsAre("mousepressed 20 10 false false", "mousereleased 20 10 false true",
                            "mousepressed 2 2 false false", "mouse_down_moved 6 8 false false",
                            "mouse_down_moved 6 8 false true", "gesture_rotate clockwise 0.25 0.75",
                            "gesture_rotate clockwise 0.25 0.75", "gesture_pinch out 0.25 0.75",
                            "gesture_fingers 2 0.25 0.75"));
    EXPECT_EQ(lua_gettop(app.lua_main().get_lua_state()), 0);
}

// A missing function pushes nothing, so nothing is popped for it.
TEST_F(PointerEvents, MissingMouseFunctionsLeaveTheStackAlone) {
    test_support::InProcessGame game("");
    for (int i = 0; i < 50; ++i) {
        push_button(SDL_MOUSEBUTTONDOWN, i, i, SDL_BUTTON_LEFT);
        push_button(SDL_MOUSEBUTTONUP, i, i, SDL_BUTTON_LEFT);
        push_motion(i, i, SDL_BUTTON_LMASK);
    }
    push_quit();
    GameApplication app{engine_script_setup()};
    EXPECT_EQ(game.run(app), 0);
    EXPECT_EQ(lua_gettop(app.lua_main().get_lua_state()), 0);
}

}  // namespace
