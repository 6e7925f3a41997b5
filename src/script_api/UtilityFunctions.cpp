// UtilityFunctions.cpp: the raw Lua C functions for the text and data utilities, the performance
// counter readings, the audio-format test and program switching. Each checks its arguments the way
// Lua's own libraries do, calls the engine and pushes the results. Lua errors longjmp, so no frame
// that can raise one holds a C++ object with a destructor; where an engine result owns memory it is
// pushed under lua_pcall (push_protected) and released before any error is raised.
#include "script_api/UtilityFunctions.h"

#include "services/DataCodec.h"
#include "services/ProgramSwitch.h"
#include "services/Utf8.h"

#include <SDL.h>
#include <lua.hpp>

#include <climits>
#include <new>
#include <string_view>

namespace {

namespace utf8 = tw::utf8;

std::string_view check_string(lua_State* L, int arg) {
    std::size_t size = 0;
    const char* data = luaL_checklstring(L, arg, &size);
    return {data, size};
}

// The optional position argument, resolved against the string: negative counts from the end.
lua_Integer opt_position(lua_State* L, int arg, lua_Integer fallback, std::size_t length) {
    return utf8::resolve_position(luaL_optinteger(L, arg, fallback), length);
}

void push_code_point(lua_State* L, const utf8::Decoded& decoded) {
    lua_pushinteger(L, static_cast<lua_Integer>(decoded.code_point));
}

// Calls push(L) under lua_pcall, so that an error raised while pushing (out of memory) unwinds to
// here and not across the caller's C++ objects. Returns the number of values pushed, or -1 with the
// error on the stack top for the caller to raise once its objects are gone.
template <class Push>
int push_protected(lua_State* L, Push& push) {
    const int base = lua_gettop(L);
    lua_pushcfunction(L, [](lua_State* inner) -> int {
        Push& body = *static_cast<Push*>(lua_touserdata(inner, 1));
        lua_pop(inner, 1);
        return body(inner);
    });
    lua_pushlightuserdata(L, &push);
    if (lua_pcall(L, 1, LUA_MULTRET, 0) != LUA_OK) {
        return -1;
    }
    return lua_gettop(L) - base;
}

// Owns the decompressed bytes while they are copied into Lua and releases them on return. Returns the
// number of results, or -1 with an error message on the stack top for the caller to raise.
int push_inflated(lua_State* L, std::string_view deflated) {
    try {
        const tw::InflateResult result = tw::inflate(deflated);
        auto push = [&result](lua_State* inner) -> int {
            const std::string_view bytes = result.bytes();
            lua_pushlstring(inner, bytes.empty() ? "" : bytes.data(), bytes.size());
            if (result.error == 0) {
                return 1;
            }
            lua_pushinteger(inner, static_cast<lua_Integer>(result.error));
            lua_pushstring(inner, tw::inflate_error_text(result.error));
            return 3;
        };
        return push_protected(L, push);
    } catch (const std::bad_alloc&) {
    }
    lua_pushliteral(L, "not enough memory");  // outside the handler: nothing is left to destroy
    return -1;
}

}  // namespace

int lua_to_utf8(lua_State* L) {
    const utf8::Encoded encoded = utf8::encode(luaL_checkinteger(L, 1));
    lua_pushlstring(L, encoded.bytes.data(), encoded.size);
    return 1;
}

// Positions 1 to #s + 1 (the terminating zero byte, which decodes as 0 with length 1) are read;
// any other position is an argument error rather than a read outside the string.
int lua_from_utf8(lua_State* L) {
    const std::string_view s = check_string(L, 1);
    const lua_Integer position = opt_position(L, 2, 1, s.size());
    luaL_argcheck(L, position >= 1 && static_cast<std::size_t>(position) <= s.size() + 1, 2, "position out of range");
    const utf8::Decoded decoded = utf8::decode_at(s, static_cast<std::size_t>(position - 1));
    push_code_point(L, decoded);
    lua_pushinteger(L, static_cast<lua_Integer>(decoded.length));
    return 2;
}

