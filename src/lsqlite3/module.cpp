// module.cpp: the opener of the lsqlite3 module: the metatables of its four object kinds and the
// module table with its functions and constants.
//
// The module table is its own metatable, with a __newindex that refuses new keys.
#include "lsqlite3/lsqlite3.h"

#include "lsqlite3/core.h"
#include "lsqlite3/messages.h"

namespace lsqlite3 {
namespace {

constexpr char kModuleVersion[] = "0.9.6";

int module_complete(lua_State* L) {
    lua_pushboolean(L, sqlite3_complete(luaL_checkstring(L, 1)));
    return 1;
}

int module_version(lua_State* L) {
    lua_pushstring(L, sqlite3_libversion());
    return 1;
}

int module_lversion(lua_State* L) {
    lua_pushstring(L, kModuleVersion);
    return 1;
}

int refuse_new_key(lua_State* L) { return luaL_error(L, message::kReadOnlyTable); }

const luaL_Reg module_functions[] = {
    {"complete", module_complete},
    {"version", module_version},
    {"lversion", module_lversion},
    {nullptr, nullptr},
};

// A metatable that is its own __index, holding every method set given.
template <size_t N>
void create_metatable(lua_State* L, const char* name, const luaL_Reg* const (&method_sets)[N]) {
    luaL_newmetatable(L, name);
    for (const luaL_Reg* methods : method_sets) luaL_setfuncs(L, methods, 0);
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

}  // namespace

int push_description(lua_State* L, const char* kind, const void* open_object) {
    if (open_object == nullptr) {
        lua_pushfstring(L, "%s (closed)", kind);
    } else {
        lua_pushfstring(L, "%s (%p)", kind, open_object);
    }
    return 1;
}

}  // namespace lsqlite3

extern "C" int luaopen_lsqlite3(lua_State* L) {
    using namespace lsqlite3;
    const luaL_Reg* const database_sets[] = {database_methods, exec_methods, database_iterator_methods,
                                             function_methods, hook_methods};
    const luaL_Reg* const statement_sets[] = {statement_methods, bind_methods, column_methods,
                                              statement_iterator_methods};
    const luaL_Reg* const context_sets[] = {context_methods};
    const luaL_Reg* const backup_sets[] = {backup_methods};
    create_metatable(L, kDatabaseType, database_sets);
    create_metatable(L, kStatementType, statement_sets);
    create_metatable(L, kContextType, context_sets);
    create_metatable(L, kBackupType, backup_sets);

    lua_newtable(L);
    luaL_setfuncs(L, module_functions, 0);
    luaL_setfuncs(L, module_database_functions, 0);
    luaL_setfuncs(L, module_backup_functions, 0);
    set_constants(L, -1);
    lua_pushcfunction(L, refuse_new_key);
    lua_setfield(L, -2, "__newindex");
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -2);
    return 1;
}
