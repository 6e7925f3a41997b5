-- main.lua: The Flooded Cellar, the engine's bundled demo game. The engine calls the functions of
-- the table zari; each one hands over to a module under scripts/demo/:
--
--   game.lua        the rules, and the glue between the pieces below
--   level.lua       the map as text, and what each character means
--   glyphs.lua      glyph sheets and the glyph codes used
--   world.lua       the maze presentation: wall tiling, field of view, path grid, mobs, scrolling, clicks
--   hud.lua         status line, messages and buttons (draw lists and mouse targets)
--   text_row.lua    text made of draw-list elements
--   sounds.lua      effects and music made from numbers
--   savegame.lua    progress in SQLite in the save-data folder
--   pathfinder.lua  path finding on a background Lua thread (pathfinder_thread.lua)
--
-- Keys: arrows or WASD walk, F3 shows the frame statistics, M switches sound, Escape quits. A
-- click on the maze walks there. Lua typed on standard input runs in the game (try =demo.state()).
local glyphs = require("demo.glyphs")
local game = require("demo.game")

demo = game  -- a global for the developer console

-- The first frame after splash shows the empty screen while load builds the level.
function zari.splash(app)
    glyphs.load_sheets(app:get_standard_graphics_context())
    app:set_background_colour(zari.colour.BLACK.simple_colour)
end

function zari.load(app)
    game.start(app)
    zari.lua_main:open_console()
end

function zari.update(dt)
    game.update(dt)
end

function zari.draw(graphics)
    game.draw(graphics)
end

function zari.keypressed(key)
    game.keypressed(key)
end

-- The window changed size: the screen data follows, and the layout with it.
local SDL_WINDOWEVENT_SIZE_CHANGED = 6
function zari.windowevent(event)
    if event == SDL_WINDOWEVENT_SIZE_CHANGED then
        zari_cpp.UpdateScreenData_game_window()
        game.relayout()
    end
end

function zari.quit()
    game.finish()
end
