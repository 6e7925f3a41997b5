// MySoundManager.cpp: opening the device, effects and their channels, music changes, sample conversion.
#include "sound/MySoundManager.h"

#include "app/core/Diagnostics.h"
#include "sound/QuietAudioLibrary.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace tw {

std::int8_t sample_from_value(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<std::int8_t>(std::clamp(value, -1.0, 1.0) * 127.0);  // truncates toward zero
}

int mixer_volume(std::int64_t percent) {
    if (percent <= 0) {
        return 0;
    }
    std::int64_t volume = percent * 128 / 100;  // no wrap: a percent from a script fits an int
    return static_cast<int>(std::min<std::int64_t>(volume, INT_MAX));
}

int master_music_volume(double level) {
    if (std::isnan(level) || (level >= 0.0 && level < 1.0)) {
        return 0;
    }
    if (level < 0.0 || level >= 8.0) {
        return MIX_MAX_VOLUME;
    }
    return 1 << (static_cast<int>(level) - 1);
}

}  // namespace tw

MySoundManager::MySoundManager() {
    tw::quiet_audio_library_errors();  // the log lines below say what went wrong
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        SDL_Log("Couldn't initialize SDL: %s\n", SDL_GetError());
    } else {
        audio_initialised_ = true;
        if (Mix_OpenAudio(audio_rate_, audio_format_, audio_channels_, audio_buffers_) < 0) {
            SDL_Log("Couldn't open audio: %s\n", SDL_GetError());
        } else {
            Mix_QuerySpec(&audio_rate_, &audio_format_, &audio_channels_);
            audio_open_ = 1;
        }
    }
    Mix_AllocateChannels(mNumberOfChannels_);  // no effect channel until the first play_sound
}

