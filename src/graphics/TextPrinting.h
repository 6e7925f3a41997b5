// TextPrinting.h: text at the text cursor: a UTF-8 string one glyph per character, its width in
// cells, and a paragraph wrapped to a width with an alignment.
//
// Every function reads the text as the cursor printer does: lenient about overlong forms and
// surrogates, a malformed sequence counting as one question mark that ends the text, and a zero
// byte ending it too. So text_width tells exactly how many cells print_string fills.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class MyGraphics;

// Prints each character with print_code. A malformed sequence prints a question mark and ends the
// text there. Reading stops at the first zero byte, as it always has.
void print_string(MyGraphics& graphics, std::string_view text);

// The codes print_string prints for the text, in order.
std::u32string printed_codes(std::string_view text);
// The number of cells print_string fills: one per code.
int text_width(std::string_view text);

enum class TextAlign { left, centre, right };

// One line of wrapped text: codes [first, first + length) of the text, placed `indent` cells in.
struct WrappedLine {
    std::size_t first;
    std::size_t length;
    int indent;
    bool operator==(const WrappedLine&) const = default;
};

// Breaks the codes into lines of at most `width` cells (at least 1): at a line break ("\n"), else at
// the last space that fits (the space itself, and spaces that would start the next line, are
// dropped), else inside a word longer than the width. Trailing spaces of a line do not count for
// its alignment. Empty text makes no line, nor does a line break at its end; an empty paragraph
// between two line breaks makes an empty line.
std::vector<WrappedLine> wrap_codes(const std::u32string& codes, int width, TextAlign align);

// Prints the text wrapped to `width` cells (at least 1) from the cursor: line k starts k lines below
// the cursor at the cursor's column. Each glyph is placed where it belongs, so the cursor's own
// wrapping never moves it. Leaves the cursor at the start of the line below the text and returns
// the number of lines printed.
int print_wrapped(MyGraphics& graphics, std::string_view text, int width, TextAlign align);
