// CopyNodePool.cpp: per-thread lists of free node blocks, and the shared list of batches between them.
#include "concurrency/CopyNodePool.h"

#include "app/core/Sanitizers.h"

#include <mutex>
#include <new>
#include <type_traits>

namespace tw::copy_node_pool {
namespace {

constexpr bool pooling = !TW_ADDRESS_SANITIZER;  // else every node through the heap, for the sanitizer to see

struct FreeBlock {
    FreeBlock* next;        // within a thread's list or a batch
    FreeBlock* next_batch;  // in the shared list: the following batch
};
static_assert(sizeof(FreeBlock) <= block_size);

void free_chain(FreeBlock* chain) noexcept {
    while (chain != nullptr) {
        FreeBlock* next = chain->next;
        ::operator delete(chain, block_size);
        chain = next;
    }
}

// Batches of exactly batch_size blocks. Only plain members: threads that end after static
// destruction began may still hand their blocks over.
class SharedBatches {
public:
    FreeBlock* take() noexcept {
        std::lock_guard lock(mutex_);
        FreeBlock* batch = first_;
        if (batch != nullptr) {
            first_ = batch->next_batch;
            --count_;
        }
        return batch;
    }

    void give(FreeBlock* batch) noexcept {
        {
            std::lock_guard lock(mutex_);
            if (count_ < max_shared_batches) {
                batch->next_batch = first_;
                first_ = batch;
                ++count_;
                return;
            }
        }
        free_chain(batch);
    }

private:
    std::mutex mutex_;
    FreeBlock* first_ = nullptr;
    std::size_t count_ = 0;
};

static_assert(std::is_trivially_destructible_v<SharedBatches>);

SharedBatches& shared_batches() {
    static SharedBatches batches;
    return batches;
}

class ThreadBlocks {
public:
    ThreadBlocks() = default;
    ThreadBlocks(const ThreadBlocks&) = delete;
    ThreadBlocks& operator=(const ThreadBlocks&) = delete;
    ~ThreadBlocks() {
        while (count_ >= batch_size) {
            shared_batches().give(split_batch());
        }
        free_chain(first_);
    }

    void* pop() {
        if (first_ == nullptr) {
            first_ = shared_batches().take();
            if (first_ == nullptr) {
                return ::operator new(block_size);
            }
            count_ = batch_size;
        }
        FreeBlock* block = first_;
        first_ = block->next;
        --count_;
        return block;
    }

    void push(void* memory) noexcept {
        auto* block = static_cast<FreeBlock*>(memory);
        block->next = first_;
        first_ = block;
        if (++count_ == 2 * batch_size) {  // keep one batch here, offer the other to reading threads
            shared_batches().give(split_batch());
        }
    }

private:
    // Detaches the first batch_size blocks of this thread's list as one batch.
    FreeBlock* split_batch() noexcept {
        FreeBlock* batch = first_;
        FreeBlock* last = batch;
        for (std::size_t i = 1; i < batch_size; ++i) {
            last = last->next;
        }
        first_ = last->next;
        last->next = nullptr;
        count_ -= batch_size;
        return batch;
    }

    FreeBlock* first_ = nullptr;
    std::size_t count_ = 0;
};

thread_local ThreadBlocks t_blocks;

}  // namespace

void* allocate() {
    if constexpr (pooling) {
        return t_blocks.pop();
    }
    return ::operator new(block_size);
}

void release(void* block) noexcept {
    if constexpr (pooling) {
        t_blocks.push(block);
        return;
    }
    ::operator delete(block, block_size);
}

}  // namespace tw::copy_node_pool
