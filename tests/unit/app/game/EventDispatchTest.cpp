// EventDispatchTest.cpp: SDL events pushed into the queue reach their zari callbacks in one frame.
#include "app/game/GameApplication.h"
#include "unit/support/InProcessGame.h"
#include "unit/support/PushEvents.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using test_support::push_key;
using test_support::push_quit;

// Every callback appends one space-joined line to log. rep goes through tostring because
// table.concat does not accept booleans. Ending with update and then quit shows that the frame
// finished after the events.
const char* recording_main = R"(
log = {}
local function record(...) log[#log + 1] = table.concat({...}, " ") end
function zari.keypressed(key, scancode, mod, rep) record("keypressed", key, scancode, mod, tostring(rep)) end
function zari.keyreleased(key, scancode, mod) record("keyreleased", key, scancode, mod) end
function zari.textinput(text) record("textinput", text) end
function zari.textediting(text, start, length) record("textediting", text, start, length) end
function zari.windowevent(id, d1, d2) record("windowevent", id, d1, d2) end
-- The application's audio device arrives as SDL_AUDIODEVICEADDED (0x1100) whenever SDL gets to it.
function zari.unknown_event(kind, event) if kind ~= 0x1100 then record("unknown_event", kind) end end
function zari.quit_event() record("quit_event") end
function zari.update(dt) record("update") end
function zari.quit() record("quit") end
)";

TEST(EventDispatch, EveryEventOfTheBatchIsDispatchedAndTheFrameCompletesAfterAQuit) {
    test_support::InProcessGame game(recording_main);
    // The values are SDL's: 'a' is 97, SDL_SCANCODE_A is 4 and KMOD_LSHIFT is 1, which gives
    // "keypressed 97 4 1 true".
    push_key(SDL_KEYDOWN, 'a', SDL_SCANCODE_A, KMOD_LSHIFT, 1);
    // Q with the GUI modifier is logged as quit_event, not as a key press. The same Q with
    // KMOD_LCTRL (64) reaches keypressed like any other key.
    push_key(SDL_KEYDOWN, 'q', SDL_SCANCODE_Q, KMOD_RGUI);  // Command-Q
    push_key(SDL_KEYDOWN, 'q', SDL_SCANCODE_Q, KMOD_LCTRL);
    push_key(SDL_KEYUP, 'a', SDL_SCANCODE_A, 0);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The UTF-8 bytes reach textinput unchanged.
    std::strcpy(text.text.text, "\xC3\xA9");
    SDL_PushEvent(&text);

    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    std::strcpy(edit.edit.text, "ka");
    edit.edit.start = 1;
    edit.edit.length = 2;
    SDL_PushEvent(&edit);

    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    window.window.event = SDL_WINDOWEVENT_RESIZED;
    window.window.data1 = 640;
    // data2 keeps its sign. SDL_WINDOWEVENT_RESIZED is 5 in the logged line.
    window.window.data2 = -480;
    SDL_PushEvent(&window);

    SDL_Event wheel{};
    // The script has no wheel callback, so the event arrives through unknown_event with
    // SDL_MOUSEWHEEL's value, 1027.
    wheel.type = SDL_MOUSEWHEEL;
    SDL_PushEvent(&wheel);

    push_quit();
    // Events queued after a quit are still dispatched in the same frame, and update and quit run
    // only after all of them.
    push_key(SDL_KEYDOWN, 'b', SDL_SCANCODE_B, 0);  // after the quit, still in the batch

    GameApplication app{engine_script_setup()};
    EXPECT_EQ(game.run(app), 0);

    std::vector<std::string> expected = {
        "keypressed 97 4 1 true",
        "quit_event",
        "keypressed 113 20 64 false",
        "keyreleased 97 4 0",
        "textinput \xC3\xA9",
        "textediting ka 1 2",
        "windowevent 5 640 -480",
        "unknown_event 1027",
        "quit_event",
        "keypressed 98 5 0 false",
        "update",
        "quit",
    };
    EXPECT_EQ(test_support::global_strings(app.lua_main().get_lua_state(), "log"), expected);
}

TEST(GameApplication, FpsTestRefusesRatesBelowOne) {
    // Rates below 1 throw invalid_argument. A rate of 50 gives a frame of 1000 / 50 = 20 ms.
    GameApplication app{engine_script_setup()};
    EXPECT_THROW(app.fps_test(0), std::invalid_argument);
    EXPECT_THROW(app.fps_test(-5), std::invalid_argument);
    app.fps_test(50);
    EXPECT_EQ(app.pacer().frame_ms, 20);
}

}  // namespace
