// DataCodec.cpp: CRC-32 and raw inflate through LodePNG.
#include "services/DataCodec.h"

#include <lodepng.h>

namespace tw {

namespace {

const unsigned char* bytes_of(std::string_view data) { return reinterpret_cast<const unsigned char*>(data.data()); }

}  // namespace

std::uint32_t crc32(std::string_view data) { return lodepng_crc32(bytes_of(data), data.size()); }

InflateResult inflate(std::string_view deflated) {
    unsigned char* out = nullptr;  // LodePNG starts from an empty buffer and grows it with realloc
    std::size_t out_size = 0;
    InflateResult result;
    result.error = lodepng_inflate(&out, &out_size, bytes_of(deflated), deflated.size(),
                                   &lodepng_default_decompress_settings);
    result.buffer.reset(out);
    result.size = out_size;
    return result;
}

const char* inflate_error_text(unsigned error) { return lodepng_error_text(error); }

}  // namespace tw
