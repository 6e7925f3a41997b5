-- functions_test.lua: SQL functions, aggregates and collations written in Lua, and the ctx object.
local sqlite3 = require "lsqlite3"

local function value_of(db, sql, ...)
  local st = assert(db:prepare(sql))
  if select("#", ...) > 0 then st:bind_values(...) end
  local rc = st:step()
  local v = rc == sqlite3.ROW and st:get_value(0) or nil
  st:finalize()
  return v, rc
end

test("scalar functions and aggregates", function()
  local db = sqlite3.open_memory()
  eq(db:create_function("twice", 1, function(ctx, x) ctx:result_number(x * 2) end), true)
  eq(value_of(db, "SELECT twice(21)"), 42)
  db:exec("CREATE TABLE w(g, s); INSERT INTO w VALUES(1, 'a'), (1, 'abc'), (1, 'abcd'), (2, 'xyz')")
  eq(db:create_aggregate("count_long", 1,
    function(ctx, s) if #s > 2 then ctx:set_aggregate_data((ctx:get_aggregate_data() or 0) + 1) end end,
    function(ctx) ctx:result_int(ctx:get_aggregate_data() or 0) end), true)
  eq(value_of(db, "SELECT count_long(s) FROM w"), 3)
  local per_group = {}
  for g, n in db:urows("SELECT g, count_long(s) FROM w GROUP BY g ORDER BY g") do per_group[#per_group + 1] = g .. "=" .. n end
  eq(table.concat(per_group, ","), "1=2,2=1")
end)

test("function arguments arrive as Lua values", function()
  local db = sqlite3.open_memory()
  local seen
  db:create_function("probe", -1, function(ctx, ...)
    seen = table.pack(...)
    ctx:result_null()
  end)
  value_of(db, "SELECT probe(1, 2.5, 'a' || char(0) || 'b', x'0001', NULL)")
  eq(seen.n, 5)
  eq(seen[1], 1); eq(seen[2], 2.5); eq(seen[3], "a\0b"); eq(seen[4], "\0\1"); eq(seen[5], nil)
end)

test("ctx result setters", function()
  local db = sqlite3.open_memory()
  local cases = {
    { function(ctx) ctx:result(3) end, "real", 3 },
    { function(ctx) ctx:result("x") end, "text", "x" },
    { function(ctx) ctx:result(nil) end, "null", nil },
    { function(ctx) ctx:result() end, "null", nil },
    { function(ctx) ctx:result_null() end, "null", nil },
    { function(ctx) ctx:result_number(1.25) end, "real", 1.25 },
    { function(ctx) ctx:result_double(2) end, "real", 2 },
    { function(ctx) ctx:result_int(7.9) end, "integer", 7 },
    { function(ctx) ctx:result_int(-7.9) end, "integer", -7 },
    { function(ctx) ctx:result_text(12) end, "text", "12" },
    { function(ctx) ctx:result_text("a\0b") end, "text", "a\0b" },
    { function(ctx) ctx:result_blob("\0\1") end, "blob", "\0\1" },
    { function(ctx) end, "null", nil },
    { function(ctx) return 5 end, "null", nil },  -- the return value is not the result
  }
  for i, case in ipairs(cases) do
    db:create_function("f", 0, case[1])
    local st = db:prepare("SELECT typeof(f()), f()")
    eq(st:step(), sqlite3.ROW, "step " .. i)
    local kind, value = st:get_uvalues()
    eq(kind, case[2], "type " .. i)
    eq(value, case[3], "value " .. i)
    st:finalize()
  end
end)

test("errors inside functions become SQL errors", function()
  local db = sqlite3.open_memory()
  local cases = {
    { function(ctx) error("nope", 0) end, "nope" },
    { function(ctx) error("nope") end, "functions_test.lua" },
    { function(ctx) error({}) end, "" },
    { function(ctx) ctx:result_error("custom failure") end, "custom failure" },
    { function(ctx) ctx:result(true) end, "invalid result type boolean" },
    { function(ctx) ctx:result_int(2 ^ 70) end, "number has no integer representation" },
    { function(ctx) ctx:aggregate_count() end, "attempt to call aggregate method from scalar function" },
    { function(ctx) ctx:get_aggregate_data() end, "attempt to call aggregate method from scalar function" },
    { function(ctx) ctx:set_aggregate_data(1) end, "attempt to call aggregate method from scalar function" },
  }
  for i, case in ipairs(cases) do
    db:create_function("fail", 0, case[1])
    eq(db:exec("SELECT fail()"), sqlite3.ERROR, "code " .. i)
    local msg = db:errmsg()
    assert(msg:find(case[2], 1, true), ("case %d: %q"):format(i, msg))
    local _, rc = value_of(db, "SELECT fail()")
    eq(rc, sqlite3.ERROR, "step " .. i)
  end
end)

test("a context is valid only during its call", function()
  local db = sqlite3.open_memory()
  local kept, inside
  db:create_function("keep", 0, function(ctx) kept = ctx; inside = tostring(ctx); ctx:result(1) end)
  value_of(db, "SELECT keep()")
  assert(inside:match("^sqlite function context %(.+%)$"), inside)
  eq(tostring(kept), "sqlite function context (closed)")
  expect_error("calling 'result' on bad self (invalid sqlite context)", function() kept:result(1) end)
  expect_error("invalid sqlite context", function() kept:user_data() end)
end)

test("user data, fresh scalar contexts and one context per group", function()
  local db = sqlite3.open_memory()
  local contexts = {}
  db:create_function("ud", 0, function(ctx) contexts[#contexts + 1] = ctx; ctx:result(ctx:user_data()) end, "payload")
  for v in db:urows("SELECT ud() FROM (SELECT 1 UNION ALL SELECT 2)") do eq(v, "payload") end
  assert(#contexts == 2 and contexts[1] ~= contexts[2])
  db:create_function("noud", 0, function(ctx) ctx:result(ctx:user_data()) end)
  eq(value_of(db, "SELECT noud()"), nil)

  local log = {}
  db:create_aggregate("trace_group", 1,
    function(ctx, x) log[#log + 1] = tostring(ctx) .. ":" .. ctx:aggregate_count() end,
    function(ctx)
      log[#log + 1] = tostring(ctx) .. ":final:" .. ctx:aggregate_count()
      ctx:result(ctx:user_data())
    end, "agg")
  eq(value_of(db, "SELECT trace_group(x) FROM (SELECT 1 AS x UNION ALL SELECT 2)"), "agg")
  local first = log[1]:match("^(.-):")
  eq(log[2], first .. ":2")
  eq(log[3], first .. ":final:2")
end)

test("an aggregate over no rows still calls final", function()
  local db = sqlite3.open_memory()
  db:exec("CREATE TABLE empty(x)")
  local steps, finals = 0, {}
  db:create_aggregate("agg", 1, function() steps = steps + 1 end,
    function(ctx) finals[#finals + 1] = ctx:aggregate_count() .. ":" .. tostring(ctx:get_aggregate_data()); ctx:result(0) end)
  eq(value_of(db, "SELECT agg(x) FROM empty"), 0)
  eq(steps, 0)
  eq(table.concat(finals), "0:nil")
end)

test("an aggregate stopped halfway still gets its final call", function()
  local db = sqlite3.open_memory()
  local finals = 0
  db:create_aggregate("agg", 1, function(ctx, x) ctx:set_aggregate_data(x) end,
    function(ctx) finals = finals + 1; ctx:result(ctx:get_aggregate_data()) end)
  db:exec("CREATE TABLE t(g, x); INSERT INTO t VALUES(1, 1), (2, 2)")
  local st = db:prepare("SELECT g, agg(x) FROM t GROUP BY g")
  eq(st:step(), sqlite3.ROW)
  eq(st:finalize(), sqlite3.OK)
  eq(finals >= 1, true)
end)

test("registration results and argument checks", function()
  local db = sqlite3.open_memory()
  eq(db:create_function("f", 1000, function() end), false)
  eq(db:create_aggregate("g", 1000, function() end, function() end), false)
  expect_error("function expected, got no value", db.create_function, db, "f", 1)
  expect_error("function expected, got number", db.create_aggregate, db, "g", 1, function() end, 5)
  expect_error("number expected, got string", db.create_function, db, "f", "x", function() end)
  db:create_function("f", 1, function(ctx, x) ctx:result(x + 1) end)
  db:create_function("f", 1, function(ctx, x) ctx:result(x + 2) end)
  eq(value_of(db, "SELECT f(1)"), 3, "a new registration replaces the old one")
  eq(value_of(db, "SELECT f(1)"), 3)
end)

test("functions may run SQL on their own database", function()
  local db = sqlite3.open_memory()
  db:exec("CREATE TABLE names(id, name); INSERT INTO names VALUES(1, 'one'), (2, 'two')")
  db:create_function("name_of", 1, function(ctx, id)
    for name in db:urows("SELECT name FROM names WHERE id = ?", id) do ctx:result(name) end
  end)
  local got = {}
  for v in db:urows("SELECT name_of(id) FROM names ORDER BY id") do got[#got + 1] = v end
  eq(table.concat(got, ","), "one,two")
end)

test("collations order by the sign of the result", function()
  local db = sqlite3.open_memory()
  db:exec("CREATE TABLE c(s); INSERT INTO c VALUES('b'), ('a'), ('c')")
  local function ordered()
    local got = {}
    for s in db:urows("SELECT s FROM c ORDER BY s COLLATE custom") do got[#got + 1] = s end
    return table.concat(got)
  end
  db:create_collation("custom", function(a, b) return a > b and -5 or a < b and 5 or 0 end)
  eq(ordered(), "cba")
  db:create_collation("custom", function(a, b) return a < b and -1.5 or a > b and 1.5 or 0 end)
  eq(ordered(), "abc")
  for _, broken in ipairs({ function() return "x" end, function() error("no") end, function() return 0.5 end }) do
    db:create_collation("custom", broken)  -- all compare equal: the order is the table's
    eq(#ordered(), 3)
  end
  expect_error("create_collation: function or nil expected", db.create_collation, db, "custom", 5)
  db:create_collation("custom", nil)
end)

-- SQLite drops a definition replaced under the same name: its closure goes with it, not at close.
test("a replaced function, aggregate or collation lets its closure go", function()
  local db = sqlite3.open_memory()
  local registrations = {
    create_function = function(f) return db:create_function("size", 0, f) end,
    create_aggregate = function(f) return db:create_aggregate("size", 0, f, f) end,
    create_collation = function(f) return db:create_collation("size", f) end,
  }
  for name, register in pairs(registrations) do
    collectgarbage()
    collectgarbage()
    local baseline = collectgarbage("count")
    for i = 1, 50 do
      local big = string.rep("x", 1024 * 1024) .. i  -- 1 MB, held by this closure alone
      register(function() return #big end)
    end
    collectgarbage()
    collectgarbage()
    local kept = collectgarbage("count") - baseline
    assert(kept < 2 * 1024, ("%s keeps %d KB after 50 registrations"):format(name, kept))
  end
  eq(db:close(), sqlite3.OK)
end)
