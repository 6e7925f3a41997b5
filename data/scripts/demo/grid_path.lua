-- grid_path.lua: shortest walks on a grid of cells, four directions, by breadth-first search.
-- Plain Lua with no engine calls, so it runs in any Lua state (the path-finding thread uses it).
--
-- A grid is an array of strings, one per line, "." for a walkable cell and anything else for a
-- blocked one; lines and columns count from 0, as the maze presentation does.
local grid_path = {}

local steps = { { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 } }

local function walkable(grid, line, column)
    local row = grid[line + 1]
    return row ~= nil and column >= 0 and row:sub(column + 1, column + 1) == "."
end

-- The cells from the start (not included) to the goal (included), or nil when the goal cannot be
-- reached. A blocked goal cannot be reached; the start may be anything.
function grid_path.find(grid, from_line, from_column, to_line, to_column)
    if not walkable(grid, to_line, to_column) then
        return nil
    end
    local width = #(grid[1] or "")
    local function key(line, column) return line * width + column end
    local came_from = { [key(from_line, from_column)] = false }
    local queue, head = { { from_line, from_column } }, 1
    while queue[head] do
        local line, column = queue[head][1], queue[head][2]
        head = head + 1
        if line == to_line and column == to_column then
            local path = {}
            local cell = { line, column }
            while cell do
                table.insert(path, 1, cell)
                cell = came_from[key(cell[1], cell[2])] or nil
            end
            table.remove(path, 1)  -- the start itself
            return path
        end
        for _, step in ipairs(steps) do
            local l, c = line + step[1], column + step[2]
            if walkable(grid, l, c) and came_from[key(l, c)] == nil then
                came_from[key(l, c)] = { line, column }
                queue[#queue + 1] = { l, c }
            end
        end
    end
    return nil
end

return grid_path
