// DrawListText.cpp: keeping the text with its decoded codes, and drawing it glyph by glyph.
#include "scene/DrawListText.h"

#include "graphics/TextPrinting.h"

DrawListText::DrawListText(DrawList* list, std::string_view text, float line, float column, int layer,
                           SDL_Color fg_colour)
    : DrawListElement(list, ' ', line, column, layer, fg_colour) {
    // Filling codes_ here lets text_width and column_span count glyphs from construction on.
    set_text(text);
}

void DrawListText::set_text(std::string_view text) {
    text_ = text;
    // Decoded once here, so render and column_span never read the UTF-8 again.
    codes_ = printed_codes(text);
}

void DrawListText::render(MyGraphics& graphics, float line_offset, float column_offset) const {
    set_background_mode(graphics);
    const float line = get_line() - line_offset;
    // With width 1 and size ratio 2, the glyphs start at columns c, c + 2, c + 4.
    const float advance = static_cast<float>(get_width() * get_size_ratio());  // columns per glyph
    float column = get_column() - column_offset;
    for (char32_t code : codes_) {
        print_glyph(graphics, static_cast<int>(code), line, column);
        column += advance;
    }
}
