// DataCodecTest.cpp: CRC-32 known answers and raw inflate through LodePNG, including its failures.
#include "services/DataCodec.h"
#include "unit/support/DeflateSamples.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using test_support::stored_block;

// Known answers, including the empty input, which gives 0.
TEST(Crc32, KnownAnswers) {
    EXPECT_EQ(tw::crc32(""), 0u);
    EXPECT_EQ(tw::crc32("a"), 0xE8B7BE43u);
    EXPECT_EQ(tw::crc32("123456789"), 0xCBF43926u);  // the standard check value
    EXPECT_EQ(tw::crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    // Built with an explicit length of 3, so the zero bytes stay in the string instead of ending
    // it at the first one.
    EXPECT_EQ(tw::crc32(std::string("\0\xFF\0", 3)), 0x6C652460u);
}

TEST(Inflate, DecodesStoredFixedAndMultiBlockStreams) {
    struct Case {
        const char* what;
        std::string deflated;
        std::string expected;
    };
    // The last case needs several stored blocks, because a stored block's 16-bit length holds at
    // most 65535 bytes and 200000 bytes exceed that.
    const Case cases[] = {
        {"stored block", stored_block("abc", true), "abc"},
        {"fixed Huffman codes with back references", std::string("\xcb\x48\xcd\xc9\xc9\x57\xc8\x40\x27\x01", 10),
         "hello hello hello hello"},
        {"two stored blocks", stored_block("ab", false) + stored_block("cd", true), "abcd"},
        {"long payload over several blocks", test_support::stored_stream(std::string(200000, 'q')),
         std::string(200000, 'q')},
    };
    for (const Case& c : cases) {
        const tw::InflateResult result = tw::inflate(c.deflated);
        // On failure the message carries the error's text as well as its number.
        EXPECT_EQ(result.error, 0u) << c.what << ": " << tw::inflate_error_text(result.error);
        EXPECT_EQ(result.bytes(), c.expected) << c.what;
    }
}

// A failure keeps what was already produced. For example, "xy" followed by a block that announces
// 60000 bytes but delivers only "abc" gives back "xyabc" with error 23.
TEST(Inflate, FailuresKeepTheBytesProducedSoFar) {
    struct Case {
        const char* what;
        std::string deflated;
        std::string produced;
        unsigned error;
        const char* text;
    };
    // Each case gives the error number, its text and the bytes inflate returned before failing. A
    // bad block after a complete one keeps that block's "abc", and a truncated block keeps the
    // bytes that are present.
    const Case cases[] = {
        {"block type 3", "\x07", "", 20, "invalid deflate block BTYPE encountered while decoding"},
        {"block type 3 after a stored block", stored_block("abc", false) + "\x07", "abc", 20,
         "invalid deflate block BTYPE encountered while decoding"},
        {"NLEN not the complement of LEN", std::string("\x01\x03\x00\xFC\xFE" "abc", 8), "", 21,
         "NLEN is not ones complement of LEN in a deflate block"},
        {"empty input", "", "", 52, "jumped past memory while inflating"},
        {"no final block", stored_block("abc", false), "abc", 52, "jumped past memory while inflating"},
        // LodePNG sizes its output for the whole announced block; only the bytes present come back.
        {"stored block cut short", stored_block("abc", true, 5), "abc", 23,
         "end of in buffer memory reached while inflating"},
        {"stored block cut short after another", stored_block("xy", false) + stored_block("abc", true, 60000),
         "xyabc", 23, "end of in buffer memory reached while inflating"},
        {"stored block with one byte of nine", stored_block("xy", false) + stored_block("a", true, 9), "xya", 23,
         "end of in buffer memory reached while inflating"},
    };
    // All three checks run for every case even when an earlier one fails, because they are EXPECT
    // checks, not ASSERT checks.
    for (const Case& c : cases) {
        const tw::InflateResult result = tw::inflate(c.deflated);
        EXPECT_EQ(result.error, c.error) << c.what;
        EXPECT_EQ(result.bytes(), c.produced) << c.what;
        EXPECT_STREQ(tw::inflate_error_text(result.error), c.text) << c.what;
    }
}

}  // namespace
