// SoundApiTest.cpp: the sound manager as scripts see it: sample tables, checked ids and chunks,
// read-only device values, the unreachable effect list.
#include "binding/RunChunk.h"
#include "script_api/SoundApi.h"
#include "script_api/binding/Binding.h"
#include "sound/DiskAudio.h"
#include "sound/MySoundManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// Members are built in declaration order and destroyed in reverse, so audio_ and sound_ exist
// before the Lua state does and outlive it. L is declared after state_, so state_.get() is ready
// when L is initialised.
class SoundApi : public ::testing::Test {
protected:
    SoundApi() : state_(luaL_newstate(), &lua_close), L(state_.get()) {
        luaL_openlibs(L);
        {
            // The namespace object lives only in this block, so it is gone before the zari table
            // is built on the stack.
            bind::Namespace ns = bind::Namespace::global(L, "zari_cpp");
            register_sound_api(ns);
        }
        // Builds the global zari = {sound = <sound table for sound_>}. setfield pops the sound
        // table into zari and setglobal pops zari, so the stack ends as it began.
        lua_newtable(L);
        push_sound_table(L, sound_);
        lua_setfield(L, -2, "sound");
        lua_setglobal(L, "zari");
        run("manager = zari.sound.manager");
    }

    // Runs a chunk named "test"; returns "" or the error message.
    std::string run(const std::string& code) { return test_support::run_chunk(L, code); }
    // Any error from run is ignored, and lua_tonumber gives 0 for a non-number, so a failing
    // expression reads as 0.
    double number(const std::string& expression) {
        run("result = " + expression);
        lua_getglobal(L, "result");
        double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }
    // A null chunk gives an empty vector. Otherwise alen bytes are copied from abuf, so two chunks
    // compare equal only by content.
    std::vector<std::uint8_t> chunk_bytes(const Mix_Chunk* chunk) const {
        if (chunk == nullptr) return {};
        return {chunk->abuf, chunk->abuf + chunk->alen};
    }

    // A chunk of signed 8-bit samples, also the global `chunk` (scripts cannot get one otherwise).
    tw::ChunkPtr chunk_global(const std::vector<std::int8_t>& samples) {
        // The chunk is built with SDL's allocator, with allocated set to 1 and full volume 128.
        // Each test keeps the returned tw::ChunkPtr for as long as scripts use `chunk`.
        auto* chunk = static_cast<Mix_Chunk*>(SDL_calloc(1, sizeof(Mix_Chunk)));
        chunk->allocated = 1;
        chunk->volume = 128;
        chunk->abuf = static_cast<Uint8*>(SDL_malloc(samples.size()));
        std::memcpy(chunk->abuf, samples.data(), samples.size());
        chunk->alen = static_cast<Uint32>(samples.size());
        bind::push_ref(L, chunk);
        lua_setglobal(L, "chunk");
        return tw::ChunkPtr(chunk);
    }

    sound_test::DiskAudio audio_;
    MySoundManager sound_;
    std::unique_ptr<lua_State, decltype(&lua_close)> state_;
    lua_State* L;
};

