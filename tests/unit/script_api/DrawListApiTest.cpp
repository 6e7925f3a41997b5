// DrawListApiTest.cpp: draw lists and maze cell lists driven by scripts: clicks through the input
// router with the hit test's strict edges, callbacks that change or destroy what is being walked,
// lists and elements dying in either order, handles that keep their owner alive, and misuse errors.
// The hostile cases are meant for the address sanitizer build as much as for the normal one.
#include "binding/RunChunk.h"
#include "input/InputRouter.h"
#include "scene/DrawList.h"
#include "scene/DrawListOwner.h"
#include "scene/MazeDrawList.h"
#include "scene/MazeDrawListAnimatedElement.h"
#include "script_api/DrawListApi.h"
#include "script_api/binding/Binding.h"
#include "unit/scene/RecordingGraphics.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <unistd.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using test_support::RecordingGraphics;

namespace {

// TestScene is built by scripts through a constructor with no arguments, so it reads its router
// from here. The fixture sets it before any script runs and clears it after the Lua state is
// closed; a scene built while it is null gets a list with no router.
tw::InputRouter* scene_router = nullptr;
// Raised and lowered by TestScene itself. HostileScriptsTouchNothingFreed expects zero at the end,
// which shows that garbage collection destroyed every scene a script made.
int live_scenes = 0;

// A stand-in for a maze presentation: it owns a draw list and a cell list, which scripts get as
// handles tied to it.
class TestScene : public DrawListOwner {
public:
    // The list gets this scene as its owner, which is what push_child_ref ties script handles to.
    TestScene() : list(scene_router, this) { ++live_scenes; }
    ~TestScene() override { --live_scenes; }
    TestScene(const TestScene&) = delete;
    TestScene& operator=(const TestScene&) = delete;
    // Zero offsets, so element positions in the scene's list are used unshifted.
    float get_line_offset() override { return 0; }
    float get_column_offset() override { return 0; }

    DrawList list;
    MazeDrawList cell;
};

// Pushes a handle to the scene's list tied to the scene at stack index 1. The "list handle
// outliving its owner" case drops the scene and its first handle and still uses the list through
// another handle.
int scene_list(lua_State* L) {
    tw::push_child_ref(L, &bind::check<TestScene>(L, 1).list, 1);
    return 1;
}

int scene_cell(lua_State* L) {
    tw::push_child_ref(L, &bind::check<TestScene>(L, 1).cell, 1);
    return 1;
}

// Each test gets a fresh router, two draw lists, a recording context and a Lua state, with the
// bindings registered under the global zari_cpp.
class DrawListScripts : public testing::Test {
protected:
    DrawListScripts() {
        // Set before any script can construct a TestScene.
        scene_router = &router;
        luaL_openlibs(L);
        bind::Namespace ns = bind::Namespace::global(L, "zari_cpp");
        register_draw_list_classes(ns);
        // MyGraphics is registered with no members only so that g can be passed to render_simple
        // and draw_cell as a typed argument.
        ns.begin_class<MyGraphics>("MyGraphics")
                .end_class()
            .begin_class<TestScene>("TestScene")
                .constructor<>()
                .function("get_list", &scene_list)
                .function("get_cell", &scene_cell)
                .function("cell_entries", [](TestScene& s) { return static_cast<int>(s.cell.entries().size()); })
                .function("draw_cell", [](TestScene& s, MyGraphics& g) { s.cell.draw_entries(g, 0, 1000, false, 0, 0); })
                .end_class();
        // Scripts reach the fixture's two lists and graphics context by these global names.
        bind::push_ref(L, &list);
        lua_setglobal(L, "list");
        bind::push_ref(L, &other);
        lua_setglobal(L, "other");
        bind::push_ref<MyGraphics>(L, &graphics);
        lua_setglobal(L, "g");
        // Each callback counts its calls under a name; calls is reset between cases so the counts
        // start again from nil.
        run("calls = {}; function count(name) calls[name] = (calls[name] or 0) + 1 end");
    }
    // Closing the state first collects every script-held element and scene while the router, the
    // lists and the graphics still exist, and before scene_router is cleared.
    ~DrawListScripts() override {
        state.reset();
        scene_router = nullptr;
    }

