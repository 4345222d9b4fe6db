#pragma once
// A square matrix of doubles with 1-based access, the form in which the
// co-occurrence window keeps its similarity and dissimilarity matrices.
#include <cstddef>
#include <vector>

namespace vx {

struct SquareMatrix {
  int n = 0;
  std::vector<double> cells;
  void resize(int size) {
    n = size;
    cells.assign(static_cast<std::size_t>(size) * size, 0.0);
  }
  double& operator()(int i, int j) { return cells[std::size_t(i - 1) * n + (j - 1)]; }
  double at(int i, int j) const { return cells[std::size_t(i - 1) * n + (j - 1)]; }
  void clear() {
    n = 0;
    std::vector<double>().swap(cells);
  }
};

}  // namespace vx
