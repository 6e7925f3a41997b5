// TextPrinting.cpp: the cursor printer's UTF-8 decoding (strict about continuation bytes, lenient
// about overlong forms and surrogates, stopping at the first malformed sequence), and greedy line
// breaking for wrapped paragraphs.
#include "graphics/TextPrinting.h"

#include "graphics/MyGraphics.h"

#include <cstdint>

namespace {

constexpr int question_mark = 63;
constexpr char32_t line_break = U'\n';
constexpr char32_t space = U' ';

// Continuation bytes have the form 10xxxxxx.
bool is_continuation(std::uint8_t byte) { return byte >= 0x80 && byte <= 0xBF; }

// Calls each(code) for every code of the text, as print_string prints them.
template <class Each>
void for_each_code(std::string_view text, Each&& each) {
    std::size_t i = 0;
    // A zero byte ends the text even when the view runs past it.
    while (i < text.size() && text[i] != '\0') {
        auto lead = static_cast<std::uint8_t>(text[i++]);
        if (lead < 0x80) {
            each(static_cast<char32_t>(lead));
            continue;
        }
        int following = 0;
        std::uint32_t code = 0;
        // The lead byte gives the sequence length and its low payload bits. For "é" as C3 A9, code
        // starts as 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9. A stray continuation byte or a
        // lead of F8 to FF gives a question mark and ends the text.
        if (lead >= 0xC0 && lead <= 0xDF) {
            following = 1;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            following = 3;
            code = lead & 0x07u;
        } else {
            each(static_cast<char32_t>(question_mark));
            return;
        }
        for (int k = 0; k < following; ++k) {
            // A sequence that is cut off at the end of the text, or interrupted by a byte that is
            // not a continuation byte, also gives one question mark and stops.
            if (i >= text.size() || !is_continuation(static_cast<std::uint8_t>(text[i]))) {
                each(static_cast<char32_t>(question_mark));
                return;
            }
            code = (code << 6) | (static_cast<std::uint8_t>(text[i++]) & 0x3Fu);
        }
        each(static_cast<char32_t>(code));
    }
}

// Appends the lines of one paragraph (codes [begin, end), no line break inside).
void wrap_paragraph(const std::u32string& codes, std::size_t begin, std::size_t end, std::size_t width,
                    TextAlign align, std::vector<WrappedLine>& lines) {
    std::size_t i = begin;
    bool first = true;
    // The do-while runs at least once, so an empty paragraph (begin == end) still adds one empty
    // line.
    do {
        if (!first) {
            while (i < end && codes[i] == space) {
                ++i;  // the spaces at a break belong to neither line
            }
            if (i == end) {
                break;
            }
        }
        first = false;
        std::size_t stop = end;
        std::size_t next = end;
        // This example uses width 5 on "ab cd ef". cut = 5 lands on the space, so the line is "ab
        // cd". Next, that space is skipped and "ef" fits whole. codes[cut] stays in range because
        // end - i > width.
        if (end - i > width) {
            std::size_t cut = i + width;  // a space just past the width may end the line too
            while (cut > i && codes[cut] != space) {
                --cut;
            }
            // With no space inside the width, the word is cut at exactly width cells.
            stop = next = cut > i ? cut : i + width;
        }
        std::size_t length = stop - i;
        while (length > 0 && codes[i + length - 1] == space) {
            --length;
        }
        // length never exceeds width, so room is at least 0. For centring, room / 2 rounds down:
        // width 10 with length 3 gives indent 3, and the extra cell goes on the right.
        const auto room = static_cast<int>(width - length);
        const int indent = align == TextAlign::left ? 0 : align == TextAlign::centre ? room / 2 : room;
        lines.push_back({i, length, indent});
        i = next;
    } while (i < end);
}

}  // namespace

void print_string(MyGraphics& graphics, std::string_view text) {
    for_each_code(text, [&](char32_t code) { graphics.print_code(static_cast<int>(code), 0.0); });
}

std::u32string printed_codes(std::string_view text) {
    std::u32string codes;
    for_each_code(text, [&](char32_t code) { codes.push_back(code); });
    return codes;
}

int text_width(std::string_view text) {
    int cells = 0;
    for_each_code(text, [&](char32_t) { ++cells; });
    return cells;
}

std::vector<WrappedLine> wrap_codes(const std::u32string& codes, int width, TextAlign align) {
    std::vector<WrappedLine> lines;
    // A width below 1 is treated as 1, so every code still gets a line.
    const std::size_t cells = width < 1 ? 1 : static_cast<std::size_t>(width);
    std::size_t begin = 0;
    while (begin < codes.size()) {
        std::size_t end = codes.find(line_break, begin);
        const bool last = end == std::u32string::npos;
        if (last) {
            end = codes.size();
        }
        wrap_paragraph(codes, begin, end, cells, align, lines);
        if (last) {
            break;
        }
        begin = end + 1;  // a line break at the very end starts no further line
    }
    return lines;
}

int print_wrapped(MyGraphics& graphics, std::string_view text, int width, TextAlign align) {
    const std::u32string codes = printed_codes(text);
    const std::vector<WrappedLine> lines = wrap_codes(codes, width, align);
    // The start position is saved, and each glyph is placed with go_to. Whatever print_code does
    // to the cursor afterwards therefore never shifts the next glyph.
    const float line = graphics.get_line();
    const float column = graphics.get_column();
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const WrappedLine& wrapped = lines[k];
        for (std::size_t c = 0; c < wrapped.length; ++c) {
            graphics.go_to(line + static_cast<float>(k), column + static_cast<float>(wrapped.indent + c));
            graphics.print_code(static_cast<int>(codes[wrapped.first + c]), 0.0);
        }
    }
    // The cursor ends one line below the last printed line, at the starting column.
    graphics.go_to(line + static_cast<float>(lines.size()), column);
    return static_cast<int>(lines.size());
}
