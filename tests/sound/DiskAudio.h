// DiskAudio.h: runs the mixer on SDL's disk audio driver and reads back what it played, so tests can
// measure levels, lengths and periods of the real output.
//
//   sound_test::DiskAudio audio;             // the next opened device writes to audio.output_path()
//   { MySoundManager sound; ...; sound_test::wait_until_quiet(); }   // closing the device ends the file
//   std::vector<std::int16_t> left = audio.left_channel();
#pragma once

#include "sound/AudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace sound_test {

class DiskAudio {
public:
    // Output to a fresh file in a fresh folder; `output_file` may name a file that cannot be made.
    explicit DiskAudio(const std::string& output_file = "") {
        static std::atomic<int> counter{0};
        folder_ = std::filesystem::temp_directory_path() /
                  ("tw-sound-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(folder_);
        output_ = output_file.empty() ? folder_ / "output.raw" : std::filesystem::path(output_file);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    }
    ~DiskAudio() { std::filesystem::remove_all(folder_); }
    DiskAudio(const DiskAudio&) = delete;
    DiskAudio& operator=(const DiskAudio&) = delete;

    std::filesystem::path path(const std::string& name) const { return folder_ / name; }
    const std::filesystem::path& output_path() const { return output_; }

    std::vector<std::int16_t> channel(int which) const { return read_channel(output_, which); }
    std::vector<std::int16_t> left_channel() const { return channel(0); }

    // Writes a WAV file of `frames` frames of one value into the folder; returns its path.
    std::string write_wav(const std::string& name, std::size_t frames, std::int16_t value) const {
        std::ofstream(path(name), std::ios::binary) << wav_bytes(frames, value);
        return path(name).string();
    }

private:
    std::filesystem::path folder_;
    std::filesystem::path output_;
};

// Waits (up to the limit) until no effect channel and no music plays.
inline void wait_until_quiet(Uint32 limit_ms = 5000) {
    const Uint32 start = SDL_GetTicks();
    while ((Mix_Playing(-1) > 0 || Mix_PlayingMusic() != 0) && SDL_GetTicks() - start < limit_ms) {
        SDL_Delay(5);
    }
}

}  // namespace sound_test
