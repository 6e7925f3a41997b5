// UtilityClassesTest.cpp: the digest and counter classes as scripts reach them in zari_cpp:
// raw digests of the right length, incremental updates, a clear error after final, and counters.
#include "app/host/LuaMain.h"
#include "script_api/ScriptApi.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstring>
#include <string>

namespace {

// Each test gets its own LuaMain host, and the chunks reach the digest and counter classes through
// the zari_cpp table once SetUp has run.
class UtilityClasses : public testing::Test {
protected:
    void SetUp() override {
        // The standard libraries go in first, because the chunks call string.format, gsub, ipairs,
        // table.concat, pcall and tostring.
        luaL_openlibs(L);
        set_up_basic_tw_libraries(&host);
    }

    // Runs a chunk named "test" that returns one string.
    std::string run(const char* chunk) {
        // On a load or run error the message is on top of the stack. It is reported, the stack is
        // emptied, and "" is returned so the caller's comparison fails too. The chunk name "=test"
        // makes error positions read "test:N:".
        if (luaL_loadbuffer(L, chunk, std::strlen(chunk), "=test") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_settop(L, 0);
            return "";
        }
        std::string text = lua_tostring(L, -1);
        lua_settop(L, 0);
        return text;
    }

    LuaMain host;
    // Initialized from host, which is declared first and so is constructed first; swapping the two
    // members would ask an unbuilt host for its state.
    lua_State* L = host.get_lua_state();
};

TEST_F(UtilityClasses, DigestsReturnRawBytesOfEverythingAppended) {
    // Updating with 'a', '' and 'bc' must give the digest of 'abc', and an MD5 object with no
    // update gives the digest of nothing.
    EXPECT_EQ(run(R"(
        local function hex(s) return (s:gsub('.', function(c) return string.format('%02x', c:byte()) end)) end
        local split = zari_cpp.SHA256()
        split:update('a') split:update('') split:update('bc')
        return hex(split:final()) .. ' ' .. hex(zari_cpp.MD5():final()))"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(run(R"(
        local sizes = {}
        for _, name in ipairs{'MD5', 'SHA224', 'SHA256', 'SHA384', 'SHA512'} do
            sizes[#sizes + 1] = #zari_cpp[name]():final()
        end
        return table.concat(sizes, ' '))"),
              "16 28 32 48 64");
}

TEST_F(UtilityClasses, AFinishedDigestRaisesAClearError) {
    EXPECT_EQ(run(R"(
        local digest = zari_cpp.SHA384()
        digest:final()
        local _, again = pcall(function() return digest:final() end)
        local _, more = pcall(function() digest:update('x') end)
        return again .. '|' .. more)"),
              "test:4: SHA384 digest already finished: make a new object|"
              "test:5: SHA384 digest already finished: make a new object");
}

TEST_F(UtilityClasses, CountersMeasureSecondsBetweenReadings) {
    EXPECT_EQ(run(R"(
        local start = zari_cpp.PerformanceFrequencyCounter()
        zari_cpp.SDL_Delay(2)
        local later = zari_cpp.PerformanceFrequencyCounter()
        local before = later:result_of_subtract_arg(start)
        later:set_now()
        return tostring(later:result_of_subtract_arg(nil)) .. ' ' .. tostring(before >= 0.002)
            .. ' ' .. tostring(later:result_of_subtract_arg(start) >= before))"),
              "0 true true");
}

}  // namespace
