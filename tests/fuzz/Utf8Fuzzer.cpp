// Utf8Fuzzer.cpp: the UTF-8 decoder on any bytes, and the script functions built on it with any
// positions. Input: two signed position bytes, then the text.
// Checks: every decode consumes 1 to 4 bytes and reads nothing past the text and its terminating
// zero; encoded code points decode back to themselves; the script functions raise no error but
// from_utf8's for positions outside the string.
#include "script_api/UtilityFunctions.h"
#include "services/Utf8.h"

#include <lua.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

namespace utf8 = tw::utf8;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void check_decoder(std::string_view text) {
    for (std::size_t at = 0; at <= text.size(); ++at) {
        const utf8::Decoded d = utf8::decode_at(text, at);
        require(d.length >= 1 && d.length <= 4);
        require(at + d.length <= text.size() + 1);
        require(d.code_point <= 0x1FFFFF);
        if (d.code_point <= utf8::max_code_point && d.code_point != 0 && d.code_point != utf8::replacement_character) {
            const utf8::Encoded again = utf8::encode(d.code_point);
            const utf8::Decoded back = utf8::decode_at(again.view(), 0);
            require(back.code_point == d.code_point && back.length == again.size);
        }
    }
}

// Calls f(text, first, second); returns the error message, or nullptr when the call succeeded.
const char* call(lua_State* L, lua_CFunction f, std::string_view text, int first, int second) {
    lua_settop(L, 0);
    lua_pushcfunction(L, f);
    lua_pushlstring(L, text.data(), text.size());
    lua_pushinteger(L, first);
    lua_pushinteger(L, second);
    if (lua_pcall(L, 3, LUA_MULTRET, 0) != LUA_OK) {
        return lua_tostring(L, -1);
    }
    return nullptr;
}

// A fresh state for every input: what one input leaves behind cannot affect the next, and the
// allocations of each run balance, which keeps libFuzzer's leak check quiet and quick.
void check_script_functions(std::string_view text, int first, int second) {
    const std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), &lua_close);
    lua_State* L = state.get();
    const auto size = static_cast<int>(text.size());
    const int resolved = first >= 0 ? first : (-first > size ? 0 : size + first + 1);
    const char* error = call(L, lua_from_utf8, text, first, second);
    require((error == nullptr) == (resolved >= 1 && resolved <= size + 1));
    require(error == nullptr || std::strstr(error, "position out of range") != nullptr);
    require(call(L, lua_utf8_byte, text, first, second) == nullptr);
    require(lua_gettop(L) <= size);
    require(call(L, lua_table_from_utf8_string, text, first, second) == nullptr);
    // utf8_char of one code point made of both bytes: refused outside 0 to 0x10FFFF, else a round trip.
    const int code_point = first * 0x10000 + second;
    lua_settop(L, 0);
    lua_pushcfunction(L, lua_utf8_char);
    lua_pushinteger(L, code_point);
    const bool encoded = lua_pcall(L, 1, 1, 0) == LUA_OK;
    require(encoded == (code_point >= 0 && code_point <= static_cast<int>(utf8::max_code_point)));
    if (encoded) {
        std::size_t length = 0;
        const char* bytes = lua_tolstring(L, -1, &length);
        const utf8::Decoded d = utf8::decode_at({bytes, length}, 0);
        require(d.code_point == static_cast<std::uint32_t>(code_point) && d.length == length);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const int first = static_cast<std::int8_t>(data[0]);
    const int second = static_cast<std::int8_t>(data[1]);
    // A heap block of exactly the text's size, so that any read past it is caught.
    const std::vector<char> text(data + 2, data + size);
    const std::string_view view(text.data(), text.size());
    check_decoder(view);
    check_script_functions(view, first, second);
    return 0;
}
