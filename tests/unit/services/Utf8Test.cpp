// Utf8Test.cpp: the encoder, the forgiving decoder and Lua-style position resolution.
#include "services/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;
namespace utf8 = tw::utf8;

TEST(Utf8Encode, CodePointsAndOutOfRangeValues) {
    const std::pair<std::int64_t, std::string> cases[] = {
        {0x00, "\0"s},
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xD800, "\xED\xA0\x80"},  // surrogates encode like any three-byte value
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"},
        {-1, "\xEF\xBF\xBD"},
        {0x100000041, "\xEF\xBF\xBD"},
        {INT64_MIN, "\xEF\xBF\xBD"},
    };
    for (const auto& [code_point, bytes] : cases) {
        EXPECT_EQ(utf8::encode(code_point).view(), bytes) << std::hex << code_point;
    }
}

struct DecodeCase {
    std::string text;
    std::size_t index;
    std::uint32_t code_point;
    std::size_t length;
};

TEST(Utf8Decode, WellFormedMalformedAndCutOffSequences) {
    const DecodeCase cases[] = {
        {"A", 0, 0x41, 1},
        {"\xC3\xA9", 0, 0xE9, 2},
        {"\xE2\x82\xAC", 0, 0x20AC, 3},
        {"\xF4\x8F\xBF\xBF", 0, 0x10FFFF, 4},
        {"\x80", 0, 0x80, 1},                        // a lone 0x80 is read as 128
        {"\xE2\x82\xAC", 1, 0xFFFD, 1},              // stray continuation bytes
        {"\xBF", 0, 0xFFFD, 1},
        {"\xE2\x41", 0, 0xFFFD, 2},                  // the offending byte is consumed too
        {"\xF0\x90\x41\x80", 0, 0xFFFD, 3},
        {"\xC3\x00X"s, 0, 0, 2},                     // an offending zero byte reads as 0
        {"\xE2\x82", 0, 0, 3},                       // cut off by the end: stops at the terminating zero
        {"\xF0", 0, 0, 2},
        {"\xC0\x80", 0, 0, 2},                       // overlong forms decode arithmetically
        {"\xE0\x80\xAF", 0, 0x2F, 3},
        {"\xED\xA0\x80", 0, 0xD800, 3},              // encoded surrogates too
        {"\xF7\xBF\xBF\xBF", 0, 0x1FFFFF, 4},
        {"\xF8\x88\x80\x80", 0, 0xFFFD, 1},          // five- and six-byte leads are one bad byte
        {"\xFF\x80\x80\x80", 0, 0xFFFD, 1},
        {"\xFF\x80\x41", 0, 0xFFFD, 3},
        {"ab", 2, 0, 1},                             // the terminating zero itself
        {"", 0, 0, 1},
    };
    for (const DecodeCase& c : cases) {
        const utf8::Decoded d = utf8::decode_at(c.text, c.index);
        EXPECT_EQ(d.code_point, c.code_point) << "bytes of length " << c.text.size() << " at " << c.index;
        EXPECT_EQ(d.length, c.length) << "bytes of length " << c.text.size() << " at " << c.index;
    }
}

TEST(Utf8Decode, ReadsNothingPastTheText) {
    // The bytes after the view are continuation bytes: reading them would change the result.
    const std::string backing = "\xE2\x82\xAC\x82\xAC";
    const utf8::Decoded d = utf8::decode_at(std::string_view(backing).substr(0, 2), 0);
    EXPECT_EQ(d.code_point, 0u);
    EXPECT_EQ(d.length, 3u);
}

TEST(Utf8Positions, NegativePositionsCountFromTheEnd) {
    const std::tuple<std::int64_t, std::size_t, std::int64_t> cases[] = {
        {1, 5, 1}, {7, 5, 7}, {0, 5, 0}, {-1, 5, 5}, {-5, 5, 1}, {-6, 5, 0}, {-1, 0, 0}, {INT64_MIN, 5, 0},
    };
    for (const auto& [position, length, resolved] : cases) {
        EXPECT_EQ(utf8::resolve_position(position, length), resolved) << position << " in " << length;
    }
}

}  // namespace
