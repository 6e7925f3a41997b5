// LuaValueCopyTest.cpp: what survives the copy from one state into another, and what is refused.
#include "concurrency/LuaValueCopy.h"

#include "concurrency/LuaTestState.h"

#include <gtest/gtest.h>

using tw_test::LuaTestState;

namespace {

struct CopyCase {
    const char* name;
    const char* value;  // a Lua expression evaluated in the sending state
    const char* check;  // a Lua expression about v, the rebuilt value, in the reading state
};

// Lets gtest print a case by its name in failure messages.
std::ostream& operator<<(std::ostream& out, const CopyCase& c) { return out << c.name; }

class CopyRules : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyRules, ArriveAsTheRulesSay) {
    LuaTestState sender;
    LuaTestState reader;
    // A light userdata global named light, pointing at the sender object, so that cases can send
    // one; the pointer's target has no other role.
    lua_pushlightuserdata(sender, &sender);
    lua_setglobal(sender, "light");
    ASSERT_TRUE(sender.run(std::string("return ") + GetParam().value, 1));

    // copy_from_lua reads the value on top of the sender's stack and leaves it there. push_copy
    // pushes the rebuilt value onto the reader's stack.
    std::unique_ptr<LuaValueCopy> copy = tw::copy_from_lua(sender);
    EXPECT_EQ(lua_gettop(sender), 1) << "the sent value stays on the sender's stack";
    ASSERT_EQ(tw::push_copy(reader, *copy), LUA_OK);
    lua_setglobal(reader, "v");
    // count walks pairs because # only measures the sequence part, and several checks need every
    // key.
    ASSERT_TRUE(reader.run(R"(
        function count(t) local n = 0 for _ in pairs(t) do n = n + 1 end return n end
        return )" + std::string(GetParam().check), 1));
    EXPECT_TRUE(lua_toboolean(reader, -1)) << GetParam().check;
}

// MixedTable: key 3.7 becomes 3, and the table key and the function value are dropped, leaving
// keys 1, 2, 3 and x, so count is 4. -0.0 keeps its sign, shown by 1 / v[4] being -math.huge.
// CollapsedKeysKeepOneEntry: 2.2 and 2.7 both become key 2, and which value survives is not fixed,
// so either passes. A shared subtable arrives as two distinct tables. The nesting case builds 1 +
// 199 = 200 tables, the most allowed.
const CopyCase copy_cases[] = {
    {"Nil", "nil", "v == nil"},
    {"Booleans", "{t = true, f = false}", "v.t == true and v.f == false"},
    {"NumbersExactly", "{0.1, -2.5e300, 2^53 + 1, -0.0}",
     "v[1] == 0.1 and v[2] == -2.5e300 and v[3] == 2^53 + 1 and 1 / v[4] == -math.huge"},
    {"StringWithZeroByte", "'a\\0b\\255'", "v == 'a\\0b\\255' and #v == 4"},
    {"FunctionIsNil", "print", "v == nil"},
    {"CoroutineIsNil", "coroutine.create(print)", "v == nil"},
    {"FullUserdataIsNil", "io.stdout", "v == nil"},
    {"LightUserdataIsNil", "light", "v == nil"},
    {"EmptyTable", "{}", "type(v) == 'table' and next(v) == nil"},
    {"MixedTable", "{[1] = 10, [2] = 20, [3.7] = true, x = 'a\\0b', [{}] = 5, f = print}",
     "v[1] == 10 and v[2] == 20 and v[3] == true and v.x == 'a\\0b' and count(v) == 4"},
    {"NumberKeysTruncateTowardZero", "{[2.7] = 'a', [-1.5] = 'b'}", "v[2] == 'a' and v[-1] == 'b' and count(v) == 2"},
    {"CollapsedKeysKeepOneEntry", "{[2.2] = 'a', [2.7] = 'b'}", "(v[2] == 'a' or v[2] == 'b') and count(v) == 1"},
    {"ExtremeIntegerKeys", "{[2^31 - 1] = 'max', [-2^31] = 'min'}", "v[2^31 - 1] == 'max' and v[-2^31] == 'min'"},
    {"BooleanKeys", "{[true] = 't', [false] = 'f'}", "v[true] == 't' and v[false] == 'f'"},
    {"KeysOfOtherTypesLeftOut", "{[print] = 1, [io.stdout] = 2, [coroutine.create(print)] = 3, ok = 4}",
     "count(v) == 1 and v.ok == 4"},
    {"UncarriableValuesLeaveEntriesOut", "{a = print, b = io.stdout, c = light, d = 1}", "count(v) == 1 and v.d == 1"},
    {"SharedSubtableArrivesTwice", "(function() local s = {1, {2}} return {a = s, b = s} end)()",
     "v.a ~= v.b and v.a[2] ~= v.b[2] and v.a[1] == 1 and v.b[2][1] == 2"},
    {"RawContentsWithoutMetatable",
     "setmetatable({own = 1}, {__index = {inherited = 2}, __pairs = function() error('used') end})",
     "getmetatable(v) == nil and v.own == 1 and v.inherited == nil"},
    {"NestedTwoHundredLevels", "(function() local t = {} for i = 1, 199 do t = {t, i} end return t end)()",
     "(function() local d = 1 while v[1] do v = v[1] d = d + 1 end return d == 200 end)()"},
    {"LongList", "(function() local t = {} for i = 1, 100000 do t[i] = i end return t end)()",
     "#v == 100000 and v[99999] == 99999"},
};

// The name generator makes each case's name the test's suffix, as in
// LuaValueCopy/CopyRules.ArriveAsTheRulesSay/Nil.
INSTANTIATE_TEST_SUITE_P(LuaValueCopy, CopyRules, ::testing::ValuesIn(copy_cases),
                         [](const auto& test) { return std::string(test.param.name); });

struct RefusedCase {
    const char* name;
    const char* value;
    const char* message;
};

std::ostream& operator<<(std::ostream& out, const RefusedCase& c) { return out << c.name; }

class CopyRefusals : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(CopyRefusals, ThrowAndLeaveTheStackAsItWas) {
    LuaTestState sender;
    // 'below' sits under the refused value, so the checks after the catch show that the refusal
    // neither pops it nor changes anything under it.
    ASSERT_TRUE(sender.run(std::string("return 'below', ") + GetParam().value, 2));
    try {
        tw::copy_from_lua(sender);
        ADD_FAILURE() << "copied";
    } catch (const tw::CopyRefused& refused) {
        EXPECT_STREQ(refused.what(), GetParam().message);
    }
    ASSERT_EQ(lua_gettop(sender), 2);
    EXPECT_TRUE(lua_istable(sender, 2));
    EXPECT_STREQ(lua_tostring(sender, 1), "below");
}

// NestedTwoHundredAndOneLevels wraps an empty table 200 times, one level past the limit.
// SharingThatMultipliesBeyondTheBound is only 22 levels deep, but each level holds the one below
// twice and shared tables are copied separately, so its deepest level alone becomes 2^21 = 2097152
// tables, past 1048576. 2^31 is one above the key 2^31 - 1 that ExtremeIntegerKeys accepts. The
// infinite key sits one table down, so the range check applies below the top too.
const RefusedCase refused_cases[] = {
    {"TableContainingItself", "(function() local t = {} t.me = t return t end)()",
     "cannot send a table that contains itself"},
    {"CycleThroughAnotherTable", "(function() local a = {b = {1, 2}} a.b.c = {a} return a end)()",
     "cannot send a table that contains itself"},
    {"NestedTwoHundredAndOneLevels", "(function() local t = {} for i = 1, 200 do t = {t} end return t end)()",
     "cannot send tables nested more than 200 levels deep"},
    {"SharingThatMultipliesBeyondTheBound",
     "(function() local t = {} for i = 1, 21 do t = {t, t} end return t end)()",
     "cannot send a value made of more than 1048576 parts"},
    {"NumberKeyAbove32Bits", "{[2^31] = 1}", "cannot send a number key outside the 32-bit integer range"},
    {"InfiniteNumberKey", "{x = {[-math.huge] = 1}}", "cannot send a number key outside the 32-bit integer range"},
};

INSTANTIATE_TEST_SUITE_P(LuaValueCopy, CopyRefusals, ::testing::ValuesIn(refused_cases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(LuaValueCopy, ReleasesAMillionEntryListWithoutDeepRecursion) {
    // Built by hand as a chain through list_next with number keys 1 to 1000000. tail points at the
    // slot to fill next, so each append takes constant time.
    auto top = std::make_unique<LuaValueCopy>();
    top->type = tw::lua_type_table;
    std::unique_ptr<LuaValueCopy>* tail = &top->list;
    for (int i = 0; i < 1000000; ++i) {
        *tail = std::make_unique<LuaValueCopy>();
        (*tail)->type = tw::lua_type_number;
        (*tail)->key_type = tw::lua_type_number;
        (*tail)->key_integer = i + 1;
        tail = &(*tail)->list_next;
    }
    top.reset();  // a recursive release would need a million frames
    SUCCEED();
}

}  // namespace
