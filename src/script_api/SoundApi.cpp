// SoundApi.cpp: registration of the sound manager and the mixer's records, the reading of sample
// tables, and the table zari.sound.
//
// The device values (audio_open, audio_rate, audio_format, audio_channels, audio_buffers,
// mNumberOfChannels) are read-only for scripts: the engine's own decisions rest on them. The effect
// list and a chunk's sample memory have no script value; touching them is a Lua error.
#include "script_api/SoundApi.h"

#include "script_api/binding/Binding.h"
#include "sound/MySoundManager.h"

#include <lua.hpp>

#include <cstdint>
#include <span>
#include <stdexcept>

namespace {

// Misuse texts of the sound interface.
constexpr const char* sounds_list_unreachable = "mSounds cannot be used from scripts; effects are played by their ids";
constexpr const char* sample_memory_unreachable = "abuf is raw sample memory that scripts cannot use";
constexpr const char* too_many_samples = "sample table of %f values; at most %d";

// The values of the sample table at argument `arg` as signed 8-bit samples, in a buffer that is left
// on top of the stack, so a script error raised while reading leaks nothing. Length and entries are
// read as the length operator and indexing give them: metamethods apply.
std::span<const std::int8_t> read_sample_table(lua_State* L, int arg) {
    const bind::ScriptTable table = bind::ScriptTable::argument(L, arg, bind::TableAccess::lookup);
    const lua_Integer length = table.length();
    if (length > static_cast<lua_Integer>(MySoundManager::max_mono_samples)) {
        luaL_argerror(L, arg, lua_pushfstring(L, too_many_samples, static_cast<lua_Number>(length),
                                              static_cast<int>(MySoundManager::max_mono_samples)));
    }
    const auto count = static_cast<std::size_t>(length);
    auto* samples = static_cast<std::int8_t*>(lua_newuserdata(L, count));
    for (std::size_t i = 0; i < count; ++i) {
        const auto value = table.number_if_numeric(static_cast<lua_Integer>(i + 1));  // numeric strings too
        samples[i] = tw::sample_from_value(value.value_or(0.0));
    }
    return {samples, count};
}

// add_mono_sound(samples): the last argument is the table.
int add_mono_sound(lua_State* L) {
    MySoundManager& manager = bind::check<MySoundManager>(L, 1);
    const std::span<const std::int8_t> samples = read_sample_table(L, lua_gettop(L) < 2 ? 2 : lua_gettop(L));
    lua_pushnumber(L, manager.add_mono_sound(samples));
    return 1;
}

// convert_from_Sint8(chunk, channels): the low 8 bits of the channel count.
void convert_from_Sint8(MySoundManager& manager, Mix_Chunk& chunk, std::int64_t channels) {
    manager.convert_from_Sint8(chunk, static_cast<std::uint8_t>(channels & 0xFF));
}

int unreachable_sounds_list(const MySoundManager&) { throw std::logic_error(sounds_list_unreachable); }
void assign_sounds_list(MySoundManager&, lua_State*) { throw std::logic_error(sounds_list_unreachable); }
int unreachable_sample_memory(const Mix_Chunk&) { throw std::logic_error(sample_memory_unreachable); }
void assign_sample_memory(Mix_Chunk&, lua_State*) { throw std::logic_error(sample_memory_unreachable); }

}  // namespace

void register_sound_api(bind::Namespace& ns) {
    ns.begin_class<Mix_Music>("Mix_Music")
        .end_class()
      .begin_class<Mix_Chunk>("Mix_Chunk")
        .read_only("allocated",                &Mix_Chunk::allocated)
        .property("abuf",                      &unreachable_sample_memory, &assign_sample_memory)
        .read_only("alen",                     &Mix_Chunk::alen)
        .property("volume",                    &Mix_Chunk::volume)
        .end_class()
      .begin_class<MySoundManager>("MySoundManager")
        .function("get_sample_frequency",      &MySoundManager::get_sample_frequency)
        .function("load_sound",                &MySoundManager::load_sound)
        .function("add_mono_sound",            &add_mono_sound)
        .function("play_sound",                &MySoundManager::play_sound)
        .function("play_music",                &MySoundManager::play_music)
        .function("set_master_volume",         &MySoundManager::set_master_volume)
        .function("is_music_playing",          &MySoundManager::is_music_playing)
        .read_only("audio_open",               &MySoundManager::audio_open)
        .read_only("audio_rate",               &MySoundManager::audio_rate)
        .read_only("audio_format",             &MySoundManager::audio_format)
        .read_only("audio_channels",           &MySoundManager::audio_channels)
        .read_only("audio_buffers",            &MySoundManager::audio_buffers)
        .property("music_volume",              &MySoundManager::music_volume)
        .property("effects_volume",            &MySoundManager::effects_volume)
        .read_only("mNumberOfChannels",        &MySoundManager::number_of_channels)
        .property("mSounds",                   &unreachable_sounds_list, &assign_sounds_list)
        .function("convert_from_Sint8",        &convert_from_Sint8)
        .function("convert_from_Sint8_mono",   &MySoundManager::convert_from_Sint8_mono)
        .function("create_fixed_Sint_buffer",  &MySoundManager::create_fixed_Sint_buffer)
        .end_class();
}

void push_sound_table(lua_State* L, MySoundManager& manager) {
    lua_newtable(L);
    bind::push_ref(L, &manager);
    lua_setfield(L, -2, "manager");
}
