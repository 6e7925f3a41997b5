// LuaRefTest.cpp: Lua values held by engine objects, calls through them, and the LuaException that
// carries a failing call's error value back to C++ (and on to the calling script).
#include "LuaFixture.h"

#include <vector>

namespace binding_test {
namespace {

// An engine object that keeps a script callback, as click targets do.
struct Button {
    // Empty until a script sets it; calling an empty LuaRef throws LuaException, as the last
    // checks of the failing-call test show.
    bind::LuaRef on_click;
    void set_on_click(bind::LuaRef f) { on_click = std::move(f); }
    // Passes x and the Button itself, which scripts see as the same object they called click on
    // (the callback compares button == b), and turns the first result into a bool.
    bool click(int x) { return on_click.call(x, this).as<bool>(); }
};

class LuaRefs : public LuaFixture {
protected:
    LuaRefs() {
        register_test_api(L);
        bind::Namespace::global(L, "api")
            .begin_class<Button>("Button")
                .constructor<>()
                .function("set_on_click", &Button::set_on_click)
                .function("click", &Button::click)
            .end_class();
    }

    // lua_getglobal pushes the value and LuaRef::pop takes it off again, so the stack is left as
    // it was; the tests check lua_gettop(L) == 0 at the end for this reason.
    bind::LuaRef global(const char* name) {
        lua_getglobal(L, name);
        return bind::LuaRef::pop(L);
    }
};

TEST_F(LuaRefs, CallsPassArgumentsAndReturnResults) {
    ok("function f(a, b, c) return a + b, c end");
    bind::LuaRef f = global("f");
    EXPECT_TRUE(f.is_function());
    EXPECT_EQ(f.call(1, 2.5).as<double>(), 3.5);
    // call_results keeps every returned value, here a + b and then c, so results[1] holds the
    // string "three".
    std::vector<bind::LuaRef> results = f.call_results(1, 2, "three");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].as<std::string>(), "three");
    // as<int> on a value that is not a number gives 0 rather than throwing.
    EXPECT_EQ(results[1].as<int>(), 0);  // not a number
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaRefs, AFailingCallThrowsTheErrorValueAsText) {
    ok("function fails() error('no luck') end\n"
       "function fails_with_table() error(setmetatable({}, {__tostring = function() return 'table says no' end})) end");
    try {
        global("fails").call();
        FAIL() << "no exception";
    } catch (const bind::LuaException& e) {
        // what() is the error value as text, which already carries the "test:1:" position that
        // error() adds; traceback() is a separate text holding Lua's stack traceback.
        EXPECT_STREQ(e.what(), "test:1: no luck");
        EXPECT_NE(e.traceback().find("stack traceback:"), std::string::npos);
        EXPECT_NE(e.traceback().find("test:1: in function"), std::string::npos) << e.traceback();
    }
    EXPECT_THROW(
        try { global("fails_with_table").call(); } catch (const bind::LuaException& e) {
            EXPECT_STREQ(e.what(), "table says no");
            throw;
        },
        bind::LuaException);
    // Calling nil (an undefined global) throws just as calling an empty LuaRef does.
    EXPECT_THROW(global("undefined").call(), bind::LuaException);
    EXPECT_THROW(bind::LuaRef().call(), bind::LuaException);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaRefs, AnEngineObjectCallsItsCallbackAndAFailureReachesTheScript) {
    ok("b = api.Button()\n"
       "b:set_on_click(function(x, button) return x > 2 and button == b end)\n"
       "assert(b:click(3) == true and b:click(1) == false)");
    ok("coroutine.wrap(function() b:set_on_click(function() return 'from a coroutine' end) end)()");
    collect();
    EXPECT_EQ(eval("b:click(1)"), "true");  // the reference outlives the coroutine it was made in
    EXPECT_EQ(run("b:set_on_click(function() error('bad click') end)\n"
                  "b:click(1)"),
              "test:2: test:1: bad click");
}

TEST_F(LuaRefs, CopiesShareTheValueAndTheLastOneReleasesIt) {
    ok("held = api.Counter()");
    std::vector<bind::LuaRef> refs;
    refs.push_back(global("held"));
    // Copies and moves refer to the same value: the Counter stays alive while any of the three
    // LuaRefs still holds it.
    bind::LuaRef copy = refs.front();
    bind::LuaRef moved = std::move(copy);
    refs.push_back(moved);
    ok("held = nil");
    collect();
    EXPECT_EQ(Tally::destroyed, 0);
    EXPECT_NE(moved.as<Counter*>(), nullptr);
    // as<Shape*> on a Counter gives null rather than a wrong pointer.
    EXPECT_EQ(moved.as<Shape*>(), nullptr);
    refs.clear();
    collect();
    EXPECT_EQ(Tally::destroyed, 0);
    // Only after the last holder is reset does a collection destroy the Counter, bringing the
    // count to 1.
    moved = bind::LuaRef();
    collect();
    EXPECT_EQ(Tally::destroyed, 1);
}

}  // namespace
}  // namespace binding_test
