// UtilityLuaState.h: a plain Lua state with the utility functions registered under their script
// names, for running Lua snippets in tests.
#pragma once

#include "binding/RunChunk.h"
#include "script_api/UtilityFunctions.h"

#include <lua.hpp>

#include <string>

namespace test_support {

class UtilityLuaState {
public:
    // alloc: an optional allocator (for out-of-memory tests); nullptr takes Lua's standard one.
    explicit UtilityLuaState(lua_Alloc alloc = nullptr, void* alloc_data = nullptr)
        : L_(alloc != nullptr ? lua_newstate(alloc, alloc_data) : luaL_newstate()) {
        luaL_openlibs(L_);
        const luaL_Reg functions[] = {
            {"to_utf8", lua_to_utf8},
            {"from_utf8", lua_from_utf8},
            {"utf8_byte", lua_utf8_byte},
            {"utf8_char", lua_utf8_char},
            {"table_from_utf8_string", lua_table_from_utf8_string},
            {"SDL_GetPerformanceCounter", lua_SDL_GetPerformanceCounter},
            {"SDL_GetPerformanceFrequency", lua_SDL_GetPerformanceFrequency},
            {"SDL_AUDIO_ISFLOAT", lua_SDL_AUDIO_ISFLOAT},
            {"calculate_crc32", lua_calculate_crc32},
            {"inflate", lua_inflate},
            {"switch_to_program", lua_switch_to_program},
        };
        for (const luaL_Reg& f : functions) {
            lua_register(L_, f.name, f.func);
        }
        // describe(...): the values as text, strings quoted with \xHH for bytes outside ASCII,
        // tables as {elements}; so results and expectations compare as plain strings.
        run(R"(
            function describe(...)
              local out = {}
              for i = 1, select('#', ...) do
                local v = select(i, ...)
                if type(v) == 'string' then
                  out[i] = '"' .. v:gsub('[^\32-\126]', function(c) return string.format('\\x%02X', c:byte()) end) .. '"'
                elseif type(v) == 'table' then
                  out[i] = '{' .. describe(table.unpack(v)) .. '}'
                else
                  out[i] = tostring(v)
                end
              end
              return table.concat(out, ', ')
            end)");
    }
    ~UtilityLuaState() { lua_close(L_); }
    UtilityLuaState(const UtilityLuaState&) = delete;
    UtilityLuaState& operator=(const UtilityLuaState&) = delete;

    lua_State* get() const { return L_; }

    // Runs a chunk named "test"; returns its error message, or "" when it ran.
    std::string run(const std::string& chunk) const { return run_chunk(L_, chunk); }

    // The values of a Lua expression list as describe() writes them, or "error: <message>".
    std::string describe(const std::string& expressions) const {
        const std::string chunk = "return describe(" + expressions + ")";
        if (luaL_loadbuffer(L_, chunk.data(), chunk.size(), "=test") != LUA_OK || lua_pcall(L_, 0, 1, 0) != LUA_OK) {
            std::string message = std::string("error: ") + lua_tostring(L_, -1);
            lua_pop(L_, 1);
            return message;
        }
        std::string text = lua_tostring(L_, -1);
        lua_pop(L_, 1);
        return text;
    }

private:
    lua_State* L_;
};

}  // namespace test_support