    // Returns an empty string when the chunk runs, otherwise the error message, which begins with
    // "test:1: ".
    std::string run(const std::string& code) { return test_support::run_chunk(L, code); }
    // The value of a Lua expression as tostring writes it.
    std::string eval(const std::string& expression) {
        // Goes through a global because run returns only an error text; a nil expression reads
        // back as "nil".
        run("result__ = tostring(" + expression + ")");
        lua_getglobal(L, "result__");
        std::string text = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "?";
        lua_pop(L, 1);
        return text;
    }
    // Press and release at one point with button 1, as one click.
    void click(int x, int y) {
        router.mouse_pressed(x, y, 1);
        router.mouse_released(x, y, 1);
    }

    tw::InputRouter router;
    DrawList list{&router};
    DrawList other{&router};
    RecordingGraphics graphics;
    // Declared after the members that scripts refer to, so it is destroyed before them even
    // without the reset in the destructor.
    std::unique_ptr<lua_State, decltype(&lua_close)> state{luaL_newstate(), &lua_close};
    lua_State* L = state.get();
};

// Each layout's first and last points lie one pixel apart across an edge. For example, at column 3
// with 32-pixel cells, x 96 and x 128 miss while 97 and 127 hit.
TEST_F(DrawListScripts, HitTestIsStrictOnEveryEdge) {
    struct Point {
        int x, y;
        bool hit;
    };
    struct Layout {
        const char* what;
        const char* element;
        std::vector<Point> points;
    };
    const Layout layouts[] = {
        {"cell size 32, element at line 1, column 3: inside is 96 < x < 128 and 32 < y < 64",
         "e = zari_cpp.DrawListElement(list, 65, 1, 3, 0, 15)",
         {{96, 40, false}, {97, 40, true}, {127, 40, true}, {128, 40, false},
          {100, 32, false}, {100, 33, true}, {100, 63, true}, {100, 64, false}}},
        {"pixel positions, element at y 40, x 100, half of a 32-pixel cell: inside is 100 < x < 116, 40 < y < 56",
         "list:set_draw_location_mode(list.PIXEL_BASED) "
         "e = zari_cpp.DrawListElement(list, 65, 40, 100, 0, 15) e:set_size_ratio(0.5)",
         {{100, 45, false}, {101, 45, true}, {115, 45, true}, {116, 45, false},
          {105, 40, false}, {105, 41, true}, {105, 55, true}, {105, 56, false}}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.what);
        // Hiding the previous layout's element keeps its callback from counting in the next
        // layout. The extra arguments 'x' and 'y' reach the callback, which counts under the key
        // "xy".
        ASSERT_EQ(run(std::string("if e then e:hide() end calls = {} ") + layout.element + R"(
            e:set_click_callback(function(a, b) count(a .. b) return true end, 'x', 'y')
            e:show()
        )"), "");
        // Running total of hits, compared with calls.xy after every click, so one wrong point
        // fails at that point.
        int expected = 0;
        for (const Point& p : layout.points) {
            click(p.x, p.y);
            expected += p.hit ? 1 : 0;
            EXPECT_EQ(eval("calls.xy"), expected == 0 ? "nil" : std::to_string(expected)) << p.x << ", " << p.y;
        }
    }
}

TEST_F(DrawListScripts, ReleaseOutsideThenMotionOverTheElementFiresTheCallback) {
    ASSERT_EQ(run(R"(
        list:set_rect(0, 0, 320, 320)
        e = zari_cpp.DrawListElement(list, 65, 0, 0, 0, 15)
        e:set_click_callback(function() count('e') end)
        e:show()
    )"), "");
    // Press inside the list's 320-pixel rect, then release outside it.
    router.mouse_pressed(16, 16, 1);
    router.mouse_released(400, 16, 1);  // outside the list: the element does not see it
    EXPECT_EQ(eval("calls.e"), "nil");
    // The motion back over the element is what fires the callback, as the next check expects.
    router.mouse_moved(16, 16);
    EXPECT_EQ(eval("calls.e"), "1");
}

// bottom (layer 1) is asked before top (layer 5). With bottom returning nil the event goes on to
// top, which returns true; once bottom returns the truthy 1, top is not called, giving 2 and 1.
TEST_F(DrawListScripts, LowestLayerIsAskedFirstAndATrueResultStopsTheEvent) {
    ASSERT_EQ(run(R"(
        top = zari_cpp.DrawListElement(list, 65, 0, 0, 5, 15)
        bottom = zari_cpp.DrawListElement(list, 66, 0, 0, 1, 15)
        top:set_click_callback(function() count('top') return true end)
        bottom:set_click_callback(function() count('bottom') end)
        top:show() bottom:show()
        list:render_simple(g)
    )"), "");
    click(16, 16);
    EXPECT_EQ(eval("calls.bottom .. ' ' .. calls.top"), "1 1");
    ASSERT_EQ(run("bottom:set_click_callback(function() count('bottom') return 1 end)"), "");
    click(16, 16);
    EXPECT_EQ(eval("calls.bottom .. ' ' .. calls.top"), "2 1");
}

// Giving a shown element its first callback moves it to the back of shown_elements, so b (66)
// comes first. Setting b's first callback later moves b behind a.
TEST_F(DrawListScripts, AFirstCallbackMovesAShownElementToTheBackAndRegistersTheListOnce) {
    ASSERT_EQ(run(R"(
        a = zari_cpp.DrawListElement(list, 65, 0, 0, 0, 15)
        b = zari_cpp.DrawListElement(list, 66, 0, 0, 0, 15)
        a:show() b:show()
        a:set_click_callback(function() end)
    )"), "");
    ASSERT_EQ(list.shown_elements().size(), 2u);
    EXPECT_EQ(list.shown_elements()[0]->get_glyph(), 66);
    EXPECT_TRUE(router.has_clickable_target(&list));
    ASSERT_EQ(run("b:set_click_callback(function() end) a:set_click_callback(print)"), "");
    EXPECT_EQ(list.shown_elements()[0]->get_glyph(), 65);  // b moved back; replacing a's changed nothing
    // Hiding and showing a clickable element a hundred times must leave the list registered with
    // the router once.
    ASSERT_EQ(run("for i = 1, 100 do a:hide() a:show() end"), "");  // a blinking element
    EXPECT_EQ(router.clickable_count(), 1u);
    // Clearing a callback with nil or false leaves the element shown.
    ASSERT_EQ(run("a:set_click_callback(nil) b:set_click_callback(false)"), "");
    EXPECT_EQ(eval("a:is_visible() and b:is_visible()"), "true");
}

// Callbacks that change what is being walked, and lifetimes in either order ------------------------

struct HostileCase {
    // Reported by SCOPED_TRACE when a case fails.
    const char* name;
    // Runs before the click and must succeed.
    const char* setup;
    const char* after_click;  // an expression that must be true afterwards
};

TEST_F(DrawListScripts, HostileScriptsTouchNothingFreed) {
    const HostileCase cases[] = {
        {"callback hiding itself",
         R"(e = zari_cpp.DrawListElement(list, 65, 0, 0, 0, 15)
            e:set_click_callback(function() e:hide() count('e') end)
            e:show())",
         "calls.e == 1 and not e:is_visible()"},
        {"callback destroying itself and the next element, returning nil",
         R"(a = zari_cpp.DrawListElement(list, 65, 0, 0, 0, 15)
            b = zari_cpp.DrawListElement(list, 66, 0, 0, 0, 15)
            c = zari_cpp.DrawListElement(list, 67, 0, 0, 0, 15)
            a:set_click_callback(function() count('a') a = nil b = nil collectgarbage() collectgarbage() end)
            b:set_click_callback(function() count('b') end)
            c:set_click_callback(function() count('c') end)
            a:show() b:show() c:show())",
         "calls.a == 1 and calls.b == nil and calls.c == 1"},
        {"callback moving its element to another list",
         R"(e = zari_cpp.DrawListElement(list, 65, 0, 0, 0, 15)
            f = zari_cpp.DrawListElement(list, 66, 0, 0, 0, 15)
            e:set_click_callback(function() e:set_draw_list(other, 0, 0, false) count('e') end)
            f:set_click_callback(function() f:hide() f:show() count('f') end)
            e:show() f:show())",
         "calls.e == 1 and calls.f == 1 and e:is_visible()"},
        {"callback replacing the scene",
         R"(scene = zari_cpp.TestScene()
            e = zari_cpp.DrawListElement(scene:get_list(), 65, 0, 0, 0, 15)
            e:set_click_callback(function() scene = nil e = nil count('e') collectgarbage() collectgarbage() end)
            behind = zari_cpp.DrawListElement(list, 66, 0, 0, 0, 15)
            behind:set_click_callback(function() count('behind') end)
            behind:show()
            e:show()  -- the scene's list is asked first and dies during the call
           )",
         "calls.e == 1 and calls.behind == 1"},
        {"hidden element outliving its list",
         R"(scene = zari_cpp.TestScene()
            e = zari_cpp.DrawListElement(scene:get_list(), 65, 0, 0, 0, 15)
            s = zari_cpp.DrawListElement(scene:get_list(), 66, 0, 0, 0, 15)
            s:show()
            scene = nil collectgarbage() collectgarbage()
            e:show() s:hide() e:set_layer(3) e:new_compound_glyph(1, 1, true, 0, 0))",
         "not e:is_visible() and not s:is_visible() and e:get_draw_list() == nil and e:get_line_in_pixels() == 0"},
        {"list handle outliving its owner",
         R"(scene = zari_cpp.TestScene()
            l = scene:get_list()
            e = zari_cpp.DrawListElement(l, 65, 0, 0, 0, 15)
            e:show()
            l2 = e:get_draw_list()
            scene = nil l = nil collectgarbage() collectgarbage()
            l2:set_rect(0, 0, 64, 64) l2:render_simple(g))",
         "e:is_visible() and l2:get_line_in_pixels(1) == 32"},
        {"maze element shown twice, then collected",
         R"(scene = zari_cpp.TestScene()
            m = zari_cpp.MazeDrawListElement(scene:get_cell(), 65, 0, 0)
            m:show()
            twice = scene:cell_entries()
            m = nil collectgarbage() collectgarbage()
            scene:draw_cell(g))",
         "twice == 2 and scene:cell_entries() == 0"},
        {"maze elements outliving their cell",
         R"(cell = zari_cpp.TestScene():get_cell()
            m = zari_cpp.MazeDrawListElement(cell, 65, 0, 0)
            m:hide()
            a = zari_cpp.MazeDrawListAnimatedElement(cell, 0)
            cell = nil collectgarbage() collectgarbage()
            m:show() m:hide() a:hide() a:update_glyph_list({1}))",
         "true"},
        {"animated element with no frames, then interval 0",
         R"(scene = zari_cpp.TestScene()
            a = zari_cpp.MazeDrawListAnimatedElement(scene:get_cell(), 0)
            scene:draw_cell(g)
            a:update_glyph_list({65, '66', 'x', {}, 67.9, nil, 68})
            interval_result = a:setInterval(0)
            scene:draw_cell(g)
            a:setInterval(0/0)
            a:update_glyph_list(setmetatable({}, {__len = function() error('not read') end,
                                                  __index = function() error('not read') end}))
            scene:draw_cell(g))",
         "interval_result == true"},
    };
    // The cases share one Lua state, so each one is cleaned up before the next runs.
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(run(c.setup), "");
        click(16, 16);
        EXPECT_EQ(eval(c.after_click), "true");
        // Two collections, because an object whose finaliser runs in the first one is freed only
        // in the second.
        ASSERT_EQ(run("calls = {} e, f, a, b, c, m, s, l, l2, scene, behind, cell = nil "
                      "collectgarbage() collectgarbage()"),
                  "");
    }
    // Every scene a script created has been destroyed by the end.
    EXPECT_EQ(live_scenes, 0);
    // Pins the exact glyph sequence drawn by l2:render_simple and the draw_cell calls across all
    // cases, so a case that draws an element wrongly, or an extra one, changes the sequence.
    EXPECT_EQ(graphics.codes(), (std::vector<int>{65, 32, 32, 65, 32}));
}

