// sound_bench.cpp: the two costs a game feels from the sound manager.
//   1. Synthesising a one-second effect from a 22,050-entry Lua table (target: under 5 ms), beside a
//      Lua loop that only reads the same table.
//   2. The frame loop across a music change (target: no frame longer than 20 ms), beside the same loop
//      without a change and beside the mixer library's own change, which waits for the fade-out.
// Audio goes to SDL's disk driver (a file in the temporary folder) unless SDL_AUDIODRIVER is set.
#include "script_api/SoundApi.h"
#include "script_api/binding/Binding.h"
#include "sound/AudioOutput.h"
#include "sound/MySoundManager.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <lua.hpp>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void run_lua(lua_State* L, const char* code) {
    if (luaL_dostring(L, code) != LUA_OK) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::exit(1);
    }
}

// Median milliseconds of one run of `code` over `rounds` runs.
double time_lua(lua_State* L, const char* code, int rounds) {
    luaL_loadstring(L, code);
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        lua_pushvalue(L, -1);
        auto start = Clock::now();
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            std::exit(1);
        }
        times.push_back(ms_since(start));
    }
    lua_pop(L, 1);
    return median(times);
}

void synthesis(MySoundManager& sound) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    {
        bind::Namespace ns = bind::Namespace::global(L, "zari_cpp");
        register_sound_api(ns);
    }
    push_sound_table(L, sound);
    lua_setglobal(L, "sound");
    run_lua(L, "samples = {} for i = 1, 22050 do samples[i] = math.sin(i * 0.0627) * 0.8 end "
               "manager = sound.manager");
    constexpr int rounds = 41;
    double synthesise = time_lua(L, "manager:add_mono_sound(samples)", rounds);
    double read_only = time_lua(L, "local s = 0 for i = 1, #samples do s = s + samples[i] end", rounds);
    std::printf("synthesise a one-second effect from 22050 Lua values: %.2f ms (target: under 5 ms)\n", synthesise);
    std::printf("  reference, a Lua loop reading the same 22050 values:  %.2f ms\n", read_only);
    lua_close(L);
}

struct FrameLoop {
    double longest_frame_ms = 0;  // from one frame's start to the next
    double longest_work_ms = 0;   // the manager's own calls in a frame
    int frames = 0;
};

// 10 ms frames that poll the manager for `seconds`; `change_at` frames in, the music changes.
FrameLoop run_frames(MySoundManager& sound, double seconds, int change_at, const std::string& next) {
    FrameLoop loop;
    auto start = Clock::now();
    auto frame_start = start;
    while (ms_since(start) < seconds * 1000) {
        auto work = Clock::now();
        if (loop.frames == change_at) {
            sound.play_music(next, 100, 0, 0);
        }
        sound.poll();
        loop.longest_work_ms = std::max(loop.longest_work_ms, ms_since(work));
        SDL_Delay(10);
        loop.longest_frame_ms = std::max(loop.longest_frame_ms, ms_since(frame_start));
        frame_start = Clock::now();
        ++loop.frames;
    }
    return loop;
}

void music_change(const std::filesystem::path& folder) {
    const std::string first = (folder / "first.wav").string();
    const std::string second = (folder / "second.wav").string();
    std::ofstream(first, std::ios::binary) << sound_test::wav_bytes(sound_test::rate * 10, 8000);
    std::ofstream(second, std::ios::binary) << sound_test::wav_bytes(sound_test::rate * 10, 12000);

    double library_change_ms = 0;
    {
        MySoundManager device;  // opens the device; the library is driven directly below
        Mix_Music* old_music = Mix_LoadMUS(first.c_str());
        Mix_PlayMusic(old_music, 0);
        SDL_Delay(300);
        auto start = Clock::now();
        Mix_FadeOutMusic(MySoundManager::music_fade_out_ms);
        Mix_FreeMusic(old_music);
        Mix_Music* new_music = Mix_LoadMUS(second.c_str());
        Mix_FadeInMusicPos(new_music, 0, 0, 0.0);
        library_change_ms = ms_since(start);
        Mix_HaltMusic();
        Mix_FreeMusic(new_music);
    }

    FrameLoop steady;
    FrameLoop change;
    {
        MySoundManager sound;
        sound.play_music(first, 100, 0, 0);
        steady = run_frames(sound, 1.5, -1, second);
        change = run_frames(sound, 1.5, 30, second);
        if (sound.music_change_pending()) {
            std::printf("  (the new music had not started after 1.5 s)\n");
        }
    }
    std::printf("music change in the frame loop: longest frame %.1f ms, longest sound work %.3f ms, %d frames "
                "(target: no frame longer than 20 ms)\n",
                change.longest_frame_ms, change.longest_work_ms, change.frames);
    std::printf("  reference, the same loop without a change: longest frame %.1f ms, longest sound work %.3f ms\n",
                steady.longest_frame_ms, steady.longest_work_ms);
    std::printf("  reference, the mixer library's own change (fade-out, free, load, fade-in in a row): %.1f ms\n",
                library_change_ms);
}

}  // namespace

int main() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tw-sound-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (folder / "output.raw").c_str(), 1);
    }
    SDL_Init(0);
    {
        MySoundManager sound;
        if (sound.audio_open() == 0) {
            std::printf("no audio device: %s\n", SDL_GetError());
            return 1;
        }
        synthesis(sound);
    }
    music_change(folder);
    SDL_Quit();
    std::filesystem::remove_all(folder);
    return 0;
}
