// backup.cpp: online backups, sqlite3.backup_init(target, tname, source, sname) and the backup
// object's step, remaining, pagecount and finish.
//
// A backup sits in the backup lists of both its databases and keeps both database objects alive.
// Closing either database finishes the backup first: SQLite would otherwise write through a
// connection that no longer exists.
#include "lsqlite3/core.h"
#include "lsqlite3/messages.h"

#include <climits>
#include <new>

namespace lsqlite3 {

// Each Backup is a node in two singly linked lists at once: target->backups through next_of_target
// and source->backups through next_of_source.
struct Backup {
    sqlite3_backup* handle = nullptr;  // null once finished
    Database* target = nullptr;
    Database* source = nullptr;
    Backup* next_of_target = nullptr;  // next in target->backups
    Backup* next_of_source = nullptr;  // next in source->backups
};

namespace {

// Picks the link field that belongs to db's list, judged by whether db is the backup's target.
Backup*& next_in(Database* db, Backup* backup) {
    return backup->target == db ? backup->next_of_target : backup->next_of_source;
}

// The walk goes by the address of each link, so unlinking the head and unlinking an inner node are
// the same assignment. A backup not in the list leaves the list unchanged.
void unlink_backup(Database* db, Backup* backup) {
    for (Backup** link = &db->backups; *link != nullptr; link = &next_in(db, *link)) {
        if (*link == backup) {
            *link = next_in(db, backup);
            return;
        }
    }
}

// The backup is unlinked from both lists and its fields are cleared before SQLite is called.
// finish_backups then sees the list shrink, and check_backup treats the object as finished from
// here on.
int finish_backup(Backup* backup) {
    unlink_backup(backup->target, backup);
    unlink_backup(backup->source, backup);
    sqlite3_backup* handle = backup->handle;
    backup->handle = nullptr;
    backup->target = nullptr;
    backup->source = nullptr;
    // Returns SQLite's finish code; sqlite3_backup_finish releases the handle whatever code it
    // returns.
    return sqlite3_backup_finish(handle);
}

Backup* to_backup(lua_State* L) { return static_cast<Backup*>(luaL_checkudata(L, 1, kBackupType)); }

Backup* check_backup(lua_State* L) {
    Backup* backup = to_backup(L);
    // A finished backup raises an argument error instead of passing a released handle to SQLite.
    if (backup->handle == nullptr) luaL_argerror(L, 1, message::kClosedBackup);
    return backup;
}

int module_backup_init(lua_State* L) {
    Database* target = check_usable_database(L, 1);
    const char* target_name = luaL_checkstring(L, 2);
    Database* source = check_usable_database(L, 3);
    const char* source_name = luaL_checkstring(L, 4);
    // The userdata gets its metatable before the init call. A failed init therefore still leaves a
    // collectable object, whose __gc finds a null handle and does nothing.
    auto* backup = new (lua_newuserdata(L, sizeof(Backup))) Backup{};
    luaL_setmetatable(L, kBackupType);
    lua_createtable(L, 2, 0);  // the user value keeps both databases alive
    lua_pushvalue(L, 1);
    lua_rawseti(L, -2, 1);
    lua_pushvalue(L, 3);
    lua_rawseti(L, -2, 2);
    lua_setuservalue(L, -2);
    backup->handle = run_on(target, L, [&] {
        return sqlite3_backup_init(target->handle, target_name, source->handle, source_name);
    });
    if (backup->handle == nullptr) return 0;  // the reason is in target:errcode() and errmsg()
    backup->target = target;
    backup->source = source;
    // The backup is pushed at the head of both lists, only after init succeeded, so a backup with
    // a handle is always linked.
    backup->next_of_target = target->backups;
    target->backups = backup;
    backup->next_of_source = source->backups;
    source->backups = backup;
    return 1;
}

int backup_step(lua_State* L) {
    Backup* backup = check_backup(L);
    const lua_Integer pages = luaL_checkinteger(L, 2);
    if (backup->target->closing || backup->source->closing) luaL_argerror(L, 1, message::kClosedDatabase);
    if (backup->target->hook_depth > 0 || backup->source->hook_depth > 0) {
        luaL_argerror(L, 1, message::kInsideHook);
    }
    // Negative counts become -1, which SQLite takes as all remaining pages; larger counts are
    // clamped. Example: step(-5) copies everything, and step(2^40) asks for INT_MAX pages.
    const int count = pages < 0 ? -1 : pages > INT_MAX ? INT_MAX : static_cast<int>(pages);
    sqlite3_backup* handle = backup->handle;
    const int rc = run_on(backup->target, L, [&] {
        return run_on(backup->source, L, [&] { return sqlite3_backup_step(handle, count); });
    });
    lua_pushinteger(L, rc);
    return 1;
}

int backup_remaining(lua_State* L) {
    lua_pushinteger(L, sqlite3_backup_remaining(check_backup(L)->handle));
    return 1;
}

int backup_pagecount(lua_State* L) {
    lua_pushinteger(L, sqlite3_backup_pagecount(check_backup(L)->handle));
    return 1;
}

int backup_finish(lua_State* L) {
    lua_pushinteger(L, finish_backup(check_backup(L)));
    return 1;
}

int backup_gc(lua_State* L) {
    // testudata is used rather than checkudata, so __gc never raises. A backup already finished by
    // finish() or by closing a database is skipped.
    auto* backup = static_cast<Backup*>(luaL_testudata(L, 1, kBackupType));
    if (backup != nullptr && backup->handle != nullptr) finish_backup(backup);
    return 0;
}

}  // namespace

// The walk restarts from the head after each finish, because finish_backup clears the node's
// target, which next_in needs to pick the right link. With only_into_db, backups that only read
// from db are left running.
void finish_backups(Database* db, bool only_into_db) {
    for (;;) {
        Backup* backup = db->backups;
        while (backup != nullptr && only_into_db && backup->target != db) backup = next_in(db, backup);
        if (backup == nullptr) return;
        finish_backup(backup);
    }
}

extern const luaL_Reg module_backup_functions[] = {
    {"backup_init", module_backup_init},
    {nullptr, nullptr},
};

extern const luaL_Reg backup_methods[] = {
    {"step", backup_step},
    {"remaining", backup_remaining},
    {"pagecount", backup_pagecount},
    {"finish", backup_finish},
    {"__gc", backup_gc},
    {nullptr, nullptr},
};

}  // namespace lsqlite3
