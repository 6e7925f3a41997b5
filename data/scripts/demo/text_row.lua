-- text_row.lua: a line of text made of draw-list elements, one glyph per cell. Draw lists hold
-- movable glyphs; a row of them is the simplest way to keep text on screen that the engine draws,
-- hit-tests and layers together with everything else in the list.
--
--   local row = TextRow.new(list, line, first_column, width)
--   row:set_text("Gems 3/7", zari.colour.WHITE.simple_colour)
local TextRow = {}
TextRow.__index = TextRow

local SPACE = 32

function TextRow.new(draw_list, line, column, width, layer)
    local row = setmetatable({ cells = {}, text = nil }, TextRow)
    for i = 1, width do
        local element = zari_cpp.DrawListElement(draw_list, SPACE, line, column + i - 1, layer or 0,
                                                 zari.colour.WHITE.simple_colour)
        element:show()
        row.cells[i] = element
    end
    return row
end

-- Writes the text from the row's first cell, blanking the rest; colour is a simple colour number.
-- Text longer than the row is cut off. Unchanged text costs nothing.
function TextRow:set_text(text, colour)
    if text == self.text and colour == self.colour then
        return
    end
    self.text, self.colour = text, colour
    local codes = zari_cpp.table_from_utf8_string(text)
    for i, element in ipairs(self.cells) do
        element:set_glyph(codes[i] or SPACE)
        element:set_fg_colour(colour)
    end
end

-- Colours one stretch of the row (first and last are cell numbers from 1), after set_text.
function TextRow:colour_span(first, last, colour)
    for i = math.max(first, 1), math.min(last, #self.cells) do
        self.cells[i]:set_fg_colour(colour)
    end
    self.colour = nil  -- the next set_text repaints the whole row
end

-- Gives the stretch an opaque background of a packed colour (pack_colour), or makes it transparent again.
function TextRow:background_span(first, last, packed_colour)
    for i = math.max(first, 1), math.min(last, #self.cells) do
        local element = self.cells[i]
        if packed_colour then
            element:set_bg_colour(packed_colour)
            element:set_bg_opaque()
        else
            element:set_bg_transparent()
        end
    end
end

return TextRow