// Each table, synthesised from Lua, gives the chunk of the expected signed 8-bit samples.
TEST_F(SoundApi, SampleValuesFollowTheRules) {
    struct Case {
        const char* table;
        std::vector<std::int8_t> samples;
    };
    // The expected values fit the value times 127, truncated toward zero and clamped to ±127. For
    // example '0.5' gives 63.5 and then 63, 0.999 gives 126.87 and then 126, -0.008 gives -1, and
    // ' 0x10 ' gives 16·127 and is clamped to 127. Non-numbers and NaN give 0. __len decides the
    // count: 2.9 reads 2 samples, -4 and NaN read none, and '2' reads 2. __index supplies missing
    // entries, so i/4 gives 31, 63 and 95.
    const Case cases[] = {
        {"{2, -3, '0.5', true, 0/0}", {127, -127, 63, 0, 0}},
        {"{-0.5, 1/0, -1/0, ' 0x10 ', 'loud', {}, 0.999, -0.008}", {-63, 127, -127, 127, 0, 0, 126, -1}},
        {"{}", {}},
        {"setmetatable({}, {__len = function() return 3 end, __index = function(t, i) return i / 4 end})",
         {31, 63, 95}},
        {"setmetatable({1, 1}, {__len = function() return 2.9 end})", {127, 127}},
        {"setmetatable({1}, {__len = function() return -4 end})", {}},
        {"setmetatable({1}, {__len = function() return 0/0 end})", {}},
        {"setmetatable({}, {__len = function() return '2' end, __index = function() return 1 end})", {127, 127}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // The script adds the table first and C++ then adds the expected samples, so each pass
        // takes two consecutive ids. That is why expected must be id + 1, and the two chunks must
        // hold the same bytes.
        ASSERT_EQ(run(std::string("id = manager:add_mono_sound(") + c.table + ")"), "");
        const int id = static_cast<int>(number("id"));
        const int expected = sound_.add_mono_sound(c.samples);
        EXPECT_EQ(expected, id + 1);
        EXPECT_EQ(chunk_bytes(sound_.sound(static_cast<std::size_t>(id))),
                  chunk_bytes(sound_.sound(static_cast<std::size_t>(expected))));
    }
}

TEST_F(SoundApi, SampleTableMisuseRaisesLuaErrorsAndAddsNoEffect) {
    struct Case {
        const char* call;
        const char* error;
    };
    const Case cases[] = {
        {"manager:add_mono_sound()", "bad argument #1 to 'add_mono_sound' (table expected, got no value)"},
        {"manager:add_mono_sound(5)", "bad argument #1 to 'add_mono_sound' (table expected, got number)"},
        {"manager:add_mono_sound({1}, 'x')", "bad argument #2 to 'add_mono_sound' (table expected, got string)"},
        {"manager:add_mono_sound(setmetatable({}, {__len = function() return {} end}))",
         "object length is not a number"},
        {"manager:add_mono_sound(setmetatable({}, {__len = function() return 1e12 end}))", "at most 134217728"},
        {"manager:add_mono_sound(setmetatable({}, {__len = function() return 3 end, "
         "__index = function(t, i) error('no sample ' .. i) end}))",
         "no sample 1"},
        {"manager.add_mono_sound({1}, {1})", "MySoundManager expected, got table"},
        {"local t; t = setmetatable({}, {__len = function() return 1 end, "
         "__index = function() return manager:add_mono_sound(t) end}); manager:add_mono_sound(t)",
         "stack overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_THAT(run(c.call), HasSubstr(c.error));
    }
    EXPECT_EQ(sound_.number_of_sounds(), 0u);
    // Only the last argument must be a table, so a leading string is skipped. This is the first
    // call that succeeds, so it takes id 0.
    EXPECT_EQ(run("id = manager:add_mono_sound('ignored', {1, 1})"), "");  // the last argument is the table
    EXPECT_EQ(number("id"), 0);
}

TEST_F(SoundApi, DeviceValuesAreReadOnlyAndTheVolumesWritable) {
    // These are the values of the device opened by the fixture, each paired by position with
    // values below. A script write raises "read-only" and leaves the value unchanged.
    const char* read_only[] = {"audio_open", "audio_rate", "audio_format", "audio_channels", "audio_buffers",
                               "mNumberOfChannels"};
    const double values[] = {1, 22050, AUDIO_S16LSB, 2, 1024, 0};
    for (std::size_t i = 0; i < std::size(read_only); ++i) {
        const std::string name = read_only[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(number("manager." + name), values[i]);
        EXPECT_THAT(run("manager." + name + " = 7"), HasSubstr("member '" + name + "' is read-only"));
        EXPECT_EQ(number("manager." + name), values[i]);
    }
    EXPECT_EQ(sound_.audio_rate(), 22050);
    // Volumes are stored as written, with no clamping, even -3.
    EXPECT_EQ(run("manager.music_volume = 40; manager.effects_volume = -3"), "");
    EXPECT_EQ(sound_.music_volume, 40);
    EXPECT_EQ(sound_.effects_volume, -3);
    EXPECT_EQ(number("manager:get_sample_frequency()"), 22050);
}

TEST_F(SoundApi, EffectListAndSampleMemoryAreLuaErrors) {
    // Reading or writing mSounds fails with the chunk name and line ("test:1:"). Afterwards
    // load_sound of a missing file still succeeds and counts as a sound.
    EXPECT_THAT(run("local x = manager.mSounds"), HasSubstr("test:1: mSounds cannot be used from scripts"));
    EXPECT_THAT(run("manager.mSounds = {}"), HasSubstr("test:1: mSounds cannot be used from scripts"));
    EXPECT_THAT(run("manager.mSounds = nil"), HasSubstr("mSounds cannot be used from scripts"));
    EXPECT_EQ(run("manager:load_sound('missing.wav')"), "");
    EXPECT_EQ(sound_.number_of_sounds(), 1u);
}

TEST_F(SoundApi, ChunkOperationsCheckTheirChunkAndTakeTheLowBitsOfTheChannelCount) {
    // nil, and a manager passed where a chunk is wanted, are both rejected as bad arguments.
    for (const char* call : {"manager:convert_from_Sint8(nil, 1)", "manager:convert_from_Sint8_mono(nil)",
                             "manager:create_fixed_Sint_buffer(16, nil)", "manager:convert_from_Sint8(manager, 1)"}) {
        SCOPED_TRACE(call);
        EXPECT_THAT(run(call), HasSubstr("bad argument"));
    }
    tw::ChunkPtr owned = chunk_global({64, -64, 32, -32});
    Mix_Chunk* chunk = owned.get();
    ASSERT_EQ(run("manager:convert_from_Sint8(chunk, 258)"), "");  // 258 is 2 channels
    EXPECT_EQ(chunk->alen, 8u);  // two stereo frames of signed 16-bit samples
    EXPECT_EQ(number("chunk.alen"), 8);
    // The first frame was (64, -64), so its left sample becomes strongly positive and its right
    // sample strongly negative.
    EXPECT_GT(reinterpret_cast<std::int16_t*>(chunk->abuf)[0], 16000);
    EXPECT_LT(reinterpret_cast<std::int16_t*>(chunk->abuf)[1], -16000);

    // The buffer call returns the new length and resizes the chunk. After it, alen and allocated
    // are read-only, abuf cannot be reached, and only volume is writable without changing alen.
    EXPECT_EQ(number("manager:create_fixed_Sint_buffer(16, chunk)"), 16);
    EXPECT_EQ(chunk->alen, 16u);
    EXPECT_THAT(run("chunk.alen = 1e9"), HasSubstr("member 'alen' is read-only"));
    EXPECT_THAT(run("chunk.allocated = 0"), HasSubstr("member 'allocated' is read-only"));
    EXPECT_THAT(run("local b = chunk.abuf"), HasSubstr("abuf is raw sample memory"));
    EXPECT_THAT(run("chunk.abuf = 0"), HasSubstr("abuf is raw sample memory"));
    EXPECT_EQ(run("chunk.volume = 64"), "");
    EXPECT_EQ(chunk->volume, 64);
    EXPECT_EQ(chunk->alen, 16u);
}

TEST_F(SoundApi, ChunkConversionThatCannotBeBuiltEndsInTheSdlFatalReport) {
    // The threadsafe style re-executes the test binary for the death test instead of forking a
    // process that has a mixer thread running. Exit code 42 is the status of fatal_sdl_error's
    // report.
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the mixer runs a thread
    tw::ChunkPtr chunk = chunk_global({1, 2});
    EXPECT_EXIT(run("manager:convert_from_Sint8(chunk, 256)"), testing::ExitedWithCode(42), "");  // no channel
}

TEST_F(SoundApi, ScriptIdsAndVolumesNeverReachOutsideTheList) {
    // One sound exists, at id 0. Ids that are out of range, not finite or huge are ignored without
    // an error, and no channel opens.
    ASSERT_EQ(run("manager:add_mono_sound({0.5, 0.5})"), "");
    EXPECT_EQ(run("for _, id in ipairs({1, -1, 0/0, 1/0, -1/0, 2^53, 1e300}) do manager:play_sound(id, 100) end"),
              "");
    EXPECT_EQ(sound_.number_of_channels(), 0);
    // 0.9 truncates to id 0 and plays, while the volume of -50 ends at 0 on channel 0.
    EXPECT_EQ(run("manager:play_sound(0.9, -50)"), "");
    EXPECT_EQ(sound_.number_of_channels(), 1);
    EXPECT_EQ(Mix_Volume(0, -1), 0);
    EXPECT_THAT(run("manager:play_sound('first', 100)"), HasSubstr("bad argument #1 to 'play_sound' (number expected, got string)"));
    EXPECT_THAT(run("manager:play_sound(0)"), HasSubstr("bad argument #2 to 'play_sound' (number expected, got no value)"));
    EXPECT_THAT(run("manager:play_music(nil, 100, 0, 0)"), HasSubstr("bad argument #1 to 'play_music' (string expected, got nil)"));
    EXPECT_EQ(run("manager:play_music('missing.ogg', 100, -5, -7)"), "");
    // Master volumes are not truncated the way ids are: -1 leaves the music at 128, and 3.9 gives
    // 4.
    EXPECT_EQ(run("manager:set_master_volume(-1)"), "");
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
    EXPECT_EQ(run("manager:set_master_volume(3.9)"), "");
    EXPECT_EQ(Mix_VolumeMusic(-1), 4);
}

TEST_F(SoundApi, EveryReadOfTheSoundTableIsTheApplicationsManager) {
    // Both reads of zari.sound.manager reach sound_: the two ids are 0 and 1, and C++ counts two
    // sounds. Neither bound class can be constructed from a script.
    EXPECT_EQ(run("a = zari.sound.manager:load_sound('missing.wav'); b = zari.sound.manager:load_sound('x.wav')"),
              "");
    EXPECT_EQ(number("a"), 0);
    EXPECT_EQ(number("b"), 1);
    EXPECT_EQ(sound_.number_of_sounds(), 2u);
    EXPECT_THAT(run("zari_cpp.MySoundManager()"), HasSubstr("has no constructor"));
    EXPECT_THAT(run("zari_cpp.Mix_Chunk()"), HasSubstr("has no constructor"));
}

}  // namespace
