// DrawListText.h: a whole string as one element of a draw list: a status line, a label, a button's
// caption. It is a DrawListElement in every other respect (position, layer, colours, dim, size ratio,
// showing and hiding, the click callback), so it takes its place in the list's layer order and hit
// test like any sprite.
//
// The text is printed one glyph per character from the element's column on, each glyph as the
// element's width by height cells scaled by its size ratio, with the cursor printer's reading of
// UTF-8 (a malformed sequence shows as a question mark and ends the text). The element covers those
// columns for clicks; an empty text covers none. Glyph parts (the compound-glyph methods) are kept
// but not drawn.
#pragma once

#include "scene/DrawListElement.h"

#include <string>
#include <string_view>

class DrawListText : public DrawListElement {
public:
    // Starts hidden, like every element. fg_colour is the colour record of the script's simple colour.
    DrawListText(DrawList* list, std::string_view text, float line, float column, int layer, SDL_Color fg_colour);

    void set_text(std::string_view text);
    const std::string& get_text() const { return text_; }
    // Cells the text takes: one per character.
    int text_width() const { return static_cast<int>(codes_.size()); }

    void render(MyGraphics& graphics, float line_offset, float column_offset) const override;
    double column_span() const override { return text_width() * get_width() * get_size_ratio(); }

private:
    std::string text_;
    std::u32string codes_;  // what is drawn, decoded once per set_text
};
