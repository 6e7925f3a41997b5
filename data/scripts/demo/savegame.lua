-- savegame.lua: progress kept in an SQLite database in the save-data folder, one row per slot.
-- Values always go in through bound parameters, never pasted into the SQL text.
local sqlite3 = require("lsqlite3")

local savegame = {}

local FILE_NAME = "flooded_cellar.sqlite3"
local db

-- Opens (and if need be creates) the database; false when there is no save-data folder.
function savegame.open()
    local path = zari_cpp.SaveDataPath(FILE_NAME):c_str()
    if not path then
        return false
    end
    db = sqlite3.open(path)
    if not db then
        return false
    end
    db:exec([[
        CREATE TABLE IF NOT EXISTS progress (
            slot INTEGER PRIMARY KEY,
            player_line INTEGER NOT NULL,
            player_column INTEGER NOT NULL,
            hit_points INTEGER NOT NULL,
            gems_taken TEXT NOT NULL,
            moves INTEGER NOT NULL,
            saved_at TEXT NOT NULL
        )]])
    return true
end

function savegame.close()
    if db then
        db:close()
        db = nil
    end
end

-- The saved row of a slot as a table, or nil.
function savegame.load(slot)
    if not db then
        return nil
    end
    local statement = db:prepare("SELECT * FROM progress WHERE slot = ?")
    if not statement then
        return nil
    end
    statement:bind_values(slot or 1)
    local row
    for values in statement:nrows() do
        row = values
    end
    statement:finalize()
    return row
end

-- Writes a slot; progress has the fields of the table above (without slot and saved_at).
function savegame.store(progress, slot)
    if not db then
        return false
    end
    local statement = db:prepare([[
        INSERT OR REPLACE INTO progress
            (slot, player_line, player_column, hit_points, gems_taken, moves, saved_at)
        VALUES (?, ?, ?, ?, ?, ?, ?)]])
    if not statement then
        return false
    end
    statement:bind_values(slot or 1, progress.player_line, progress.player_column, progress.hit_points,
                          progress.gems_taken, progress.moves, os.date("!%Y-%m-%d %H:%M:%S"))
    local done = statement:step() == sqlite3.DONE
    statement:finalize()
    return done
end

function savegame.forget(slot)
    if db then
        local statement = db:prepare("DELETE FROM progress WHERE slot = ?")
        if statement then
            statement:bind_values(slot or 1)
            statement:step()
            statement:finalize()
        end
    end
end

return savegame
