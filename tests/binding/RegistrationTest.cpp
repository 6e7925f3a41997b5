// RegistrationTest.cpp: what a registration gives scripts: read-only and read-write properties,
// class constants and static functions, methods given as free functions and lambdas, and
// registering a namespace or a class again, in one state or in several.
#include "LuaFixture.h"

#include <algorithm>

namespace binding_test {
namespace {

// Registered as a method, it receives self at index 1 and must check it itself, so a wrong self
// gets the same message as a bound method.
int triple_value(lua_State* L) {  // a raw method: finds its object itself
    lua_pushinteger(L, bind::check<Counter>(L, 1).value * 3);
    return 1;
}

class Registration : public LuaFixture {
protected:
    Registration() { register_test_api(L); }
};

TEST_F(Registration, PropertiesAreReadOnlyOrReadWriteAsRegistered) {
    // Assigning 4.9 to the int field stores 4; value_copy and checked_value read the same field,
    // and checked_value can also be written.
    ok("c = api.Counter()\n"
       "c.value = 4.9\n"
       "assert(c.value == 4 and c.value_copy == 4 and c.checked_value == 4)\n"
       "c.checked_value = 6\n"
       "assert(c.value == 6 and c.id == 7 and c.missing == nil)");
    EXPECT_EQ(run("c.id = 1"), "test:1: member 'id' is read-only");
    EXPECT_EQ(eval("c.value"), "6");
}

TEST_F(Registration, ConstantsAndStaticFunctionsLiveOnTheClassTable) {
    // The constant is reachable both from the class table and from an instance.
    EXPECT_EQ(eval("api.Counter.LIMIT .. ' ' .. api.Counter().LIMIT"), "99 99");
    EXPECT_EQ(eval("api.Counter.starting_at(3).value"), "3");
    EXPECT_EQ(eval("api.Square.starting_at"), "nil");  // Square does not derive from Counter
    EXPECT_EQ(eval("api.nothing"), "nil");
}

TEST_F(Registration, MethodsMayBeFreeFunctionsLambdasOrRawFunctions) {
    // Beginning an already registered class again adds methods to it instead of replacing it.
    bind::Namespace::global(L, "api")
        .begin_class<Counter>("Counter")
            .function("plus", +[](Counter* c, int n) { c->value += n; })
            .function("doubled", [](const Counter& c) { return c.value * 2; })
            .function("tripled", &triple_value)
        .end_class();
    // plus(5) sets value to 5, doubled gives 10 and tripled gives 15, so the sum is 25.
    EXPECT_EQ(eval("(function() local c = api.Counter(); c:plus(5); return c:doubled() + c:tripled() end)()"), "25");
    EXPECT_EQ(run("api.Counter().tripled(1)"), "test:1: bad argument #1 to 'tripled' (Counter expected, got number)");
}

TEST_F(Registration, RegisteringAgainAddsAndKeepsWhatWasThere) {
    // Keeps the old function so the check below can show that registering again does not replace
    // it.
    ok("original_add = api.add; c = api.Counter()");
    bind::Namespace::global(L, "api")
        .function("sub", +[](double a, double b) { return a - b; })
        .begin_class<Shape>("Shape")
            .property("corners", +[](const Shape& s) { return s.sides; })  // a base's first getter
        .end_class()
        .begin_class<Counter>("Counter")
            .function("reset", &Counter::set_value)
        .end_class();
    ok("sq = api.Square(); sq.sides = 5; c.value = 3; c:reset(0)");
    // Square sees the property added to its base Shape afterwards, and api.add is still the same
    // function.
    EXPECT_EQ(eval("api.add == original_add and api.sub(5, 2) == 3 and sq.corners == 5 and c.value == 0"), "true");
    EXPECT_EQ(eval("c:add(1, 2)"), "3");  // existing objects see the additions too
}

struct Plain {
    int n = 1;
};
struct PlainChild : Plain {};

TEST_F(Registration, ABasesFirstPropertyReachesObjectsOfDerivedClassesMadeBefore) {
    bind::Namespace::global(L, "api")
        .begin_class<Plain>("Plain")
            .function("get", +[](const Plain& p) { return p.n; })
        .end_class()
        .derive_class<PlainChild, Plain>("PlainChild")
            .constructor<>()
        .end_class();
    // Plain has no properties yet, so reading child.n finds nothing and gives nil.
    ok("child = api.PlainChild(); assert(child:get() == 1 and child.n == nil)");
    // Adding Plain's first property afterwards still reaches the PlainChild made before it.
    bind::Namespace::global(L, "api").begin_class<Plain>("Plain").property("n", &Plain::n).end_class();
    ok("child.n = 5; assert(child.n == 5 and child:get() == 5)");
}

TEST_F(Registration, TheSameClassServesSeveralStates) {
    std::unique_ptr<lua_State, decltype(&lua_close)> other(luaL_newstate(), &lua_close);
    luaL_openlibs(other.get());
    // The other state knows Counter under the name Tally and with a constructor only, so bump is
    // not a member there.
    bind::Namespace::global(other.get(), "api").begin_class<Counter>("Tally").constructor<>().end_class();
    ok("c = api.Counter()");
    luaL_dostring(other.get(), "c = api.Tally(); c.bump = 1");
    // luaL_dostring names the chunk after its code, hence the [string "..."] position instead of
    // "test".
    EXPECT_STREQ(lua_tostring(other.get(), -1), "[string \"c = api.Tally(); c.bump = 1\"]:1: no member named 'bump'");
    EXPECT_EQ(eval("c:add(1, 1)"), "2");
    // Objects in L still print the name Counter, the one registered in L.
    EXPECT_EQ(eval("tostring(c):match('^Counter')"), "Counter");
    other.reset();
    // Closing the other state destroys only its own Counter; L's Counter is still alive.
    EXPECT_EQ(Tally::destroyed, 1);
}

struct Gated {};
int gated_uses = 0;

TEST_F(Registration, AUseHookRunsWheneverBoundCodeTakesAnObjectOfItsClass) {
    bind::Namespace::global(L, "api")
        .function("by_pointer", +[](Gated* g) { return g != nullptr; })
        .function("by_reference", +[](Gated&) {})
        .function("by_value", +[](Gated) {})
        .function("raw", +[](lua_State* state) { return bind::to<Gated*>(state, 1) ? 1 : 0; })
        .begin_class<Gated>("Gated")
            .constructor<>()
            .on_use(+[] { ++gated_uses; })
        .end_class();
    // Reset after registration, so only the calls below count.
    gated_uses = 0;
    // Each of the four calls takes the Gated in a different way and runs the hook once; making the
    // object with api.Gated() adds nothing to the count.
    ok("g = api.Gated(); api.by_pointer(g); api.by_reference(g); api.by_value(g); api.raw(g)");
    EXPECT_EQ(gated_uses, 4);
    ok("api.by_pointer(nil); api.raw(nil); api.add(1, 2)");  // no object, or none of that class
    EXPECT_EQ(gated_uses, 4);
    // A Counter passed where a Gated is needed fails without running the hook.
    EXPECT_NE(run("api.by_reference(api.Counter())"), "");
    EXPECT_EQ(gated_uses, 4);
}

}  // namespace
}  // namespace binding_test

namespace binding_test {
namespace {

TEST_F(Registration, NamesAreListedWithTheClassThatDefinesThem) {
    // Each entry reads as "kind namespace.path", for example "method api.Counter.add".
    const std::vector<std::string> names = bind::registered_names(L, "api");
    const std::vector<std::string> expected_part = {
        "function api.add",           "class api.Counter",         "method api.Counter.add",
        "property api.Counter.value", "constant api.Counter.LIMIT", "function api.Counter.starting_at",
        "class api.Square",           "property api.Square.side",  "method api.Square.area",
    };
    for (const std::string& line : expected_part) {
        EXPECT_NE(std::find(names.begin(), names.end(), line), names.end()) << line;
    }
    // A method a class inherits is listed only under the class that defines it.
    EXPECT_EQ(std::find(names.begin(), names.end(), "method api.Square.name"), names.end()) << "inherited";
    // The order goes by the qualified name after the first space, ignoring the kind word.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.substr(a.find(' ')) < b.substr(b.find(' '));
    }));
    // A namespace that was never registered gives an empty list.
    EXPECT_TRUE(bind::registered_names(L, "missing").empty());
}

}  // namespace
}  // namespace binding_test
