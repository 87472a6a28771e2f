#pragma once
// BlockPool: memory blocks kept for reuse, so that what is made and dropped again and again (a
// piece's glide: its coroutine frame and routine state) stops reaching the heap once the game
// is under way. Blocks are grouped by size in steps of 64 bytes up to 4 KiB; larger requests go
// straight to the heap. Each thread keeps its own lists; a block freed on another thread simply
// joins that thread's lists.
//
//   void* p = BlockPool::Allocate(200);   // a 256-byte block, reused when one is free
//   BlockPool::Free(p, 200);              // the same size as asked for

#include <cstddef>

namespace engine {

class BlockPool {
public:
    static void* Allocate(std::size_t size);
    static void Free(void* block, std::size_t size) noexcept;
};

// For std::allocate_shared and the containers: every allocation through BlockPool.
template <class T>
struct PoolAllocator {
    using value_type = T;
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(BlockPool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { BlockPool::Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace engine