MySoundManager::~MySoundManager() {
    pending_music_.reset();
    Mix_HaltMusic();  // also music marked as fading out, for which freeing it would wait
    current_music_.reset();
    mSounds_.clear();  // each chunk is halted on its channels, then freed
    if (audio_open_ == 1) {
        Mix_CloseAudio();
        audio_open_ = 0;
    }
    if (audio_initialised_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

int MySoundManager::load_sound(const std::string& path) {
    Mix_Chunk* chunk = nullptr;
    if (path.find('\0') == std::string::npos) {  // a zero byte would name another file
        chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
    }
    mSounds_.emplace_back(chunk);
    return static_cast<int>(mSounds_.size() - 1);
}

int MySoundManager::add_mono_sound(std::span<const std::int8_t> samples) {
    if (samples.size() > max_mono_samples) {
        fatal_error("add_mono_sound: %zu samples are more than %zu", samples.size(), max_mono_samples);
    }
    // The mixer frees the record and its buffer with SDL's allocator.
    auto* record = static_cast<Mix_Chunk*>(SDL_calloc(1, sizeof(Mix_Chunk)));
    if (record == nullptr) {
        fatal_error("add_mono_sound: out of memory");
    }
    tw::ChunkPtr chunk(record);
    chunk->allocated = 1;
    chunk->volume = MIX_MAX_VOLUME;
    chunk->abuf = static_cast<Uint8*>(SDL_malloc(std::max<std::size_t>(samples.size(), 1)));
    chunk->alen = chunk->abuf != nullptr ? static_cast<Uint32>(samples.size()) : 0;
    if (chunk->abuf != nullptr) {
        if (!samples.empty()) {
            std::memcpy(chunk->abuf, samples.data(), samples.size());
        }
        convert_from_Sint8_mono(*chunk);
    }
    mSounds_.push_back(std::move(chunk));
    return static_cast<int>(mSounds_.size() - 1);
}

int MySoundManager::free_channel() {
    for (int channel = 0; channel < mNumberOfChannels_; ++channel) {
        if (Mix_Playing(channel) == 0) {
            return channel;
        }
    }
    ++mNumberOfChannels_;  // channels are never given back
    Mix_AllocateChannels(mNumberOfChannels_);
    return mNumberOfChannels_ - 1;
}

void MySoundManager::play_sound(double id, int volume_percent) {
    if (audio_open_ == 0) {
        return;
    }
    double index = std::trunc(id);
    if (!(index >= 0.0 && index < static_cast<double>(mSounds_.size()))) {  // NaN fails too
        return;
    }
    int channel = free_channel();
    Mix_Volume(channel, tw::mixer_volume(volume_percent));
    Mix_PlayChannelTimed(channel, mSounds_[static_cast<std::size_t>(index)].get(), 0, -1);
}

void MySoundManager::play_music(const std::string& path, int volume_percent, int fade_in_ms,
                                unsigned start_seconds) {
    if (audio_open_ == 0) {
        return;
    }
    MusicRequest request{path, volume_percent, std::max(fade_in_ms, 0), start_seconds};
    if (Mix_PlayingMusic()) {
        if (!pending_music_) {
            Mix_FadeOutMusic(music_fade_out_ms);
            music_fade_started_ = SDL_GetTicks();
        }
        pending_music_ = std::move(request);  // the latest request wins
        return;
    }
    pending_music_.reset();
    start_music(request);
}

bool MySoundManager::is_music_playing() const {
    return audio_open_ != 0 && (pending_music_.has_value() || Mix_PlayingMusic() != 0);
}

void MySoundManager::poll() {
    if (!pending_music_) {
        return;
    }
    if (Mix_PlayingMusic()) {
        if (SDL_GetTicks() - music_fade_started_ < music_change_deadline_ms) {
            return;
        }
        Mix_HaltMusic();  // mixing stalled: the fade would never end
    }
    MusicRequest request = std::move(*pending_music_);
    pending_music_.reset();
    start_music(request);
}

void MySoundManager::start_music(const MusicRequest& request) {
    // Nothing is heard any more; halting first leaves the library nothing to wait for in the two
    // calls below (it waits while the music it holds is marked as fading out).
    Mix_HaltMusic();
    current_music_.reset();
    if (request.path.find('\0') != std::string::npos) {
        return;
    }
    current_music_.reset(Mix_LoadMUS(request.path.c_str()));
    if (!current_music_) {
        return;
    }
    Mix_VolumeMusic(tw::mixer_volume(request.volume_percent));
    Mix_FadeInMusicPos(current_music_.get(), 0, request.fade_in_ms, static_cast<double>(request.start_seconds));
}

void MySoundManager::set_master_volume(double level) { Mix_VolumeMusic(tw::master_music_volume(level)); }

void MySoundManager::halt_channels_playing(const Mix_Chunk& chunk) {
    for (int channel = 0; channel < mNumberOfChannels_; ++channel) {
        if (Mix_GetChunk(channel) == &chunk && Mix_Playing(channel) != 0) {
            Mix_HaltChannel(channel);
        }
    }
}

void MySoundManager::convert_from_Sint8(Mix_Chunk& chunk, std::uint8_t channels) {
    SDL_AudioCVT cvt;
    int built = SDL_BuildAudioCVT(&cvt, AUDIO_S8, channels, audio_rate_, audio_format_,
                                  static_cast<Uint8>(audio_channels_), audio_rate_);
    if (built < 0) {
        fatal_sdl_error("could not build audio CVT");
    }
    if (built == 0) {
        return;  // the samples are in the output format already
    }
    const std::uint64_t multiplier = static_cast<std::uint64_t>(std::max(cvt.len_mult, 1));
    const std::uint64_t work_length = std::max<std::uint64_t>(channels, 1) * chunk.alen * multiplier;
    if (work_length > static_cast<std::uint64_t>(INT_MAX)) {
        SDL_SetError("%u bytes of samples are too many to convert", static_cast<unsigned>(chunk.alen));
        fatal_sdl_error("could not convert waveform");
    }
    auto* work = static_cast<Uint8*>(SDL_malloc(std::max<std::size_t>(work_length, 1)));
    if (work == nullptr) {
        SDL_OutOfMemory();
        fatal_sdl_error("could not convert waveform");
    }
    if (chunk.alen > 0) {
        std::memcpy(work, chunk.abuf, chunk.alen);
    }
    cvt.buf = work;
    cvt.len = static_cast<int>(chunk.alen);
    if (SDL_ConvertAudio(&cvt) == -1) {
        SDL_free(work);
        fatal_sdl_error("could not convert waveform");
    }
    halt_channels_playing(chunk);  // the mixer may be reading the old buffer
    if (chunk.allocated != 0) {
        SDL_free(chunk.abuf);
    }
    chunk.abuf = work;
    chunk.alen = static_cast<Uint32>(cvt.len_cvt);
    chunk.allocated = 1;
}

void MySoundManager::convert_from_Sint8_mono(Mix_Chunk& chunk) { convert_from_Sint8(chunk, 1); }

std::uint32_t MySoundManager::create_fixed_Sint_buffer(std::uint32_t length, Mix_Chunk& chunk) {
    halt_channels_playing(chunk);
    if (chunk.allocated != 0) {
        SDL_free(chunk.abuf);  // the old buffer is the chunk's own; dropping it would leak it
    }
    chunk.abuf = static_cast<Uint8*>(SDL_malloc(length));
    chunk.alen = chunk.abuf != nullptr ? length : 0;
    chunk.allocated = 1;
    return chunk.alen;
}
