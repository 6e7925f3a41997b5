-- misuse_test.lua: closed and finalized objects, wrong argument types, errors in callbacks,
-- re-entering SQLite from callbacks, and collection in every order: errors, never crashes.
local sqlite3 = require "lsqlite3"

local database_calls = {
  { "exec", "SELECT 1" }, { "prepare", "SELECT 1" }, { "nrows", "SELECT 1" }, { "rows", "SELECT 1" },
  { "urows", "SELECT 1" }, { "errcode" }, { "errmsg" }, { "error_code" }, { "error_message" },
  { "changes" }, { "total_changes" }, { "last_insert_rowid" }, { "busy_timeout", 10 }, { "close" },
  { "close_vm" }, { "interrupt" }, { "create_function", "f", 0, print }, { "create_aggregate", "f", 0, print, print },
  { "create_collation", "c", print }, { "busy_handler", print }, { "progress_handler", 1, print },
  { "trace", print }, { "update_hook", print }, { "commit_hook", print }, { "rollback_hook", print },
  { "db_filename", "main" }, { "load_extension" }, { "execute", "SELECT 1" },
}

local statement_calls = {
  { "step" }, { "reset" }, { "finalize" }, { "bind", 1, 1 }, { "bind_blob", 1, "x" }, { "bind_values", 1 },
  { "bind_names", {} }, { "bind_parameter_count" }, { "bind_parameter_name", 1 }, { "columns" },
  { "get_value", 0 }, { "get_values" }, { "get_uvalues" }, { "get_named_values" }, { "get_name", 0 },
  { "get_names" }, { "get_unames" }, { "get_type", 0 }, { "get_types" }, { "get_utypes" },
  { "get_named_types" }, { "nrows" }, { "rows" }, { "urows" }, { "last_insert_rowid" },
}

-- Calls each method the way scripts do, object:name(...), so the message names it.
local function expect_all_raise(object, calls, fragment)
  for _, call in ipairs(calls) do
    assert(object[call[1]], call[1])
    local by_name = load("local object, args = ...; return object:" .. call[1] .. "(table.unpack(args))")
    local err = expect_error(fragment, by_name, object, { table.unpack(call, 2) })
    assert(err:find("calling '" .. call[1] .. "' on bad self", 1, true), err)
  end
end

test("every method of a closed database raises", function()
  local db = sqlite3.open_memory()
  db:close()
  expect_all_raise(db, database_calls, "attempt to use closed sqlite database")
  eq(db:isopen(), false)
  eq(tostring(db), "sqlite database (closed)")
end)

test("every method of a finalized statement raises", function()
  local db = sqlite3.open_memory()
  local st = db:prepare("SELECT ?")
  st:finalize()
  expect_all_raise(st, statement_calls, "attempt to use closed sqlite virtual machine")
  eq(st:isopen(), false)
end)

test("a statement of a closed database is closed", function()
  local db = sqlite3.open_memory()
  local st = db:prepare("SELECT ?")
  local iter, hidden = db:nrows("SELECT 1")
  db:close()
  expect_all_raise(st, statement_calls, "attempt to use closed sqlite virtual machine")
  expect_error("attempt to use closed sqlite virtual machine", iter, hidden)
  eq(tostring(st), "sqlite virtual machine (closed)")
end)

test("objects of the wrong kind are refused by type name", function()
  local db = sqlite3.open_memory()
  local st = db:prepare("SELECT 1")
  expect_error("bad argument #1 to 'step' (:sqlite3:vm expected, got userdata)", function() return st.step(db) end)
  expect_error(":sqlite3 expected, got userdata", db.exec, st, "SELECT 1")
  expect_error(":sqlite3 expected, got table", db.close, {})
  expect_error(":sqlite3:vm expected, got no value", st.finalize)
  expect_error("calling 'exec' on bad self (:sqlite3 expected, got table)", function()
    local imposter = setmetatable({}, { __index = getmetatable(db) })
    return imposter:exec("SELECT 1")
  end)
  for _, object in ipairs({ db, st }) do  -- a finalizer handed a stranger leaves it alone
    setmetatable({}, getmetatable(object))
    collectgarbage()
  end
end)

test("wrong argument types raise ordinary errors", function()
  local db = sqlite3.open_memory()
  local st = db:prepare("SELECT ?")
  local cases = {
    { db.exec, db, {} }, { db.prepare, db, nil }, { db.nrows, db, false }, { st.bind_parameter_name, st, "x" },
    { st.bind, st, nil, 1 }, { db.busy_timeout, db, "x" }, { sqlite3.complete, nil }, { db.create_function, db, nil, 1, print },
  }
  for i, case in ipairs(cases) do
    local ok, err = pcall(table.unpack(case))
    assert(not ok and err:find("expected, got", 1, true), i .. ": " .. tostring(err))
  end
end)