int lua_utf8_byte(lua_State* L) {
    const std::string_view s = check_string(L, 1);
    lua_Integer first = opt_position(L, 2, 1, s.size());
    lua_Integer last = opt_position(L, 3, first, s.size());
    if (first < 1) {
        first = 1;
    }
    if (last > static_cast<lua_Integer>(s.size())) {
        last = static_cast<lua_Integer>(s.size());
    }
    if (first > last) {
        return 0;
    }
    const lua_Integer span = last - first + 1;
    if (span > INT_MAX) {
        return luaL_error(L, "string slice too long");
    }
    luaL_checkstack(L, static_cast<int>(span), "string slice too long");
    // A character that starts within the span is returned whole, even when it reaches past it.
    const auto start = static_cast<std::size_t>(first - 1);
    std::size_t consumed = 0;
    int results = 0;
    while (consumed < static_cast<std::size_t>(span)) {
        const utf8::Decoded decoded = utf8::decode_at(s, start + consumed);
        push_code_point(L, decoded);
        consumed += decoded.length;
        ++results;
    }
    return results;
}

int lua_utf8_char(lua_State* L) {
    const int count = lua_gettop(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (int arg = 1; arg <= count; ++arg) {
        const auto code_point = static_cast<std::uint32_t>(luaL_checkinteger(L, arg));  // the low 32 bits
        luaL_argcheck(L, code_point <= utf8::max_code_point, arg, "value out of range");
        const utf8::Encoded encoded = utf8::encode(code_point);
        luaL_addlstring(&buffer, encoded.bytes.data(), encoded.size);
    }
    luaL_pushresult(&buffer);
    return 1;
}

// Positions before the start count from the first byte (as utf8_byte does); positions past the end
// give an empty table.
int lua_table_from_utf8_string(lua_State* L) {
    const std::string_view s = check_string(L, 1);
    const lua_Integer position = opt_position(L, 2, 1, s.size());
    lua_newtable(L);
    int index = 0;
    for (auto at = static_cast<std::size_t>(position < 1 ? 0 : position - 1); at < s.size();) {
        if (index == INT_MAX) {
            return luaL_error(L, "string slice too long");
        }
        const utf8::Decoded decoded = utf8::decode_at(s, at);
        push_code_point(L, decoded);
        lua_rawseti(L, -2, ++index);
        at += decoded.length;
    }
    return 1;
}

int lua_calculate_crc32(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(tw::crc32(check_string(L, 1))));
    return 1;
}

int lua_inflate(lua_State* L) {
    const std::string_view deflated = check_string(L, 1);
    const int results = push_inflated(L, deflated);
    return results < 0 ? lua_error(L) : results;
}

int lua_SDL_GetPerformanceCounter(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(SDL_GetPerformanceCounter()));
    return 1;
}

int lua_SDL_GetPerformanceFrequency(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(SDL_GetPerformanceFrequency()));
    return 1;
}

int lua_SDL_AUDIO_ISFLOAT(lua_State* L) {
    const auto format = static_cast<SDL_AudioFormat>(luaL_checkinteger(L, 1));  // the low 16 bits
    lua_pushboolean(L, SDL_AUDIO_ISFLOAT(format) ? 1 : 0);
    return 1;
}

int lua_switch_to_program(lua_State* L) {
    const int count = lua_gettop(L);
    if (count == 0) {
        lua_pushnil(L);
        lua_pushstring(L, "No executable supplied");
        return 2;
    }
    // The vector lives in a Lua userdata: nothing here needs a destructor.
    auto* argv = static_cast<const char**>(lua_newuserdata(L, sizeof(const char*) * (static_cast<std::size_t>(count) + 1)));
    for (int arg = 1; arg <= count; ++arg) {
        argv[arg - 1] = luaL_checkstring(L, arg);
    }
    argv[count] = nullptr;
    tw::switch_to_program(argv);  // returns only when the system refused
    lua_pushnil(L);
    lua_pushstring(L, "Failed to switch");
    return 2;
}
