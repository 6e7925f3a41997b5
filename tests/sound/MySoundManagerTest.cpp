// MySoundManagerTest.cpp: what the sound manager plays, measured in the disk driver's output.
#include "sound/DiskAudio.h"
#include "sound/MySoundManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using sound_test::DiskAudio;
using sound_test::wait_until_quiet;

// Mono samples in signed 8 bits, all holding one value.
std::vector<std::int8_t> constant(std::size_t frames, std::int8_t value) {
    return std::vector<std::int8_t>(frames, value);
}

// The output level of a synthesised sample at full volume: the converted chunk's first value.
int converted_level(const MySoundManager& sound, int id) {
    // Reads the first converted sample as little-endian signed 16 bits, which matches the
    // AUDIO_S16LSB format checked below. A null or too-short chunk reads as 0.
    const Mix_Chunk* chunk = sound.sound(static_cast<std::size_t>(id));
    return chunk != nullptr && chunk->alen >= 2 ? static_cast<std::int16_t>(chunk->abuf[0] | (chunk->abuf[1] << 8))
                                                : 0;
}

// Opening alone allocates no mixer channel. Mix_AllocateChannels(-1) only queries the current
// count.
TEST(SoundManager, OpensTheDeviceWithTheEnginesFormatAndNoChannel) {
    DiskAudio audio;
    MySoundManager sound;
    EXPECT_EQ(sound.audio_open(), 1);
    EXPECT_EQ(sound.get_sample_frequency(), 22050);
    EXPECT_EQ(sound.audio_format(), AUDIO_S16LSB);
    EXPECT_EQ(sound.audio_channels(), 2);
    EXPECT_EQ(sound.audio_buffers(), 1024);
    EXPECT_EQ(sound.number_of_channels(), 0);
    EXPECT_EQ(Mix_AllocateChannels(-1), 0);
}

TEST(SoundManager, SynthesisedEffectIsHeardForItsLengthAtItsLevelOnBothSides) {
    DiskAudio audio;
    int level = 0;
    {
        // The manager lives in its own block, so the device closes and the output file is complete
        // before it is read.
        MySoundManager sound;
        // The first sound added gets id 0. 2205 frames is 0.1 s at 22050 frames per second, and
        // 2205 × 4 bytes is 2 bytes times 2 channels.
        int id = sound.add_mono_sound(constant(2205, 127));
        EXPECT_EQ(sound.sound(0)->alen, 2205u * 4);  // signed 16-bit stereo
        level = converted_level(sound, id);
        sound.play_sound(id, 100);
        wait_until_quiet();
    }
    // An 8-bit value of 127 scaled to 16 bits is about 127 × 256 = 32512. The tolerance allows the
    // conversion not to be an exact shift.
    EXPECT_NEAR(level, 127 * 256, 256);
    auto left = audio.left_channel();
    auto region = sound_test::sounding_region(left);
    EXPECT_EQ(region.length(), 2205u);
    EXPECT_NEAR(sound_test::peak(left), level, 1);
    EXPECT_EQ(sound_test::count_near(left, level), 2205u);
    // A mono sound is expected to be copied to both sides, so the right channel must equal the
    // left exactly.
    EXPECT_EQ(audio.channel(1), left);
}

TEST(SoundManager, GeneratedToneKeepsItsPeriod) {
    constexpr std::size_t half_period = 20;  // a square wave of 40 frames: 551.25 Hz
    std::vector<std::int8_t> tone;
    for (int period = 0; period < 50; ++period) {
        tone.insert(tone.end(), half_period, 64);
        tone.insert(tone.end(), half_period, -64);
    }
    DiskAudio audio;
    {
        MySoundManager sound;
        sound.play_sound(sound.add_mono_sound(tone), 100);
        wait_until_quiet();
    }
    auto left = audio.left_channel();
    auto region = sound_test::sounding_region(left);
    // All 2000 frames sound, because no sample of the tone is zero.
    ASSERT_EQ(region.length(), tone.size());
    std::vector<std::size_t> sign_changes;
    // Records the offset from the region's start at every sign flip. 100 halves have 99 inner
    // boundaries, so the flips are expected at 20, 40, … up to 1980.
    for (std::size_t i = region.begin + 1; i < region.end; ++i) {
        if ((left[i] > 0) != (left[i - 1] > 0)) {
            sign_changes.push_back(i - region.begin);
        }
    }
    ASSERT_EQ(sign_changes.size(), 99u);
    for (std::size_t i = 0; i < sign_changes.size(); ++i) {
        EXPECT_EQ(sign_changes[i], (i + 1) * half_period);
    }
}