TEST_F(DrawListScripts, MisuseNamesTheArgument) {
    // Pairs of a chunk and the error it must raise. For methods, argument numbers count from the
    // first argument after self. e has only part 0, so every other part index fails, and simple
    // colours run from 0 to 21.
    const std::pair<const char*, const char*> cases[] = {
        {"zari_cpp.DrawListElement(nil, 65, 0, 0, 0, 15)",
         "bad argument #1 to 'DrawListElement' (DrawList expected, got nil)"},
        {"zari_cpp.DrawListElement(list, 65, 0, 0, 0, 22)",
         "bad argument #6 to 'DrawListElement' (simple colour 22 is outside 0 to 21)"},
        {"zari_cpp.DrawListElement(list, 65, 0, 0, 0)",
         "bad argument #6 to 'DrawListElement' (number expected, got no value)"},
        {"zari_cpp.MazeDrawListElement(nil, 65, 0, 0)",
         "bad argument #1 to 'MazeDrawListElement' (MazeDrawList expected, got nil)"},
        {"zari_cpp.MazeDrawListAnimatedElement(list, 0)",
         "bad argument #1 to 'MazeDrawListAnimatedElement' (MazeDrawList expected, got DrawList)"},
        {"list:render_simple(nil)", "bad argument #1 to 'render_simple' (MyGraphics expected, got nil)"},
        {"e:set_fg_colour(-1)", "bad argument #1 to 'set_fg_colour' (simple colour -1 is outside 0 to 21)"},
        {"e:set_compound_glyph(1, 66)", "bad argument #1 to 'set_compound_glyph' (part index 1 is outside 0 to 0)"},
        {"e:set_compound_glyph_layer(-1, 0)",
         "bad argument #1 to 'set_compound_glyph_layer' (part index -1 is outside 0 to 0)"},
        {"e:set_compound_glyph_offsets(2, 0, 0)",
         "bad argument #1 to 'set_compound_glyph_offsets' (part index 2 is outside 0 to 0)"},
        {"e:show_compound_glyph(9)", "bad argument #1 to 'show_compound_glyph' (part index 9 is outside 0 to 0)"},
        {"e:hide_compound_glyph(1)", "bad argument #1 to 'hide_compound_glyph' (part index 1 is outside 0 to 0)"},
        {"a:update_glyph_list(5)", "bad argument #1 to 'update_glyph_list' (table expected, got number)"},
        {"zari_cpp.DrawListText(nil, 'hi', 0, 0, 0, 15)", "bad argument #1 to 'DrawListText' (DrawList expected, got nil)"},
        {"zari_cpp.DrawListText(list, {}, 0, 0, 0, 15)",
         "bad argument #2 to 'DrawListText' (string expected, got table)"},
        {"zari_cpp.DrawListText(list, 'hi', 0, 0, 0, 30)",
         "bad argument #6 to 'DrawListText' (simple colour 30 is outside 0 to 21)"},
    };
    // e and a exist only as receivers for the method cases below.
    ASSERT_EQ(run("e = zari_cpp.DrawListElement(list, 65, 0, 0, 0, 15) "
                  "a = zari_cpp.MazeDrawListAnimatedElement(zari_cpp.TestScene():get_cell(), 0)"),
              "");
    // Each error must be raised at the chunk's first line, hence the "test:1: " prefix.
    for (const auto& [code, message] : cases) {
        EXPECT_EQ(run(code), std::string("test:1: ") + message) << code;
    }
    EXPECT_EQ(run("e:set_draw_list(nil, 1, 2, false)"), "");  // nil detaches
    EXPECT_EQ(eval("e:get_draw_list() == nil and e:get_line() == 1 and not e:is_visible()"), "true");
    // The mode constants are read both from an instance and from the class: PIXEL_BASED is 0 and
    // CELL_BASED is 1.
    EXPECT_EQ(eval("list.PIXEL_BASED == 0 and zari_cpp.DrawList.CELL_BASED"), "1");
}

