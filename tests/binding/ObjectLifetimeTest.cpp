// ObjectLifetimeTest.cpp: objects owned by their userdata are destroyed exactly once, referred-to
// objects never; derived objects stand in for their base; const objects stay unchanged; userdata of
// other libraries are never taken for ours.
#include "LuaFixture.h"

#include <cstring>

namespace binding_test {
namespace {

class ObjectLifetime : public LuaFixture {
protected:
    ObjectLifetime() { register_test_api(L); }
};

TEST_F(ObjectLifetime, OwnedObjectsAreDestroyedOnceByTheCollector) {
    ok("local a, b = api.Counter(), api.Counter.starting_at(5)\n"
       "kept = api.Counter()\n"
       "assert(b.value == 5)");
    EXPECT_EQ(Tally::made, 3);  // the result of starting_at is constructed right in its userdata
    collect();
    collect();
    EXPECT_EQ(Tally::destroyed, 2);
    ok("kept = nil");
    collect();
    EXPECT_EQ(Tally::destroyed, 3);
    state_.reset();
    EXPECT_EQ(Tally::destroyed, 3);
}

TEST_F(ObjectLifetime, AnExplicitGcCallDestroysOnceAndLeavesAnUnusableObject) {
    ok("c = api.Counter()\n"
       "local gc = debug.getmetatable(c).__gc\n"
       "gc(c) gc(c) gc(io.stdout)");
    EXPECT_EQ(Tally::destroyed, 1);
    EXPECT_EQ(run("c:bump()"), "test:1: calling 'bump' on bad self (Counter expected, got a destroyed object)");
    state_.reset();
    EXPECT_EQ(Tally::destroyed, 1);
}

TEST_F(ObjectLifetime, ObjectsLeftAtCloseAreDestroyed) {
    ok("keep = {api.Counter(), api.Counter()}");
    bind::push_owned<Counter>(L, 4);
    lua_setglobal(L, "from_cpp");
    state_.reset();
    EXPECT_EQ(Tally::made, 3);
    EXPECT_EQ(Tally::destroyed, 3);
}

TEST_F(ObjectLifetime, ReferredToObjectsAreNeverDestroyedByLua) {
    {
        Counter engine_counter;
        share("engine_counter", &engine_counter);
        ok("engine_counter:bump(); api.bump(engine_counter); local copy = engine_counter; copy = nil");
        collect();
        EXPECT_EQ(engine_counter.value, 2);
        EXPECT_EQ(Tally::destroyed, 0);
        state_.reset();
        EXPECT_EQ(Tally::destroyed, 0);
    }
    EXPECT_EQ(Tally::destroyed, 1);  // by C++ alone
}

TEST_F(ObjectLifetime, DerivedObjectIsAcceptedAsItsBaseAndHasItsMembers) {
    ok("sq = api.Square()\n"
       "sq.sides = 4\n"
       "assert(sq:name() == 'square' and sq.sides == 4 and sq:area() == 4)\n"
       "assert(api.shape_name(sq) == 'square' and api.maybe_shape_name(sq) == 'square')");
    Square& square = bind::check<Square>(L, (lua_getglobal(L, "sq"), -1));
    EXPECT_EQ(square.sides, 4);
    EXPECT_EQ(&bind::check<Shape>(L, -1), static_cast<Shape*>(&square));  // the base part, adjusted
    EXPECT_TRUE(bind::is<Shape>(L, -1));
    EXPECT_FALSE(bind::is<Counter>(L, -1));
}

TEST_F(ObjectLifetime, BaseObjectIsNotAcceptedAsDerived) {
    Shape shape;
    share("shape", &shape);
    EXPECT_EQ(run("local area = api.Square().area; area(shape)"),
              "test:1: bad argument #1 to 'area' (Square expected, got Shape)");
}

TEST_F(ObjectLifetime, ConstObjectRefusesChangesButAllowsReading) {
    const Counter fixed(3);
    share("fixed", &fixed);
    ok("assert(fixed.value == 3 and fixed.checked_value == 3 and fixed:add(1, 2) == 3)\n"
       "assert(api.counter_value(fixed) == 3)");
    EXPECT_EQ(run("fixed:bump()"), "test:1: calling 'bump' on bad self (cannot be const)");
    EXPECT_EQ(run("api.bump(fixed)"), "test:1: bad argument #1 to 'bump' (cannot be const)");
    EXPECT_EQ(run("fixed.value = 4"), "test:1: cannot be const");
    EXPECT_EQ(run("fixed.checked_value = 4"), "test:1: cannot be const");
    EXPECT_EQ(fixed.value, 3);
    lua_getglobal(L, "fixed");
    EXPECT_EQ(bind::to<const Counter*>(L, -1), &fixed);
    EXPECT_FALSE(bind::is<Shape>(L, -1));
}

TEST_F(ObjectLifetime, UserdataOfOtherKindsAreRefused) {
    lua_pushlightuserdata(L, this);
    lua_setglobal(L, "light");
    // Another library's userdata, as large as ours, even one that starts with our magic number.
    for (const char* name : {"foreign", "foreign_with_magic"}) {
        void* block = lua_newuserdata(L, 2 * sizeof(bind::detail::Instance));
        std::memset(block, 0xff, 2 * sizeof(bind::detail::Instance));
        if (std::string(name) == "foreign_with_magic") std::memcpy(block, &bind::detail::instance_magic, 8);
        luaL_newmetatable(L, name);
        lua_setmetatable(L, -2);
        lua_setglobal(L, name);
    }
    EXPECT_EQ(run("api.Counter().bump(foreign)"), "test:1: bad argument #1 to 'bump' (Counter expected, got userdata)");
    EXPECT_EQ(run("api.Counter().bump(foreign_with_magic)"),
              "test:1: bad argument #1 to 'bump' (Counter expected, got userdata)");
    EXPECT_EQ(run("api.counter_value(foreign_with_magic)"),
              "test:1: bad argument #1 to 'counter_value' (Counter expected, got userdata)");
    EXPECT_EQ(run("api.shape_name(io.stdout)"), "test:1: bad argument #1 to 'shape_name' (Shape expected, got userdata)");
    EXPECT_EQ(run("api.shape_name(light)"), "test:1: bad argument #1 to 'shape_name' (Shape expected, got userdata)");
    EXPECT_EQ(run("api.Counter().bump(io.stdout)"), "test:1: bad argument #1 to 'bump' (Counter expected, got userdata)");
    lua_getglobal(L, "io");
    lua_getfield(L, -1, "stdout");
    EXPECT_FALSE(bind::is<Shape>(L, -1));
    EXPECT_EQ(bind::detail::class_of(L, -1), nullptr);
}

TEST_F(ObjectLifetime, ObjectsPrintTheirClassAndCompareByIdentity) {
    Square square;
    share("as_square", &square);
    share("as_shape", static_cast<Shape*>(&square));
    share("again", &square);
    EXPECT_EQ(eval("tostring(as_square):match('^Square: 0x%x+$') ~= nil"), "true");
    EXPECT_EQ(eval("as_square == again and as_square == as_shape and as_shape == as_square"), "true");
    EXPECT_EQ(eval("as_square == api.Square() or api.Counter() == api.Counter()"), "false");
    EXPECT_EQ(eval("getmetatable(as_square)"), "false");
}

}  // namespace
}  // namespace binding_test
