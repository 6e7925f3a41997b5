// DeflateSamples.h: raw DEFLATE streams built by hand for the inflate tests.
#pragma once

#include <string>
#include <string_view>

namespace test_support {

// One stored (uncompressed) block: header byte, LEN and its one's complement, then the bytes.
// declared_length lets a test announce more bytes than follow.
inline std::string stored_block(std::string_view bytes, bool final, std::size_t declared_length) {
    std::string block;
    block += static_cast<char>(final ? 0x01 : 0x00);
    const auto len = static_cast<unsigned>(declared_length);
    const unsigned nlen = ~len & 0xFFFF;
    block += static_cast<char>(len & 0xFF);
    block += static_cast<char>(len >> 8);
    block += static_cast<char>(nlen & 0xFF);
    block += static_cast<char>(nlen >> 8);
    block += bytes;
    return block;
}

inline std::string stored_block(std::string_view bytes, bool final) { return stored_block(bytes, final, bytes.size()); }

// Any payload as a stream of stored blocks (at most 65535 bytes each), the last one final.
inline std::string stored_stream(std::string_view payload) {
    std::string stream;
    do {
        const std::string_view part = payload.substr(0, 65535);
        payload.remove_prefix(part.size());
        stream += stored_block(part, payload.empty());
    } while (!payload.empty());
    return stream;
}

}  // namespace test_support
