// Digests.h: the message digests scripts compute incrementally: MD5 (RFC 1321) and SHA-224,
// SHA-256, SHA-384, SHA-512 (FIPS 180-4). update() appends bytes (any number of calls, any
// lengths); final() returns the raw digest of everything appended. Each object yields one digest:
// after final() both methods throw std::logic_error.
#pragma once

#include "services/BlockDigest.h"

namespace tw {

struct Md5Rounds {
    using Word = std::uint32_t;
    static constexpr std::size_t word_count = 4;
    static constexpr std::array<Word, word_count> initial_words{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    static constexpr std::size_t block_size = 64;
    static constexpr std::size_t length_field_size = 8;
    static constexpr bool big_endian = false;
    static constexpr std::size_t digest_size = 16;
    static constexpr const char* name = "MD5";
    static void compress(std::array<Word, word_count>& words, const unsigned char* block);
};

// SHA-224 and SHA-256 share these rounds; only the initial words and the digest size differ.
struct Sha256Rounds {
    using Word = std::uint32_t;
    static constexpr std::size_t word_count = 8;
    static constexpr std::array<Word, word_count> initial_words{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                                 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    static constexpr std::size_t block_size = 64;
    static constexpr std::size_t length_field_size = 8;
    static constexpr bool big_endian = true;
    static constexpr std::size_t digest_size = 32;
    static constexpr const char* name = "SHA256";
    static void compress(std::array<Word, word_count>& words, const unsigned char* block);
};

struct Sha224Rounds : Sha256Rounds {
    static constexpr std::array<Word, word_count> initial_words{0xc1059ed8, 0x367cd507, 0x3070dd17, 0xf70e5939,
                                                                 0xffc00b31, 0x68581511, 0x64f98fa7, 0xbefa4fa4};
    static constexpr std::size_t digest_size = 28;
    static constexpr const char* name = "SHA224";
};

// SHA-384 and SHA-512 share these rounds; only the initial words and the digest size differ.
struct Sha512Rounds {
    using Word = std::uint64_t;
    static constexpr std::size_t word_count = 8;
    static constexpr std::array<Word, word_count> initial_words{
        0x6a09e667f3bcc908, 0xbb67ae8584caa73b, 0x3c6ef372fe94f82b, 0xa54ff53a5f1d36f1,
        0x510e527fade682d1, 0x9b05688c2b3e6c1f, 0x1f83d9abfb41bd6b, 0x5be0cd19137e2179};
    static constexpr std::size_t block_size = 128;
    static constexpr std::size_t length_field_size = 16;
    static constexpr bool big_endian = true;
    static constexpr std::size_t digest_size = 64;
    static constexpr const char* name = "SHA512";
    static void compress(std::array<Word, word_count>& words, const unsigned char* block);
};

struct Sha384Rounds : Sha512Rounds {
    static constexpr std::array<Word, word_count> initial_words{
        0xcbbb9d5dc1059ed8, 0x629a292a367cd507, 0x9159015a3070dd17, 0x152fecd8f70e5939,
        0x67332667ffc00b31, 0x8eb44a8768581511, 0xdb0c2e0d64f98fa7, 0x47b5481dbefa4fa4};
    static constexpr std::size_t digest_size = 48;
    static constexpr const char* name = "SHA384";
};

}  // namespace tw

// The script-visible classes: each object yields one digest.
using MD5 = tw::BlockDigest<tw::Md5Rounds>;
using SHA224 = tw::BlockDigest<tw::Sha224Rounds>;
using SHA256 = tw::BlockDigest<tw::Sha256Rounds>;
using SHA384 = tw::BlockDigest<tw::Sha384Rounds>;
using SHA512 = tw::BlockDigest<tw::Sha512Rounds>;
