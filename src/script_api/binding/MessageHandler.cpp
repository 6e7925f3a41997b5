// MessageHandler.cpp: the traceback message handler of protected calls.
#include "script_api/binding/MessageHandler.h"

#include <lua.hpp>

namespace bind {

int traceback_message_handler(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) {
        luaL_traceback(L, L, lua_tostring(L, 1), 1);
    } else if (!lua_isnil(L, 1)) {
        if (!luaL_callmeta(L, 1, "__tostring")) {
            lua_pushliteral(L, "(no error message)");
        }
    }
    return 1;
}

}  // namespace bind
