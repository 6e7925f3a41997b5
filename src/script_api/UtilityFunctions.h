// UtilityFunctions.h: the script-facing utilities that return several results or take any number of
// arguments, written as raw Lua C functions: UTF-8 conversion, CRC-32, inflate, the performance
// counter readings, the audio-format test and program switching. The engine work behind them lives
// in src/services (Utf8, DataCodec, PerformanceCounter, ProgramSwitch).
#pragma once

struct lua_State;

// to_utf8(code point) -> string
int lua_to_utf8(lua_State* L);
// from_utf8(s [, position = 1]) -> code point, length in bytes
int lua_from_utf8(lua_State* L);
// utf8_byte(s [, i = 1 [, j = i]]) -> the code points of the characters starting between i and j
int lua_utf8_byte(lua_State* L);
// utf8_char(code point, ...) -> string
int lua_utf8_char(lua_State* L);
// table_from_utf8_string(s [, position = 1]) -> table of code points
int lua_table_from_utf8_string(lua_State* L);
// calculate_crc32(data) -> number
int lua_calculate_crc32(lua_State* L);
// inflate(data) -> string, or on failure: the bytes produced so far, error number, error text
int lua_inflate(lua_State* L);
// SDL_GetPerformanceCounter() -> number
int lua_SDL_GetPerformanceCounter(lua_State* L);
// SDL_GetPerformanceFrequency() -> number
int lua_SDL_GetPerformanceFrequency(lua_State* L);
// SDL_AUDIO_ISFLOAT(audio format) -> boolean
int lua_SDL_AUDIO_ISFLOAT(lua_State* L);
// switch_to_program(path, ...) -> does not return on success; nil and a message on failure
int lua_switch_to_program(lua_State* L);
