// SaveDatabaseTest.cpp: a game keeps an SQLite database in its save data with `require "lsqlite3"`,
// and the next run of the game reads what the previous one wrote.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using e2e::GameFixture;
using e2e::RunResult;
using testing::HasSubstr;

namespace {

// The save database's path comes from zari_cpp.SaveDataPath where the engine offers it, else it is
// built from XDG_DATA_HOME the way the engine's save folder is.
const char* save_database_main = R"lua(
local sqlite3 = require "lsqlite3"
assert(sqlite3 == lsqlite3 and package.loaded.lsqlite3 == lsqlite3, "lsqlite3 opened as a global")

local function save_path(name)
  if zari_cpp and zari_cpp.SaveDataPath then return zari_cpp.SaveDataPath(name):str() end
  local folder = os.getenv("XDG_DATA_HOME") .. "/my_company/my_new_app"
  lfs.mkdir(os.getenv("XDG_DATA_HOME") .. "/my_company")
  lfs.mkdir(folder)
  return folder .. "/" .. name
end

function zari.load()
  local db = assert(sqlite3.open(save_path("scores.db")))
  local runs = 0
  for n in db:urows("SELECT count(*) FROM sqlite_master WHERE name = 'runs'") do runs = n end
  if runs == 0 then
    db:exec("CREATE TABLE runs(n INTEGER); CREATE TABLE scores(name TEXT, points INTEGER, ghost BLOB)")
    local insert = db:prepare("INSERT INTO scores VALUES(:name, :points, :ghost)")
    db:exec("BEGIN")
    for i, name in ipairs({ "ann", "bob", "cy" }) do
      insert:bind_names({ name = name, points = i * 10 })
      insert:bind_blob(3, "\0" .. name)
      insert:step()
      insert:reset()
    end
    db:exec("INSERT INTO runs VALUES(1); COMMIT")
    print("first run wrote " .. db:total_changes() .. " rows")
    os.exit(0)  -- without closing the database: committed rows must be kept all the same
  end
  local seen = {}
  for row in db:nrows("SELECT name, points, ghost FROM scores ORDER BY points") do
    assert(row.ghost == "\0" .. row.name)
    seen[#seen + 1] = row.name .. "=" .. row.points
  end
  print("second run read " .. table.concat(seen, ","))
  assert(db:close() == sqlite3.OK)
  os.exit(0)
end
)lua";

TEST(SaveDatabase, SecondRunReadsWhatTheFirstWrote) {
    GameFixture game;
    game.file("scripts/main.lua", save_database_main);

    RunResult first = game.run();
    ASSERT_TRUE(first.exited_with(0)) << first.describe();
    EXPECT_THAT(first.out, HasSubstr("first run wrote 4 rows")) << first.describe();
    EXPECT_TRUE(std::filesystem::exists(game.save_dir() / "scores.db"));

    RunResult second = game.run();
    ASSERT_TRUE(second.exited_with(0)) << second.describe();
    EXPECT_THAT(second.out, HasSubstr("second run read ann=10,bob=20,cy=30")) << second.describe();
}

}  // namespace
