// In-house geometry containers: the axis-aligned box KTL::BBOX and the rows-by-columns array
// KTL_2D_ARRAY, used for placement regions and per-region figures.
#pragma once

// Overview
//   KTL::BBOX<2, int> box(1, 2, 5, 6);          // x low, y low, x high, y high, inclusive at both ends
//   box.contains(5, 6);                          // true
//   KTL_2D_ARRAY<int> counts(regions, kinds);    // every cell value-initialised (0 for numbers)
//   counts(r, k) += 1;                           // unchecked; at(r, k) checks the range
//
// Invariants: a box's coordinates are whatever the caller gave (a box with low above high holds no
// point); an array never changes its shape after construction.

#include <array>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace KTL {

// The plain integer grid of the device's placement coordinates.
struct DEFAULT_COORDINATE_SPACE {};

template <int DIMS, class T, class SPACE = DEFAULT_COORDINATE_SPACE>
class BBOX {
  static_assert(DIMS >= 1, "a box has at least one dimension");

 public:
  BBOX() = default;
  // Two dimensions: x low, y low, x high, y high.
  BBOX(T lo_x, T lo_y, T hi_x, T hi_y)
  requires(DIMS == 2) : m_lo{lo_x, lo_y}, m_hi{hi_x, hi_y} {}
  BBOX(const std::array<T, DIMS>& lo, const std::array<T, DIMS>& hi) : m_lo(lo), m_hi(hi) {}

  const std::array<T, DIMS>& lo() const { return m_lo; }
  const std::array<T, DIMS>& hi() const { return m_hi; }
  T lo(int dim) const { return m_lo[static_cast<size_t>(dim)]; }
  T hi(int dim) const { return m_hi[static_cast<size_t>(dim)]; }

  // Inclusive at both ends in every dimension.
  bool contains(const std::array<T, DIMS>& point) const {
    for (size_t d = 0; d < DIMS; ++d) {
      if (point[d] < m_lo[d] || point[d] > m_hi[d]) return false;
    }
    return true;
  }
  bool contains(T x, T y) const requires(DIMS == 2) { return contains(std::array<T, 2>{x, y}); }

  friend bool operator==(const BBOX& a, const BBOX& b) { return a.m_lo == b.m_lo && a.m_hi == b.m_hi; }

 private:
  std::array<T, DIMS> m_lo{};
  std::array<T, DIMS> m_hi{};
};

}  // namespace KTL

template <class T>
class KTL_2D_ARRAY {
 public:
  KTL_2D_ARRAY() = default;
  KTL_2D_ARRAY(size_t rows, size_t columns) : m_rows(rows), m_columns(columns), m_cells(rows * columns) {}

  size_t get_num_rows() const { return m_rows; }
  size_t get_num_columns() const { return m_columns; }

  T& operator()(size_t row, size_t column) { return m_cells[row * m_columns + column]; }
  const T& operator()(size_t row, size_t column) const { return m_cells[row * m_columns + column]; }
  // Checked access: std::out_of_range for a cell outside the array.
  T& at(size_t row, size_t column) {
    check(row, column);
    return (*this)(row, column);
  }
  const T& at(size_t row, size_t column) const {
    check(row, column);
    return (*this)(row, column);
  }
  const T& get(size_t row, size_t column) const { return at(row, column); }
  void set(size_t row, size_t column, const T& value) { at(row, column) = value; }

  friend bool operator==(const KTL_2D_ARRAY& a, const KTL_2D_ARRAY& b) {
    return a.m_rows == b.m_rows && a.m_columns == b.m_columns && a.m_cells == b.m_cells;
  }

 private:
  void check(size_t row, size_t column) const {
    if (row >= m_rows || column >= m_columns) throw std::out_of_range("KTL_2D_ARRAY cell outside the array");
  }

  size_t m_rows = 0;
  size_t m_columns = 0;
  std::vector<T> m_cells;
};
