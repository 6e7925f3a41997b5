// iterators.cpp: row loops, `for row in db:nrows(sql)` and `for row in stmt:nrows()` with their
// rows/urows siblings.
//
// A database loop compiles the first statement of its SQL into a hidden statement, returned as the
// loop's state; at the end of the rows that statement is finalized. A statement loop resets its
// statement at the end instead, so it can run again. Errors are raised with SQLite's own message.
#include "lsqlite3/core.h"
#include "lsqlite3/messages.h"

namespace lsqlite3 {
namespace {

// Raises SQLite's message for `st` after finalizing (hidden) or resetting it.
int raise_step_error(lua_State* L, Statement* st) {
    lua_pushstring(L, sqlite3_errmsg(st->db->handle));
    if (st->hidden) {
        finalize_statement(L, st);
    } else {
        reset_statement(L, st);
    }
    return lua_error(L);
}

int iterate(lua_State* L, RowShape shape) {
    auto* st = static_cast<Statement*>(luaL_checkudata(L, 1, kStatementType));
    if (st->handle == nullptr && st->exhausted) return 0;
    st = check_runnable_statement(L, 1);
    const int rc = step_statement(L, st);
    if (rc == SQLITE_ROW) return push_row(L, st->handle, shape);
    if (rc != SQLITE_DONE) return raise_step_error(L, st);
    if (st->hidden) {
        finalize_statement(L, st);
        st->exhausted = true;
    } else {
        reset_statement(L, st);
    }
    return 0;
}

int iterate_named(lua_State* L) { return iterate(L, RowShape::kNamed); }
int iterate_indexed(lua_State* L) { return iterate(L, RowShape::kIndexed); }
int iterate_unpacked(lua_State* L) { return iterate(L, RowShape::kUnpacked); }

// Binds the loop's extra arguments from `first` on: one value per parameter, or a single table
// read like bind_names. Raises on a wrong count or a failed bind, after finalizing `st`.
void bind_loop_arguments(lua_State* L, Statement* st, int first, int given) {
    const int expected = sqlite3_bind_parameter_count(st->handle);
    int rc = SQLITE_OK;
    if (given == 1 && lua_istable(L, first)) {
        if (bind_from_table(L, st, first, &rc) != LUA_OK) {
            finalize_statement(L, st);
            lua_error(L);
        }
    } else if (given == expected) {
        rc = bind_values(L, st->handle, first, given);
    } else {
        finalize_statement(L, st);
        luaL_error(L, message::kIteratorArguments, expected, given);
    }
    if (rc != SQLITE_OK) {
        finalize_statement(L, st);
        lua_pushstring(L, sqlite3_errstr(rc));
        lua_error(L);
    }
}

int open_database_loop(lua_State* L, lua_CFunction iterator) {
    Database* db = check_usable_database(L, 1);
    size_t length = 0;
    const char* sql = luaL_checklstring(L, 2, &length);
    const int given = lua_gettop(L) - 2;
    Statement* st = push_statement(L, 1, true);
    const int rc = prepare_statement(L, st, db, sql, length, nullptr);
    if (rc != SQLITE_OK) {
        lua_pushstring(L, sqlite3_errmsg(db->handle));
        return lua_error(L);
    }
    if (st->handle == nullptr) {
        st->exhausted = true;  // no statement in the SQL: a loop without rows
    } else if (given > 0) {
        bind_loop_arguments(L, st, 3, given);
    }
    lua_pushcfunction(L, iterator);
    lua_insert(L, -2);
    return 2;
}

int database_nrows(lua_State* L) { return open_database_loop(L, iterate_named); }
int database_rows(lua_State* L) { return open_database_loop(L, iterate_indexed); }
int database_urows(lua_State* L) { return open_database_loop(L, iterate_unpacked); }

int open_statement_loop(lua_State* L, lua_CFunction iterator) {
    check_runnable_statement(L, 1);
    lua_pushcfunction(L, iterator);
    lua_pushvalue(L, 1);
    return 2;
}

int statement_nrows(lua_State* L) { return open_statement_loop(L, iterate_named); }
int statement_rows(lua_State* L) { return open_statement_loop(L, iterate_indexed); }
int statement_urows(lua_State* L) { return open_statement_loop(L, iterate_unpacked); }

}  // namespace

extern const luaL_Reg database_iterator_methods[] = {
    {"nrows", database_nrows},
    {"rows", database_rows},
    {"urows", database_urows},
    {nullptr, nullptr},
};

extern const luaL_Reg statement_iterator_methods[] = {
    {"nrows", statement_nrows},
    {"rows", statement_rows},
    {"urows", statement_urows},
    {nullptr, nullptr},
};

}  // namespace lsqlite3
