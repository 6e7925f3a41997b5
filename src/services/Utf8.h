// Utf8.h: UTF-8 encoding and decoding with the engine's own rules for bad input.
// Encoding turns anything that is not a code point into U+FFFD. Decoding never fails: stray and
// truncated sequences decode as U+FFFD with a defined length, and overlong forms and encoded
// surrogates are decoded arithmetically, so scripts can walk any byte string.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tw::utf8 {

inline constexpr std::uint32_t replacement_character = 0xFFFD;
inline constexpr std::uint32_t max_code_point = 0x10FFFF;

// One encoded character: one to four bytes.
struct Encoded {
    std::array<char, 4> bytes{};
    std::size_t size = 0;

    std::string_view view() const { return {bytes.data(), size}; }
};

// Values outside 0 to 0x10FFFF encode as U+FFFD; surrogates encode like any three-byte value.
Encoded encode(std::int64_t code_point);

struct Decoded {
    std::uint32_t code_point = 0;
    std::size_t length = 0;  // bytes consumed, 1 to 4
};

// Decodes the character starting at the 0-based byte index. The text is read as if a zero byte
// followed it (as Lua strings are stored), so index text.size() decodes as 0 with length 1, and a
// sequence cut off by the end of the text stops at that zero byte. Nothing past the text is read.
Decoded decode_at(std::string_view text, std::size_t index);

// A 1-based Lua string position: negative positions count from the end (-1 is the last byte) and
// become 0 when they reach before the start; other positions are returned unchanged.
std::int64_t resolve_position(std::int64_t position, std::size_t length);

}  // namespace tw::utf8
