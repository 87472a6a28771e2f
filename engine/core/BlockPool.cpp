#include "engine/core/BlockPool.h"

#include <array>
#include <new>

namespace engine {

namespace {

constexpr std::size_t STEP = 64;
constexpr std::size_t CLASSES = 64;  // up to 4 KiB

struct FreeBlock {
    FreeBlock* next;
};

// The free blocks of one thread, by size class; handed back to the heap when the thread ends.
struct FreeLists {
    std::array<FreeBlock*, CLASSES> heads{};
    ~FreeLists() {
        for (std::size_t i = 0; i < CLASSES; ++i) {
            while (FreeBlock* b = heads[i]) {
                heads[i] = b->next;
                ::operator delete(b, (i + 1) * STEP);
            }
        }
    }
};

FreeLists& Lists() {
    thread_local FreeLists lists;
    return lists;
}

// The class of a size: 1 to 64 bytes is class 0, and so on; CLASSES for what the heap serves.
std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / STEP; }

}  // namespace

// Under AddressSanitizer every block comes from the heap and goes back to it, so that a block
// used after it was freed is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool POOLED = false;
#else
constexpr bool POOLED = true;
#endif

void* BlockPool::Allocate(std::size_t size) {
    if (!POOLED) return ::operator new(size);
    const std::size_t c = ClassOf(size);
    if (c >= CLASSES) return ::operator new(size);
    FreeLists& lists = Lists();
    if (FreeBlock* b = lists.heads[c]) {
        lists.heads[c] = b->next;
        return b;
    }
    return ::operator new((c + 1) * STEP);
}

void BlockPool::Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (!POOLED) {
        ::operator delete(block, size);
        return;
    }
    const std::size_t c = ClassOf(size);
    if (c >= CLASSES) {
        ::operator delete(block, size);
        return;
    }
    FreeLists& lists = Lists();
    auto* b = static_cast<FreeBlock*>(block);
    b->next = lists.heads[c];
    lists.heads[c] = b;
}

}  // namespace engine