TEST(SoundManager, TwoEffectsPlayOnTwoChannelsSummedAndAFinishedChannelIsReused) {
    DiskAudio audio;
    int quarter = 0;
    int half = 0;
    int converted_c = 0;
    {
        MySoundManager sound;
        // a lasts 0.4 s and b 0.2 s. The three distinct levels let each channel, or their sum, be
        // told apart in the output.
        int a = sound.add_mono_sound(constant(8820, 32));
        int b = sound.add_mono_sound(constant(4410, 64));
        int c = sound.add_mono_sound(constant(2205, 110));
        quarter = converted_level(sound, a);
        half = converted_level(sound, b);
        converted_c = converted_level(sound, c);
        sound.play_sound(a, 100);
        sound.play_sound(b, 100);  // channel 0 is busy
        EXPECT_EQ(sound.number_of_channels(), 2);
        wait_until_quiet();
        // Both channels are free again, so c is expected to take channel 0 rather than grow the
        // count; Mix_GetChunk(0) confirms it.
        sound.play_sound(c, 100);  // both have ended: channel 0 again
        EXPECT_EQ(sound.number_of_channels(), 2);
        EXPECT_EQ(Mix_GetChunk(0), sound.sound(static_cast<std::size_t>(c)));
        wait_until_quiet();
        EXPECT_EQ(sound.number_of_channels(), 2);
    }
    auto left = audio.left_channel();
    // b starts at most a buffer after a, so most of it overlaps a.
    EXPECT_GT(sound_test::count_near(left, quarter + half), 3000u);
    // Every frame of a sounds either alone or summed with b, so the two counts together must give
    // a's 8820 frames.
    EXPECT_EQ(sound_test::count_near(left, quarter) + sound_test::count_near(left, quarter + half), 8820u);
    // Frames of b that sound alone are b's 4410 frames minus those overlapping a.
    EXPECT_EQ(sound_test::count_near(left, half), 4410u - sound_test::count_near(left, quarter + half));
    EXPECT_EQ(sound_test::count_near(left, converted_c), 2205u);
}

TEST(SoundManager, EffectVolumeIsPercentTimes128Over100) {
    struct Case {
        int percent;
        int mixer_volume;
    };
    const Case cases[] = {
        {100, 128}, {50, 64}, {1, 1}, {0, 0},
        {150, 128},                             // the mixer holds values above 128 at 128
        {-20, 0},                               // not full volume through an unsigned wrap
        {33554432, 128},                        // x 128 would wrap 32 bits to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("percent " + std::to_string(c.percent));
        // Each case uses a fresh DiskAudio, so each one measures its own output file.
        DiskAudio audio;
        int full = 0;
        {
            MySoundManager sound;
            int id = sound.add_mono_sound(constant(2205, 100));
            full = converted_level(sound, id);
            sound.play_sound(id, c.percent);
            wait_until_quiet();
        }
        auto left = audio.left_channel();
        // Peak scales by volume/128. For example, volume 64 gives about half of full, and volume 0
        // gives a peak of 0.
        EXPECT_NEAR(sound_test::peak(left), full * c.mixer_volume / 128, 1);
        // At volume 0 nothing sounds and the region is empty, so its length is only checked when
        // the volume is above 0.
        if (c.mixer_volume > 0) {
            EXPECT_EQ(sound_test::sounding_region(left).length(), 2205u);
        }
    }
}

TEST(SoundManager, LoadedEffectsKeepTheirIdsAndAFailedLoadPlaysNothing) {
    DiskAudio audio;
    const std::string wav = audio.write_wav("blip.wav", 1000, 5000);
    {
        MySoundManager sound;
        // A failed load still uses up its id, so later ids keep their places and sound(0) stays
        // null.
        EXPECT_EQ(sound.load_sound(audio.path("missing.wav").string()), 0);
        EXPECT_EQ(sound.load_sound(wav), 1);
        // The embedded NUL must not cut the path back to the valid WAV, so this load fails and id
        // 2 stays null.
        EXPECT_EQ(sound.load_sound(wav + std::string(1, '\0') + "x"), 2);  // never a shortened path
        EXPECT_EQ(sound.sound(0), nullptr);
        EXPECT_EQ(sound.sound(2), nullptr);
        // Playing the null id 0 adds nothing, so only id 1's 1000 frames at 5000 should appear.
        sound.play_sound(0, 100);
        wait_until_quiet();
        sound.play_sound(1, 100);
        wait_until_quiet();
    }
    auto left = audio.left_channel();
    EXPECT_EQ(sound_test::sounding_region(left).length(), 1000u);
    EXPECT_EQ(sound_test::count_near(left, 5000), 1000u);
}

