// DataCodec.h: checksums and decompression for script data: the CRC-32 of zlib and PNG, and raw
// DEFLATE decompression (no zlib or gzip wrapper), both done by LodePNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace tw {

// The CRC-32 of ISO 3309 / ITU-T V.42 as zlib and PNG use it; the empty string gives 0.
std::uint32_t crc32(std::string_view data);

struct InflateResult {
    struct Release {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char, Release> buffer;  // LodePNG's output buffer (may be null when empty)
    std::size_t size = 0;
    unsigned error = 0;  // LodePNG's error number; 0 on success

    // On failure, the bytes produced before the error.
    std::string_view bytes() const { return {reinterpret_cast<const char*>(buffer.get()), size}; }
};

// Decompresses a raw DEFLATE stream (RFC 1951) with LodePNG's default settings.
InflateResult inflate(std::string_view deflated);

// LodePNG's description of one of its error numbers.
const char* inflate_error_text(unsigned error);

}  // namespace tw
