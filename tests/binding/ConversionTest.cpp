// ConversionTest.cpp: how arguments and results cross between Lua and C++: integers clamped and
// truncated without undefined behaviour, strings, optional values, null objects, objects returned
// by reference or by value.
#include "LuaFixture.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace binding_test {
namespace {

// The last value each function received, as C++ saw it.
struct Received {
    // Each field starts at a value no case below expects, so a call that never reached C++ cannot
    // pass by leaving it unchanged.
    static inline std::int32_t int32 = -1;
    static inline std::uint8_t byte = 1;
    static inline std::int64_t int64 = -1;
    static inline std::uint32_t uint32 = 1;
    static inline std::string text;
};

// Returned by reference and by pointer to show that Lua sees the engine's own object; it keeps its
// value across tests, so the last test sets it first.
Counter shared_counter;

struct Opaque;  // a handle type that is never defined, like SDL_Window
int opaque_storage = 0;
// The address of an int posing as an Opaque; the tests only compare it with what comes back from
// Lua.
Opaque* const opaque_handle = reinterpret_cast<Opaque*>(&opaque_storage);

class Conversion : public LuaFixture {
protected:
    Conversion() {
        // The tests also call api.Counter and api.two_results, so the shared test API is
        // registered next to conv.
        register_test_api(L);
        bind::Namespace::global(L, "conv")
            .function("int32", +[](std::int32_t v) { Received::int32 = v; })
            .function("byte", +[](std::uint8_t v) { Received::byte = v; })
            .function("int64", +[](std::int64_t v) { Received::int64 = v; })
            .function("uint32", +[](std::uint32_t v) { Received::uint32 = v; })
            .function("concat", +[](const char* a, std::string_view b, std::string c, const std::string& d) {
                // The '|' separators show where each argument ends, including one with an embedded
                // zero.
                Received::text = std::string(a) + "|" + std::string(b) + "|" + c + "|" + d;
            })
            .function("truthy", +[](bool b) { return b; })
            .function("length", +[](std::optional<std::string> s) { return s ? static_cast<int>(s->size()) : -1; })
            .function("maybe_number", +[](bool give) { return give ? std::optional<int>(5) : std::nullopt; })
            .function("maybe_counter", +[](bool give) { return give ? std::optional<Counter>(Counter(8)) : std::nullopt; })
            .function("text_or_null", +[](bool give) -> const char* { return give ? "text" : nullptr; })
            .function("shared", +[]() -> Counter& { return shared_counter; })
            .function("shared_or_null", +[](bool give) { return give ? &shared_counter : nullptr; })
            .function("copy_of", +[](const Counter& c) { return c; })
            .function("state_and_number", +[](lua_State* state, double x) { return lua_gettop(state) + x; })
            .function("handle", +[] { return opaque_handle; })
            .function("is_handle", +[](Opaque* o) { return o == opaque_handle; })
            .begin_class<Opaque>("Opaque")
            .end_class();
    }
};

TEST_F(Conversion, IntegersAreTruncatedTowardZeroAndClampedToTheirRange) {
    struct Case {
        const char* lua;
        std::int32_t int32;
        std::uint8_t byte;
        std::int64_t int64;
        std::uint32_t uint32;
    };
    constexpr auto i32max = std::numeric_limits<std::int32_t>::max();
    constexpr auto i32min = std::numeric_limits<std::int32_t>::min();
    constexpr auto i64max = std::numeric_limits<std::int64_t>::max();
    constexpr auto i64min = std::numeric_limits<std::int64_t>::min();
    constexpr auto u32max = std::numeric_limits<std::uint32_t>::max();
    // Traces: "-2.9" truncates to -2 for the signed types and clamps to 0 for the unsigned ones;
    // "300" clamps to 255 only in the byte; "2^32 + 5" fits int64 exactly but clamps uint32 to its
    // maximum; NaN from "0/0" becomes 0 in every type.
    const Case cases[] = {
        {"2.9", 2, 2, 2, 2},
        {"-2.9", -2, 0, -2, 0},
        {"-0.5", 0, 0, 0, 0},
        {"300", 300, 255, 300, 300},
        {"'12'", 12, 12, 12, 12},  // Lua's own string coercion
        {"0/0", 0, 0, 0, 0},
        {"math.huge", i32max, 255, i64max, u32max},
        {"-math.huge", i32min, 0, i64min, 0},
        {"2^31", i32max, 255, 2147483648LL, 2147483648U},
        {"2^63", i32max, 255, i64max, u32max},
        {"-2^63", i32min, 0, i64min, 0},
        {"2^32 + 5", i32max, 255, 4294967301LL, u32max},
    };
    for (const Case& c : cases) {
        const std::string v = c.lua;
        // All four functions get the same value in one chunk, so the four fields describe one
        // conversion each.
        ok("conv.int32(" + v + ") conv.byte(" + v + ") conv.int64(" + v + ") conv.uint32(" + v + ")");
        EXPECT_EQ(Received::int32, c.int32) << v;
        EXPECT_EQ(Received::byte, c.byte) << v;
        EXPECT_EQ(Received::int64, c.int64) << v;
        EXPECT_EQ(Received::uint32, c.uint32) << v;
    }
    // A string that is not a number is refused with Lua's usual message, and a missing argument
    // likewise.
    EXPECT_EQ(run("conv.int32('x')"), "test:1: bad argument #1 to 'int32' (number expected, got string)");
    EXPECT_EQ(run("conv.byte()"), "test:1: bad argument #1 to 'byte' (number expected, got no value)");
}

TEST_F(Conversion, StringsCrossWithEmbeddedZerosAndNumbersAsText) {
    // The C++ "\\0" becomes Lua's \0 escape, putting a zero byte inside the second string; the
    // number 3 arrives as "3".
    ok("conv.concat('a', 'b\\0c', 3, 'd')");
    // The length 9 is needed because the const char* constructor would stop at the zero.
    EXPECT_EQ(Received::text, std::string("a|b\0c|3|d", 9));
    EXPECT_EQ(run("conv.concat('a', 'b', 'c', nil)"), "test:1: bad argument #4 to 'concat' (string expected, got nil)");
    // nil and a missing argument both arrive as an empty optional, giving -1.
    EXPECT_EQ(eval("conv.length(nil) .. ' ' .. conv.length() .. ' ' .. conv.length('abc')"), "-1 -1 3");
}

TEST_F(Conversion, ResultsOfEveryKind) {
    // bool follows Lua's truth: nil is false, 0 is true.
    EXPECT_EQ(eval("conv.truthy(nil) == false and conv.truthy(0) == true"), "true");
    EXPECT_EQ(eval("conv.maybe_number(false) == nil and conv.maybe_number(true) == 5"), "true");
    EXPECT_EQ(eval("conv.text_or_null(false) == nil and conv.text_or_null(true) == 'text'"), "true");
    EXPECT_EQ(eval("conv.shared_or_null(false) == nil and conv.shared_or_null(true) == conv.shared()"), "true");
    // The binding fills the lua_State* itself, so 10 is x, and lua_gettop sees one argument: 1 +
    // 10 = 11.
    EXPECT_EQ(eval("conv.state_and_number(10)"), "11");  // lua_State* takes no argument
    EXPECT_EQ(eval("select('#', api.two_results()) .. ' ' .. select(2, api.two_results())"), "2 two");
}

TEST_F(Conversion, HandlesOfUndefinedTypesCrossAsReferredToObjects) {
    // nil and a missing argument both arrive as a null handle, so is_handle is false for them.
    EXPECT_EQ(eval("conv.is_handle(conv.handle()) and not conv.is_handle(nil) and not conv.is_handle()"), "true");
    EXPECT_EQ(run("conv.is_handle(api.Counter())"), "test:1: bad argument #1 to 'is_handle' (Opaque expected, got Counter)");
}

TEST_F(Conversion, ObjectsByReferenceStayTheEnginesAndByValueBecomeOwnedCopies) {
    shared_counter.value = 1;
    const int made_before = Tally::made;
    // The shared counter goes from 1 to 2 through the reference; the copy starts at 2 and goes to
    // 3 alone.
    ok("conv.shared():bump()\n"
       "local copy = conv.copy_of(conv.shared())\n"
       "copy:bump()\n"
       "assert(copy.value == 3 and conv.maybe_counter(true).value == 8 and conv.maybe_counter(false) == nil)");
    EXPECT_EQ(shared_counter.value, 2);
    // After collection every construction since the test began must be matched by a destruction,
    // so the copies made for Lua were freed while shared_counter kept its value.
    collect();
    EXPECT_EQ(Tally::made - made_before, Tally::destroyed);  // every copy went, the shared one stayed
    EXPECT_EQ(shared_counter.value, 2);
}

}  // namespace
}  // namespace binding_test
