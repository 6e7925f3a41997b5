// GameConveniencesTest.cpp: the key-code table holds SDL's numbers under their SDL names, and
// pack_colour packs r into the low byte from numbers or colour records, refusing parts outside 0..255.
#include "script_api/GameConveniences.h"
#include "unit/script_api/UtilityLuaState.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using test_support::UtilityLuaState;

// A plain state with pack_colour and a global table keys = zari.SDL_Keycode.
struct ConveniencesState : UtilityLuaState {
    // The constructor registers pack_colour, then pushes a scratch table for set_key_code_table to
    // fill. It copies that table's SDL_Keycode field into the global keys and pops the scratch
    // table, so the stack is left empty. lua_getfield reads index -1, so this relies on the filled
    // table still being on top after set_key_code_table returns.
    ConveniencesState() {
        lua_register(get(), "pack_colour", tw::lua_pack_colour);
        lua_newtable(get());
        tw::set_key_code_table(get());
        lua_getfield(get(), -1, "SDL_Keycode");
        lua_setglobal(get(), "keys");
        lua_pop(get(), 1);
    }
};

TEST(KeyCodeTable, NamesGiveSdlsNumbers) {
    const ConveniencesState lua;
    const std::pair<const char*, SDL_Keycode> keys[] = {
        {"SDLK_a", SDLK_a},           {"SDLK_z", SDLK_z},       {"SDLK_0", SDLK_0},           {"SDLK_ESCAPE", SDLK_ESCAPE},
        {"SDLK_RETURN", SDLK_RETURN}, {"SDLK_UP", SDLK_UP},     {"SDLK_RIGHT", SDLK_RIGHT},   {"SDLK_F12", SDLK_F12},
        {"SDLK_KP_ENTER", SDLK_KP_ENTER}, {"SDLK_LSHIFT", SDLK_LSHIFT}, {"SDLK_SPACE", SDLK_SPACE},
    };
    // Each name is read through describe and compared with SDL's own constant as a decimal string,
    // so the table must agree with the SDL headers this is built against.
    for (const auto& [name, code] : keys) {
        EXPECT_EQ(lua.describe(std::string("keys.") + name), std::to_string(code)) << name;
    }
    // The loop compares against SDL's constant, so this pins one value as a literal as well. It
    // checks that a code above 2^30 is shown as a whole number.
    EXPECT_EQ(lua.describe("keys.SDLK_RIGHT"), "1073741903");
    EXPECT_EQ(lua.describe("keys.SDLK_A"), "nil");  // SDL names letters in lower case
}

// The packed value is r | g<<8 | b<<16 | a<<24, printed as an unsigned decimal; (1, 2, 3, 4) gives
// 0x04030201 = 67305985. In the last case the metatable's __index answers 1 for 'a' and 2 for any
// other key, so r = g = b = 2 and a = 1, giving 0x01020202. That shows record fields are read with
// metamethods honoured.
TEST(PackColour, PacksRedIntoTheLowByteFromNumbersAndRecords) {
    const ConveniencesState lua;
    const std::pair<const char*, const char*> cases[] = {
        {"pack_colour(1, 2, 3, 4)", "67305985"},                 // 0x04030201
        {"pack_colour(255, 0, 0)", "4278190335"},                // alpha defaults to 255: 0xFF0000FF
        {"pack_colour(0, 0, 0, 0)", "0"},
        {"pack_colour({r = 0, g = 0, b = 205, a = 255})", "4291624960"},  // 0xFFCD0000
        {"pack_colour({r = 16, g = 32, b = 48})", "4281344016"},          // 0xFF302010
        {"pack_colour({16, 32, 48})", "4281344016"},                      // the same by position
        {"pack_colour(setmetatable({}, {__index = function(_, k) return k == 'a' and 1 or 2 end}))", "16908802"},  // 0x01020202
    };
    for (const auto& [call, expected] : cases) {
        EXPECT_EQ(lua.describe(call), expected) << call;
    }
}

// With a record, every message points at argument #1 while naming the failing field: {r = 1, g =
// 2} fails on b with "got nil". A missing positional part instead reports "no value" under its own
// argument number.
TEST(PackColour, PartsOutsideTheByteRangeOrOfTheWrongTypeAreArgumentErrors) {
    const ConveniencesState lua;
    const std::pair<const char*, const char*> cases[] = {
        {"pack_colour(256, 0, 0)", "bad argument #1 to 'pack_colour' (r: number from 0 to 255 expected, got 256)"},
        {"pack_colour(0, -1, 0)", "bad argument #2 to 'pack_colour' (g: number from 0 to 255 expected, got -1)"},
        {"pack_colour(0, 0, 0.5)", "bad argument #3 to 'pack_colour' (b: number from 0 to 255 expected, got 0.5)"},
        {"pack_colour(0, 0, 0, 0/0)", "bad argument #4 to 'pack_colour' (a: number from 0 to 255 expected, got "},
        {"pack_colour(0, 0)", "bad argument #3 to 'pack_colour' (b: number from 0 to 255 expected, got no value)"},
        {"pack_colour({r = 1, g = 2})", "bad argument #1 to 'pack_colour' (b: number from 0 to 255 expected, got nil)"},
        {"pack_colour('red')", "bad argument #1 to 'pack_colour' (number or colour with fields r, g, b expected)"},
        {"pack_colour(true)", "bad argument #1 to 'pack_colour' (number or colour with fields r, g, b expected)"},
        {"pack_colour()", "bad argument #1 to 'pack_colour' (number or colour with fields r, g, b expected)"},
    };
    for (const auto& [call, expected] : cases) {
        const std::string result = lua.describe(call);
        // rfind with position 0 is a starts-with check: the error must come back through
        // describe's prefix with the chunk location test:1.
        EXPECT_EQ(result.rfind("error: test:1: ", 0), 0u) << result;
        EXPECT_NE(result.find(expected), std::string::npos) << result;
    }
}

}  // namespace
