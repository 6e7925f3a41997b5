-- support.lua: the small harness the lsqlite3 test files run under.
-- A file registers cases with test(name, fn); the runner then calls run_tests(), which runs every
-- case in its own protected call and collects the failures.

local cases = {}

function test(name, fn)
  cases[#cases + 1] = { name = name, fn = fn }
end

-- Runs fn(opener, label) for an in-memory database and for a fresh file database.
local file_count = 0
function each_database(fn)
  fn(function() return lsqlite3.open_memory() end, "memory")
  file_count = file_count + 1
  local path = tmp_path("each" .. file_count .. ".db")
  fn(function() return lsqlite3.open(path) end, "file")
end

function tmp_path(name)
  return TEST_TMPDIR .. "/" .. name
end

function eq(actual, expected, what)
  if actual ~= expected then
    error(("%s: expected %s, got %s"):format(what or "value", tostring(expected), tostring(actual)), 2)
  end
end

-- fn(...) must raise an error whose text contains `fragment`; returns the text.
function expect_error(fragment, fn, ...)
  local ok, err = pcall(fn, ...)
  if ok then
    error(("expected an error containing %q, got none"):format(fragment), 2)
  end
  if type(err) ~= "string" or not err:find(fragment, 1, true) then
    error(("expected an error containing %q, got %q"):format(fragment, tostring(err)), 2)
  end
  return err
end

function run_tests()
  local failures = {}
  for _, case in ipairs(cases) do
    local ok, err = xpcall(case.fn, debug.traceback)
    collectgarbage()
    collectgarbage()
    if not ok then
      failures[#failures + 1] = case.name .. ": " .. tostring(err)
    end
  end
  return #cases, table.concat(failures, "\n\n")
end
