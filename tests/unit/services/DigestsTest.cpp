// DigestsTest.cpp: MD5 and SHA-2 against published test vectors and against the system's
// md5sum/sha*sum tools on random data around the block boundaries; split updates; use after final.
#include "services/Digests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each byte becomes two lowercase digits, high half first, so byte 0xA7 gives "a7". The cast to
// unsigned char keeps bytes above 0x7F from shifting as negative chars.
std::string to_hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        hex += digits[b >> 4];
        hex += digits[b & 0xF];
    }
    return hex;
}

// The digest of message fed in pieces of the given sizes (cycled), or in one update when none are given.
template <class Digest>
std::string digest_in_pieces(std::string_view message, const std::vector<std::size_t>& pieces) {
    Digest digest;
    // Piece sizes cycle through i % pieces.size(), and the last piece is cut to what is left. With
    // {0, 5, 0, 200, 17}, a 700-byte message goes in as 0, 5, 0, 200, 17, 0, 5 and so on, so empty
    // updates are mixed in. The sizes must include one above zero, or message never shrinks.
    for (std::size_t i = 0; !message.empty(); ++i) {
        const std::size_t take = pieces.empty() ? message.size() : std::min(pieces[i % pieces.size()], message.size());
        digest.update(message.substr(0, take));
        message.remove_prefix(take);
    }
    return digest.final();
}

// One row per algorithm: its name as the vectors give it, the command-line tool that prints the
// same digest in hex, the raw digest length in bytes, and the function that computes it.
struct Algorithm {
    const char* name;
    const char* tool;
    std::size_t size;
    std::string (*digest)(std::string_view, const std::vector<std::size_t>&);
};

const Algorithm algorithms[] = {
    {"MD5", "md5sum", 16, &digest_in_pieces<MD5>},
    {"SHA224", "sha224sum", 28, &digest_in_pieces<SHA224>},
    {"SHA256", "sha256sum", 32, &digest_in_pieces<SHA256>},
    {"SHA384", "sha384sum", 48, &digest_in_pieces<SHA384>},
    {"SHA512", "sha512sum", 64, &digest_in_pieces<SHA512>},
};

// Linear search by name. An unknown name throws, and the test framework reports that as a failure
// of the running test.
const Algorithm& algorithm(std::string_view name) {
    for (const Algorithm& a : algorithms) {
        if (a.name == name) {
            return a;
        }
    }
    throw std::invalid_argument("no such algorithm");
}

// Uniform bytes from 0 to 255. With a fixed seed the same data comes back on every run, so a
// failing size can be reproduced.
std::string random_bytes(std::mt19937& rng, std::size_t size) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(byte(rng));
    }
    return bytes;
}

// The tool's hexadecimal digest of the file.
std::string run_tool(const char* tool, const std::filesystem::path& file) {
    // popen runs the command through the shell, so the path is put between single quotes.
    const std::string command = std::string(tool) + " '" + file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return "cannot run " + command;
    }
    // 128 hex digits is the length of a 64-byte SHA512 digest, plus one byte for the terminator.
    // %128s stops at the first whitespace, so only the digest that comes before the file name in
    // the tool's output is read.
    char hex[129] = {};
    const int scanned = std::fscanf(pipe, "%128s", hex);
    pclose(pipe);
    // Putting a readable message in place of the digest makes the comparison fail and shows what
    // went wrong.
    return scanned == 1 ? std::string(hex) : "no output from " + command;
}

