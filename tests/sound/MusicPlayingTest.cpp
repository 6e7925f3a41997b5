// MusicPlayingTest.cpp: is_music_playing follows a piece from its start, through a change that
// waits for the fade-out, to its end, so a game can loop its music; without a device it is false.
#include "sound/DiskAudio.h"
#include "sound/MySoundManager.h"

#include <gtest/gtest.h>

namespace {

using sound_test::DiskAudio;

// Frames until the condition holds or the time is up; whether it held.
template <class Condition>
bool within_frames(MySoundManager& sound, Uint32 limit_ms, Condition condition) {
    const Uint32 start = SDL_GetTicks();
    while (!condition()) {
        if (SDL_GetTicks() - start > limit_ms) {
            return false;
        }
        sound.poll();
        SDL_Delay(10);
    }
    return true;
}

TEST(MusicPlaying, TrueFromTheStartThroughAChangeUntilThePieceEnds) {
    DiskAudio audio;
    const std::string short_piece = audio.write_wav("short.wav", sound_test::rate / 4, 8000);
    const std::string long_piece = audio.write_wav("long.wav", sound_test::rate * 10, 8000);
    MySoundManager sound;
    EXPECT_FALSE(sound.is_music_playing());

    sound.play_music(long_piece, 100, 0, 0);
    EXPECT_TRUE(sound.is_music_playing());
    sound.play_music(short_piece, 100, 0, 0);  // waits for the long piece to fade out
    EXPECT_TRUE(sound.music_change_pending());
    EXPECT_TRUE(sound.is_music_playing());
    ASSERT_TRUE(within_frames(sound, 5000, [&] { return !sound.music_change_pending(); }));
    EXPECT_TRUE(sound.is_music_playing());

    // The quarter-second piece ends by itself; starting it again plays it again.
    ASSERT_TRUE(within_frames(sound, 3000, [&] { return !sound.is_music_playing(); }));
    sound.play_music(short_piece, 100, 0, 0);
    EXPECT_TRUE(sound.is_music_playing());
}

TEST(MusicPlaying, FalseWhenTheFileCannotBeLoadedOrThereIsNoDevice) {
    {
        DiskAudio audio;
        MySoundManager sound;
        sound.play_music(audio.path("missing.ogg").string(), 100, 0, 0);
        EXPECT_FALSE(sound.is_music_playing());
    }
    DiskAudio unwritable("/nonexistent-folder/output.raw");  // the disk driver cannot open its file
    MySoundManager sound;
    ASSERT_EQ(sound.audio_open(), 0);
    sound.play_music(unwritable.path("missing.ogg").string(), 100, 0, 0);
    EXPECT_FALSE(sound.is_music_playing());
}

}  // namespace
