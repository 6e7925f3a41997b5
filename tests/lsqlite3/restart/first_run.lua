-- first_run.lua: the first run of a game writes its save database and exits without closing it,
-- leaving a transaction open: only what was committed may be there next time.
local sqlite3 = require "lsqlite3"
local db = assert(sqlite3.open(DB_PATH))
assert(db:exec("CREATE TABLE scores(name TEXT, points INTEGER, ghost BLOB)") == sqlite3.OK)
local insert = db:prepare("INSERT INTO scores VALUES(?, ?, ?)")
for i, name in ipairs({ "ann", "bob", "cy" }) do
  insert:bind_values(name, i * 10, "\0" .. name .. "\0")
  assert(insert:step() == sqlite3.DONE)
  insert:reset()
end
assert(db:exec("BEGIN; INSERT INTO scores VALUES('lost', 0, NULL)") == sqlite3.OK)
keep_open = db  -- still open when the state closes
