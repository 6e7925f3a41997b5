-- second_run.lua: the next run finds exactly the committed rows of the first.
local sqlite3 = require "lsqlite3"
local db = assert(sqlite3.open(DB_PATH, sqlite3.OPEN_READONLY))
local seen = {}
for row in db:nrows("SELECT name, points, ghost FROM scores ORDER BY points") do
  assert(row.ghost == "\0" .. row.name .. "\0", "blob read back with its zero bytes")
  seen[#seen + 1] = row.name .. "=" .. row.points
end
assert(table.concat(seen, ",") == "ann=10,bob=20,cy=30", table.concat(seen, ","))
assert(db:close() == sqlite3.OK)
