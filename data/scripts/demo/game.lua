-- game.lua: the rules of The Flooded Cellar and the glue between the pieces. Collect every gem,
-- then take the stairs; goblins chase you once they see you. Walk with the arrow keys or WASD, or
-- click a cell to walk there.
local level = require("demo.level")
local glyphs = require("demo.glyphs")
local World = require("demo.world")
local hud = require("demo.hud")
local sounds = require("demo.sounds")
local savegame = require("demo.savegame")
local pathfinder = require("demo.pathfinder")

local colour = zari.colour
local keys = zari.SDL_Keycode

local game = {}

local STEP_SECONDS = 0.09      -- one cell of a clicked walk
local MONSTER_SECONDS = 0.45   -- one monster move
local START_HIT_POINTS = 5

local world, player, monsters
local state = "playing"        -- "offer" (a saved game waits), "playing", "won", "lost"
local walk, walk_timer = nil, 0
local monster_timer = 0
local moves = 0
local HEART_TEXT, GEM_TEXT     -- UTF-8 text of the heart and gem glyphs

-- Starting positions from the level map: the player's and the monsters'.
local function start_positions()
    local player_start, monster_starts = nil, {}
    for line, text in ipairs(level.rows) do
        for column = 1, #text do
            local kind = level.legend[text:sub(column, column)]
            if kind == "player" then
                player_start = { line - 1, column - 1 }
            elseif kind == "monster" then
                monster_starts[#monster_starts + 1] = { line - 1, column - 1 }
            end
        end
    end
    return player_start, monster_starts
end

local function gems_left()
    return #world:gem_positions()
end

local function refresh_status()
    local hearts = string.rep(HEART_TEXT, player.hit_points)
    hud.set_status(string.format("%s  %s %d left  moves %d", hearts, GEM_TEXT, gems_left(), moves))
    zari.debug:set_lua_info_string(string.format("moves %d, paths found %d", moves, pathfinder.answers))
end

local function place(mob, line, column)
    mob.line, mob.column = line, column
    mob.element:set_line(line)
    mob.element:set_column(column)
end

local function occupied_by_monster(line, column)
    for _, monster in ipairs(monsters) do
        if monster.line == line and monster.column == column then
            return monster
        end
    end
end

local function save_progress()
    return savegame.store({
        player_line = player.line,
        player_column = player.column,
        hit_points = player.hit_points,
        gems_taken = table.concat(player.gems_taken, ","),
        moves = moves,
    })
end

local function look_around()
    world:look_from(player.line, player.column)
    world:follow(player.line, player.column)
    for _, monster in ipairs(monsters) do
        if world:is_lit(monster.line, monster.column) then
            monster.element:show()
        else
            monster.element:hide()
        end
    end
end

local function hurt()
    player.hit_points = player.hit_points - 1
    sounds.play("hurt")
    if player.hit_points <= 0 then
        state = "lost"
        walk = nil
        hud.say("The goblins got you. New game?", colour.BRIGHT_RED.simple_colour)
        savegame.forget()
    else
        hud.say("A goblin bites!", colour.BRIGHT_RED.simple_colour)
    end
end

-- One step of the player; false when the way is blocked.
local function step_to(line, column)
    if state ~= "playing" or not world:is_walkable(line, column) then
        sounds.play("bump")
        return false
    end
    if occupied_by_monster(line, column) then
        hurt()
        return false
    end
    place(player, line, column)
    moves = moves + 1
    sounds.play("step")
    if world:take_item(line, column) then
        player.gems_taken[#player.gems_taken + 1] = line .. ":" .. column
        sounds.play("gem")
        hud.say(gems_left() == 0 and "All gems found: the stairs are open!" or "A gem!",
                colour.BRIGHT_MAGENTA.simple_colour)
        save_progress()
    elseif world:kind_at(line, column) == "stairs" and gems_left() == 0 then
        state = "won"
        walk = nil
        sounds.play("win")
        hud.say(string.format("You escaped the cellar in %d moves!", moves), colour.BRIGHT_GREEN.simple_colour)
        savegame.forget()
    end
    look_around()
    refresh_status()
    return true
end

-- Every goblin that sees the player steps toward it along the cheapest walk, all of them by one map
-- of the way to the player; one next to the player bites instead.
local function move_monsters()
    local chase
    for _, monster in ipairs(monsters) do
        if state == "playing" and world:is_lit(monster.line, monster.column) then
            chase = chase or world.paths:distance_map({ { player.line, player.column } })
            local line, column = chase:next_step(monster.line, monster.column)
            if line == player.line and column == player.column then
                hurt()
            elseif line and not occupied_by_monster(line, column) then
                place(monster, line, column)
            end
        end
    end
end

local function no_way()
    sounds.play("bump")
    hud.say("No way there.", colour.X11_PINK.simple_colour)
end

-- Walks to a cell along a path found by the background thread.
function game.walk_to(line, column)
    if state ~= "playing" then
        return
    end
    if not world:is_walkable(line, column) then  -- a wall, water or beyond the level: no need to ask
        no_way()
        return
    end
    pathfinder.request(player.line, player.column, line, column, function(path)
        if path and #path > 0 then
            walk, walk_timer = path, 0
        else
            no_way()
        end
    end)
end

local show_play_buttons

-- A fresh level, or the saved one when progress is given.
local function begin(progress)
    if world then
        -- The collector sees only a small handle of a maze presentation, not its 100,000 cells, and
        -- would take its time; the old level goes now.
        world:discard()
        world, player, monsters = nil, nil, nil
        collectgarbage()
    end
    local rect = hud.layout()
    world = World.new(level, rect, 30, 14)
    world:on_click(game.walk_to)
    local player_start, monster_starts = start_positions()
    player = { hit_points = START_HIT_POINTS, gems_taken = {} }
    player.element = world:new_mob(glyphs.PLAYER, player_start[1], player_start[2], colour.BRIGHT_YELLOW.simple_colour)
    place(player, player_start[1], player_start[2])
    monsters = {}
    for _, start in ipairs(monster_starts) do
        local monster = { element = world:new_mob(glyphs.MONSTER, start[1], start[2], colour.BRIGHT_RED.simple_colour) }
        place(monster, start[1], start[2])
        monsters[#monsters + 1] = monster
    end
    moves, walk, state = 0, nil, "playing"
    if progress then
        place(player, progress.player_line, progress.player_column)
        player.hit_points = progress.hit_points
        moves = progress.moves
        for key in progress.gems_taken:gmatch("[^,]+") do
            local line, column = key:match("^(%d+):(%d+)$")
            if line and world:take_item(tonumber(line), tonumber(column)) then
                player.gems_taken[#player.gems_taken + 1] = key
            end
        end
        hud.say("Welcome back. " .. #player.gems_taken .. " gems already found.", colour.BRIGHT_CYAN.simple_colour)
    else
        hud.say("Find every " .. GEM_TEXT .. " and reach the stairs. Beware of goblins (g).",
                colour.BRIGHT_CYAN.simple_colour)
    end
    look_around()
    refresh_status()
    show_play_buttons()
end

local function new_game()
    savegame.forget()
    begin(nil)
end

local function toggle_sound()
    hud.show_sound(sounds.toggle())
    sounds.play("click")
end

local function toggle_statistics()
    zari.debug:info_toggle()
end

function show_play_buttons()
    hud.set_buttons({
        { "New game", function() sounds.play("click"); new_game() end },
        { "Save", function()
            sounds.play("click")
            hud.say(save_progress() and "Saved." or "Could not save.", colour.BRIGHT_GREEN.simple_colour)
        end },
        { "Sound", toggle_sound },
        { "Stats F3", toggle_statistics },
        { "Quit", function() zari.app:quit_main_loop() end },
    })
end

-- A saved row as the game can use it, or nil: the file may have been edited or damaged, so every
-- value is checked before it places the player.
local function usable(progress)
    if type(progress) ~= "table" then
        return nil
    end
    local line, column = tonumber(progress.player_line), tonumber(progress.player_column)
    local hit_points, moves = tonumber(progress.hit_points), tonumber(progress.moves)
    if not (line and column and hit_points and moves) or line % 1 ~= 0 or column % 1 ~= 0
        or not world:is_walkable(line, column) or hit_points < 1 or hit_points > START_HIT_POINTS or moves < 0 then
        return nil
    end
    return {
        player_line = line,
        player_column = column,
        hit_points = math.floor(hit_points),
        moves = math.floor(moves),
        gems_taken = tostring(progress.gems_taken or ""),
        saved_at = tostring(progress.saved_at or "?"),
    }
end

-- Before play: a saved game is offered when one exists.
local function offer(progress)
    state = "offer"
    local gems = 0
    for _ in progress.gems_taken:gmatch("[^,]+") do
        gems = gems + 1
    end
    hud.say(string.format("Saved game of %s UTC: %d gems, %d moves. Continue (C) or new game (N)?",
                          progress.saved_at, gems, progress.moves), colour.BRIGHT_CYAN.simple_colour)
    hud.set_buttons({
        { "Continue", function() begin(progress) end },
        { "New game", new_game },
        { "Quit", function() zari.app:quit_main_loop() end },
    })
end

function game.start(app)
    HEART_TEXT = zari_cpp.to_utf8(glyphs.HEART)
    GEM_TEXT = zari_cpp.to_utf8(glyphs.GEM)
    app:set_background_colour(colour.BLACK.simple_colour)
    hud.create(app)
    hud.on_sound_switch = toggle_sound
    sounds.load()
    savegame.open()
    begin(nil)
    -- The thread needs the walkable cells, which do not change during the game.
    pathfinder.start(world.paths)
    local progress = usable(savegame.load())
    if progress then
        offer(progress)
    end
end

local moves_by_key = {
    [keys.SDLK_UP] = { -1, 0 }, [keys.SDLK_w] = { -1, 0 }, [keys.SDLK_KP_8] = { -1, 0 },
    [keys.SDLK_DOWN] = { 1, 0 }, [keys.SDLK_s] = { 1, 0 }, [keys.SDLK_KP_2] = { 1, 0 },
    [keys.SDLK_LEFT] = { 0, -1 }, [keys.SDLK_a] = { 0, -1 }, [keys.SDLK_KP_4] = { 0, -1 },
    [keys.SDLK_RIGHT] = { 0, 1 }, [keys.SDLK_d] = { 0, 1 }, [keys.SDLK_KP_6] = { 0, 1 },
}

function game.keypressed(key)
    if key == keys.SDLK_ESCAPE then
        zari.app:quit_main_loop()
    elseif key == keys.SDLK_F3 then
        toggle_statistics()
    elseif key == keys.SDLK_m then
        toggle_sound()
    elseif state == "offer" and key == keys.SDLK_c then
        begin(usable(savegame.load()))
    elseif state ~= "playing" and key == keys.SDLK_n then
        new_game()
    elseif state == "playing" and moves_by_key[key] then
        walk = nil
        local move = moves_by_key[key]
        step_to(player.line + move[1], player.column + move[2])
    end
end

function game.update(dt)
    pathfinder.poll()
    sounds.update()
    hud.update(dt)
    if state ~= "playing" then
        return
    end
    if walk then
        walk_timer = walk_timer + dt
        if walk_timer >= STEP_SECONDS then
            walk_timer = walk_timer - STEP_SECONDS
            local next_cell = table.remove(walk, 1)
            if not next_cell or not step_to(next_cell[1], next_cell[2]) or #walk == 0 then
                walk = nil
            end
        end
    end
    monster_timer = monster_timer + dt
    if monster_timer >= MONSTER_SECONDS then
        monster_timer = 0
        move_monsters()
        look_around()
    end
end

-- After a change of the window size: the HUD and the maze take their new places.
function game.relayout()
    world:set_rect(hud.layout())
    world:follow(player.line, player.column)
end

function game.draw(graphics)
    if not world then
        return  -- the frame drawn after splash, before load made the level
    end
    world:draw(graphics)
    hud.draw(graphics)
end

-- At the end: keep the progress of a game under way, stop the thread, close the database.
function game.finish()
    if state == "playing" and moves > 0 then
        save_progress()
    end
    local answered = pathfinder.stop()
    savegame.close()
    print(string.format("Tarnwick demo: %d moves, the path finder answered %d requests", moves, answered or 0))
end

-- A view for the console and for tests: demo.state(), demo.player(), ...
function game.state() return state end
function game.player() return player end
function game.world() return world end
function game.hud() return hud end

return game
