-- module_test.lua: the module table, its functions and constants, and opening databases.
local sqlite3 = require "lsqlite3"

test("require gives the table opened as the global", function()
  assert(sqlite3 == lsqlite3 and package.loaded.lsqlite3 == lsqlite3)
end)

test("the module table refuses new keys", function()
  expect_error("attempt to change readonly table", function() sqlite3.something = 1 end)
  eq(rawget(sqlite3, "something"), nil)
end)

test("constants carry SQLite's values", function()
  local expected = {
    OK = 0, ERROR = 1, INTERNAL = 2, PERM = 3, ABORT = 4, BUSY = 5, LOCKED = 6, NOMEM = 7, READONLY = 8,
    INTERRUPT = 9, IOERR = 10, CORRUPT = 11, NOTFOUND = 12, FULL = 13, CANTOPEN = 14, PROTOCOL = 15,
    EMPTY = 16, SCHEMA = 17, TOOBIG = 18, CONSTRAINT = 19, MISMATCH = 20, MISUSE = 21, NOLFS = 22,
    FORMAT = 24, RANGE = 25, NOTADB = 26, ROW = 100, DONE = 101,
    INTEGER = 1, FLOAT = 2, TEXT = 3, BLOB = 4, NULL = 5,
    CREATE_INDEX = 1, CREATE_TABLE = 2, DELETE = 9, INSERT = 18, PRAGMA = 19, READ = 20, SELECT = 21,
    TRANSACTION = 22, UPDATE = 23, ATTACH = 24, ALTER_TABLE = 26, FUNCTION = 31, SAVEPOINT = 32,
    OPEN_READONLY = 1, OPEN_READWRITE = 2, OPEN_CREATE = 4, OPEN_URI = 64, OPEN_MEMORY = 128,
    OPEN_NOMUTEX = 32768, OPEN_FULLMUTEX = 65536, OPEN_SHAREDCACHE = 131072, OPEN_PRIVATECACHE = 262144,
  }
  for name, value in pairs(expected) do eq(sqlite3[name], value, name) end
  for _, absent in ipairs({ "AUTH", "NOTICE", "WARNING" }) do eq(sqlite3[absent], nil, absent) end
end)

test("complete, version and lversion", function()
  eq(sqlite3.complete("SELECT 1"), false)
  eq(sqlite3.complete("SELECT 1;"), true)
  eq(sqlite3.complete(""), false)
  assert(sqlite3.version():match("^%d+%.%d+%.%d+"))
  local db = sqlite3.open_memory()
  for v in db:urows("SELECT sqlite_version()") do eq(sqlite3.version(), v) end
  eq(sqlite3.lversion(), "0.9.6")
end)

test("failed opens give nil, code and message", function()
  local missing = tmp_path("no-such-dir/sub/x.db")
  local cases = {
    { { missing }, sqlite3.CANTOPEN, "unable to open database file" },
    { { tmp_path("absent.db"), sqlite3.OPEN_READONLY }, sqlite3.CANTOPEN, "unable to open database file" },
    { { tmp_path("x.db"), sqlite3.OPEN_CREATE }, sqlite3.MISUSE, "bad parameter or other API misuse" },
    { { tmp_path("x.db"), -1 }, sqlite3.MISUSE, "bad parameter or other API misuse" },
  }
  for i, case in ipairs(cases) do
    eq(select("#", sqlite3.open(table.unpack(case[1]))), 3, "count " .. i)
    local db, code, msg = sqlite3.open(table.unpack(case[1]))
    eq(db, nil, "db " .. i)
    eq(code, case[2], "code " .. i)
    eq(msg, case[3], "message " .. i)
  end
end)

test("open checks its arguments", function()
  expect_error("string expected, got no value", sqlite3.open)
  expect_error("number expected, got string", sqlite3.open, ":memory:", "rw")
  local db = sqlite3.open(12 == 12 and ":memory:")
  assert(db:isopen())
end)

test("open_memory, :memory: and the private temporary database", function()
  for _, db in ipairs({ sqlite3.open_memory(), sqlite3.open(":memory:"), sqlite3.open("") }) do
    eq(db:exec("CREATE TABLE t(x); INSERT INTO t VALUES(1)"), sqlite3.OK)
    for n in db:urows("SELECT count(*) FROM t") do eq(n, 1) end
    eq(db:db_filename("main"), "")
    eq(db:close(), sqlite3.OK)
  end
end)

test("a file opened read-only refuses writes", function()
  local path = tmp_path("ro.db")
  local db = sqlite3.open(path)
  db:exec("CREATE TABLE t(x)")
  db:close()
  local ro = sqlite3.open(path, sqlite3.OPEN_READONLY)
  eq(ro:exec("INSERT INTO t VALUES(1)"), sqlite3.READONLY)
  eq(ro:errmsg(), "attempt to write a readonly database")
  eq(ro:close(), sqlite3.OK)
end)

test("file: URIs need OPEN_URI", function()
  local path = tmp_path("uri.db")
  local db = assert(sqlite3.open("file:" .. path .. "?mode=rwc", sqlite3.OPEN_READWRITE + sqlite3.OPEN_CREATE + sqlite3.OPEN_URI))
  eq(db:db_filename("main"), path)
  db:close()
end)
