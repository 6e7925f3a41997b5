// FuzzValues.h: what the fuzz targets share: the fuzz bytes read as values, Lua values of every kind
// built from them, and the check that stops a run.
#pragma once

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

namespace fuzz {

inline void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The fuzz bytes, read front to back; zeros once they run out.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    template <class T>
    T value() {
        T v{};
        unsigned char raw[sizeof(T)] = {};
        for (unsigned char& c : raw) c = byte();
        std::memcpy(&v, raw, sizeof v);
        return v;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

inline int nothing(lua_State*) { return 0; }

// A stack machine over the bytes: pushes nil, booleans, any numbers, strings (some of them taken from
// `words`), tables with any keys and values, functions, userdata and coroutines, and repeats stack
// slots, so tables share subtables or contain themselves. Leaves one new value on top.
inline void build_value(lua_State* L, Bytes& in, std::span<const char* const> words = {}, int steps = 2000) {
    const int base = lua_gettop(L);
    for (int step = 0; step < steps && in.more(); ++step) {
        if (!lua_checkstack(L, 4) || lua_gettop(L) - base > 200) {
            break;
        }
        switch (in.byte() % 13) {
        case 0: lua_pushnil(L); break;
        case 1: lua_pushboolean(L, in.byte() & 1); break;
        case 2: lua_pushnumber(L, in.value<double>()); break;
        case 3: lua_pushnumber(L, static_cast<std::int8_t>(in.byte())); break;
        case 4: lua_pushnumber(L, static_cast<double>(in.value<std::int32_t>()) * (in.byte() % 4 + 1) / 2); break;
        case 5: {
            const std::uint8_t length = in.byte();
            if (!words.empty() && length < 64) {  // a word the code under test looks for
                lua_pushstring(L, words[length % words.size()]);
                break;
            }
            unsigned char text[256];
            for (std::size_t i = 0; i < length; ++i) text[i] = in.byte();
            lua_pushlstring(L, reinterpret_cast<const char*>(text), length);
            break;
        }
        case 6: lua_newtable(L); break;
        case 7:  // t[k] = v for t, k, v on top, whatever they are
            if (lua_gettop(L) - base >= 3 && lua_istable(L, -3) && !lua_isnil(L, -2) &&
                !(lua_type(L, -2) == LUA_TNUMBER && std::isnan(lua_tonumber(L, -2)))) {
                lua_rawset(L, -3);
            }
            break;
        case 8: lua_pushcfunction(L, &nothing); break;
        case 9: lua_newuserdata(L, 1); break;
        case 10: lua_newthread(L); break;
        case 11:  // a slot again: shared subtables, and with case 7 cycles
            if (lua_gettop(L) > base) lua_pushvalue(L, base + 1 + in.byte() % (lua_gettop(L) - base));
            break;
        case 12:
            if (lua_gettop(L) > base + 1) lua_pop(L, 1);
            break;
        }
    }
    if (lua_gettop(L) == base) {
        lua_pushnil(L);
    }
    if (lua_gettop(L) > base + 1) {
        lua_replace(L, base + 1);  // the last value made is the one
        lua_settop(L, base + 1);
    }
}

}  // namespace fuzz
