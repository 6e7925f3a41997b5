// BlockDigest.h: what MD5 and the SHA-2 digests have in common: collecting message bytes into
// blocks for the algorithm's compression function, the end-of-message padding (0x80, zeros, the
// message length in bits), writing the chaining words out as the digest, and refusing further use
// once the digest has been taken. The algorithms themselves are traits (see Digests.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tw {

// Rounds: the traits of one algorithm:
//   Word, word_count, initial_words, block_size, length_field_size, big_endian, digest_size, name
//   static void compress(std::array<Word, word_count>& words, const unsigned char* block)
template <class Rounds>
class BlockDigest {
public:
    using Words = std::array<typename Rounds::Word, Rounds::word_count>;

    void update(std::string_view data) {
        refuse_if_finished();
        total_bytes_ += data.size();
        while (!data.empty()) {
            const std::size_t take = std::min(data.size(), block_.size() - fill_);
            std::copy_n(data.data(), take, block_.begin() + static_cast<std::ptrdiff_t>(fill_));
            fill_ += take;
            data.remove_prefix(take);
            if (fill_ == block_.size()) {
                Rounds::compress(words_, block_.data());
                fill_ = 0;
            }
        }
    }

    // Pads the message, returns the raw digest and wipes the state: the object yields one digest.
    std::string final() {
        refuse_if_finished();
        pad();
        std::string digest(Rounds::digest_size, '\0');
        constexpr std::size_t word_bytes = sizeof(typename Rounds::Word);
        for (std::size_t i = 0; i < digest.size(); ++i) {
            const std::size_t shift = Rounds::big_endian ? 8 * (word_bytes - 1 - i % word_bytes) : 8 * (i % word_bytes);
            digest[i] = static_cast<char>(static_cast<unsigned char>(words_[i / word_bytes] >> shift));
        }
        words_.fill(0);
        block_.fill(0);
        fill_ = 0;
        total_bytes_ = 0;
        finished_ = true;
        return digest;
    }

private:
    void refuse_if_finished() const {
        if (finished_) {
            throw std::logic_error(std::string(Rounds::name) + " digest already finished: make a new object");
        }
    }

    void pad() {
        block_[fill_++] = 0x80;
        if (fill_ > block_.size() - Rounds::length_field_size) {
            std::fill(block_.begin() + static_cast<std::ptrdiff_t>(fill_), block_.end(), 0);
            Rounds::compress(words_, block_.data());
            fill_ = 0;
        }
        std::fill(block_.begin() + static_cast<std::ptrdiff_t>(fill_), block_.end(), 0);
        // The length in bits; a 128-bit field gets the bits shifted out of the low 64 in its next byte.
        const std::uint64_t low_bits = total_bytes_ << 3;
        const std::uint64_t high_bits = total_bytes_ >> 61;
        for (std::size_t i = 0; i < Rounds::length_field_size; ++i) {
            const std::uint64_t value = i < 8 ? low_bits >> (8 * i) : high_bits >> (8 * (i - 8));
            const std::size_t at = Rounds::big_endian ? block_.size() - 1 - i : block_.size() - Rounds::length_field_size + i;
            block_[at] = static_cast<unsigned char>(value);
        }
        Rounds::compress(words_, block_.data());
    }

    Words words_ = Rounds::initial_words;
    std::array<unsigned char, Rounds::block_size> block_{};
    std::size_t fill_ = 0;
    std::uint64_t total_bytes_ = 0;
    bool finished_ = false;
};

}  // namespace tw