test("an error in the exec callback aborts, and the database goes on", function()
  local db = sqlite3.open_memory()
  db:exec("CREATE TABLE t(x); INSERT INTO t VALUES(1), (2)")
  eq(db:exec("SELECT x FROM t", function() error("callback failed") end), sqlite3.ABORT)
  eq(db:exec("SELECT x FROM t", function() local t = nil; return t.field end), sqlite3.ABORT)
  eq(db:exec("INSERT INTO t VALUES(3)"), sqlite3.OK)
  for n in db:urows("SELECT count(*) FROM t") do eq(n, 3) end
end)

test("a callback cannot close its database or finalize the running statement", function()
  local db = sqlite3.open_memory()
  db:exec("CREATE TABLE t(x); INSERT INTO t VALUES(1), (2)")
  local close_error
  eq(db:exec("SELECT x FROM t", function() close_error = select(2, pcall(db.close, db)); return 0 end), sqlite3.OK)
  assert(close_error:find("attempt to close sqlite database while it runs a statement", 1, true), close_error)
  assert(db:isopen())

  local st
  local inner = {}
  db:create_function("self_destruct", 1, function(ctx)
    for _, call in ipairs({ "finalize", "reset", "step", "get_values" }) do
      local ok, err = pcall(st[call], st)
      inner[#inner + 1] = ok and "ran" or err:match("running sqlite virtual machine") or err
    end
    db:close_vm()  -- finalizes every statement but the running one
    ctx:result(1)
  end)
  st = db:prepare("SELECT self_destruct(x) FROM t")
  local idle = db:prepare("SELECT 1")
  eq(st:step(), sqlite3.ROW)
  eq(table.concat(inner, ","), string.rep("running sqlite virtual machine", 4, ","))
  eq(idle:isopen(), false)
  eq(st:isopen(), true)
  eq(st:finalize(), sqlite3.OK)
  eq(db:close(), sqlite3.OK)
end)

-- A parameter table's metamethods run script code in the middle of a binding: whatever they try on
-- the statement being bound (the given one, or a row loop's own, found on the stack) or on its
-- database is refused, and the binding then ends as usual.
test("a parameter table cannot free what is being bound", function()
  local function statement_being_bound()
    for level = 2, 20 do
      for n = 1, 50 do
        local name, value = debug.getlocal(level, n)
        if name == nil then break end
        if type(value) == "userdata" and tostring(value):find("^sqlite virtual machine %(0x") then return value end
      end
    end
  end
  local running = "attempt to use running sqlite virtual machine"
  local actions = {
    { "finalize", running, function(st) st:finalize() end },
    { "reset", running, function(st) st:reset() end },
    { "step", running, function(st) st:step() end },
    { "close", "attempt to close sqlite database while it runs a statement", function(_, db) db:close() end },
    { "collect", nil, function(st, db)  -- what the collector never does to objects in use, a script might
      debug.getmetatable(st).__gc(st)
      debug.getmetatable(db).__gc(db)
      collectgarbage()
    end },
  }
  local sql = "SELECT :a AS a, :b AS b"
  local binders = {  -- each binds the parameters from the table and returns the row it then reads
    bind_names = function(db, params)
      local st = db:prepare(sql)
      eq(st:bind_names(params), sqlite3.OK)
      eq(st:step(), sqlite3.ROW)
      return st:get_named_values()
    end,
    nrows = function(db, params) for row in db:nrows(sql, params) do return row end end,
    rows = function(db, params) for row in db:rows(sql, params) do return { a = row[1], b = row[2] } end end,
    urows = function(db, params) for a, b in db:urows(sql, params) do return { a = a, b = b } end end,
  }
  for _, action in ipairs(actions) do
    for binder_name, bind in pairs(binders) do
      local what = action[1] .. " during " .. binder_name
      local db = sqlite3.open_memory()
      local refusals = {}
      local params = setmetatable({}, { __index = function(_, key)
        local ok, err = pcall(action[3], statement_being_bound(), db)
        refusals[#refusals + 1] = not ok and err or nil
        return key == "a" and 1 or 2
      end })
      local row = bind(db, params)
      eq(row and row.a, 1, what)
      eq(row and row.b, 2, what)
      if action[2] then
        eq(#refusals, 2, what)
        assert(refusals[1]:find(action[2], 1, true), what .. ": " .. refusals[1])
      else
        eq(#refusals, 0, what)
      end
      eq(db:isopen(), true, what)
      db:close()
    end
  end
end)

test("a statement keeps its database alive", function()
  local st
  do
    local db = sqlite3.open_memory()
    db:exec("CREATE TABLE g(x); INSERT INTO g VALUES(42)")
    st = db:prepare("SELECT x FROM g")
  end
  collectgarbage()
  collectgarbage()
  eq(st:step(), sqlite3.ROW)
  eq(st:get_value(0), 42)
end)

test("statements from empty SQL, collected before their database closes", function()
  local db = sqlite3.open_memory()
  for _ = 1, 1000 do db:prepare("   ") end
  collectgarbage()
  collectgarbage()
  eq(db:close(), sqlite3.OK)
end)

test("statements and databases collected in any order", function()
  for round = 1, 3 do
    local db = sqlite3.open_memory()
    db:exec("CREATE TABLE t(x); INSERT INTO t VALUES(1), (2)")
    local statements = {}
    for i = 1, 50 do statements[i] = db:prepare("SELECT x FROM t") end
    for _, st in ipairs(statements) do st:step() end
    for _ in db:urows("SELECT x FROM t") do break end
    db:create_function("f", 0, function(ctx) ctx:result(db:total_changes()) end)
    if round == 1 then statements = nil end
    if round == 2 then db:close() end
    db = nil
    collectgarbage()
    collectgarbage()
  end
end)

test("a database collected with a transaction open rolls it back", function()
  local path = tmp_path("gc.db")
  do
    local db = sqlite3.open(path)
    db:exec("CREATE TABLE t(x); BEGIN; INSERT INTO t VALUES(1)")
  end
  collectgarbage()
  collectgarbage()
  local db = sqlite3.open(path)
  for n in db:urows("SELECT count(*) FROM t") do eq(n, 0) end
end)

test("callbacks run on the calling coroutine, never on a dead one", function()
  local db
  local co = coroutine.create(function()
    db = sqlite3.open_memory()
    db:create_function("twice", 1, function(ctx, x) ctx:result(x * 2) end)
    db:update_hook(function() end)
  end)
  assert(coroutine.resume(co))
  eq(coroutine.status(co), "dead")
  db:exec("CREATE TABLE t(x)")
  db:exec("INSERT INTO t VALUES(1)")
  for v in db:urows("SELECT twice(21)") do eq(v, 42) end
  local inner = coroutine.wrap(function()
    for v in db:urows("SELECT twice(2)") do coroutine.yield(v) end
  end)
  eq(inner(), 4)
end)

test("yielding inside a callback is an error, not a jump", function()
  local db = sqlite3.open_memory()
  db:create_function("yielder", 0, function() coroutine.yield(1) end)
  local co = coroutine.create(function() return db:exec("SELECT yielder()") end)
  local ok, rc = coroutine.resume(co)
  assert(ok, rc)
  eq(rc, sqlite3.ERROR)
  assert(db:errmsg():find("yield", 1, true), db:errmsg())
end)

test("endless recursion through SQL functions ends in an error", function()
  local db = sqlite3.open_memory()
  db:create_function("deeper", 1, function(ctx, n)
    for v in db:urows("SELECT deeper(?)", n + 1) do ctx:result(v) end
  end)
  local ok, err = pcall(function() for _ in db:urows("SELECT deeper(1)") do end end)
  eq(ok, false)
  assert(type(err) == "string" and #err > 0)
  eq(db:exec("SELECT 1"), sqlite3.OK)
end)

test("backups: copy, misuse, and closing either end", function()
  local source = sqlite3.open_memory()
  source:exec("CREATE TABLE t(x); INSERT INTO t VALUES('kept')")
  local path = tmp_path("backup.db")
  local target = sqlite3.open(path)
  local bu = sqlite3.backup_init(target, "main", source, "main")
  eq(bu:step(-1), sqlite3.DONE)
  eq(bu:remaining(), 0)
  assert(bu:pagecount() > 0)
  eq(bu:finish(), sqlite3.OK)
  expect_error("attempt to use closed sqlite database backup", bu.finish, bu)
  for v in target:urows("SELECT x FROM t") do eq(v, "kept") end

  eq(select("#", sqlite3.backup_init(source, "main", source, "main")), 0)
  eq(source:errmsg(), "source and destination must be distinct")

  for _, closing in ipairs({ "target", "source" }) do
    local t2 = sqlite3.open_memory()
    local s2 = sqlite3.open_memory()
    s2:exec("CREATE TABLE t(x); INSERT INTO t VALUES(1)")
    local b = sqlite3.backup_init(t2, "main", s2, "main")
    eq(b:step(1), sqlite3.OK)
    local rc = (closing == "target" and t2 or s2):close()
    eq(rc, closing == "source" and sqlite3.BUSY or sqlite3.OK, closing)
    expect_error("attempt to use closed sqlite database backup", b.step, b, -1)
  end
  source:close()
  expect_error("attempt to use closed sqlite database", sqlite3.backup_init, target, "main", source, "main")
end)