TEST(Digests, PublishedTestVectors) {
    const std::string million_a(1000000, 'a');
    struct Vector {
        const char* algorithm;
        std::string message;
        const char* hex;
    };
    const Vector vectors[] = {
        // RFC 1321, appendix A.5
        {"MD5", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"MD5", "a", "0cc175b9c0f1b6a831c399e269772661"},
        {"MD5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"MD5", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"MD5", "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"MD5", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"MD5", "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"MD5", million_a, "7707d6ae4e027c70eea2a935c2296f21"},
        // FIPS 180 examples: one block, two blocks, many blocks, and the empty message
        {"SHA224", "", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
        {"SHA224", "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {"SHA224", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"},
        {"SHA224", million_a, "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67"},
        {"SHA256", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"SHA256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"SHA256", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"SHA256", million_a, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {"SHA384", "",
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        {"SHA384", "abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {"SHA384",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
        {"SHA384", million_a,
         "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
        {"SHA512", "",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
         "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {"SHA512", "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
         "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {"SHA512",
         "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
         "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
        {"SHA512", million_a,
         "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973eb"
         "de0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    };
    // Each vector is hashed in one update, and the raw length is checked before the hex text.
    for (const Vector& v : vectors) {
        const Algorithm& a = algorithm(v.algorithm);
        const std::string digest = a.digest(v.message, {});
        EXPECT_EQ(digest.size(), a.size) << v.algorithm;
        EXPECT_EQ(to_hex(digest), v.hex) << v.algorithm << " of " << v.message.size() << " bytes";
    }
}

TEST(Digests, AgreeWithTheSystemToolsAroundBlockBoundaries) {
    // The sizes straddle the padding limits. With 64-byte blocks, a 55-byte message plus the 0x80
    // marker and the 8-byte length fills one block exactly, while 56 bytes need a second block.
    // With 128-byte blocks and a 16-byte length, the same happens at 111 and 112.
    const std::size_t sizes[] = {0, 1, 3, 55, 56, 57, 63, 64, 65, 111, 112, 113, 119, 120, 127, 128, 129, 255, 256, 1000, 4103};
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tw_digest_" + std::to_string(getpid()) + ".bin");
    std::mt19937 rng(20240611);
    for (const std::size_t size : sizes) {
        const std::string data = random_bytes(rng, size);
        // The temporary stream is closed, and its bytes written, at the end of this statement,
        // before any tool reads the file. Each size replaces the previous contents of the file.
        std::ofstream(file, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
        for (const Algorithm& a : algorithms) {
            EXPECT_EQ(to_hex(a.digest(data, {})), run_tool(a.tool, file)) << a.name << " of " << size << " random bytes";
        }
    }
    std::filesystem::remove(file);
}

TEST(Digests, SplitUpdatesEqualOneUpdate) {
    std::mt19937 rng(7);
    const std::string data = random_bytes(rng, 700);
    // Piece sizes one below, at and one above the block sizes of 64 and 128 bytes, plus a cycle
    // that includes empty pieces and a split just before the last byte.
    const std::vector<std::vector<std::size_t>> splits = {
        {1}, {3}, {55}, {63}, {64}, {65}, {127}, {128}, {129}, {0, 5, 0, 200, 17}, {699, 1},
    };
    for (const Algorithm& a : algorithms) {
        const std::string whole = a.digest(data, {});
        for (const auto& pieces : splits) {
            EXPECT_EQ(a.digest(data, pieces), whole) << a.name << " in pieces starting with " << pieces.front();
        }
        // The three bytes of "abc" are split as one byte and then two.
        EXPECT_EQ(a.digest("abc", {1, 2}), a.digest("abc", {})) << a.name << ": a, then bc";
    }
}

template <class Digest>
void expect_refused_after_final(const char* message) {
    Digest digest;
    digest.update("abc");
    digest.final();
    // The first attempt calls update and the second calls final. The second runs after the first
    // was refused, so it also shows that the object stays finished.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0) {
                digest.update("more");
            } else {
                digest.final();
            }
            // Reached only when the call returned normally instead of throwing.
            ADD_FAILURE() << message << ": no exception on attempt " << attempt;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST(Digests, AFinishedDigestRefusesFurtherUse) {
    expect_refused_after_final<MD5>("MD5 digest already finished: make a new object");
    expect_refused_after_final<SHA224>("SHA224 digest already finished: make a new object");
    expect_refused_after_final<SHA256>("SHA256 digest already finished: make a new object");
    expect_refused_after_final<SHA384>("SHA384 digest already finished: make a new object");
    expect_refused_after_final<SHA512>("SHA512 digest already finished: make a new object");
}

}  // namespace
