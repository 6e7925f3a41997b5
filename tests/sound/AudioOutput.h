// AudioOutput.h: reading and measuring what SDL's disk audio driver wrote (signed 16-bit stereo frames
// at the engine's rate), and WAV files to play. No SDL here, so engine runs can be measured too.
#pragma once

#include "app/core/Sanitizers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace sound_test {

inline constexpr int rate = 22050;  // frames per second of the engine's output

// A music change that waited for the old music's fade would hold one frame for about a second; a longest
// frame under this limit shows that none did. The limit stays well clear of the scheduling noise of a busy
// test machine (how long frames really take across a change is measured by bench/sound_bench); sanitizer
// builds, in which the engine runs several times slower, get more room, still far below the stall.
#if TW_ADDRESS_SANITIZER || TW_THREAD_SANITIZER
inline constexpr int longest_frame_limit_ms = 400;
#else
inline constexpr int longest_frame_limit_ms = 200;
#endif

// One channel (0 left, 1 right) of an output file.
inline std::vector<std::int16_t> read_channel(const std::filesystem::path& file, int which) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples;
    for (std::size_t at = static_cast<std::size_t>(which) * 2; at + 1 < bytes.size(); at += 4) {
        samples.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                                    (static_cast<std::uint8_t>(bytes[at + 1]) << 8)));
    }
    return samples;
}

// A stereo signed 16-bit WAV file at the output rate holding `frames` frames of one value.
inline std::string wav_bytes(std::size_t frames, std::int16_t value) {
    std::string out;
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i)); };
    auto u16 = [&](std::uint16_t v) { out += static_cast<char>(v & 0xFF); out += static_cast<char>(v >> 8); };
    const auto data_bytes = static_cast<std::uint32_t>(frames * 4);
    out += "RIFF"; u32(36 + data_bytes); out += "WAVE";
    out += "fmt "; u32(16); u16(1); u16(2); u32(rate); u32(rate * 4); u16(4); u16(16);
    out += "data"; u32(data_bytes);
    for (std::size_t i = 0; i < frames * 2; ++i) {
        u16(static_cast<std::uint16_t>(value));
    }
    return out;
}

// The first and one past the last frame that is not silent ({0, 0} when all are).
struct Region {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t length() const { return end - begin; }
};
inline Region sounding_region(const std::vector<std::int16_t>& samples) {
    auto sounding = [](std::int16_t s) { return s != 0; };
    auto first = std::find_if(samples.begin(), samples.end(), sounding);
    if (first == samples.end()) {
        return {};
    }
    auto last = std::find_if(samples.rbegin(), samples.rend(), sounding);
    return {static_cast<std::size_t>(first - samples.begin()), static_cast<std::size_t>(samples.rend() - last)};
}

inline int peak(const std::vector<std::int16_t>& samples) {
    int highest = 0;
    for (std::int16_t s : samples) {
        highest = std::max(highest, std::abs(static_cast<int>(s)));
    }
    return highest;
}

// The value most frames hold.
inline int most_common_value(const std::vector<std::int16_t>& samples) {
    std::map<int, std::size_t> counts;
    for (std::int16_t s : samples) {
        ++counts[s];
    }
    auto best = std::max_element(counts.begin(), counts.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    return best == counts.end() ? 0 : best->first;
}

// The number of frames within 1 of the value (the converter may round the last samples of a chunk
// differently from the rest).
inline std::size_t count_near(const std::vector<std::int16_t>& samples, int value) {
    return static_cast<std::size_t>(
        std::count_if(samples.begin(), samples.end(), [&](std::int16_t s) { return std::abs(s - value) <= 1; }));
}

}  // namespace sound_test
