-- database_test.lua: the database methods: exec and its callback, prepare, errors, counters, close.
local sqlite3 = require "lsqlite3"

test("exec and nrows on memory and file databases", function()
  each_database(function(open, label)
    local db = open()
    eq(db:exec("CREATE TABLE p(id INTEGER PRIMARY KEY, name TEXT, score REAL)"), sqlite3.OK, label)
    eq(db:exec("INSERT INTO p(name, score) VALUES('ann', 1.5); INSERT INTO p(name, score) VALUES('bob', 2)"), 0, label)
    local out = {}
    for row in db:nrows("SELECT id, name, score FROM p ORDER BY id") do
      out[#out + 1] = row.id .. ":" .. row.name .. ":" .. row.score
    end
    eq(table.concat(out, ","), "1:ann:1.5,2:bob:2", label)
    eq(db:close(), sqlite3.OK, label)
  end)
end)

test("exec stops at the first failing statement", function()
  local db = sqlite3.open_memory()
  eq(db:exec("CREATE TABLE t(x); INSERT INTO t VALUES(1); INSERT INTO nowhere VALUES(2); INSERT INTO t VALUES(3)"),
     sqlite3.ERROR)
  eq(db:errmsg(), "no such table: nowhere")
  for n in db:urows("SELECT group_concat(x) FROM t") do eq(n, "1") end
end)

test("exec callback gets text values and reused tables", function()
  local db = sqlite3.open_memory()
  db:exec("CREATE TABLE p(name TEXT, score REAL, note); INSERT INTO p VALUES('ann', 1.5, NULL), ('bob', 2, 'x')")
  local seen, tables = {}, {}
  local rc = db:exec("SELECT name, score, note FROM p ORDER BY name", function(udata, ncols, values, names)
    seen[#seen + 1] = udata .. ncols .. table.concat(names, "/") .. "=" .. values[1] .. "/" .. values[2] .. "/"
        .. tostring(values[3])
    tables[#tables + 1] = values
    tables[#tables + 1] = names
    return 0
  end, "u")
  eq(rc, sqlite3.OK)
  eq(seen[1], "u3name/score/note=ann/1.5/nil")
  eq(seen[2], "u3name/score/note=bob/2.0/x")  -- REAL 2 arrives as SQLite's text "2.0"
  assert(tables[1] == tables[3] and tables[2] == tables[4], "the same two tables for every row")
end)

test("exec callback sees each statement's own columns", function()
  local db = sqlite3.open_memory()
  local rows = {}
  db:exec("SELECT 1 AS a, 2 AS b; SELECT 3 AS c", function(_, n, values, names)
    rows[#rows + 1] = n .. ":" .. table.concat(names, ",") .. "=" .. table.concat(values, ",")
        .. ":" .. tostring(values[2]) .. tostring(names[2])
    return 0
  end)
  eq(table.concat(rows, " "), "2:a,b=1,2:2b 1:c=3:nilnil")
end)

test("exec callback results: only zero goes on", function()
  local db = sqlite3.open_memory()
  db:exec("CREATE TABLE p(x); INSERT INTO p VALUES(1), (2)")
  local cases = {
    { function() return 0 end, sqlite3.OK, 2 },
    { function() return "0" end, sqlite3.OK, 2 },
    { function() return 1 end, sqlite3.ABORT, 1 },
    { function() return true end, sqlite3.ABORT, 1 },
    { function() return "go" end, sqlite3.ABORT, 1 },
    { function() end, sqlite3.ABORT, 1 },
    { function() error("x") end, sqlite3.ABORT, 1 },
    { function() error({}) end, sqlite3.ABORT, 1 },
  }
  for i, case in ipairs(cases) do
    local calls = 0
    local rc = db:exec("SELECT x FROM p", function(...) calls = calls + 1; return case[1](...) end)
    eq(rc, case[2], "code " .. i)
    eq(calls, case[3], "calls " .. i)
    if rc == sqlite3.ABORT then eq(db:errmsg(), "query aborted", "message " .. i) end
  end
end)

test("exec checks its arguments", function()
  local db = sqlite3.open_memory()
  expect_error("string expected, got no value", db.exec, db)
  expect_error("function expected, got number", db.exec, db, "SELECT 1", 5)
  eq(db:execute("SELECT 1"), sqlite3.OK)
end)

test("prepare gives the statement and the tail, or nil and the code", function()
  local db = sqlite3.open_memory()
  local st, code = db:prepare("SELEC 1")
  eq(st, nil)
  eq(code, sqlite3.ERROR)
  eq(db:errcode(), 1)
  eq(db:errmsg(), 'near "SELEC": syntax error')
  eq(db:error_code(), 1)
  eq(db:error_message(), 'near "SELEC": syntax error')
  local st2, tail = db:prepare("SELECT 1; SELECT 2")
  assert(st2:isopen())
  eq(tail, " SELECT 2")
  local _, tail3 = db:prepare("SELECT 3")
  eq(tail3, "")
  eq(db:errmsg(), "not an error")
  eq(db:errcode(), sqlite3.OK)
end)

test("prepare of empty SQL gives a closed statement", function()
  local db = sqlite3.open_memory()
  for _, sql in ipairs({ "", "   ", "-- nothing", "/* nothing */" }) do
    local st, tail = db:prepare(sql)
    assert(st ~= nil and st:isopen() == false, sql)
    eq(tail, "")
    eq(tostring(st), "sqlite virtual machine (closed)")
    expect_error("attempt to use closed sqlite virtual machine", st.step, st)
  end
end)

test("running multi-statement SQL by looping on the tail", function()
  local db = sqlite3.open_memory()
  local sql, results = "CREATE TABLE t(x); INSERT INTO t VALUES(7); SELECT x FROM t;  ", {}
  while sql and sql:find("%S") do
    local st, tail = db:prepare(sql)
    if st:isopen() then
      while st:step() == sqlite3.ROW do results[#results + 1] = st:get_value(0) end
      st:finalize()
    end
    sql = tail
  end
  eq(table.concat(results, ","), "7")
end)

test("constraint errors come back as primary codes", function()
  local db = sqlite3.open_memory()
  db:exec("CREATE TABLE u(k UNIQUE); INSERT INTO u VALUES(1)")
  local st = db:prepare("INSERT INTO u VALUES(1)")
  eq(st:step(), sqlite3.CONSTRAINT)
  eq(db:errcode(), 19)
  eq(db:errmsg(), "UNIQUE constraint failed: u.k")
  eq(st:finalize(), 19)
  eq(db:exec("INSERT INTO u VALUES(1)"), 19)
end)

test("changes, total_changes and last_insert_rowid", function()
  local db = sqlite3.open_memory()
  db:exec("CREATE TABLE p(id INTEGER PRIMARY KEY, score); CREATE TABLE log(x)")
  eq(db:last_insert_rowid(), 0)
  db:exec("INSERT INTO p(score) VALUES(1), (2), (3)")
  eq(db:changes(), 3)
  eq(db:last_insert_rowid(), 3)
  db:exec("UPDATE p SET score = score + 1 WHERE id > 1")
  eq(db:changes(), 2)
  eq(db:total_changes(), 5)
  db:exec("SELECT * FROM p")
  eq(db:changes(), 2, "a SELECT keeps the count")
  db:exec("CREATE TRIGGER t AFTER DELETE ON p BEGIN INSERT INTO log VALUES(old.id); END")
  db:exec("DELETE FROM p WHERE id = 1")
  eq(db:changes(), 1, "trigger changes are not counted")
  eq(db:total_changes(), 7, "but count in the total")
end)

test("close finalizes statements; later use raises", function()
  local db = sqlite3.open_memory()
  local st = db:prepare("SELECT 1")
  assert(tostring(db):match("^sqlite database %(.+%)$"))
  assert(tostring(st):match("^sqlite virtual machine %(.+%)$"))
  eq(db:close(), sqlite3.OK)
  eq(db:isopen(), false)
  eq(st:isopen(), false)
  eq(tostring(db), "sqlite database (closed)")
  eq(tostring(st), "sqlite virtual machine (closed)")
  expect_error("attempt to use closed sqlite database", function() return db:exec("SELECT 1") end)
  expect_error("attempt to use closed sqlite virtual machine", function() return st:step() end)
  expect_error("attempt to use closed sqlite database", function() return db:close() end)
end)

test("close_vm finalizes the loops left early, or every statement", function()
  local db = sqlite3.open_memory()
  local mine = db:prepare("SELECT 1")
  local _, hidden = db:urows("SELECT 1 UNION ALL SELECT 2")
  for _ in db:urows("SELECT 1 UNION ALL SELECT 2") do break end
  db:close_vm(true)
  eq(hidden:isopen(), false)
  eq(mine:isopen(), true)
  db:close_vm()
  eq(mine:isopen(), false)
  eq(db:isopen(), true)
end)

test("interrupt stops the running statement", function()
  local db = sqlite3.open_memory()
  db:exec("CREATE TABLE t(x); INSERT INTO t VALUES(1), (2), (3)")
  local calls = 0
  local rc = db:exec("SELECT x FROM t", function()
    calls = calls + 1
    db:interrupt()
    return 0
  end)
  eq(rc, sqlite3.INTERRUPT)
  eq(calls, 1)
  eq(db:errmsg(), "interrupted")
  eq(db:exec("SELECT 1"), sqlite3.OK, "only the running statement is stopped")
end)

test("busy_timeout waits, then gives BUSY", function()
  local path = tmp_path("busy.db")
  local holder, waiter = sqlite3.open(path), sqlite3.open(path)
  holder:exec("CREATE TABLE t(x); BEGIN EXCLUSIVE; INSERT INTO t VALUES(1)")
  waiter:busy_timeout(30)
  local start = os.clock()
  eq(waiter:exec("INSERT INTO t VALUES(2)"), sqlite3.BUSY)
  waiter:busy_timeout(0)
  eq(waiter:exec("INSERT INTO t VALUES(2)"), sqlite3.BUSY)
  holder:exec("COMMIT")
  eq(waiter:exec("INSERT INTO t VALUES(2)"), sqlite3.OK)
  assert(os.clock() - start < 5)
  expect_error("number expected, got no value", waiter.busy_timeout, waiter)
end)

test("db_filename", function()
  local path = tmp_path("named.db")
  local db = sqlite3.open(path)
  eq(db:db_filename("main"), path)
  eq(db:db_filename("nothing"), nil)
  db:exec("ATTACH ':memory:' AS side")
  eq(db:db_filename("side"), "")
  expect_error("string expected, got no value", db.db_filename, db)
end)

test("load_extension: a script must ask, and SQL cannot", function()
  local db = sqlite3.open_memory()
  eq(db:exec("SELECT load_extension('nothing')"), sqlite3.ERROR)
  eq(db:errmsg(), "not authorized")
  local ok, msg = db:load_extension(tmp_path("missing_extension"))
  eq(ok, false)
  assert(type(msg) == "string" and msg:find("missing_extension", 1, true), msg)
  eq(db:exec("SELECT load_extension('nothing')"), sqlite3.ERROR, "still refused in SQL")
  eq(db:load_extension(), true)
end)
