// DataCodec.cpp: CRC-32 and raw inflate through LodePNG.
#include "services/DataCodec.h"

#include <lodepng.h>

#include <algorithm>
#include <string>

namespace tw {

namespace {

// LodePNG's error for a stored block whose data runs past the end of the input.
constexpr unsigned stored_block_cut_off = 23;
constexpr std::size_t max_stored_block = 65535;

const unsigned char* bytes_of(std::string_view data) { return reinterpret_cast<const unsigned char*>(data.data()); }

InflateResult run_lodepng(std::string_view deflated) {
    unsigned char* out = nullptr;  // LodePNG starts from an empty buffer and grows it
    std::size_t out_size = 0;
    InflateResult result;
    result.error = lodepng_inflate(&out, &out_size, bytes_of(deflated), deflated.size(),
                                   &lodepng_default_decompress_settings);
    result.buffer.reset(out);
    result.size = out_size;
    return result;
}

// LodePNG grows its output by a stored block's whole length before it finds that the input ends
// inside the block, and returns without copying anything into it: the tail of its output was never
// written. Decoding the input padded once with zero bytes and once with 0xFF bytes completes the
// block both times; the two outputs agree exactly on the bytes the input really held.
InflateResult without_unwritten_tail(std::string_view deflated, std::size_t reported_size) {
    std::string padded(deflated);
    padded.append(max_stored_block + 1, '\0');
    InflateResult zero_padded = run_lodepng(padded);
    padded.replace(deflated.size(), std::string::npos, max_stored_block + 1, '\xFF');
    const InflateResult one_padded = run_lodepng(padded);

    const std::string_view a = zero_padded.bytes();
    const std::string_view b = one_padded.bytes();
    const std::size_t limit = std::min({a.size(), b.size(), reported_size});
    const auto agreed = std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(limit), b.begin()).first;
    zero_padded.size = static_cast<std::size_t>(agreed - a.begin());
    zero_padded.error = stored_block_cut_off;
    return zero_padded;
}

}  // namespace

std::uint32_t crc32(std::string_view data) { return lodepng_crc32(bytes_of(data), data.size()); }

InflateResult inflate(std::string_view deflated) {
    InflateResult result = run_lodepng(deflated);
    if (result.error == stored_block_cut_off) {
        return without_unwritten_tail(deflated, result.size);
    }
    return result;
}

const char* inflate_error_text(unsigned error) { return lodepng_error_text(error); }

}  // namespace tw
