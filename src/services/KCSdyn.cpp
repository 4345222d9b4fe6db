#include "services/KCSdyn.h"

#include <utility>

namespace vx {

void THugeDoubleArray::QuickSortLoc(THugeLongIntArray& loc) {
  const int n = NumElem;
  if (n <= 0) return;
  double* v = data();
  std::int32_t* pos = loc.data();
  for (int k = 0; k < n; ++k) pos[k] = k;

  const auto swapBoth = [&](int a, int b) {
    std::swap(v[a], v[b]);
    std::swap(pos[a], pos[b]);
  };

  // Pending ranges: pushing the larger part keeps the depth below log2(n) + 1,
  // so 64 ranges hold any 32-bit size.
  int stack[128];
  int top = 0;
  int l = 0;
  int r = n - 1;
  for (;;) {
    if (r - l < 7) {
      for (int j = l + 1; j <= r; ++j) {
        const double a = v[j];
        const std::int32_t b = pos[j];
        int i = j - 1;
        for (; i >= l && v[i] > a; --i) {
          v[i + 1] = v[i];
          pos[i + 1] = pos[i];
        }
        v[i + 1] = a;
        pos[i + 1] = b;
      }
      if (top == 0) return;
      r = stack[--top];
      l = stack[--top];
      continue;
    }
    const int k = (l + r) / 2;
    swapBoth(k, l + 1);
    if (v[r] < v[l + 1]) swapBoth(l + 1, r);
    if (v[r] < v[l]) swapBoth(l, r);
    if (v[l] < v[l + 1]) swapBoth(l + 1, l);
    const double a = v[l];
    const std::int32_t b = pos[l];
    int i = l + 1;
    int j = r;
    for (;;) {
      // The bounds only matter for NaN values, which break the median's sentinels.
      do ++i;
      while (i < r && v[i] < a);
      do --j;
      while (j > l && v[j] > a);
      if (j < i) break;
      swapBoth(i, j);
    }
    v[l] = v[j];
    pos[l] = pos[j];
    v[j] = a;
    pos[j] = b;
    if (r - i + 1 >= j - l) {
      stack[top++] = i;
      stack[top++] = r;
      r = j - 1;
    } else {
      stack[top++] = l;
      stack[top++] = j - 1;
      l = i;
    }
  }
}

T2dMatrix::T2dMatrix(int rows, int cols) {
  const int r = rows > 0 ? rows : 0;
  const int c = cols > 0 ? cols : 0;
  // A failed row allocation throws std::bad_alloc and the rows already made are released.
  rows_.resize(r);
  for (auto& row : rows_) row.assign(c, 0.0);
  FNumRows = r;
  FNumCols = c;
}

void T2dMatrix::Assign(const T2dMatrix& source) {
  if (source.FNumRows > FNumRows || source.FNumCols > FNumCols)
    throw std::runtime_error("Assign: the target matrix is smaller than the source");
  for (int row = 1; row <= source.FNumRows; ++row)
    for (int col = 1; col <= source.FNumCols; ++col) SetVal(row, col, source.GetVal(row, col));
}

}  // namespace vx
