// BasicLibrariesTest.cpp: what every engine-prepared state sees: the zari constants, the zari_cpp
// namespace with its guard, and the same basic names in a state prepared for a Lua thread.
#include "e2e/support/EngineRunner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using e2e::GameFixture;
using e2e::RunResult;

namespace {

// The constants are checked by asserts inside boot.lua; only the platform and version fields reach
// the output.
TEST(BasicLibraries, ZariConstants) {
    GameFixture game;
    // packed keeps red in the low byte and alpha in the high byte. RED's 205 is the 0xCD at the
    // bottom of 0xFF0000CD, and the transparent marker's 238 and 252 become 0xEE and 0xFC.
    game.file("scripts/boot.lua", R"(
        local c = zari.colour
        assert(c == zari.color, "one table under both keys")
        assert(c.RED.simple_colour == 2 and c.RED.simple_color == 2)
        assert(c.RED.r == 205 and c.RED.g == 0 and c.RED.b == 0 and c.RED.a == 255)
        assert(c.BRIGHT_ORANGE.r == 205 and c.BRIGHT_ORANGE.g == 102 and c.X11_DIM_GRAY.simple_colour == 21)
        local hot = c.hot_pink_means_transparent
        assert(hot.r == 238 and hot.g == 0 and hot.b == 252 and hot.a == 255 and hot.simple_colour == nil)
        assert(c.RED.packed == 0xFF0000CD and hot.packed == 0xFFFC00EE, "every entry also packed")
        assert(c.RED.sdl.r == 205 and c.RED.sdl.a == 255 and hot.sdl.b == 252, "and as an SDL_Color, before any window")
        assert(zari.SDL_WindowEventID.SDL_WINDOWEVENT_SIZE_CHANGED == 6 and zari.WORKER_STOP ~= nil)
        assert(zari.LUA_FUNCTION_NOT_CALLED == -12345)
        assert(zari.SDL_Keymod.KMOD_RGUI == 2048 and zari.SDL_SubSystems.SDL_INIT_EVERYTHING == 29233)
        assert(zari.SDL_RendererFlags.SDL_RENDERER_TARGETTEXTURE == 8)
        print(zari.platform, zari.platform_type, zari.buildsize, zari.tarnwick_engine_version, zari.GCC_VERSION)
        function zari.boot() return 0 end)");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, "Linux\tDesktop\t64\t0.86\t4.21\n");
}

// Writing an undefined name into zari_cpp raises an error, which pcall turns into false plus a
// message naming the variable. Reading one just yields nil, so a script can probe for optional
// functions, as the save-path helper does with SaveDataPath.
TEST(BasicLibraries, NamespaceRefusesNamesItDoesNotDefine) {
    GameFixture game;
    game.file("scripts/boot.lua", R"(
        local ok, err = pcall(function() zari_cpp.no_such_thing = 1 end)
        print(ok, err:match("no writable variable 'no_such_thing'") ~= nil)
        print(zari_cpp.no_such_thing)
        function zari.boot() return 0 end)");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, "false\ttrue\nnil\n");
}

TEST(BasicLibraries, ThreadStatesGetTheBasicNamesOnly) {
    GameFixture game;
    game.file("scripts/worker.lua", R"(
        function zari.report()
            local names = {"to_utf8", "SDL_GetTicks", "SDL_VERSION", "calculate_crc32", "inflate", "LuaStateQueue",
                           "LuaMain", "LuaThread", "PerformanceFrequencyCounter", "MD5", "SHA512", "SDL_version",
                           "AppResourcePath", "LoadPath", "SaveDataPath", "SaveDataPathDeveloper", "GameApplication",
                           "switch_to_program", "GetCurrentThreadID", "CreateGameWindow", "start_worker", "Worker",
                           "text_width", "SDL_Color"}
            local missing = {}
            for _, name in ipairs(names) do
                if zari_cpp[name] == nil then missing[#missing + 1] = name end
            end
            local absent = {"GetWindowWidth", "MyGraphics", "SDL_SetError", "print_string", "push_mouse_event",
                            "SetWindowSize"}
            for _, name in ipairs(absent) do
                if zari_cpp[name] ~= nil then missing[#missing + 1] = "unexpected " .. name end
            end
            if zari.app ~= nil or zari.lua_main ~= nil then missing[#missing + 1] = "zari.app or zari.lua_main" end
            print("worker:", #missing == 0 and "complete" or table.concat(missing, ","))
            return 0
        end)");
    game.file("scripts/main.lua", R"(
        local worker = zari_cpp.LuaMain()
        zari.app_for_setup:setup_tw_lua_state(worker)
        zari_cpp.load_main_file(worker, "scripts/worker.lua")
        zari_cpp.run_zari_function_if_exists(worker, "report", 0, 0)
        print("main:", zari.lua_main ~= nil, zari_cpp.SDL_SetError ~= nil)
        os.exit(0))");
    // This is the global name under which the script reaches the running application to call
    // setup_tw_lua_state.
    game.keeping_app("zari.app_for_setup");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    // The main line confirms that names absent from the worker are still present in the state the
    // engine prepared itself.
    EXPECT_EQ(r.out, "worker:\tcomplete\nmain:\ttrue\ttrue\n");
}

// The two counts passed after the function name are argument and result counts. A negative count,
// or a result count the worker's stack cannot hold, raises an error in the caller. A call that
// fits goes ahead even with 100000 numbers already pushed.
TEST(BasicLibraries, StagingInAnotherStateRefusesWhatItsStackCannotTake) {
    GameFixture game;
    game.file("scripts/worker.lua", "function zari.sum(a, b) return a + b end");
    game.file("scripts/main.lua", R"(
        local worker = zari_cpp.LuaMain()
        zari.app_for_setup:setup_tw_lua_state(worker)
        zari_cpp.load_main_file(worker, "scripts/worker.lua")
        local function try(f, ...) local args = {...} print(pcall(function() return f(table.unpack(args)) end)) end
        try(zari_cpp.run_zari_function_if_exists, worker, "sum", -1, 0)
        try(zari_cpp.run_method_in_zari_object_if_exists, worker, "o", "m", 0, 2000000)
        for i = 1, 100000 do zari_cpp.LuaMain_push_number(worker, i) end
        print(zari_cpp.run_zari_function_if_exists(worker, "absent", 200000, 0))
        zari_cpp.LuaMain_push_number(worker, 40)
        zari_cpp.LuaMain_push_number(worker, 2)
        print(zari_cpp.run_zari_function_if_exists(worker, "sum", 2, 0))
        os.exit(0))");
    game.keeping_app("zari.app_for_setup");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    std::string at = (game.data_dir() / "scripts/main.lua").string() + ":5: ";
    // -12345 is zari.LUA_FUNCTION_NOT_CALLED, returned for the absent function. The call to sum
    // with 40 and 2 then prints 0, not 42.
    EXPECT_EQ(r.out, "false\t" + at + "run_zari_function_if_exists: argument and result counts must be 0 or more\n"
                     "false\t" + at + "run_method_in_zari_object_if_exists: the LuaMain's stack cannot hold "
                     "1000004 more values\n"
                     "-12345\n0\n");
}

TEST(BasicLibraries, VersionsAndSdlWrappers) {
    GameFixture game;
    game.file("scripts/boot.lua", R"(
        local built, linked, mixer = zari_cpp.SDL_version(), zari_cpp.SDL_version(), zari_cpp.SDL_version()
        zari_cpp.SDL_VERSION(built)
        zari_cpp.SDL_GetVersion(linked)
        zari_cpp.SDL_MIXER_VERSION(mixer)
        assert(built.major == 2 and linked.major == 2 and mixer.major == 2)
        local mixer_linked = zari_cpp.Mix_Linked_Version()
        assert(mixer_linked.major == 2)
        print(pcall(function() mixer_linked.major = 3 end))
        print(pcall(zari_cpp.SDL_VERSION, nil))
        print(zari_cpp.SDL_GetWindowSize(nil))
        print(zari_cpp.SDL_GL_GetDrawableSize(nil))
        print(zari_cpp.SDL_GetRendererOutputSize(nil))
        print(zari_cpp.SDL_AUDIO_ISFLOAT(0x8120), zari_cpp.SDL_AUDIO_ISFLOAT(0x8010))
        function zari.boot() return 0 end)");
    RunResult r = game.run();
    EXPECT_TRUE(r.exited_with(0)) << r.describe();
    std::string main_path = (game.data_dir() / "scripts/boot.lua").string();
    // Given nil, the size queries return false and a message instead of raising, so print shows
    // both. SDL_AUDIO_ISFLOAT tests SDL's float bit 0x100, which is set in 0x8120 and clear in
    // 0x8010.
    EXPECT_EQ(r.out, "false\t" + main_path + ":9: cannot be const\n"
                     "false\tbad argument #1 to 'zari_cpp.SDL_VERSION' (nil passed to reference)\n"
                     "false\tget SDL_Window failed\n"
                     "false\tget SDL_Window failed\n"
                     "false\tget SDL_Renderer failed\n"
                     "true\tfalse\n");
}

}  // namespace
