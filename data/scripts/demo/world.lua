-- world.lua: the level on screen. A maze presentation holds the cells; the wall tiling
-- (map_transform) joins the walls; the presentation's mobs list carries the player and the
-- monsters; its field of view decides which cells are lit, remembered or still unknown, and a path
-- grid made from its glyphs says where one can walk.
local glyphs = require("demo.glyphs")

local colour = zari.colour
local World = {}
World.__index = World

local MOB_LAYER = 10
local ITEM_LAYER = 50
local OVERHEAD_LAYER = 200   -- drawn in front of mobs that pass underneath
local SIGHT_RADIUS = 9

-- Colours of lit cells by kind (simple colour numbers); remembered cells are all dim.
local lit_colours = {
    wall = colour.BRIGHT_BLUE.simple_colour,
    floor = colour.WHITE.simple_colour,
    water = colour.BRIGHT_CYAN.simple_colour,
    door = colour.X11_SADDLE_BROWN.simple_colour,
    gem = colour.BRIGHT_MAGENTA.simple_colour,
    stairs = colour.BRIGHT_WHITE.simple_colour,
    cobweb = colour.WHITE.simple_colour,
}
local REMEMBERED = colour.X11_DIM_GRAY.simple_colour

local function sdl_colour(r, g, b)
    local c = zari_cpp.SDL_Color()
    c.r, c.g, c.b, c.a = r, g, b, 255
    return c
end
local BLACK = sdl_colour(0, 0, 0)
local DEEP_WATER = sdl_colour(0, 0, 96)

-- The maze table: an array of rows, each an array of glyph codes; an animated cell is a table
-- {interval_ms, glyph, glyph, ...}; 32 leaves a cell empty.
local function maze_table(level)
    local rows, kinds = {}, {}
    for line, text in ipairs(level.rows) do
        local row, kind_row = {}, {}
        for column = 1, #text do
            local kind = level.legend[text:sub(column, column)] or "void"
            if kind == "player" or kind == "monster" then
                kind_row[column] = "floor"
            else
                kind_row[column] = kind
            end
            if kind == "wall" then
                row[column] = glyphs.WALL_PLACEHOLDER
            elseif kind == "water" then
                row[column] = { 350, glyphs.WATER_FRAMES[1], glyphs.WATER_FRAMES[2] }
            elseif kind == "door" then
                row[column] = glyphs.DOOR
            elseif kind == "stairs" then
                row[column] = glyphs.STAIRS
            elseif kind == "void" then
                row[column] = 32
            else
                row[column] = glyphs.FLOOR
            end
        end
        rows[line], kinds[line] = row, kind_row
    end
    return rows, kinds
end

-- Joins the wall placeholders into wall pieces and sets their line-of-sight masks.
local function tile_walls(maze)
    local connectors = { [glyphs.WALL_PLACEHOLDER] = true, [glyphs.DOOR] = true }
    for _, tile in ipairs(glyphs.WALL_TILES) do
        connectors[tile] = true  -- walls already tiled keep joining their neighbours
    end
    zari_cpp.map_transform(maze, { [glyphs.WALL_PLACEHOLDER] = 1 }, connectors, { glyphs.WALL_TILES })
end

-- rect: {x1, y1, x2, y2} in pixels. visible_columns and visible_lines choose the cell size.
function World.new(level, rect, visible_columns, visible_lines)
    local self = setmetatable({}, World)
    self.maze = zari_cpp.PresentationMaze(visible_columns, visible_lines)
    self:set_rect(rect)
    self.maze:set_default_maze_colours(REMEMBERED, BLACK)
    local rows
    rows, self.kinds = maze_table(level)
    self.maze:load_current_maze(rows)
    tile_walls(self.maze)
    self.height, self.width = self.maze:height(), self.maze:width()

    self.items = {}       -- "line:column" -> maze draw-list element (gems)
    self.overheads = {}   -- cobwebs hung over the doorways, drawn in front of mobs
    self.lit_cells = {}   -- {line, column} of the cells the last look lit
    for line = 0, self.height - 1 do
        for column = 0, self.width - 1 do
            local kind = self:kind_at(line, column)
            if kind == "gem" then
                local element = zari_cpp.MazeDrawListElement(self.maze:get_maze_draw_list(line, column),
                                                             glyphs.GEM, ITEM_LAYER, 0)
                self.items[line .. ":" .. column] = element
            elseif kind == "door" then
                self.overheads[#self.overheads + 1] = zari_cpp.MazeDrawListElement(
                    self.maze:get_maze_draw_list(line, column), glyphs.COBWEB, OVERHEAD_LAYER, 0)
            end
            self.maze:set_view_layer(line, column, -1)  -- unknown until seen
        end
    end
    self.mobs = self.maze:get_mobs_draw_list()
    self.paths = self:path_grid()
    return self
end

-- The kind of a cell ("wall", "floor", ...; "void" outside the level); lines and columns from 0.
function World:kind_at(line, column)
    local row = self.kinds[line + 1]
    return row and row[column + 1] or "void"
