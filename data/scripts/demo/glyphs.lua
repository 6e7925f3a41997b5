-- glyphs.lua: the glyph sheets the game draws with, and the glyph codes it uses by name.
-- A glyph code is a Unicode code point; each code page (code / 256) needs a sheet loaded.
local glyphs = {}

-- The square sheets: half-width glyphs (letters, digits, punctuation) fill their cell, so words read
-- as words in square cells. unifont_PAGE.png holds the same glyphs centred instead.
local sheet_pages = { 0x00, 0x20, 0x22, 0x25, 0x26 }

function glyphs.load_sheets(graphics)
    for _, page in ipairs(sheet_pages) do
        graphics:load_textures_from_glyph_set({
            load_from_file = true,
            filename = string.format("unifont_square_%02X.png", page),
            character_base_code = page * 256,
            glyph_set_lines = 16,
            glyph_size = 16,
            characters_per_line = 16,
        })
    end
end

glyphs.WALL_PLACEHOLDER = string.byte("#")
glyphs.FLOOR = 0xB7        -- middle dot
glyphs.DOOR = 0x2592       -- medium shade
glyphs.GEM = 0x2666        -- black diamond suit
glyphs.STAIRS = string.byte(">")
glyphs.PLAYER = string.byte("@")
glyphs.MONSTER = string.byte("g")
glyphs.WATER_FRAMES = { 0x2248, 0x223C }  -- almost equal to, tilde operator: the water ripples
glyphs.COBWEB = 0x203B     -- reference mark, hung over doorways (drawn in front of whoever passes)
glyphs.HEART = 0x2665
glyphs.NOTE = 0x266A

-- Wall pieces by which neighbours are walls too: index = flags + 1 with top 8, right 4, bottom 2,
-- left 1 (the wall tiling's order). Double lines, a block for a lone pillar.
glyphs.WALL_TILES = {
    0x25A0, 0x2550, 0x2551, 0x2557, 0x2550, 0x2550, 0x2554, 0x2566,
    0x2551, 0x255D, 0x2551, 0x2563, 0x255A, 0x2569, 0x2560, 0x256C,
}

return glyphs
