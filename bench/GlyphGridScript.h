// GlyphGridScript.h: the Lua side of the glyph grid that the drawing benchmarks print: every cell its
// own background and tinted glyph, printed cell by cell through the graphics context.
#pragma once

namespace bench {

// Defines glyph_grid(columns, lines), which returns a function (g, frame) printing the whole grid
// through the graphics context g from the viewport's top left cell, the glyph codes moving on with the
// frame number. Cell i (from 1) has the foreground ((i * 37) % 256, (i * 91) % 256, (i * 13) % 256)
// and the background ((i * 11) % 256, (i * 5) % 256, (i * 71) % 256).
inline constexpr const char* glyph_grid_lua = R"lua(
function glyph_grid(columns, lines)
    local fg, bg = {}, {}
    for i = 1, columns * lines do
        local c = zari_cpp.SDL_Color()
        c.r, c.g, c.b, c.a = (i * 37) % 256, (i * 91) % 256, (i * 13) % 256, 255
        fg[i] = c
        local b = zari_cpp.SDL_Color()
        b.r, b.g, b.b, b.a = (i * 11) % 256, (i * 5) % 256, (i * 71) % 256, 255
        bg[i] = b
    end
    local print_glyph = zari_cpp.print_glyph
    return function(g, frame)
        local i = 1
        for line = 0, lines - 1 do
            g:go_to(line, 0)
            for column = 0, columns - 1 do
                g:set_fg_fullcolour(fg[i])
                g:set_bg_fullcolour(bg[i])
                print_glyph(g, 33 + (i + frame) % 90)
                i = i + 1
            end
        end
    end
end
)lua";

}  // namespace bench
