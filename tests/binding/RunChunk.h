// RunChunk.h: runs a Lua chunk under the name "test", so that error texts read "test:1: ...".
#pragma once

#include <lua.hpp>

#include <string>

namespace test_support {

// Runs the chunk in protected mode; returns "" or the error message.
inline std::string run_chunk(lua_State* L, const std::string& code) {
    if (luaL_loadbuffer(L, code.data(), code.size(), "=test") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        return message;
    }
    return "";
}

}  // namespace test_support
