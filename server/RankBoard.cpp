/*
 * Keeps a sorted sequence in blocks, with a Fenwick tree over the block sizes, so that a place is
 * found without walking the blocks. Add and Before update and sum the tree for a block. Split and
 * Merge shift the blocks' indexes, so they end by rebuilding the tree.
 */
#include "server/RankBoard.h"

#include <stdexcept>

namespace server {

void RankBoard::Assign(const std::vector<Slot>& sorted) {
    m_blocks.clear();
    for (std::size_t from = 0; from < sorted.size(); from += BLOCK) {
        const std::size_t to = std::min(sorted.size(), from + BLOCK);
        m_blocks.emplace_back(sorted.begin() + static_cast<std::ptrdiff_t>(from),
                              sorted.begin() + static_cast<std::ptrdiff_t>(to));
    }
    m_size = sorted.size();
    Rebuild();
}

RankBoard::Slot RankBoard::At(std::size_t place) const {
    if (place >= m_size) throw std::out_of_range("rank board: no entry at that place");
    // Down the Fenwick tree to the block that holds the place.
    std::size_t b = 0;
    // The largest power of two within the number of blocks. With blocks of 3, 2 and 4 entries,
    // place 6 takes step 2 (5 entries passed, 1 left), refuses step 1 (4 is more than 1) and ends
    // at block 2, entry 1.
    std::size_t step = 1;
    while (step * 2 <= m_blocks.size()) step *= 2;
    std::size_t left = place;
    for (; step > 0; step /= 2) {
        if (b + step <= m_blocks.size() && static_cast<std::size_t>(m_tree[b + step]) <= left) {
            b += step;
            left -= static_cast<std::size_t>(m_tree[b]);
        }
    }
    return m_blocks[b][left];
}

// Leaves the first BLOCK entries in place and moves the rest to a new block right after, so the
// order holds. The block must have at least BLOCK entries.
void RankBoard::Split(std::size_t b) {
    std::vector<Slot>& full = m_blocks[b];
    std::vector<Slot> upper(full.begin() + static_cast<std::ptrdiff_t>(BLOCK), full.end());
    full.resize(BLOCK);
    // May reallocate m_blocks, so `full` must not be used from here on.
    m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(upper));
    Rebuild();
}

void RankBoard::Merge(std::size_t b) {
    // Joins with the block before, or for block 0 with the one after; there must be at least two
    // blocks.
    const std::size_t into = b > 0 ? b - 1 : b + 1;
    const std::size_t first = std::min(b, into);
    std::vector<Slot>& lower = m_blocks[first];
    std::vector<Slot>& upper = m_blocks[first + 1];
    lower.insert(lower.end(), upper.begin(), upper.end());
    m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(first + 1));
    if (lower.size() > 2 * BLOCK) {
        Split(first);
    } else {
        Rebuild();
    }
}

void RankBoard::Rebuild() {
    m_tree.assign(m_blocks.size() + 1, 0);
    for (std::size_t i = 1; i <= m_blocks.size(); ++i) {
        m_tree[i] += static_cast<std::int64_t>(m_blocks[i - 1].size());
        // `i & (~i + 1)` is the lowest set bit of i: 6 gives 2, so its parent is 8. Children have
        // smaller indexes, so a node's sum is complete when it is passed up.
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= m_blocks.size()) m_tree[parent] += m_tree[i];
    }
}

void RankBoard::Add(std::size_t b, int delta) {
    for (std::size_t i = b + 1; i < m_tree.size(); i += i & (~i + 1)) m_tree[i] += delta;
}

// Entries in the blocks ahead of `b`, not counting `b` itself: for 3 it adds nodes 3 and 2, and
// for 0 it gives 0.
std::size_t RankBoard::Before(std::size_t b) const {
    std::int64_t sum = 0;
    for (std::size_t i = b; i > 0; i -= i & (~i + 1)) sum += m_tree[i];
    return static_cast<std::size_t>(sum);
}

std::size_t RankBoard::Bytes() const {
    std::size_t bytes = m_blocks.capacity() * sizeof(std::vector<Slot>) + m_tree.capacity() * sizeof(std::int64_t);
    for (const std::vector<Slot>& block : m_blocks) bytes += block.capacity() * sizeof(Slot);
    return bytes;
}

}  // namespace server
