// UtilityFunctionsTest.cpp: the utility functions as scripts call them: results, argument errors
// with their exact messages, and an out-of-memory error while inflate's output is pushed.
#include "unit/script_api/UtilityLuaState.h"
#include "unit/support/DeflateSamples.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using test_support::UtilityLuaState;

struct Case {
    const char* call;      // a Lua expression
    const char* expected;  // Lua expressions for the same values, or the message of the expected error
};

// Each call's results must describe exactly as the expected expressions do.
void expect_results(const UtilityLuaState& lua, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(lua.describe(c.call), lua.describe(c.expected)) << c.call;
    }
}

void expect_errors(const UtilityLuaState& lua, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(lua.describe(c.call), std::string("error: ") + c.expected) << c.call;
    }
}

TEST(ScriptUtf8, Encoding) {
    const UtilityLuaState lua;
    expect_results(lua, {
        {"to_utf8(0x41)", "'A'"},
        {"to_utf8(0x20AC)", R"('\xE2\x82\xAC')"},
        {"to_utf8(0x10FFFF)", R"('\xF4\x8F\xBF\xBF')"},
        {"to_utf8(0x110000)", R"('\xEF\xBF\xBD')"},
        {"to_utf8(-1)", R"('\xEF\xBF\xBD')"},
        {"to_utf8(65.9)", "'A'"},  // integers are truncated, as Lua's argument check does
        {"utf8_char(72, 0x20AC)", R"('H\xE2\x82\xAC')"},
        {"utf8_char()", "''"},
        {"utf8_char('66')", "'B'"},
        {"utf8_char(2^32 + 65)", "'A'"},  // only the low 32 bits count
    });
    expect_errors(lua, {
        {"utf8_char(65, 0x110000)", "test:1: bad argument #2 to 'utf8_char' (value out of range)"},
        {"utf8_char(-1)", "test:1: bad argument #1 to 'utf8_char' (value out of range)"},
        {"utf8_char(65, {})", "test:1: bad argument #2 to 'utf8_char' (number expected, got table)"},
        {"to_utf8()", "test:1: bad argument #1 to 'to_utf8' (number expected, got no value)"},
    });
}

TEST(ScriptUtf8, DecodingOneCharacter) {
    const UtilityLuaState lua;
    expect_results(lua, {
        {R"(from_utf8('\xE2\x82\xAC'))", "0x20AC, 3"},
        {R"(from_utf8('\xE2\x82\xAC', 2))", "0xFFFD, 1"},
        {R"(from_utf8('\xE2\x41'))", "0xFFFD, 2"},
        {R"(from_utf8('A\xC3\xA9', -2))", "0xE9, 2"},
        {R"(from_utf8('\xE2\x82'))", "0, 3"},  // cut off by the end of the string
        {"from_utf8('ab', 3)", "0, 1"},         // one past the end: the terminating zero
        {"from_utf8('')", "0, 1"},
    });
    // Positions outside the string and its terminating zero are refused, not read.
    expect_errors(lua, {
        {"from_utf8('ab', 0)", "test:1: bad argument #2 to 'from_utf8' (position out of range)"},
        {"from_utf8('ab', 4)", "test:1: bad argument #2 to 'from_utf8' (position out of range)"},
        {"from_utf8('ab', -3)", "test:1: bad argument #2 to 'from_utf8' (position out of range)"},
        {"from_utf8('', 2)", "test:1: bad argument #2 to 'from_utf8' (position out of range)"},
        {"from_utf8(nil)", "test:1: bad argument #1 to 'from_utf8' (string expected, got nil)"},
    });
}

