-- level.lua: the cellar, drawn as text. Each character is one cell; the legend below says what it
-- becomes. The map is plain data, so making a new level means copying this file and redrawing it.
-- A ring of spaces keeps the walls off the map's edge, which the wall tiling treats as a wall.
local level = {}

level.name = "The Flooded Cellar"

level.rows = {
    "                                            ",
    " ########################################## ",
    " #@.......#..........~~~~~......#.........# ",
    " #........#..........~~~~~......+....$....# ",
    " #...$....+....####..~~~~~..g...#.........# ",
    " #........#....#..#.............#####+##### ",
    " ####+#####....#$.#......$.......#........# ",
    " #........#....##+#..............#...g....# ",
    " #........#......................#........# ",
    " #...~~...######+#######.........+........# ",
    " #..~~~~..#............#.........########## ",
    " #...~~...#..g.....$...#.........#........# ",
    " #........+............+.........+...>....# ",
    " #....$...#............#.........#........# ",
    " ########################################## ",
    "                                            ",
}

-- What each character becomes: the glyph the map starts with and the kind of cell.
--   wall   a wall placeholder, turned into joined wall pieces by the wall tiling
--   floor  walkable ground
--   water  animated and not walkable
--   door   walkable, walls join it
--   gem    floor with a gem to collect
--   stairs the way out, once every gem is collected
--   player, monster  floor with a starting position
level.legend = {
    ["#"] = "wall",
    ["."] = "floor",
    ["~"] = "water",
    ["+"] = "door",
    ["$"] = "gem",
    [">"] = "stairs",
    ["@"] = "player",
    ["g"] = "monster",
    [" "] = "void",
}

return level
