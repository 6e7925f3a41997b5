// CopyNodePool.h: memory for the nodes of copied Lua values.
//
// A queue's nodes are made on the sending thread and released on the reading one, the pattern a
// general-purpose allocator handles worst. The pool keeps released blocks in a per-thread list and
// passes them between threads in batches through one shared list, so a steady stream of messages
// allocates nothing. The shared list keeps a bounded number of blocks; the rest go back to the heap.
#pragma once

#include <cstddef>

namespace tw::copy_node_pool {

inline constexpr std::size_t block_size = 112;          // bytes; a copy node fits (checked where it is defined)
inline constexpr std::size_t batch_size = 64;           // blocks moved between threads at once
inline constexpr std::size_t max_shared_batches = 256;  // blocks kept for other threads: 16384

// A block of block_size bytes, aligned as operator new aligns. Throws std::bad_alloc.
void* allocate();
void release(void* block) noexcept;

}  // namespace tw::copy_node_pool
