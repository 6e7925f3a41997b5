-- main.lua: the bundled demo. It loads glyph sheets drawn from GNU Unifont, prints text and symbols
-- of several code pages in a window, and ends by itself after a few seconds.
local seconds_to_run = 3
local elapsed = 0
local next_report = 1

-- Code pages of the sheets in graphics/: Latin-1, punctuation, arrows, box drawing and blocks, symbols.
local pages = { 0x00, 0x20, 0x21, 0x25, 0x26, 0x27 }

local colour = zari.colour

local lines = {
    { colour.BRIGHT_WHITE, "Tarnwick: Unifont glyph sheets" },
    { colour.WHITE, "Grüße · Ça va? · Año ½ ©" },
    { colour.BRIGHT_YELLOW, "┌─────────────┐" },
    { colour.BRIGHT_YELLOW, "│ @ ☺ ♥ ♦ ♣ ♠ │" },
    { colour.BRIGHT_YELLOW, "│ ← ↑ → ↓ ↔ ↕ │" },
    { colour.BRIGHT_YELLOW, "└─────────────┘" },
    { colour.BRIGHT_GREEN, "░▒▓█ ▀▄▌▐ ■□▲▼◆○●" },
    { colour.BRIGHT_CYAN, "☼ ♪ ♫ ⚔ ✓ ✗ ★ ☆ ⚑" },
}

local function load_glyph_sheets(graphics)
    for _, page in ipairs(pages) do
        graphics:load_textures_from_glyph_set({
            load_from_file = true,
            filename = string.format("unifont_%02X.png", page),
            character_base_code = page * 256,
            glyph_set_lines = 16,
            glyph_size = 16,
            characters_per_line = 16,
        })
    end
end

-- Windowed runs only; the first frame is drawn right after it.
function zari.splash(app)
    load_glyph_sheets(app:get_standard_graphics_context())
    app:set_background_colour(colour.BLUE.simple_colour)
end

function zari.load(app)
    print("Tarnwick demo: running for " .. seconds_to_run .. " seconds")
end

function zari.update(dt)
    elapsed = elapsed + dt
    if elapsed >= next_report then
        print(string.format("Tarnwick demo: %d second%s", next_report, next_report == 1 and "" or "s"))
        next_report = next_report + 1
    end
    if elapsed >= seconds_to_run then
        if zari.app then
            zari.app:quit_main_loop()
        else
            os.exit(0)
        end
    end
end

function zari.draw(g)
    local viewport = zari_cpp.Viewport()
    viewport:SetRect(0, 0, zari_cpp.GetWindowWidth(), zari_cpp.GetWindowHeight())
    viewport:SetCellSize(24)
    g:set_viewport(viewport)
    g:set_bg_transparent()
    g:wrap(false)
    for i, line in ipairs(lines) do
        g:go_to(i, 1)
        g:set_fg_colour(line[1].simple_colour)
        zari_cpp.print_string(g, line[2])
    end
    g:go_to(#lines + 2, 1)
    g:set_fg_colour(colour.X11_PINK.simple_colour)
    zari_cpp.print_string(g, string.format("Closing in %d s", math.max(0, math.ceil(seconds_to_run - elapsed))))
end
