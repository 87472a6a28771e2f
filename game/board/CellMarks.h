#pragma once
// A set of small integers (cell ids) that empties in constant time: each Begin starts a new
// generation, so the board's walks mark and test cells with no clearing and no allocation.
//
//   marks.Begin(grid.Size());
//   if (marks.Insert(id)) list.push_back(...);   // first time only

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orbita {

class CellMarks {
public:
    void Begin(int size) {
        if (static_cast<int>(m_marks.size()) < size) m_marks.resize(static_cast<std::size_t>(size), 0);
        if (++m_generation == 0) {
            // After four billion generations old marks could pass for new ones.
            std::fill(m_marks.begin(), m_marks.end(), 0);
            m_generation = 1;
        }
    }
    bool Has(int id) const { return m_marks[static_cast<std::size_t>(id)] == m_generation; }
    // True when the id was not yet in the set.
    bool Insert(int id) {
        std::uint32_t& m = m_marks[static_cast<std::size_t>(id)];
        if (m == m_generation) return false;
        m = m_generation;
        return true;
    }

private:
    std::vector<std::uint32_t> m_marks;
    std::uint32_t m_generation = 0;
};

}  // namespace orbita
