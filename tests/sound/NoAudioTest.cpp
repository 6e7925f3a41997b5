// NoAudioTest.cpp: without an audio device the manager logs why, keeps its ids and plays nothing.
#include "sound/DiskAudio.h"
#include "sound/MySoundManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

// Collects SDL's log lines while alive.
class LogCapture {
public:
    // Saves the log output function and data already installed, then routes SDL's log to collect
    // with this object as its data. The destructor puts the saved pair back, so nested captures
    // must end in reverse order of creation.
    LogCapture() {
        SDL_LogGetOutputFunction(&previous_, &previous_data_);
        SDL_LogSetOutputFunction(&LogCapture::collect, this);
    }
    ~LogCapture() { SDL_LogSetOutputFunction(previous_, previous_data_); }
    // Copying is refused because SDL holds this object's address as its log data.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text;

private:
    // Appends each message with no separator and ignores category and priority, so the test can
    // only look for substrings of one joined text.
    static void collect(void* self, int, SDL_LogPriority, const char* message) {
        static_cast<LogCapture*>(self)->text += message;
    }
    SDL_LogOutputFunction previous_ = nullptr;
    void* previous_data_ = nullptr;
};

TEST(NoAudio, ManagerLogsWhyKeepsItsIdsAndPlaysNothing) {
    struct Case {
        const char* what;
        const char* driver;
        const char* output_file;
        const char* log;
    };
    const Case cases[] = {
        {"a driver that does not exist", "no_such_audio_driver", "", "Couldn't initialize SDL: "},
        {"a disk file that cannot be created", "disk", "/nonexistent-folder/output.raw", "Couldn't open audio: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sound_test::DiskAudio audio(c.output_file);
        // Set before the manager is built, because the log lines that explain the missing device
        // are checked right after construction.
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        const std::string wav = audio.write_wav("blip.wav", 100, 1000);
        // Created outside the inner block so that it stays alive through the manager's
        // construction and destruction.
        LogCapture log;
        {
            MySoundManager sound;
            EXPECT_THAT(log.text, HasSubstr(c.log));
            EXPECT_EQ(sound.audio_open(), 0);
            EXPECT_EQ(sound.get_sample_frequency(), 22050);
            // Ids follow the order of the requests whether or not the load worked: the missing
            // file still takes id 1, so the generated sound gets 2.
            EXPECT_EQ(sound.load_sound(wav), 0);
            EXPECT_EQ(sound.load_sound("missing.wav"), 1);
            EXPECT_EQ(sound.add_mono_sound(std::vector<std::int8_t>(100, 50)), 2);
            EXPECT_EQ(sound.sound(2)->alen, 400u);  // converted to the format the device would have had
            // Two hundred play requests, including ones for the loaded file, still leave zero
            // mixer channels in use.
            for (int i = 0; i < 100; ++i) {
                sound.play_sound(2, 100);
                sound.play_sound(0, 100);
            }
            EXPECT_EQ(sound.number_of_channels(), 0);
            sound.play_music(wav, 100, 500, 0);
            sound.play_music(wav, 100, 0, 0);
            sound.poll();
            EXPECT_FALSE(sound.music_change_pending());
            sound.set_master_volume(3);
        }
        SDL_Init(0);  // SDL is left as it was found: nothing of audio stays initialised
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
}

}  // namespace