TEST(ScriptUtf8, DecodingRanges) {
    const UtilityLuaState lua;
    lua.run(R"(s = '\x41\xE2\x82\xAC\x42')");
    expect_results(lua, {
        {"utf8_byte(s, 1, 2)", "0x41, 0x20AC"},  // a character starting in the range is returned whole
        {"utf8_byte(s, -1)", "0x42"},
        {"utf8_byte(s)", "0x41"},
        {"utf8_byte(s, 1, -1)", "0x41, 0x20AC, 0x42"},
        {"utf8_byte(s, 3, 5)", "0xFFFD, 0xFFFD, 0x42"},
        {"utf8_byte(s, -100, 100)", "0x41, 0x20AC, 0x42"},
        {R"(utf8_byte('\xE2\x82', 1, 1))", "0"},
        {"utf8_byte(s, 5, 4)", ""},
        {"utf8_byte(s, 6)", ""},
        {"utf8_byte('')", ""},
        {R"(table_from_utf8_string('\x41\xC3\xA9'))", "{0x41, 0xE9}"},
        {R"(table_from_utf8_string('\x41\xC3\xA9', 2))", "{0xE9}"},
        {R"(table_from_utf8_string('\x41\xC3\xA9', -1))", "{0xFFFD}"},
        {R"(table_from_utf8_string('\x41\xC3\xA9', 0))", "{0x41, 0xE9}"},  // before the start: from the first byte
        {R"(table_from_utf8_string('\x41\xC3\xA9', -10))", "{0x41, 0xE9}"},
        {R"(table_from_utf8_string('\x41\xC3\xA9', 4))", "{}"},
        {R"(table_from_utf8_string('\x41\xE2'))", "{0x41, 0}"},
        {"table_from_utf8_string('')", "{}"},
    });
    expect_errors(lua, {
        {"utf8_byte(s, 'x')", "test:1: bad argument #2 to 'utf8_byte' (number expected, got string)"},
        {"table_from_utf8_string(1, {})", "test:1: bad argument #2 to 'table_from_utf8_string' (number expected, got table)"},
    });
}

TEST(ScriptData, Crc32AndInflate) {
    const UtilityLuaState lua;
    expect_results(lua, {
        {"calculate_crc32('')", "0"},
        {"calculate_crc32('123456789')", "0xCBF43926"},
        {"calculate_crc32(string.rep('\\255', 4))", "0xFFFFFFFF"},
        {R"(inflate('\1\3\0\252\255abc'))", "'abc'"},
        {R"(inflate('\0\3\0\252\255abc\7'))",
         "'abc', 20, 'invalid deflate block BTYPE encountered while decoding'"},
        {R"(inflate('\7'))", "'', 20, 'invalid deflate block BTYPE encountered while decoding'"},
    });
    expect_errors(lua, {
        {"inflate()", "test:1: bad argument #1 to 'inflate' (string expected, got no value)"},
        {"calculate_crc32({})", "test:1: bad argument #1 to 'calculate_crc32' (string expected, got table)"},
    });
}

TEST(ScriptTiming, CounterReadingsAndAudioFormat) {
    const UtilityLuaState lua;
    expect_results(lua, {
        {"SDL_GetPerformanceFrequency() > 0", "true"},
        {"SDL_GetPerformanceCounter() <= SDL_GetPerformanceCounter()", "true"},
        {"SDL_AUDIO_ISFLOAT(0x8120)", "true"},   // AUDIO_F32LSB
        {"SDL_AUDIO_ISFLOAT(0x8010)", "false"},  // AUDIO_S16LSB
        {"SDL_AUDIO_ISFLOAT(0x10100)", "true"},  // taken as 16 bits
        {"SDL_AUDIO_ISFLOAT(0x10000)", "false"},
    });
    expect_errors(lua, {
        {"SDL_AUDIO_ISFLOAT()", "test:1: bad argument #1 to 'SDL_AUDIO_ISFLOAT' (number expected, got no value)"},
    });
}

// An allocator that refuses any single block above a limit once armed.
struct LimitedAllocator {
    bool armed = false;
    std::size_t limit = 0;

    static void* allocate(void* self, void* block, std::size_t, std::size_t size) {
        const auto* allocator = static_cast<LimitedAllocator*>(self);
        if (size == 0) {
            std::free(block);
            return nullptr;
        }
        if (allocator->armed && size > allocator->limit) {
            return nullptr;
        }
        return std::realloc(block, size);
    }
};

// The decompressed bytes are released even when Lua cannot take them (the leak checker of the
// sanitizer build would report them otherwise), and the script gets Lua's memory error.
TEST(ScriptData, InflateWithoutMemoryForTheResultRaisesAnError) {
    LimitedAllocator allocator;
    const UtilityLuaState lua(&LimitedAllocator::allocate, &allocator);
    const std::string deflated = test_support::stored_stream(std::string(1 << 20, 'z'));
    lua_pushlstring(lua.get(), deflated.data(), deflated.size());
    lua_setglobal(lua.get(), "big");
    allocator.limit = 1 << 19;
    allocator.armed = true;
    EXPECT_EQ(lua.run("inflate(big)"), "not enough memory");
    allocator.armed = false;
    EXPECT_EQ(lua.describe("#inflate(big)"), "1048576");
}

}  // namespace
