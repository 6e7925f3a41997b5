// TextPrinting.h: printing a UTF-8 string at the text cursor, one glyph per character.
#pragma once

#include <string_view>

class MyGraphics;

// Prints each character with print_code. A malformed sequence prints a question mark and ends the
// text there. Reading stops at the first zero byte, as it always has.
void print_string(MyGraphics& graphics, std::string_view text);