TEST(SoundManager, SoundIdsAreTruncatedAndThoseOutsideTheListPlayNothing) {
    DiskAudio audio;
    int second = 0;
    {
        MySoundManager sound;
        sound.add_mono_sound(constant(1000, 20));
        second = converted_level(sound, sound.add_mono_sound(constant(1000, 90)));
        // Ids out of range, infinite or NaN must play nothing and allocate no channel.
        const double nothing[] = {2.0, -1.0, 1e300, -1e300, std::nan(""), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
        for (double id : nothing) {
            sound.play_sound(id, 100);
        }
        EXPECT_EQ(sound.number_of_channels(), 0);
        // 1.75 truncates to 1, the second sound, whose level the output is checked against.
        sound.play_sound(1.75, 100);
        EXPECT_EQ(sound.number_of_channels(), 1);
        wait_until_quiet();
        // The empty effect adds no sounding frame, so the region stays at 1000.
        sound.play_sound(sound.add_mono_sound({}), 100);  // an empty effect ends at once
        wait_until_quiet();
    }
    auto left = audio.left_channel();
    EXPECT_EQ(sound_test::count_near(left, second), 1000u);
    EXPECT_EQ(sound_test::sounding_region(left).length(), 1000u);
}

TEST(SoundManager, MasterLevelsSetTheMusicVolumeOnly) {
    struct Case {
        double level;
        int music_volume;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {3, 4}, {8, 128}, {20, 128}, {-1, 128} /* an unsigned wrap */};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        DiskAudio audio;
        const std::string music = audio.write_wav("music.wav", sound_test::rate * 3, 16000);
        {
            MySoundManager sound;
            sound.play_music(music, 100, 0, 0);
            sound.set_master_volume(c.level);
            // Music plays for 500 ms at the set volume. The expected value is 16000 × volume /
            // 128; for example, level 3 gives 16000 × 4 / 128 = 500.
            SDL_Delay(500);
        }
        EXPECT_EQ(sound_test::most_common_value(audio.left_channel()), 16000 * c.music_volume / 128);
    }
}

TEST(SoundManager, MasterLevelLeavesEffectChannelsAlone) {
    DiskAudio audio;
    int level = 0;
    {
        MySoundManager sound;
        int id = sound.add_mono_sound(constant(2205, 100));
        level = converted_level(sound, id);
        // A master level of 0 is expected to leave effects at full level; only music is affected.
        sound.set_master_volume(0);
        sound.play_sound(id, 100);
        wait_until_quiet();
    }
    EXPECT_EQ(sound_test::count_near(audio.left_channel(), level), 2205u);
}

// Two pieces of ten seconds at distinct levels, in the test's audio folder.
struct TwoPieces {
    // Two distinct levels, 8000 and 12000, show in the output which piece is sounding.
    explicit TwoPieces(const DiskAudio& audio)
        : first(audio.write_wav("first.wav", sound_test::rate * 10, 8000)),
          second(audio.write_wav("second.wav", sound_test::rate * 10, 12000)) {}
    std::string first;
    std::string second;
};

// Changes the music in one frame, then runs 10 ms frames that poll the manager until the change is
// done or the limit has passed; returns the longest frame in ms, the changing one included.
Uint32 change_music_in_frames(MySoundManager& sound, const std::string& path, Uint32 limit_ms) {
    Uint32 longest = 0;
    const Uint32 start = SDL_GetTicks();
    // Starts before play_music, so the frame that makes the change is also measured.
    Uint32 previous = start;
    sound.play_music(path, 100, 0, 0);
    while (sound.music_change_pending() && SDL_GetTicks() - start < limit_ms) {
        sound.poll();
        SDL_Delay(10);
        const Uint32 now = SDL_GetTicks();
        longest = std::max(longest, now - previous);
        previous = now;
    }
    return longest;
}

