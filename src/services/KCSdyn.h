#pragma once
// Fixed-size numeric vectors and a matrix of doubles for the numeric analyses
// (multidimensional scaling, clustering, principal coordinates, link diagrams,
// topic maps).
//
// Everything counts from 1: element i of a vector (1 <= i <= NumElem), element
// (Row, Col) of a matrix. Sizes are fixed at creation and every element starts
// at 0. Element access is unchecked in release builds (asserted in debug
// builds) so that analyses can run tight loops; callers keep to the range.
#include <QtGlobal>
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace vx {

class THugeLongIntArray;

namespace detail {

template <class T>
class HugeArray {
 public:
  explicit HugeArray(int numElements) : data_(numElements > 0 ? numElements : 0) {
    NumElem = static_cast<std::int32_t>(data_.size());
  }

  T GetDat(int index) const {
    assert(index >= 1 && index <= NumElem);
    return data_[index - 1];
  }
  void SetDat(int index, T value) {
    assert(index >= 1 && index <= NumElem);
    data_[index - 1] = value;
  }
  // Copies elements 1..NumElem from `source`, which must have at least as many
  // (throws std::runtime_error otherwise).
  void Assign(const HugeArray& source) {
    if (source.NumElem < NumElem) throw std::runtime_error("Assign: the source vector is shorter");
    std::copy(source.data_.begin(), source.data_.begin() + NumElem, data_.begin());
  }
  // The elements in one block, element 1 first.
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }

  std::int32_t NumElem = 0;

 protected:
  std::vector<T> data_;
};

}  // namespace detail

class THugeIntArray : public detail::HugeArray<std::int32_t> {
 public:
  using HugeArray::HugeArray;
};

class THugeLongIntArray : public detail::HugeArray<std::int32_t> {
 public:
  using HugeArray::HugeArray;
};

// Holds pointers without owning what they point to.
class THugePointerArray : public detail::HugeArray<void*> {
 public:
  using HugeArray::HugeArray;
};

class THugeDoubleArray : public detail::HugeArray<double> {
 public:
  using HugeArray::HugeArray;

  // Sorts the values ascending in place and leaves in loc[k] (k = 1..NumElem) the
  // position, counted from 0, that the value now at k had before the sort. Equal
  // values may come out in any order. loc has at least NumElem elements.
  void QuickSortLoc(THugeLongIntArray& loc);
};

// Matrix of doubles stored as separate rows. Rows stand for variables and
// columns for cases.
class T2dMatrix {
 public:
  T2dMatrix(int rows, int cols);

  double GetVal(int row, int col) const {
    assert(row >= 1 && row <= FNumRows && col >= 1 && col <= FNumCols);
    return rows_[row - 1][col - 1];
  }
  void SetVal(int row, int col, double val) {
    assert(row >= 1 && row <= FNumRows && col >= 1 && col <= FNumCols);
    rows_[row - 1][col - 1] = val;
  }
  // Copies every element of `source` into the same positions; this matrix must be
  // at least as large (throws std::runtime_error otherwise).
  void Assign(const T2dMatrix& source);

  int NumVars() const { return FNumRows; }
  int NumCases() const { return FNumCols; }
  // A mark for the matrix's users (similarities rather than distances); not consulted here.
  bool Similarity() const { return FSimilarity; }
  void SetSimilarity(bool similarity) { FSimilarity = similarity; }
  // Rows and columns as rows x columns elements.
  std::int64_t NumElem() const { return std::int64_t(FNumRows) * FNumCols; }

 private:
  std::int32_t FNumRows = 0;
  std::int32_t FNumCols = 0;
  bool FSimilarity = false;
  std::vector<std::vector<double>> rows_;
};

}  // namespace vx
