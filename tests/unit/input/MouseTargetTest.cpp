// MouseTargetTest.cpp: the hit tests of the three shapes as tables of points, and targets made by
// scripts: the callback and its arguments, drag filters, registry and collection, the failures.
#include "app/game/GameApplication.h"
#include "app/host/LuaMain.h"
#include "binding/RunChunk.h"
#include "input/InputRouter.h"
#include "input/MouseTarget.h"
#include "script_api/ScriptApi.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <unistd.h>

#include <cstring>
#include <string>

namespace {

struct Point {
    double x, y;
    bool inside;
};

// Checks every point in turn rather than stopping at the first miss; the shape name and
// coordinates go into each failure message so the failing row of the table can be found.
void expect_hits(const MouseTargetBaseType& target, std::initializer_list<Point> points, const char* shape) {
    for (const Point& p : points) {
        EXPECT_EQ(target.contains(p.x, p.y), p.inside) << shape << " at (" << p.x << ", " << p.y << ")";
    }
}

TEST(MouseTargetShapes, ContainTheirPointsAsTheEdgeRulesSay) {
    // Edges count as inside: the corners (0, 5) and (10, 20) and the edge point (10, 5) hit, while
    // points only 0.001 past any edge, such as 10.001 or 4.999, miss.
    MouseTargetRectangle rectangle(nullptr, 10, 20, 0, 5, {}, {}, {});  // normalised to (0, 5)-(10, 20)
    expect_hits(rectangle,
                {{0, 5, true}, {10, 20, true}, {10, 5, true}, {5, 12, true}, {10.001, 20, false}, {-0.001, 5, false},
                 {5, 4.999, false}, {5, 20.001, false}},
                "rectangle");

    // The boundary counts: (3, 4) is at distance exactly 5 since 9 + 16 = 25, while (3.01, 4)
    // gives 25.0601 > 25 and misses.
    MouseTargetCircle circle(nullptr, 0, 0, 5, {}, {}, {});
    expect_hits(circle, {{3, 4, true}, {0, -5, true}, {0, 0, true}, {3.01, 4, false}, {-5, 0.01, false}}, "circle");
    // define moves and resizes the circle, so the old point (3, 4) now misses and (101, 100), one
    // unit from the new centre, hits.
    circle.define(100, 100, 1);
    expect_hits(circle, {{3, 4, false}, {101, 100, true}}, "moved circle");

    // Until define is called the triangle contains every probed point, even (-1e9, 7).
    MouseTargetTriangle triangle(nullptr, {}, {}, {});
    expect_hits(triangle, {{0, 0, true}, {-1e9, 7, true}, {123.5, -4, true}}, "undefined triangle");
    // A right triangle with legs of 10 on the axes: points on the two legs, (0, 0) included, hit,
    // while the far corners (10, 0) and (0, 10) and the hypotenuse point (5, 5) miss.
    triangle.define(0, 0, 10, 0, 0, 10);
    expect_hits(triangle,
                {{0, 0, true}, {5, 0, true}, {0, 5, true}, {2, 2, true}, {5, 5, false}, {10, 0, false},
                 {0, 10, false}, {-0.001, 1, false}, {1, -0.001, false}, {6, 6, false}},
                "triangle");
    // Collinear corners give a triangle of zero area that contains nothing, not even its own
    // corners.
    triangle.define(0, 0, 1, 1, 2, 2);
    expect_hits(triangle, {{0, 0, false}, {1, 1, false}, {0.5, 0.5, false}, {1, 0, false}, {-3, 5, false}},
                "collinear triangle");
}

// A state with the UI libraries and the application as zari.app; chunks run under the name "test".
class ScriptTargets : public testing::Test {
protected:
    // The bindings are set up after the standard libraries; the chunk then names C and defines
    // record, which counts its arguments with select('#', ...) so trailing nils still appear,
    // turns each to a string and stores them as one space-separated line in log.
    void SetUp() override {
        luaL_openlibs(L);
        set_up_basic_tw_libraries(&host);
        set_up_ui_tw_libraries(&host, &app);
        run("C = zari_cpp log = {} "
            "function record(...) local p = {} for i = 1, select('#', ...) do p[i] = tostring((select(i, ...))) end "
            "log[#log + 1] = table.concat(p, ' ') end");
    }
    // Stops the test at once, with the failing chunk in the message, when run_chunk returns any
    // error text.
    void run(const std::string& chunk) { ASSERT_EQ(test_support::run_chunk(L, chunk), "") << chunk; }
    // Expects failure instead: the chunk is named "=test" so messages begin "test:", and the stack
    // is cleared so each call starts empty.
    std::string error_of(const std::string& chunk) {
        luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test");
        std::string message = lua_pcall(L, 0, 0, 0) == LUA_OK ? "(no error)" : lua_tostring(L, -1);
        lua_settop(L, 0);
        return message;
    }
    // Reads log[1], log[2] and on up to the first nil, pops that nil and the table, then empties
    // log so each check sees only the lines of its own event.
    std::string take_log() {
        std::string text;
        lua_getglobal(L, "log");
        for (int i = 1; lua_rawgeti(L, -1, i), !lua_isnil(L, -1); ++i) {
            text += std::string(lua_tostring(L, -1)) + "\n";
            lua_pop(L, 1);
        }
        lua_pop(L, 2);
        run("log = {}");
        return text;
    }
    tw::InputRouter& router() { return app.input_router(); }

