// ObjectLifetimeTest.cpp: objects owned by their userdata are destroyed exactly once, referred-to
// objects never, shared ones with their last share; a child is unusable once its owner is gone; a
// closing state makes no more objects; derived objects stand in for their base; const objects stay
// unchanged; userdata of other libraries are never taken for ours.
#include "LuaFixture.h"

#include <cstring>
#include <vector>

namespace binding_test {
namespace {

class ObjectLifetime : public LuaFixture {
protected:
    // Each test gets a fresh state with the test API registered and Tally reset to zero by
    // LuaFixture.
    ObjectLifetime() { register_test_api(L); }
};

TEST_F(ObjectLifetime, OwnedObjectsAreDestroyedOnceByTheCollector) {
    // a and b are locals, so they become garbage once the chunk returns; kept stays reachable as a
    // global.
    ok("local a, b = api.Counter(), api.Counter.starting_at(5)\n"
       "kept = api.Counter()\n"
       "assert(b.value == 5)");
    EXPECT_EQ(Tally::made, 3);  // the result of starting_at is constructed right in its userdata
    collect();
    collect();
    // After two full collections both locals are destroyed, and kept is not.
    EXPECT_EQ(Tally::destroyed, 2);
    ok("kept = nil");
    collect();
    EXPECT_EQ(Tally::destroyed, 3);
    // Closing the state destroys nothing more: the count stays 3, so no object is destroyed twice.
    state_.reset();
    EXPECT_EQ(Tally::destroyed, 3);
}

TEST_F(ObjectLifetime, AnExplicitGcCallDestroysOnceAndLeavesAnUnusableObject) {
    // The first gc(c) destroys the Counter and the second does nothing; gc(io.stdout) on another
    // library's userdata raises no error, since ok would fail otherwise.
    ok("c = api.Counter()\n"
       "local gc = debug.getmetatable(c).__gc\n"
       "gc(c) gc(c) gc(io.stdout)");
    EXPECT_EQ(Tally::destroyed, 1);
    // The userdata outlives its object, and calling through it reports a destroyed object instead
    // of touching freed memory.
    EXPECT_EQ(run("c:bump()"), "test:1: calling 'bump' on bad self (Counter expected, got a destroyed object)");
    state_.reset();
    EXPECT_EQ(Tally::destroyed, 1);
}

TEST_F(ObjectLifetime, ObjectsLeftAtCloseAreDestroyed) {
    ok("keep = {api.Counter(), api.Counter()}");
    // push_owned builds a Counter(4) inside a new userdata from C++; kept as a global, it is
    // finalized only by lua_close, together with the two in the table.
    bind::push_owned<Counter>(L, 4);
    lua_setglobal(L, "from_cpp");
    state_.reset();
    EXPECT_EQ(Tally::made, 3);
    EXPECT_EQ(Tally::destroyed, 3);
}

TEST_F(ObjectLifetime, ReferredToObjectsAreNeverDestroyedByLua) {
    {
        Counter engine_counter;
        // share pushes a reference, so Lua never runs this Counter's destructor, even when the
        // state closes.
        share("engine_counter", &engine_counter);
        // The method call and the free function each reach the engine's own object, taking value
        // from 0 to 2.
        ok("engine_counter:bump(); api.bump(engine_counter); local copy = engine_counter; copy = nil");
        collect();
        EXPECT_EQ(engine_counter.value, 2);
        EXPECT_EQ(Tally::destroyed, 0);
        state_.reset();
        EXPECT_EQ(Tally::destroyed, 0);
    }
    EXPECT_EQ(Tally::destroyed, 1);  // by C++ alone
}

TEST_F(ObjectLifetime, AChildKeepsItsOwnerAlive) {
    // box:inner() gives a child pointing into the box's own Counter; although box is cleared and
    // collected for, the child keeps the box alive, so bump takes value from 1 to 2.
    ok("local box = api.Box()\n"
       "child = box:inner()\n"
       "box = nil\n"
       "collectgarbage() collectgarbage()\n"
       "child:bump()\n"
       "assert(child.value == 2 and api.counter_value(child) == 2)");
    EXPECT_EQ(Tally::destroyed, 0);
}

// However a script arranges it, a child whose owner's object is gone reads as destroyed: the counter
// inside the freed box is never touched.
TEST_F(ObjectLifetime, AChildIsUnusableOnceItsOwnersObjectIsGone) {
    struct Case {
        const char* name;
        const char* setup;  // leaves the child in `saved`
    };
    const Case cases[] = {
        {"resurrected by a finalizer of the collection that destroyed its owner",
         "local box = api.Box()\n"
         "local holder = setmetatable({inner = box:inner()}, {__gc = function(h) saved = h.inner end})\n"
         "box, holder = nil, nil\n"
         "collectgarbage() collectgarbage()"},
        {"owner destroyed by calling its __gc", "local box = api.Box() saved = box:inner() debug.getmetatable(box).__gc(box)"},
        {"owner taken out of the child's user value, then collected",
         "local box = api.Box() saved = box:inner() debug.setuservalue(saved, nil) box = nil\n"
         "collectgarbage() collectgarbage()"},
        {"another box put in the child's user value",
         "local box = api.Box() saved = box:inner() other = api.Box() debug.setuservalue(saved, {other}) box = nil\n"
         "collectgarbage() collectgarbage()"},
    };
    // The cases run one after another in the same state; each leaves saved holding a child whose
    // box is gone, and the method call, the free function and bind::is must all refuse it.
    for (const Case& c : cases) {
        ok(c.setup);
        EXPECT_EQ(run("saved:bump()"), "test:1: calling 'bump' on bad self (Counter expected, got a destroyed object)")
            << c.name;
        EXPECT_EQ(run("api.bump(saved)"), "test:1: bad argument #1 to 'bump' (Counter expected, got a destroyed object)")
            << c.name;
        lua_getglobal(L, "saved");
        EXPECT_FALSE(bind::is<Counter>(L, -1)) << c.name;
        lua_pop(L, 1);
    }
}

TEST_F(ObjectLifetime, ASharedObjectLivesUntilItsLastShareInAnyState) {
    // A second state with the same API registered, so one Counter can be shared between two
    // states.
    std::unique_ptr<lua_State, decltype(&lua_close)> other(luaL_newstate(), &lua_close);
    luaL_openlibs(other.get());
    register_test_api(other.get());
    // push_new_shared makes one Counter(5); share_of reads the share behind the userdata on top of
    // L, and push_shared pushes a second share of it into the other state.
    bind::push_new_shared<Counter>(L, 5);
    bind::push_shared(other.get(), *bind::share_of<Counter>(L, -1));
    // Each setglobal pops the top of its own state, so the order of these two lines does not
    // matter.
    lua_setglobal(other.get(), "shared");
    lua_setglobal(L, "shared");
    ok("again = shared; shared:bump(); assert(again == shared and api.counter_value(again) == 6)");
    ok("shared, again = nil, nil");
    // After L drops both its references and collects, the Counter lives on through the other
    // state's share.
    collect();
    EXPECT_EQ(Tally::destroyed, 0);
    // The other state sees the 6 written from L and takes it to 7.
    EXPECT_EQ(test_support::run_chunk(other.get(), "shared:bump() assert(shared.value == 7)"), "");
    lua_getglobal(other.get(), "shared");
    EXPECT_NE(bind::share_of<Counter>(other.get(), -1), nullptr);
    lua_pop(other.get(), 1);
    // Closing the other state drops the last share, destroying the single Counter that was made.
    other.reset();
    EXPECT_EQ(Tally::made, 1);
    EXPECT_EQ(Tally::destroyed, 1);
}

// lua_close frees what its finalizers make without running its __gc: such objects are refused.
TEST_F(ObjectLifetime, ObjectsMadeWhileTheStateClosesAreRefused) {
    // Static because the function given to lua_register is a captureless lambda, which cannot
    // reach a local.
    static std::vector<std::string> notes;
    notes.clear();
    lua_register(L, "note", [](lua_State* state) {
        notes.emplace_back(luaL_tolstring(state, 1, nullptr));
        return 0;
    });
    // The table's finalizer runs while the state closes: both ways of making a Counter must fail
    // inside pcall, while reading the existing kept still works and gives 4.
    ok("kept = api.Counter.starting_at(4)  -- finalized after the table below, which is newer\n"
       "keep = setmetatable({}, {__gc = function()\n"
       "    note(select(2, pcall(api.Counter)))\n"
       "    note(select(2, pcall(api.Counter.starting_at, 2)))\n"
       "    note(api.counter_value(kept))\n"
       "end})");
    // release hands the raw state to close_state, so the unique_ptr will not close it a second
    // time.
    bind::close_state(state_.release());
    const std::vector<std::string> expected = {"Counter cannot be made while the Lua state closes",
                                               "Counter cannot be made while the Lua state closes", "4"};
    EXPECT_EQ(notes, expected);
    // Equal counts mean every Counter that was made was also destroyed.
    EXPECT_EQ(Tally::made, Tally::destroyed);
}

TEST_F(ObjectLifetime, DerivedObjectIsAcceptedAsItsBaseAndHasItsMembers) {
    ok("sq = api.Square()\n"
       "sq.sides = 4\n"
       "assert(sq:name() == 'square' and sq.sides == 4 and sq:area() == 4)\n"
       "assert(api.shape_name(sq) == 'square' and api.maybe_shape_name(sq) == 'square')");
    // The comma expression pushes sq first and then gives index -1 to check.
    Square& square = bind::check<Square>(L, (lua_getglobal(L, "sq"), -1));
    EXPECT_EQ(square.sides, 4);
    // Padding comes first in Square, so the Shape part lies at another address; check<Shape>
    // returns that adjusted address.
    EXPECT_EQ(&bind::check<Shape>(L, -1), static_cast<Shape*>(&square));  // the base part, adjusted
    EXPECT_TRUE(bind::is<Shape>(L, -1));
    EXPECT_FALSE(bind::is<Counter>(L, -1));
}

TEST_F(ObjectLifetime, BaseObjectIsNotAcceptedAsDerived) {
    Shape shape;
    // A plain Shape from the engine; Square's area must not accept it, since a base object is not
    // a Square.
    share("shape", &shape);
    EXPECT_EQ(run("local area = api.Square().area; area(shape)"),
              "test:1: bad argument #1 to 'area' (Square expected, got Shape)");
}

TEST_F(ObjectLifetime, ConstObjectRefusesChangesButAllowsReading) {
    // Shared through a pointer to const: reading members and calling const methods works, while
    // mutating methods and property writes fail with "cannot be const".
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
    // to<const Counter*> gives back the very address that was shared.
    EXPECT_EQ(bind::to<const Counter*>(L, -1), &fixed);
    EXPECT_FALSE(bind::is<Shape>(L, -1));
}

TEST_F(ObjectLifetime, UserdataOfOtherKindsAreRefused) {
    lua_pushlightuserdata(L, this);
    lua_setglobal(L, "light");
    // Another library's userdata, as large as ours, even one that starts with our magic number.
    for (const char* name : {"foreign", "foreign_with_magic"}) {
        // A block twice the size of an Instance filled with 0xff, so a check that only looks at
        // size or content could be misled.
        void* block = lua_newuserdata(L, 2 * sizeof(bind::detail::Instance));
        std::memset(block, 0xff, 2 * sizeof(bind::detail::Instance));
        // This copy starts with the same 8 bytes as instance_magic, so the magic number alone must
        // not be enough to accept it.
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
    // class_of finds no bound class for another library's userdata and returns nullptr.
    EXPECT_EQ(bind::detail::class_of(L, -1), nullptr);
}

TEST_F(ObjectLifetime, ObjectsPrintTheirClassAndCompareByIdentity) {
    Square square;
    share("as_square", &square);
    // The same Square shared three times, once through a Shape pointer whose address differs from
    // the Square's.
    share("as_shape", static_cast<Shape*>(&square));
    share("again", &square);
    EXPECT_EQ(eval("tostring(as_square):match('^Square: 0x%x+$') ~= nil"), "true");
    // Equality goes by object identity and holds even through the adjusted Shape pointer.
    EXPECT_EQ(eval("as_square == again and as_square == as_shape and as_shape == as_square"), "true");
    // Two separately made objects are never equal, even of the same class.
    EXPECT_EQ(eval("as_square == api.Square() or api.Counter() == api.Counter()"), "false");
    // getmetatable gives false, so scripts cannot reach the metatable that way; debug.getmetatable
    // still can.
    EXPECT_EQ(eval("getmetatable(as_square)"), "false");
}

}  // namespace
}  // namespace binding_test
