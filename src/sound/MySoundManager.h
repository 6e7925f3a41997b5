// MySoundManager.h: the game's sound: effects addressed by small ids, played on mixer channels made on
// demand, one piece of music with fades, and effects built from sample values.
//
// Music changes never wait. The mixer library waits inside Mix_FreeMusic and Mix_FadeInMusicPos while
// the old music fades out (a second with the frame loop frozen, for ever if mixing stalls). So
// play_music only starts the fade-out and records the request; poll(), called once per frame, starts
// the new music once the old one has stopped and frees the old one only then, after halting it, so no
// library call is left that waits. What is heard is the same: the old music fades out over a second,
// then the new one fades in.
//
// Without an audio device nothing is played at all: the library divides by its zero step length
// when music starts, and channels that never finish would make play_sound add one per call.
//
// Ids and volumes come from scripts and are checked here: an id that is not an entry of the list plays
// nothing; a negative volume is silence.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tw {

struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
struct MusicDeleter {
    void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
using MusicPtr = std::unique_ptr<Mix_Music, MusicDeleter>;

// A sample value as a signed 8-bit sample: clamped to -1 to 1, times 127, truncated toward zero.
// NaN counts as 0.
std::int8_t sample_from_value(double value);

// A volume in percent on the mixer's scale: percent x 128 / 100, truncated; negative percentages give
// 0. Values above 100 give more than 128, which the mixer holds at 128.
int mixer_volume(std::int64_t percent);

// The music volume of a master level: 0 for level 0, 2^(level - 1) for 1 to 8, 128 above. A negative
// level is a wrapped unsigned number, so 128 too; NaN counts as 0.
int master_music_volume(double level);

}  // namespace tw

class MySoundManager {
public:
    // The mixer's output as this engine asks for it: 22,050 Hz, signed 16-bit little-endian, stereo,
    // 1,024-sample chunks.
    static constexpr int requested_rate = 22050;
    static constexpr Uint16 requested_format = AUDIO_S16LSB;
    static constexpr int requested_channels = 2;
    static constexpr int requested_buffers = 1024;
    static constexpr int music_fade_out_ms = 1000;
    // How long poll() lets old music fade before halting it (a stalled mixer never ends the fade).
    static constexpr Uint32 music_change_deadline_ms = 2000;
    // The longest sample list add_mono_sound takes (about 100 minutes at 22,050 Hz): its converted
    // length stays well inside the conversion's int sizes.
    static constexpr std::size_t max_mono_samples = std::size_t{1} << 27;

    // Opens the audio device; on failure logs why and stays usable without sound.
    MySoundManager();
    // Stops and frees the music and every effect, then closes the device.
    ~MySoundManager();
    MySoundManager(const MySoundManager&) = delete;
    MySoundManager& operator=(const MySoundManager&) = delete;

    int get_sample_frequency() const { return audio_rate_; }

    // Loads an effect file; returns its id, also when the load failed (that id plays nothing).
    int load_sound(const std::string& path);
    // Makes an effect of signed 8-bit mono samples at the output rate; returns its id.
    // At most max_mono_samples samples.
    int add_mono_sound(std::span<const std::int8_t> samples);
    // Plays an effect once on the first free channel, adding a channel when all are busy. The id is
    // truncated toward zero; one outside the list plays nothing.
    void play_sound(double id, int volume_percent);
    // Replaces the music: fades out what plays over a second, then starts the new file with a fade-in
    // from the given position. A file that cannot be loaded leaves silence.
    void play_music(const std::string& path, int volume_percent, int fade_in_ms, unsigned start_seconds);
    void set_master_volume(double level);
    // Whether music is heard or about to be: playing (fading in or out too), or waiting to start after
    // a change. False once a piece has played to its end, so a game can start it again.
    bool is_music_playing() const;

    // The chunk's samples, signed 8-bit with the given channel count, converted to the output format.
    void convert_from_Sint8(Mix_Chunk& chunk, std::uint8_t channels);
    void convert_from_Sint8_mono(Mix_Chunk& chunk);
    // Gives the chunk a new, uninitialised buffer of `length` bytes; returns the new length (0 when
    // the allocation failed).
    std::uint32_t create_fixed_Sint_buffer(std::uint32_t length, Mix_Chunk& chunk);

    // Called once per frame: starts music that waits for the old one to stop. Cheap when none waits.
    void poll();
    bool music_change_pending() const { return pending_music_.has_value(); }

    // What the device really uses (the requested values until it opened).
    int audio_open() const { return audio_open_; }
    int audio_rate() const { return audio_rate_; }
    Uint16 audio_format() const { return audio_format_; }
    int audio_channels() const { return audio_channels_; }
    int audio_buffers() const { return audio_buffers_; }
    int number_of_channels() const { return mNumberOfChannels_; }
    std::size_t number_of_sounds() const { return mSounds_.size(); }
    // The effect of an id (null for a failed load or an id outside the list).
    const Mix_Chunk* sound(std::size_t id) const { return id < mSounds_.size() ? mSounds_[id].get() : nullptr; }

    // Held for scripts; the engine never reads them.
    int music_volume = 128;
    int effects_volume = 128;

private:
    struct MusicRequest {
        std::string path;
        int volume_percent;
        int fade_in_ms;
        unsigned start_seconds;
    };

    void start_music(const MusicRequest& request);
    int free_channel();
    void halt_channels_playing(const Mix_Chunk& chunk);

    bool audio_initialised_ = false;
    int audio_open_ = 0;
    int audio_rate_ = requested_rate;
    Uint16 audio_format_ = requested_format;
    int audio_channels_ = requested_channels;
    int audio_buffers_ = requested_buffers;
    int mNumberOfChannels_ = 0;
    std::vector<tw::ChunkPtr> mSounds_;
    tw::MusicPtr current_music_;
    std::optional<MusicRequest> pending_music_;
    Uint32 music_fade_started_ = 0;
};