end

function World:is_walkable(line, column)
    local kind = self:kind_at(line, column)
    return kind ~= "wall" and kind ~= "water" and kind ~= "void"
end

-- Where one can walk, from the cells' glyphs: floor, doors and stairs cost a step each, anything else
-- (walls, water, the void outside) blocks. Gems lie on floor glyphs.
function World:path_grid()
    return zari_cpp.PathGrid.from_maze(self.maze, { [glyphs.FLOOR] = 1, [glyphs.DOOR] = 1, [glyphs.STAIRS] = 1 }, 0)
end

-- Picks up the item of a cell; true when there was one.
function World:take_item(line, column)
    local key = line .. ":" .. column
    local element = self.items[key]
    if not element then
        return false
    end
    element:hide()
    self.items[key] = nil
    self.kinds[line + 1][column + 1] = "floor"
    self:paint_cell(line, column, self:sight_at(line, column))
    return true
end

-- The cells that still hold a gem, as "line:column" keys in a fixed order.
function World:gem_positions()
    local positions = {}
    for key in pairs(self.items) do
        positions[#positions + 1] = key
    end
    table.sort(positions)
    return positions
end

function World:new_mob(glyph, line, column, simple_colour)
    local element = zari_cpp.DrawListElement(self.mobs, glyph, line, column, MOB_LAYER, simple_colour)
    element:show()
    return element
end

function World:paint_cell(line, column, state)
    local maze = self.maze
    if state == "lit" then
        local kind = self:kind_at(line, column)
        maze:set_maze_colours(line, column, lit_colours[kind] or REMEMBERED, kind == "water" and DEEP_WATER or BLACK)
        maze:set_view_layer(line, column, 32767)
    elseif state == "remembered" then
        maze:set_maze_colours(line, column, REMEMBERED, BLACK)
        maze:set_view_layer(line, column, ITEM_LAYER)  -- remembered items, no cobwebs
    else
        maze:set_view_layer(line, column, -1)
    end
end

-- "lit" while the eye sees the cell, "remembered" once it has seen it, nil before.
function World:sight_at(line, column)
    if self.maze:is_in_fov(line, column) then
        return "lit"
    end
    return self.maze:was_seen(line, column) and "remembered" or nil
end

-- Lights what the eye at (line, column) sees within the sight radius, the walls along it included;
-- cells seen before stay remembered, dimmed.
function World:look_from(eye_line, eye_column)
    local maze = self.maze
    maze:compute_fov(eye_line, eye_column, SIGHT_RADIUS)
    for _, cell in ipairs(self.lit_cells) do
        if not maze:is_in_fov(cell[1], cell[2]) then
            self:paint_cell(cell[1], cell[2], "remembered")
        end
    end
    local lit = {}
    for line = math.max(0, eye_line - SIGHT_RADIUS), math.min(self.height - 1, eye_line + SIGHT_RADIUS) do
        for column = math.max(0, eye_column - SIGHT_RADIUS), math.min(self.width - 1, eye_column + SIGHT_RADIUS) do
            if maze:is_in_fov(line, column) then
                lit[#lit + 1] = { line, column }
                self:paint_cell(line, column, "lit")
            end
        end
    end
    self.lit_cells = lit
end

function World:is_lit(line, column)
    return self.maze:is_in_fov(line, column)
end

function World:set_rect(rect)
    self.x, self.y = rect[1], rect[2]
    self.maze:set_rect(rect[1], rect[2], rect[3], rect[4])
end

-- Scrolls so that the cell stays in view, in whole cells.
function World:follow(line, column)
    local function offset(position, visible, size)
        visible = math.floor(visible)
        if size <= visible then
            return 0
        end
        return math.max(0, math.min(size - visible, position - math.floor(visible / 2)))
    end
    self.maze:set_offset(offset(line, self.maze:GetAvailableLevelHeight(), self.height),
                         offset(column, self.maze:GetAvailableLevelWidth(), self.width))
end

-- The cell under a click report: the report counts from the view's corner, so the scroll
-- offsets are added.
function World:cell_at(column, line)
    return math.floor(line + self.maze:get_line_offset()), math.floor(column + self.maze:get_column_offset())
end

-- The pixel rectangle of a cell on screen: x, y, size (for tests and pointers).
function World:cell_rect(line, column)
    local size = self.maze:GetCellSize()
    return self.x + (column - self.maze:get_column_offset()) * size, self.y + (line - self.maze:get_line_offset()) * size,
        size
end

function World:on_click(callback)
    self.maze:set_click_callback(function(_, column, line)
        callback(self:cell_at(column, line))
        return true
    end, nil)
end

-- Stops answering clicks; the presentation goes away with the last reference to the world.
function World:discard()
    self.maze:set_click_callback(nil, nil)
end

function World:draw(graphics)
    self.maze:print(graphics)
end

return World
