// Md5.cpp: the MD5 compression function (RFC 1321): 64 steps over one 64-byte block.
#include "services/Digests.h"

#include <bit>

namespace tw {

namespace {

// floor(abs(sin(i + 1)) * 2^32)
constexpr std::array<std::uint32_t, 64> sine_table{
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Left-rotation amounts, four per round.
constexpr std::array<std::array<int, 4>, 4> shifts{{{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}}};

}  // namespace

// Folds one 64-byte block into the four chaining words; BlockDigest calls it for every full block
// and for the padded final block or blocks.
void Md5Rounds::compress(std::array<Word, word_count>& words, const unsigned char* block) {
    std::array<Word, 16> m{};
    for (std::size_t i = 0; i < m.size(); ++i) {
        const unsigned char* p = block + 4 * i;
        // Message words are read little-endian: bytes 01 02 03 04 give the word 0x04030201.
        m[i] = Word{p[0]} | Word{p[1]} << 8 | Word{p[2]} << 16 | Word{p[3]} << 24;
    }
    Word a = words[0], b = words[1], c = words[2], d = words[3];
    for (std::size_t i = 0; i < 64; ++i) {
        const std::size_t round = i / 16;
        Word f = 0;
        std::size_t g = 0;
        switch (round) {
        case 0: f = (b & c) | (~b & d); g = i; break;
        // Round 1 takes the message words in the order 1, 6, 11, and so on: step 16 gives (80 + 1)
        // % 16 = 1, and step 17 gives 86 % 16 = 6.
        case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
        }
        f += a + sine_table[i] + m[g];
        // The registers shift along: a takes d, d takes c, c takes b, and b takes the rotated sum.
        // Changing the order of these lines breaks the step.
        a = d;
        d = c;
        c = b;
        b += std::rotl(f, shifts[round][i % 4]);
    }
    // Adds the working registers back into the chaining words modulo 2^32, so each block builds on
    // the result of the previous ones.
    words[0] += a;
    words[1] += b;
    words[2] += c;
    words[3] += d;
}

}  // namespace tw
