// TextPrinting.cpp: the cursor printer's UTF-8 decoding: strict about continuation bytes, lenient
// about overlong forms and surrogates, and stopping at the first malformed sequence.
#include "graphics/TextPrinting.h"

#include "graphics/MyGraphics.h"

#include <cstdint>

namespace {

constexpr int question_mark = 63;

bool is_continuation(std::uint8_t byte) { return byte >= 0x80 && byte <= 0xBF; }

}  // namespace

void print_string(MyGraphics& graphics, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] != '\0') {
        auto lead = static_cast<std::uint8_t>(text[i++]);
        if (lead < 0x80) {
            graphics.print_code(lead, 0.0);
            continue;
        }
        int following = 0;
        std::uint32_t code = 0;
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
            graphics.print_code(question_mark, 0.0);
            return;
        }
        for (int k = 0; k < following; ++k) {
            if (i >= text.size() || !is_continuation(static_cast<std::uint8_t>(text[i]))) {
                graphics.print_code(question_mark, 0.0);
                return;
            }
            code = (code << 6) | (static_cast<std::uint8_t>(text[i++]) & 0x3Fu);
        }
        graphics.print_code(static_cast<int>(code), 0.0);
    }
}
