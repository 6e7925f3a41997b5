// InflateFuzzer.cpp: inflate on any bytes. Checks: every result, failed or not, has readable bytes
// and an error text; the input wrapped in a stored block inflates back to itself.
#include "services/DataCodec.h"
#include "unit/support/DeflateSamples.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const tw::InflateResult result = tw::inflate(input);
    static volatile unsigned sink = 0;
    for (const char c : result.bytes()) {  // every byte handed to scripts is read once
        sink = sink + static_cast<unsigned char>(c);
    }
    require(tw::inflate_error_text(result.error) != nullptr);

    // (LodePNG refuses an empty stored block at the very end of the input, so the empty input is left out.)
    if (size >= 1 && size <= 65535) {
        const tw::InflateResult stored = tw::inflate(test_support::stored_block(input, true));
        require(stored.error == 0 && stored.bytes() == input);
    }
    return 0;
}