    // Members initialise in declaration order: app is built first, and L is read from host only
    // after host is constructed.
    GameApplication app{engine_script_setup()};
    LuaMain host;
    lua_State* L = host.get_lua_state();
};

// plain passes "first" and "last" to its callback, so its lines read "first x y down moved last";
// the circle gives one value, so the callback's last argument is logged as nil.
TEST_F(ScriptTargets, CallbacksGetTheirValuesAndEventsPassTheDragFilters) {
    run(R"(
        plain = C.MouseTargetRectangle(zari.app, 0, 0, 10, 10, record, "first", "last")
        zari.app:add_mouse_target(plain)
        drags = C.MouseTargetCircle(zari.app, 100, 100, 5, record, "circle")
        drags:care_about_drag_button_down()
        zari.app:add_mouse_target(drags)
    )");
    struct Case {
        int x, y;
        bool down, moved;
        const char* expected;
    };
    // Drags inside the rectangle log nothing; in the circle only the drag with the button down
    // logs, since that is the only drag kind it asked for; a click at (50, 50) touches no target.
    const Case cases[] = {
        {5, 5, true, false, "first 5 5 true false last\n"},
        {5, 5, false, false, "first 5 5 false false last\n"},
        {5, 5, true, true, ""},  // a drag the target does not care about: swallowed unseen
        {5, 5, false, true, ""},
        {100, 104, true, true, "circle 100 104 true true nil\n"},
        {100, 104, false, true, ""},
        {50, 50, true, false, ""},  // no target there
    };
    for (const Case& c : cases) {
        router().run_mouse_target(c.x, c.y, c.down, c.moved);
        EXPECT_EQ(take_log(), c.expected) << c.x << "," << c.y << " " << c.down << c.moved;
    }
    // Once plain also cares about drags with the button up, a plain mouse move at (1, 2) reaches
    // it as down false, moved true.
    run("plain:care_about_drag_button_up()");
    router().mouse_moved(1, 2);
    EXPECT_EQ(take_log(), "first 1 2 false true last\n");
}

// get_shape gives the name then the coordinates; the rectangle made with 10, 20, 0, 5 reports its
// corners in order, and the triangle reports zeros until define.
TEST_F(ScriptTargets, GetShapeReportsTheNameAndTheCoordinatesAsDefined) {
    run(R"(
        local rect = C.MouseTargetRectangle(zari.app, 10, 20, 0, 5, print)
        record(rect:get_shape())
        local circle = C.MouseTargetCircle(zari.app, 0, 0, 5, print)
        circle:define(1, 2, 7)
        record(circle:get_shape())
        local tri = C.MouseTargetTriangle(zari.app, print, 1, 2)
        record(tri:get_shape())
        tri:define(0, 0, 10, 0, 0, 10)
        record(tri:get_shape())
    )");
    EXPECT_EQ(take_log(),
              "Rectangle 0 5 10 20\n"
              "Circle 1 2 7\n"
              "Triangle 0 0 0 0 0 0\n"
              "Triangle 0 0 10 0 0 10\n");
}

// keep holds the target after the chunk's local goes; the return value says whether a target took
// the event: (0.5, 0.25) is inside and gives true, (5, 5) on the hypotenuse gives false.
TEST_F(ScriptTargets, RunMouseTargetFromAScriptUsesItsCoordinatesAsGiven) {
    run(R"(
        local t = C.MouseTargetTriangle(zari.app, record, "tri")
        t:define(0, 0, 10, 0, 0, 10)
        zari.app:add_mouse_target(t)
        keep = t
        results = tostring(zari.app:run_mouse_target(0.5, 0.25, true, false)) .. " " ..
                  tostring(zari.app:run_mouse_target(5, 5, true, false))
        -- from inside a coroutine the callback still runs, on the main thread
        coroutine.wrap(function() zari.app:run_mouse_target(1, 2, false, false) end)()
    )");
    // results are recorded after both callback lines, so they come last in the log.
    run("record(results)");
    EXPECT_EQ(take_log(), "tri 0.5 0.25 true false nil\ntri 1 2 false false nil\ntrue false\n");
}

// front is added twice, so the count is 3, yet one press logs only one front line; after its only
// reference, a chunk local, is collected both of its entries leave the router and back takes the
// press.
TEST_F(ScriptTargets, ACollectedTargetLeavesTheRegistryAndLaterEventsPassToTheNext) {
    run(R"(
        back = C.MouseTargetRectangle(zari.app, 0, 0, 100, 100, record, "back")
        zari.app:add_mouse_target(back)
        local front = C.MouseTargetRectangle(zari.app, 0, 0, 100, 100, record, "front")
        zari.app:add_mouse_target(front)
        zari.app:add_mouse_target(front)
    )");
    EXPECT_EQ(router().mouse_target_count(), 3u);
    router().mouse_pressed(1, 1, 1);
    EXPECT_EQ(take_log(), "front 1 1 true false nil\n");
    run("collectgarbage() collectgarbage()");
    EXPECT_EQ(router().mouse_target_count(), 1u);
    router().mouse_pressed(1, 1, 1);
    EXPECT_EQ(take_log(), "back 1 1 true false nil\n");
}

// Run under the sanitizers: the running target, and another one, are collected inside the callback.
TEST_F(ScriptTargets, TargetsCollectedInsideTheirOwnCallbackAreNotTouchedAgain) {
    // a is added before b; the press at (5, 5) runs only b, whose callback drops both globals and
    // collects them, leaving c as the one target.
    run(R"(
        local function drop_all(v) record("dropping " .. v) a, b = nil, nil collectgarbage() collectgarbage() end
        a = C.MouseTargetRectangle(zari.app, 0, 0, 10, 10, drop_all, "a")
        b = C.MouseTargetRectangle(zari.app, 0, 0, 10, 10, drop_all, "b")
        zari.app:add_mouse_target(a)
        zari.app:add_mouse_target(b)
        -- made inside a coroutine that is gone before the target runs
        local co = coroutine.wrap(function()
            c = C.MouseTargetCircle(zari.app, 50, 50, 1, function(v) record("coroutine " .. v) end, "c")
            zari.app:add_mouse_target(c)
        end)
        co()
        co = nil
    )");
    // Collects before any event, so the finished coroutine that made c is gone when c's callback
    // runs.
    run("collectgarbage()");
    router().mouse_pressed(5, 5, 1);
    EXPECT_EQ(take_log(), "dropping b\n");
    EXPECT_EQ(router().mouse_target_count(), 1u);
    router().mouse_pressed(50, 50, 1);
    EXPECT_EQ(take_log(), "coroutine c\n");
}

// Wrong arguments raise Lua errors, matched by substring, and none of them registers a target; nil
// targets only print a line and the chunk carries on.
TEST_F(ScriptTargets, MisuseRaisesLuaErrorsAndNullArgumentsWriteLogLines) {
    EXPECT_NE(error_of("C.MouseTargetRectangle(nil, 0, 0, 1, 1, print)").find(
                  "a mouse target needs the application (zari.app), got nil"),
              std::string::npos);
    EXPECT_NE(error_of("C.MouseTargetCircle(zari.app, 'x', 0, 1, print)").find("number expected"), std::string::npos);
    EXPECT_NE(error_of("zari.app:add_mouse_target(42)").find("MouseTargetBaseType expected"), std::string::npos);
    EXPECT_EQ(router().mouse_target_count(), 0u);

    testing::internal::CaptureStdout();
    run("zari.app:add_mouse_target(nil) zari.app:remove_mouse_target(nil)");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "add_mouse_target with NULL target?\nremove_mouse_target with NULL target?\n");
}

using ScriptTargetsDeathTest = ScriptTargets;

// The error message points at the chunk's second line because the raw string opens with a newline.
TEST_F(ScriptTargetsDeathTest, CallbackErrorsEndInTheFatalReport) {
    run(R"(
        failing = C.MouseTargetRectangle(zari.app, 0, 0, 10, 10, function() error("boom") end)
        missing = C.MouseTargetRectangle(zari.app, 20, 20, 30, 30, nil)
        zari.app:add_mouse_target(failing)
        zari.app:add_mouse_target(missing)
    )");
    // Fatal reports go to standard output; the death test reads standard error.
    EXPECT_EXIT((dup2(STDERR_FILENO, STDOUT_FILENO), router().mouse_pressed(5, 5, 1)), testing::ExitedWithCode(43),
                "MouseTargetBaseType::run failed with test:2: boom");
    // The missing target covers 20 to 30, so the release at (25, 25) reaches it and the attempt to
    // call its nil callback is fatal too.
    EXPECT_EXIT((dup2(STDERR_FILENO, STDOUT_FILENO), router().mouse_released(25, 25, 1)),
                testing::ExitedWithCode(43), "MouseTargetBaseType::run failed with attempt to call a nil value");
}

}  // namespace
