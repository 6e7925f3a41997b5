// Utf8.cpp: the UTF-8 encoder and the forgiving decoder.
#include "services/Utf8.h"

#include <cassert>

namespace tw::utf8 {

namespace {

char byte(std::uint32_t value) { return static_cast<char>(static_cast<unsigned char>(value)); }

bool is_continuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// The byte at index, with the zero byte that ends every Lua string at text.size() and beyond.
unsigned char byte_at(std::string_view text, std::size_t index) {
    return index < text.size() ? static_cast<unsigned char>(text[index]) : 0;
}

}  // namespace

Encoded encode(std::int64_t code_point) {
    const std::uint32_t cp = (code_point < 0 || code_point > max_code_point)
                                 ? replacement_character
                                 : static_cast<std::uint32_t>(code_point);
    Encoded out;
    if (cp < 0x80) {
        out.bytes = {byte(cp)};
        out.size = 1;
    } else if (cp < 0x800) {
        out.bytes = {byte(0xC0 | (cp >> 6)), byte(0x80 | (cp & 0x3F))};
        out.size = 2;
    } else if (cp <= 0xFFFF) {
        out.bytes = {byte(0xE0 | (cp >> 12)), byte(0x80 | ((cp >> 6) & 0x3F)), byte(0x80 | (cp & 0x3F))};
        out.size = 3;
    } else {
        out.bytes = {byte(0xF0 | (cp >> 18)), byte(0x80 | ((cp >> 12) & 0x3F)), byte(0x80 | ((cp >> 6) & 0x3F)),
                     byte(0x80 | (cp & 0x3F))};
        out.size = 4;
    }
    return out;
}

Decoded decode_at(std::string_view text, std::size_t index) {
    assert(index <= text.size());
    const unsigned char b0 = byte_at(text, index);
    if (b0 <= 0x80) {
        return {b0, 1};  // ASCII, and a lone 0x80 reads as 128
    }
    if (b0 <= 0xBF) {
        return {replacement_character, 1};  // a stray continuation byte
    }
    const std::size_t following = b0 <= 0xDF ? 1 : b0 <= 0xEF ? 2 : 3;
    std::array<unsigned char, 4> b{b0, 0, 0, 0};
    for (std::size_t m = 1; m <= following; ++m) {
        b[m] = byte_at(text, index + m);
        if (!is_continuation(b[m])) {
            // The offending byte is consumed too; a zero byte (such as the end) reads as 0.
            return {b[m] == 0 ? 0u : replacement_character, m + 1};
        }
    }
    const auto low6 = [&](std::size_t m) { return static_cast<std::uint32_t>(b[m] & 0x3F); };
    switch (following) {
    case 1:
        return {(static_cast<std::uint32_t>(b0 & 0x1F) << 6) | low6(1), 2};
    case 2:
        return {(static_cast<std::uint32_t>(b0 & 0x0F) << 12) | (low6(1) << 6) | low6(2), 3};
    default:
        if (b0 >= 0xF8) {
            return {replacement_character, 1};
        }
        return {(static_cast<std::uint32_t>(b0 & 0x07) << 18) | (low6(1) << 12) | (low6(2) << 6) | low6(3), 4};
    }
}

std::int64_t resolve_position(std::int64_t position, std::size_t length) {
    if (position >= 0) {
        return position;
    }
    // Negated in unsigned arithmetic so that the most negative value cannot overflow.
    const std::uint64_t back = 0u - static_cast<std::uint64_t>(position);
    if (back > length) {
        return 0;
    }
    return static_cast<std::int64_t>(length - back + 1);
}

}  // namespace tw::utf8
