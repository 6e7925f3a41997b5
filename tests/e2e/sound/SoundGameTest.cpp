// SoundGameTest.cpp: games that play sound through zari.sound.manager, measured in the output of SDL's
// disk audio driver, and a game started where the sound card cannot be opened.
#include "e2e/support/EngineRunner.h"
#include "sound/AudioOutput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

using e2e::GameFixture;
using e2e::RunResult;
using testing::HasSubstr;

namespace {

// The game starts a short mono tone and FIRST's music in load, switches to SECOND at frame 60,
// keeps the longest dt of the next 130 frames, prints it at frame 240 and quits; the global
// keeper's finalizer plays sound and music once more while Lua shuts down, and the run must still
// exit 0 having printed "finalizer played".
TEST(SoundGame, MusicChangeKeepsFramesComingAndAFinalizerMayPlayAtShutDown) {
    GameFixture game;
    game.windowed();
    // The second argument, 8000 or 12000, is the level that count_near later looks for in the
    // recorded left channel, so each music's share of the output can be told apart.
    game.file("first.wav", sound_test::wav_bytes(sound_test::rate * 10, 8000));
    game.file("second.wav", sound_test::wav_bytes(sound_test::rate * 10, 12000));
    const std::string first = (game.data_dir() / "first.wav").string();
    const std::string second = (game.data_dir() / "second.wav").string();
    // FIRST and SECOND are globals holding absolute paths, so both update and the finalizer reach
    // them.
    game.file("scripts/main.lua", "FIRST, SECOND = '" + first + "', '" + second + "'\n" + R"(
        local sound = zari.sound.manager
        local frame, changed_at, longest = 0, nil, 0
        function zari.load()
            print("audio", sound.audio_open, sound:get_sample_frequency())
            local samples = {}
            for i = 1, 2205 do samples[i] = 0.5 end
            local id = sound:add_mono_sound(samples)
            sound:play_sound(id, 100)
            sound:play_music(FIRST, 100, 0, 0)
            keeper = setmetatable({}, {__gc = function()
                zari.sound.manager:play_sound(id, 100)
                zari.sound.manager:play_music(SECOND, 100, 0, 0)
                print("finalizer played")
            end})
        end
        function zari.update(dt)
            frame = frame + 1
            if frame == 60 then
                sound:play_music(SECOND, 100, 0, 0)
                changed_at = frame
            elseif changed_at and frame <= changed_at + 130 then
                longest = math.max(longest, dt)
            elseif changed_at and frame == changed_at + 180 then
                print(string.format("longest frame %d ms", math.floor(longest * 1000)))
                zari.app:quit_main_loop()
            end
        end
    )");
    // The disk driver writes the mixed audio into output.raw instead of a sound card; these
    // entries replace the dummy audio driver the runner sets by default.
    const auto output = game.root() / "output.raw";
    e2e::RunOptions options;
    options.env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", output.string()}};
    RunResult r = game.run(options);
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    // The game printed audio_open as 1 and a mixer frequency of 22050.
    EXPECT_THAT(r.out, HasSubstr("audio\t1\t22050\n"));
    EXPECT_THAT(r.out, HasSubstr("finalizer played\n"));
    std::smatch longest;
    // The capture group holds the millisecond count; without the line the test stops here rather
    // than parsing nothing.
    ASSERT_TRUE(std::regex_search(r.out, longest, std::regex("longest frame (\\d+) ms"))) << r.out;
    EXPECT_LT(std::stoi(longest[1]), sound_test::longest_frame_limit_ms);

    auto left = sound_test::read_channel(output, 0);
    // Both levels must appear in many samples: the first music before the switch, the second after
    // it.
    EXPECT_GT(sound_test::count_near(left, 8000), 2000u);
    EXPECT_GT(sound_test::count_near(left, 12000), 4000u);
}

// The default "nogui" boot makes no window, and the game then sees no zari.sound table and neither
// of the two bindings.
TEST(SoundGame, GamesWithoutWindowHaveNoSoundTable) {
    GameFixture game;
    game.file("scripts/main.lua", R"(
        print(type(zari.sound), type(zari_cpp.MySoundManager), type(zari_cpp.Mix_Chunk))
        os.exit(0)
    )");
    RunResult r = game.run();
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    EXPECT_EQ(r.out, "nil\tnil\tnil\n");
}

TEST(SoundGame, WithoutASoundDeviceOnlyTheEnginesOwnLineIsWritten) {
    GameFixture game;
    game.file("scripts/main.lua", "print('booted') os.exit(0)");
    e2e::RunOptions options;
    // Opening a device that is not there makes SDL's audio open fail at start.
    options.env = {{"SDL_AUDIODRIVER", "alsa"}, {"AUDIODEV", "hw:97"}};  // a sound card no machine has
    RunResult r = game.run(options);
    ASSERT_TRUE(r.exited_with(0)) << r.describe();
    // An SDL built without ALSA fails earlier with this message, and the test then has nothing to
    // check.
    if (r.err.find("Couldn't initialize SDL") != std::string::npos) {
        GTEST_SKIP() << "SDL has no ALSA audio here: " << r.err;
    }
    EXPECT_EQ(r.out, "booted\n");
    EXPECT_THAT(r.err, testing::Not(HasSubstr("ALSA lib"))) << r.err;
    // MatchesRegex must match all of stderr: one line naming the failed audio open, then at most
    // one empty line, and nothing from the ALSA library.
    EXPECT_THAT(r.err, testing::MatchesRegex("[^\n]*Couldn't open audio: [^\n]*\n\n?")) << r.err;
}

}  // namespace
