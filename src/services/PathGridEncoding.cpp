// PathGridEncoding.cpp: a path grid as bytes, so that it can cross a queue to another Lua state, and
// back, refusing anything damaged.
//
// Encoded grid: "TWPG", format 1, lines and columns (two bytes each, low byte first), then runs that
// cover the cells in reading order, each a cell count (base-128 digits, low first, 1 to 5 digits)
// and a cost (IEEE 754 double, low byte first).
#include "services/PathGrid.h"

#include <bit>
#include <cmath>

namespace tw {

namespace {

constexpr char magic[4] = {'T', 'W', 'P', 'G'};
constexpr unsigned char format = 1;
// Four magic bytes, one format byte and two two-byte sides: 4 + 1 + 2 + 2 = 9.
constexpr std::size_t header_size = 9;

void put_u16(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
}

// Seven bits per byte, low digits first, with the high bit set on every byte but the last; 300,
// for example, gives 0xAC then 0x02. The cost follows as its eight bytes, low byte first.
void put_run(std::string& out, std::uint32_t count, double cost) {
    while (count >= 0x80) {
        out.push_back(static_cast<char>((count & 0x7f) | 0x80));
        count >>= 7;
    }
    out.push_back(static_cast<char>(count));
    const auto bits = std::bit_cast<std::uint64_t>(cost);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xff));
}

// Reads the encoded text front to back; every read checks what is left.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    bool done() const { return at_ == text_.size(); }
    bool byte(unsigned& value) {
        if (at_ >= text_.size()) return false;
        value = static_cast<unsigned char>(text_[at_++]);
        return true;
    }
    bool u16(int& value) {
        unsigned low = 0, high = 0;
        if (!byte(low) || !byte(high)) return false;
        value = static_cast<int>(low | (high << 8));
        return true;
    }
    // Five digits could hold 35 bits, so a fifth, last digit may only carry the top 4 of 32 bits
    // (b < 0x10). A fifth digit that still has its high bit set, or text that ends mid-count, is
    // refused.
    bool count(std::uint32_t& value) {
        value = 0;
        for (int digit = 0; digit < 5; ++digit) {
            unsigned b = 0;
            if (!byte(b)) return false;
            value |= static_cast<std::uint32_t>(b & 0x7f) << (7 * digit);
            if ((b & 0x80) == 0) return digit < 4 || b < 0x10;  // at most 32 bits
        }
        return false;
    }
    bool cost(double& value) {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            unsigned b = 0;
            if (!byte(b)) return false;
            bits |= static_cast<std::uint64_t>(b) << (8 * i);
        }
        value = std::bit_cast<double>(bits);
        return true;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::string PathGrid::encode() const {
    std::string out(magic, sizeof magic);
    out.push_back(static_cast<char>(format));
    put_u16(out, lines_);
    put_u16(out, columns_);
    std::uint32_t run = 0;
    double run_cost = 0.0;
    for (int line = 0; line < lines_; ++line) {
        for (int column = 0; column < columns_; ++column) {
            const double c = cost(line, column);
            // Runs are compared by bit pattern, so 0.0 and -0.0 start separate runs where == would
            // merge them. Runs cross line ends, and an empty grid writes the header alone.
            if (run > 0 && std::bit_cast<std::uint64_t>(c) != std::bit_cast<std::uint64_t>(run_cost)) {
                put_run(out, run, run_cost);
                run = 0;
            }
            run_cost = c;
            ++run;
        }
    }
    if (run > 0) put_run(out, run, run_cost);
    return out;
}

std::optional<PathGrid> PathGrid::decode(std::string_view text, const char*& damage) {
    Reader in(text);
    unsigned b[5] = {};
    int lines = 0, columns = 0;
    // With at least 9 bytes present, the header reads below cannot run out, so their results are
    // not checked.
    if (text.size() < header_size || text.substr(0, sizeof magic) != std::string_view(magic, sizeof magic)) {
        damage = "not an encoded PathGrid";
        return std::nullopt;
    }
    // The magic is read again so that b[4] lands on the format byte.
    for (unsigned& x : b) in.byte(x);
    if (b[4] != format) {
        damage = "unknown format";
        return std::nullopt;
    }
    in.u16(lines);
    in.u16(columns);
    // Two bytes cannot give a negative side, so only the upper bound needs checking.
    if (lines > max_side || columns > max_side) {
        damage = "more than 1000 lines or columns";
        return std::nullopt;
    }
    // Costs are written straight into costs_ rather than through set_cost, and describe_all then
    // rebuilds every cell's two bytes and the cost classes once. lowest_open_cost_ stays empty, so
    // the first search computes it.
    PathGrid grid(lines, columns, 0.0);
    // At most 1000 × 1000 cells, which fits 32 bits.
    const std::uint32_t cells = static_cast<std::uint32_t>(lines) * static_cast<std::uint32_t>(columns);
    std::uint32_t filled = 0;
    while (filled < cells) {
        std::uint32_t count = 0;
        double cost = 0.0;
        if (!in.count(count) || !in.cost(cost)) {
            damage = "it ends inside a run or before the last cell";
            return std::nullopt;
        }
        // filled never exceeds cells, so cells - filled cannot wrap.
        if (count == 0 || count > cells - filled) {
            damage = "a run of no cells or past the last cell";
            return std::nullopt;
        }
        if (!std::isfinite(cost)) {
            damage = "a cost that is not finite";
            return std::nullopt;
        }
        for (std::uint32_t i = 0; i < count; ++i, ++filled) {
            grid.costs_[grid.padded(static_cast<int>(filled / static_cast<std::uint32_t>(columns)),
                                    static_cast<int>(filled % static_cast<std::uint32_t>(columns)))] = cost;
        }
    }
    if (!in.done()) {
        damage = "bytes after the last cell";
        return std::nullopt;
    }
    grid.describe_all();
    return grid;
}

}  // namespace tw
