#pragma once
// One board of the rank index: its entries (small numbers standing for players) in order, kept
// as sorted blocks of a few hundred with a Fenwick tree over the blocks' sizes, so that a place,
// the entry at a place, an insert and a removal each cost a search over the blocks and a short
// move inside one. Four bytes an entry; the order itself is the caller's `less`, which must be
// the order the entries were inserted by.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace server {

class RankBoard {
public:
    using Slot = std::uint32_t;

    // Replaces the entries with `sorted`, already in order.
    void Assign(const std::vector<Slot>& sorted);
    std::size_t Size() const { return m_size; }
    // The entry at a 0-based place.
    Slot At(std::size_t place) const;

    template <class Less>
    void Insert(Slot slot, const Less& less) {
        if (m_blocks.empty()) {
            m_blocks.emplace_back();
            Rebuild();
        }
        const std::size_t b = BlockFor(slot, less);
        std::vector<Slot>& block = m_blocks[b];
        block.insert(std::lower_bound(block.begin(), block.end(), slot, less), slot);
        ++m_size;
        if (block.size() > 2 * BLOCK) {
            Split(b);
        } else {
            Add(b, 1);
        }
    }

    // The entry's 0-based place, found by its key as `less` reads it now; nothing when absent.
    template <class Less>
    std::optional<std::size_t> Place(Slot slot, const Less& less) const {
        if (m_blocks.empty()) return std::nullopt;
        const std::size_t b = BlockFor(slot, less);
        const std::vector<Slot>& block = m_blocks[b];
        const auto at = std::lower_bound(block.begin(), block.end(), slot, less);
        if (at == block.end() || *at != slot) return std::nullopt;
        return Before(b) + static_cast<std::size_t>(at - block.begin());
    }

    // Takes the entry out while `less` still reads its old key; false when it was not there.
    template <class Less>
    bool Erase(Slot slot, const Less& less) {
        if (m_blocks.empty()) return false;
        const std::size_t b = BlockFor(slot, less);
        std::vector<Slot>& block = m_blocks[b];
        const auto at = std::lower_bound(block.begin(), block.end(), slot, less);
        if (at == block.end() || *at != slot) return false;
        block.erase(at);
        --m_size;
        if (block.size() < BLOCK / 4 && m_blocks.size() > 1) {
            Merge(b);
        } else {
            Add(b, -1);
        }
        return true;
    }

    // The bytes the board holds, for the memory figures.
    std::size_t Bytes() const;

private:
    static constexpr std::size_t BLOCK = 512;

    // The first block whose last entry does not come before `slot`, or the last block.
    template <class Less>
    std::size_t BlockFor(Slot slot, const Less& less) const {
        const auto at = std::partition_point(m_blocks.begin(), m_blocks.end() - 1,
                                             [&](const std::vector<Slot>& block) { return less(block.back(), slot); });
        return static_cast<std::size_t>(at - m_blocks.begin());
    }
    void Split(std::size_t b);
    // Joins a block grown small to a neighbour, so that moves never leave many tiny blocks.
    void Merge(std::size_t b);
    void Rebuild();
    void Add(std::size_t b, int delta);
    // The entries in the blocks before `b`.
    std::size_t Before(std::size_t b) const;

    std::vector<std::vector<Slot>> m_blocks;
    // Fenwick tree over the blocks' sizes, 1-based.
    std::vector<std::int64_t> m_tree;
    std::size_t m_size = 0;
};

}  // namespace server