TEST(SoundManager, MusicChangeFadesTheOldOutThenStartsTheNewWhileFramesKeepComing) {
    DiskAudio audio;
    TwoPieces music(audio);
    {
        MySoundManager sound;
        sound.play_music(music.first, 100, 0, 0);
        EXPECT_FALSE(sound.music_change_pending());
        SDL_Delay(300);
        EXPECT_LT(change_music_in_frames(sound, music.second, 5000), Uint32{sound_test::longest_frame_limit_ms});
        EXPECT_FALSE(sound.music_change_pending());
        SDL_Delay(300);
    }
    auto left = audio.left_channel();
    // first at full level, a fade of about a second through lower levels, then second.
    std::size_t last_first = 0;
    // Stays left.size() if the second piece never appears, which makes the next assertion fail.
    std::size_t first_second = left.size();
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i] == 8000) last_first = i;
        if (left[i] == 12000 && first_second == left.size()) first_second = i;
    }
    ASSERT_LT(last_first, first_second);
    // About one second of fade, that is 22050 frames, with a tolerance of 0.15 s, or roughly 3300
    // frames.
    EXPECT_NEAR(static_cast<double>(first_second - last_first) / sound_test::rate, 1.0, 0.15);
    bool falling = true;
    // Every sample between the two pieces must be below 8000 and never rise, so the fade falls
    // steadily.
    for (std::size_t i = last_first + 1; i < first_second; ++i) {
        falling = falling && left[i] <= left[i - 1] && left[i] < 8000;
    }
    EXPECT_TRUE(falling);
    // 4000 frames is under 0.2 s of the second piece, less than the 300 ms played after the
    // change.
    EXPECT_GT(sound_test::count_near(left, 12000), 4000u);
}

TEST(SoundManager, StalledMixingHoldsTheNewMusicBackOnlyUntilTheDeadlineAndNeverTheFrames) {
    DiskAudio audio;
    TwoPieces music(audio);
    MySoundManager sound;
    sound.play_music(music.first, 100, 0, 0);
    SDL_Delay(100);
    constexpr SDL_AudioDeviceID mixer_device = 2;  // SDL's first device id outside its legacy interface
    ASSERT_EQ(SDL_GetAudioDeviceStatus(mixer_device), SDL_AUDIO_PLAYING);
    // While the device is locked, frames must keep coming; the change can end only by the
    // deadline.
    SDL_LockAudioDevice(mixer_device);  // the audio thread waits: no step of the fade-out is ever mixed
    const Uint32 start = SDL_GetTicks();
    const Uint32 longest = change_music_in_frames(sound, music.second, 4000);
    const Uint32 waited = SDL_GetTicks() - start;
    SDL_UnlockAudioDevice(mixer_device);
    EXPECT_LT(longest, Uint32{sound_test::longest_frame_limit_ms});
    EXPECT_FALSE(sound.music_change_pending());
    // Being forced at the deadline means the wait is at least that long, and under 500 ms more,
    // even though no fade step was mixed.
    EXPECT_GE(waited, MySoundManager::music_change_deadline_ms);
    EXPECT_LT(waited, MySoundManager::music_change_deadline_ms + 500);
    // The new music must be playing after the forced change.
    EXPECT_NE(Mix_PlayingMusic(), 0);
}

TEST(SoundManager, MissingMusicFileAfterMusicLeavesSilenceAfterTheFade) {
    DiskAudio audio;
    TwoPieces music(audio);
    {
        MySoundManager sound;
        sound.play_music(music.first, 100, 0, 0);
        SDL_Delay(300);
        change_music_in_frames(sound, audio.path("missing.ogg").string(), 5000);
        EXPECT_FALSE(sound.music_change_pending());
        EXPECT_EQ(Mix_PlayingMusic(), 0);
        SDL_Delay(300);
    }
    auto left = audio.left_channel();
    auto region = sound_test::sounding_region(left);
    EXPECT_GT(sound_test::count_near(left, 8000), 4000u);
    // rate / 5 is 4410 frames, or 200 ms, which leaves margin below the 300 ms delay.
    EXPECT_GE(left.size() - region.end, static_cast<std::size_t>(sound_test::rate / 5));  // 300 ms of silence
}

TEST(SoundManager, MusicStartsAtOnceWhenNoneIsPlayingWithItsVolumeAndFadeIn) {
    DiskAudio audio;
    const std::string music = audio.write_wav("music.wav", sound_test::rate * 10, 16000);
    {
        MySoundManager sound;
        // With no music playing, a missing file creates no pending change. The next piece
        // therefore starts at once, with volume 50 and a fade-in of 200.
        sound.play_music(audio.path("missing.ogg").string(), 100, 0, 0);
        EXPECT_FALSE(sound.music_change_pending());
        sound.play_music(music, 50, 200, 0);
        EXPECT_FALSE(sound.music_change_pending());
        EXPECT_NE(Mix_PlayingMusic(), 0);
        SDL_Delay(600);
    }
    auto left = audio.left_channel();
    EXPECT_EQ(sound_test::most_common_value(left), 8000);  // 50 % is mixer volume 64
    auto region = sound_test::sounding_region(left);
    ASSERT_GT(region.length(), 0u);
    // The first sounding sample is below the full 8000, which shows the fade-in ramp.
    EXPECT_LT(left[region.begin], 8000);  // faded in
}

}  // namespace
