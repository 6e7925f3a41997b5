-- hooks_test.lua: update, commit and rollback hooks, busy and progress handlers, and the trace.
local sqlite3 = require "lsqlite3"

test("update, commit and rollback hooks, and the commit veto", function()
  local db = sqlite3.open_memory()
  db:exec("CREATE TABLE h(x)")
  local log = {}
  db:update_hook(function(ud, op, dbname, tbl, rowid) log[#log + 1] = ud .. op .. dbname .. tbl .. rowid end, "U")
  db:commit_hook(function(ud) log[#log + 1] = "commit"; return false end)
  db:rollback_hook(function(ud) log[#log + 1] = "rollback" end)
  db:exec("INSERT INTO h VALUES(7)")
  db:commit_hook(function() return true end)  -- veto: the commit becomes a rollback
  eq(db:exec("INSERT INTO h VALUES(8)"), sqlite3.CONSTRAINT)
  eq(table.concat(log, ","), "U18mainh1,commit,U18mainh2,rollback")
  for n in db:urows("SELECT count(*) FROM h") do eq(n, 1) end
end)

test("update hook operations; hooks come off with nil", function()
  local db = sqlite3.open_memory()
  db:exec("CREATE TABLE h(x)")
  local ops = {}
  db:update_hook(function(_, op, _, _, rowid) ops[#ops + 1] = op .. ":" .. rowid end)
  db:exec("INSERT INTO h VALUES(1); UPDATE h SET x = 2; DELETE FROM h WHERE x = 2")
  eq(table.concat(ops, ","), sqlite3.INSERT .. ":1," .. sqlite3.UPDATE .. ":1," .. sqlite3.DELETE .. ":1")
  db:update_hook(nil)
  db:exec("INSERT INTO h VALUES(1)")
  eq(#ops, 3)
end)

test("errors in hooks are ignored; a commit hook error lets the commit through", function()
  local db = sqlite3.open_memory()
  db:exec("CREATE TABLE h(x)")
  db:update_hook(function() error("update") end)
  db:commit_hook(function() error("commit") end)
  db:rollback_hook(function() error("rollback") end)
  eq(db:exec("INSERT INTO h VALUES(1)"), sqlite3.OK)
  eq(db:exec("BEGIN; INSERT INTO h VALUES(2); ROLLBACK"), sqlite3.OK)
  for n in db:urows("SELECT count(*) FROM h") do eq(n, 1) end
end)

test("hooks cannot run SQL on their own connection", function()
  local db = sqlite3.open_memory()
  db:exec("CREATE TABLE h(x)")
  local errors = {}
  local function try(fn)
    local ok, err = pcall(fn)
    errors[#errors + 1] = ok and "ran" or err:match("inside one of its hooks") or err
  end
  db:update_hook(function()
    try(function() db:exec("SELECT 1") end)
    try(function() db:prepare("SELECT 1") end)
    try(function() db:close() end)
    try(function() return db:changes() end)  -- reading counters is harmless
  end)
  db:exec("INSERT INTO h VALUES(1)")
  eq(table.concat(errors, ","), "inside one of its hooks,inside one of its hooks,inside one of its hooks,ran")
  db:update_hook()
  eq(db:exec("SELECT 1"), sqlite3.OK, "usable again after the hook")
end)

test("busy handler counts its calls and decides", function()
  local path = tmp_path("busy.db")
  local holder, waiter = sqlite3.open(path), sqlite3.open(path)
  holder:exec("CREATE TABLE t(x); BEGIN EXCLUSIVE; INSERT INTO t VALUES(1)")
  local tries = {}
  waiter:busy_handler(function(ud, n) tries[#tries + 1] = ud .. n; return n < 3 end, "b")
  eq(waiter:exec("INSERT INTO t VALUES(2)"), sqlite3.BUSY)
  eq(table.concat(tries, ","), "b0,b1,b2,b3")
  waiter:busy_handler(function() error("x") end)
  eq(waiter:exec("INSERT INTO t VALUES(2)"), sqlite3.BUSY)
  local released = false
  waiter:busy_handler(function(_, n) if n == 2 then holder:exec("COMMIT"); released = true end; return 0 end)
  eq(waiter:exec("INSERT INTO t VALUES(2)"), sqlite3.OK, "0 means try again")
  assert(released)
  holder:exec("BEGIN EXCLUSIVE")
  waiter:busy_handler()
  eq(waiter:exec("INSERT INTO t VALUES(3)"), sqlite3.BUSY)
  holder:exec("COMMIT")
end)

test("progress handler interrupts on anything but nil or false", function()
  local db = sqlite3.open_memory()
  local heavy = "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 5000) SELECT sum(i) FROM c"
  local cases = {
    { function() return 0 end, sqlite3.INTERRUPT },
    { function() return true end, sqlite3.INTERRUPT },
    { function() error("x") end, sqlite3.INTERRUPT },
    { function() return nil end, sqlite3.OK },
    { function() return false end, sqlite3.OK },
  }
  for i, case in ipairs(cases) do
    local calls, ud = 0, nil
    db:progress_handler(10, function(u) calls = calls + 1; ud = u; return case[1]() end, "p")
    eq(db:exec(heavy), case[2], "code " .. i)
    if case[2] == sqlite3.INTERRUPT then eq(db:errmsg(), "interrupted") end
    assert(calls > 0 and ud == "p", "case " .. i)
  end
  for _, remove in ipairs({ function() db:progress_handler() end, function() db:progress_handler(nil) end,
                            function() db:progress_handler(10, nil) end }) do
    db:progress_handler(10, function() return true end)
    remove()
    eq(db:exec(heavy), sqlite3.OK)
  end
end)

test("trace shows each statement with its parameters written in", function()
  local db = sqlite3.open_memory()
  local lines = {}
  db:trace(function(ud, sql) lines[#lines + 1] = ud .. sql end, "> ")
  db:exec("SELECT 1; SELECT 2")
  local st = db:prepare("SELECT ?, ?")
  st:bind_values(5, "it's")
  st:step()
  st:finalize()
  db:trace(nil)
  db:exec("SELECT 3")
  eq(table.concat(lines, "|"), "> SELECT 1;|> SELECT 2|> SELECT 5.0, 'it''s'")
end)

test("hook setters check their arguments", function()
  local db = sqlite3.open_memory()
  for _, name in ipairs({ "update_hook", "commit_hook", "rollback_hook", "trace", "busy_handler" }) do
    expect_error("function expected, got number", db[name], db, 5)
  end
  expect_error("function expected, got string", db.progress_handler, db, 10, "f")
  expect_error("number expected, got string", db.progress_handler, db, "n", print)
end)