TEST_F(DrawListScripts, ElementsReachTheirLookThroughScripts) {
    ASSERT_EQ(run(R"(
        e = zari_cpp.DrawListElement(list, 65, 2, 3, 7, 2)
        e:set_bg_colour(0xff0000ff)
        e:set_fg_fullcolour(0x80ffffff)
        e:set_bg_opaque()
        e:set_width(2) e:set_height(3) e:set_size_ratio(0.5) e:set_angle(90)
        index = e:new_compound_glyph(66, -1, true, 0.5, 0)
        e:show(true)
        list:render_simple(g)
    )"), "");
    // The base glyph is part 0, so the first new compound part gets index 1.
    EXPECT_EQ(eval("index"), "1");
    // No callback is set, so showing e does not register the list with the router.
    EXPECT_FALSE(router.has_clickable_target(&list));
    // The compound part prints first and the base glyph second.
    ASSERT_EQ(graphics.prints.size(), 2u);
    const RecordingGraphics::Print& base = graphics.prints[1];
    EXPECT_EQ(base.code, 65);
    EXPECT_EQ(std::tie(base.fg.r, base.fg.a, base.bg.r, base.bg.a), std::make_tuple(255, 0x80, 255, 255));
    EXPECT_EQ(std::tie(base.width, base.height, base.scale, base.angle), std::make_tuple(2, 3, 0.5, 90.0));
    EXPECT_FALSE(base.transparent);
    EXPECT_EQ(graphics.prints[0].line, 2.5f);
    // Layer 7, width 2, height 3, ratio 0.5 and angle 90 concatenated read "7230.590".
    EXPECT_EQ(eval("e:get_layer() .. e:get_width() .. e:get_height() .. e:get_size_ratio() .. e:get_angle()"),
              "7230.590");
}

// A text element is one element: drawn glyph after glyph at its size, clicked anywhere across its
// text, in layer order with the list's sprites.
TEST_F(DrawListScripts, TextElementsDrawTheirTextAndAreHitAcrossIt) {
    // The text element has layer 1 and the sprite has layer 2, so the five letters print before
    // '@' (64).
    ASSERT_EQ(run(R"(
        sprite = zari_cpp.DrawListElement(list, 64, 1, 0, 2, 15)
        status = zari_cpp.DrawListText(list, 'Score', 1, 2, 1, 14)
        status:set_bg_colour(0xff0000ff) status:set_bg_opaque()
        status:set_click_callback(function(v) count(v) return true end, 'status')
        status:show() sprite:show()
        list:render_simple(g)
    )"), "");
    EXPECT_EQ(graphics.codes(), (std::vector<int>{'S', 'c', 'o', 'r', 'e', '@'}));
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(graphics.prints[i].column, 2.0f + static_cast<float>(i));
        EXPECT_EQ(graphics.prints[i].line, 1.0f);
        EXPECT_FALSE(graphics.prints[i].transparent);
        EXPECT_EQ(graphics.prints[i].fg.g, 255);  // BRIGHT_YELLOW
    }
    // Cells of 32 pixels: the text covers columns 2 to 7, so x from 64 to 224, both edges outside.
    const std::pair<int, bool> clicks[] = {{64, false}, {65, true}, {223, true}, {224, false}};
    int expected = 0;
    for (const auto& [x, hit] : clicks) {
        click(x, 40);
        expected += hit ? 1 : 0;
        EXPECT_EQ(eval("calls.status or 0"), std::to_string(expected)) << x;
    }

    graphics.prints.clear();
    // The two escaped bytes are the UTF-8 form of one code point, 233, and the drawn codes expect
    // it decoded as a single glyph.
    ASSERT_EQ(run("status:set_text('\\195\\169!') status:set_width(2) status:set_size_ratio(0.5) list:render_simple(g)"),
              "");
    EXPECT_EQ(graphics.codes(), (std::vector<int>{233, '!', '@'}));
    // Width 2 at ratio 0.5 advances one cell per glyph, so the second glyph lands at column 2 + 1
    // = 3.
    EXPECT_EQ(graphics.prints[1].column, 3.0f);  // each glyph 2 cells wide at half size
    // A text element's own glyph reads as 32.
    EXPECT_EQ(eval("status:get_text() == '\\195\\169!' and status:get_glyph()"), "32");
    // Two glyphs of one cell each from column 2 end at column 4, that is x 128, so x 127 hits and
    // x 129 misses.
    click(32 * 4 - 1, 40);  // the text now ends at column 4
    EXPECT_EQ(eval("calls.status"), "3");
    click(32 * 4 + 1, 40);
    EXPECT_EQ(eval("calls.status"), "3");
}

TEST_F(DrawListScripts, AnErrorInAClickCallbackIsFatal) {
    ASSERT_EQ(run(R"(
        e = zari_cpp.DrawListElement(list, 65, 0, 0, 0, 15)
        e:set_click_callback(function() error('the callback broke') end)
        e:show()
    )"), "");
    // dup2 makes stdout write to stderr, so output the exiting code prints on stdout is also
    // matched by EXPECT_EXIT, which reads stderr. An error in a callback must end the process with
    // code 43.
    EXPECT_EXIT((dup2(STDERR_FILENO, STDOUT_FILENO), click(16, 16)), testing::ExitedWithCode(43),
                "DrawListElement click callback failed: .*the callback broke");
}

}  // namespace
