#pragma once
// A width × height grid indexed [x, y], stored flat with each column contiguous, so that the
// board's scans (x outer, y inner) walk memory in order.
//
//   Grid<engine::Ref<Tile>> tiles(9, 9);
//   if (tiles.Contains(x, y)) tiles.At(x, y) = tile;

#include <cstddef>
#include <vector>

namespace orbita {

template <class T>
class Grid {
public:
    Grid() = default;
    Grid(int width, int height)
        : m_width(width > 0 && height > 0 ? width : 0),
          m_height(width > 0 && height > 0 ? height : 0),
          m_cells(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height)) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Size() const { return m_width * m_height; }
    bool Contains(int x, int y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }

    // The flat index of a cell that Contains; x-major.
    int Index(int x, int y) const { return x * m_height + y; }
    T& At(int x, int y) { return m_cells[static_cast<std::size_t>(Index(x, y))]; }
    const T& At(int x, int y) const { return m_cells[static_cast<std::size_t>(Index(x, y))]; }
    T& operator[](int index) { return m_cells[static_cast<std::size_t>(index)]; }
    const T& operator[](int index) const { return m_cells[static_cast<std::size_t>(index)]; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<T> m_cells;
};

}  // namespace orbita
