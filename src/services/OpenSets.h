// OpenSets.h: the open sets of the path searches: priority queues for searches whose keys never fall
// below the last key taken out (Dijkstra's costs, A*'s estimates with a consistent heuristic).
//
// RadixQueue, a radix heap: pushing costs a few instructions, and an entry moves down a bucket at
// most once per bit of its key, whatever the queue holds.
// Keys are numbers of 0 or more, whose IEEE 754 bit patterns order as the numbers do. Bucket 0 holds
// the keys equal to the last one taken out, bucket b those whose highest bit differing from it is bit
// b - 1. Taking out empties bucket 0 last in, first out (among equal A* estimates the search thus
// goes on from the cell it reached last), and refills it from the lowest bucket in use when it runs
// dry. A key a rounding error below the last one taken out is held at it.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace tw {

class RadixQueue {
public:
    // What an entry carries besides its key: a cell, and a word the search chooses.
    struct Item {
        std::uint32_t cell;
        std::uint32_t extra;
    };

    bool empty() const { return size_ == 0; }
    void clear() {
        for (std::vector<Entry>& bucket : buckets_) bucket.clear();
        size_ = 0;
        last_ = 0;
    }
    void push(double key, Item item) {
        const std::uint64_t bits = std::max(std::bit_cast<std::uint64_t>(key), last_);
        buckets_[bucket_of(bits)].push_back({bits, item});
        ++size_;
    }
    // The least key; the queue is not empty.
    double least() {
        if (buckets_[0].empty()) refill();
        return std::bit_cast<double>(last_);
    }
    // An item with the least key, and that key; the queue is not empty.
    Item pop(double& key) {
        if (buckets_[0].empty()) refill();
        const Entry top = buckets_[0].back();
        buckets_[0].pop_back();
        --size_;
        key = std::bit_cast<double>(top.key);
        return top.item;
    }

private:
    struct Entry {
        std::uint64_t key;
        Item item;
    };

    int bucket_of(std::uint64_t key) const { return key == last_ ? 0 : 64 - std::countl_zero(key ^ last_); }

    void refill() {
        int b = 1;
        while (buckets_[b].empty()) ++b;
        std::vector<Entry>& source = buckets_[b];
        last_ = std::min_element(source.begin(), source.end(), [](const Entry& x, const Entry& y) {
                    return x.key < y.key;
                })->key;
        for (const Entry& e : source) buckets_[bucket_of(e.key)].push_back(e);  // each into a lower bucket
        source.clear();
    }

    std::array<std::vector<Entry>, 65> buckets_;
    std::size_t size_ = 0;
    std::uint64_t last_ = 0;
};

// StepQueues, for searches where every key pushed is the key just taken out plus the cost of a step,
// and steps have few different costs (distance maps: a cell's cost, or that times the diagonal
// factor, and grids have few different cell costs). One first-in, first-out queue per step cost holds
// its keys in order, since the keys taken out never fall, so the least key is at one of the fronts:
// no sorting at all. Step costs beyond the first few share a radix heap.
class StepQueues {
public:
    using Item = RadixQueue::Item;
    static constexpr int most = 16;
    static constexpr int shared = -1;  // the queue of the step costs beyond the first `most`

    bool empty() const { return size_ == 0; }
    void clear() {
        for (Queue& q : queues_) {
            q.items.clear();
            q.keys.clear();
            q.head = 0;
        }
        used_ = 0;
        size_ = 0;
        shared_.clear();
    }
    // The queue for keys that are a key taken out plus `step`.
    int queue_for(double step) {
        for (int q = 0; q < used_; ++q) {
            if (queues_[q].step == step) return q;
        }
        if (used_ == most) return shared;
        queues_[used_].step = step;
        return used_++;
    }
    void push(int queue, double key, Item item) {
        ++size_;
        if (queue == shared) {
            shared_.push(key, item);
        } else {
            queues_[queue].keys.push_back(key);
            queues_[queue].items.push_back(item);
        }
    }
    // An item with the least key, and that key; the queues are not all empty.
    Item pop(double& key) {
        --size_;
        Queue* best = nullptr;
        key = std::numeric_limits<double>::infinity();
        for (int q = 0; q < used_; ++q) {
            Queue& queue = queues_[q];
            if (queue.head < queue.keys.size() && (best == nullptr || queue.keys[queue.head] < key)) {
                best = &queue;
                key = queue.keys[queue.head];
            }
        }
        if (best == nullptr || (!shared_.empty() && shared_.least() < key)) return shared_.pop(key);
        const Item top = best->items[best->head++];
        if (best->head >= 4096 && best->head * 2 >= best->keys.size()) best->drop_taken();  // stays small
        return top;
    }

private:
    struct Queue {
        double step = 0.0;
        std::vector<double> keys;
        std::vector<Item> items;
        std::size_t head = 0;  // the first entry not taken out

        void drop_taken() {
            keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(head));
            items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(head));
            head = 0;
        }
    };
    std::array<Queue, most> queues_;
    int used_ = 0;
    std::size_t size_ = 0;
    RadixQueue shared_;
};

}  // namespace tw
