-- iterators_test.lua: row loops over databases and statements, their parameters and their errors.
local sqlite3 = require "lsqlite3"

local function numbers_db(open, count)
  local db = open()
  db:exec("CREATE TABLE n(i INTEGER PRIMARY KEY, sq INTEGER, label TEXT, maybe)")
  local ins = db:prepare("INSERT INTO n VALUES(?, ?, ?, ?)")
  db:exec("BEGIN")
  for i = 1, count do
    ins:bind_values(i, i * i, "#" .. i, i % 2 == 0 and i or nil)
    ins:step()
    ins:reset()
  end
  db:exec("COMMIT")
  ins:finalize()
  return db
end

test("the three loop shapes over many rows", function()
  each_database(function(open, label)
    local db = numbers_db(open, 250)
    local sum, count, holes = 0, 0, 0
    for row in db:nrows("SELECT i, sq, label, maybe FROM n ORDER BY i") do
      count = count + 1
      eq(row.sq, row.i * row.i, label)
      eq(row.label, "#" .. row.i, label)
      if row.maybe == nil then holes = holes + 1 end
      sum = sum + row.i
    end
    eq(count, 250, label); eq(sum, 250 * 251 / 2, label); eq(holes, 125, label)
    count = 0
    for row in db:rows("SELECT i, maybe, label FROM n ORDER BY i") do
      count = count + 1
      eq(row[1], count, label)
      eq(row[3], "#" .. count, label)
      eq(row[2], count % 2 == 0 and count or nil, label)
    end
    eq(count, 250, label)
    count = 0
    for i, sq, text in db:urows("SELECT i, sq, label FROM n ORDER BY i") do
      count = count + 1
      assert(i == count and sq == i * i and text == "#" .. i, label)
    end
    eq(count, 250, label)
  end)
end)

test("urows ends at a NULL first value", function()
  local db = sqlite3.open_memory()
  local ran = false
  for _ in db:urows("SELECT NULL, 'x'") do ran = true end
  eq(ran, false)
  for a, b in db:urows("SELECT 1, 'x'") do assert(a == 1 and b == "x") end
end)

test("the hidden statement is finalized at the end of the rows", function()
  local db = sqlite3.open_memory()
  local iter, tmp = db:urows("SELECT 1")
  assert(type(iter) == "function" and tmp:isopen())
  for _ in iter, tmp do end
  eq(tmp:isopen(), false)
  eq(select("#", iter(tmp)), 0, "an ended loop stays ended")
end)

test("loops over SQL without a statement give no rows", function()
  local db = sqlite3.open_memory()
  for _, sql in ipairs({ "", "  -- only a comment" }) do
    for _ in db:nrows(sql) do error("a row from nothing") end
  end
end)

test("only the first statement of the SQL runs", function()
  local db = sqlite3.open_memory()
  db:exec("CREATE TABLE t(x)")
  for _ in db:urows("SELECT 1; INSERT INTO t VALUES(1)") do end
  for n in db:urows("SELECT count(*) FROM t") do eq(n, 0) end
end)

test("loop parameters: one per placeholder, or one table", function()
  local db = sqlite3.open_memory()
  local got = {}
  for a, b in db:urows("SELECT ?, ?", 1, 2) do got[#got + 1] = a .. "," .. b end
  for a, b, c in db:urows("SELECT :x, ?2, $z", { x = "X", [2] = "two", z = "Z" }) do
    got[#got + 1] = a .. "," .. b .. "," .. c  -- every parameter is bound from the table
  end
  for row in db:nrows("SELECT ? AS only", {}) do got[#got + 1] = tostring(row.only) end
  eq(table.concat(got, " "), "1,2 X,two,Z nil")
  expect_error("Required either 2 parameters or a single table, got 1.", db.urows, db, "SELECT ?, ?", 1)
  expect_error("Required either 1 parameters or a single table, got 3.", db.urows, db, "SELECT ?", 1, 2, 3)
  expect_error("index (1) - invalid data type for bind (function)", db.rows, db, "SELECT ?", print)
end)

test("errors raise SQLite's plain message", function()
  local db = sqlite3.open_memory()
  local ok, err = pcall(function() for _ in db:nrows("SELECT * FROM missing") do end end)
  assert(not ok)
  eq(err, "no such table: missing")
  local _, hidden = db:urows("SELECT abs(-9223372036854775807 - 1)")
  ok, err = pcall(function() for _ in db:urows("SELECT abs(-9223372036854775807 - 1)") do end end)
  eq(err, "integer overflow")
  ok, err = pcall(function(iter, st) return iter(st) end, db:urows("SELECT abs(-9223372036854775807 - 1)"))
  eq(err, "integer overflow")
  ok = pcall(function(iter) return iter(hidden) end, db:urows("SELECT 1"))
  eq(ok, false)
  eq(hidden:isopen(), false, "finalized before raising")
end)

test("statement loops continue from the current row and reset at the end", function()
  local db = sqlite3.open_memory()
  local st = db:prepare("SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3")
  local got = {}
  for v in st:urows() do got[#got + 1] = v end
  for row in st:rows() do got[#got + 1] = row[1] end
  st:step()
  for row in st:nrows() do got[#got + 1] = row["1"] end  -- continues after the row stepped by hand
  eq(table.concat(got, ","), "1,2,3,1,2,3,2,3")
  assert(st:isopen(), "a statement loop never finalizes")
  local p = db:prepare("SELECT ? * 2")
  p:bind(1, 21)
  for v in p:urows() do eq(v, 42) end
  for v in p:urows() do eq(v, 42, "bindings stay") end
end)

test("statement loop errors reset the statement", function()
  local db = sqlite3.open_memory()
  local st = db:prepare("SELECT abs(-9223372036854775807 - ?)")
  st:bind(1, true)
  local ok, err = pcall(function() for _ in st:urows() do end end)
  eq(ok, false)
  eq(err, "integer overflow")
  st:bind(1, false)
  for v in st:urows() do eq(v, 9223372036854775807) end
end)

test("a loop left early keeps its statement until collected or closed", function()
  local db = sqlite3.open_memory()
  for _ in db:nrows("SELECT 1 UNION ALL SELECT 2") do break end
  collectgarbage()
  collectgarbage()
  for _ in db:nrows("SELECT 1 UNION ALL SELECT 2") do break end
  eq(db:close(), sqlite3.OK)
end)
