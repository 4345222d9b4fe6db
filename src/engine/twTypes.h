#pragma once
// Exchange types of the text engine (libTW_Common.so). Hit locations cross the
// library boundary as fixed 40-byte records; arrays come back as copies in
// std::vector; matrices that the engine fills are allocated here in the
// engine's array layout (a 32-bit element count before the first element).
#include <QtGlobal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace vx {

// One hit of an expression. Positions count UTF-16 code units of the text as
// handed to the engine, from 1, end inclusive; ParagraphNo is the line of the
// document, SentenceNo the sentence within the document, both from 1.
struct TtwExpressionLocation {
  quint8 DocumentNo = 0;
  quint8 Padding1[3] = {0, 0, 0};
  quint32 ExpressionPosEnd = 0;
  quint32 ExpressionPosStart = 0;
  quint32 Padding2 = 0;
  double Frequency = 0;
  quint32 ParagraphNo = 0;
  quint32 RecordNo = 0;
  quint32 SentenceNo = 0;
  quint32 Padding3 = 0;
};
static_assert(sizeof(TtwExpressionLocation) == 40);
static_assert(offsetof(TtwExpressionLocation, DocumentNo) == 0);
static_assert(offsetof(TtwExpressionLocation, ExpressionPosEnd) == 4);
static_assert(offsetof(TtwExpressionLocation, ExpressionPosStart) == 8);
static_assert(offsetof(TtwExpressionLocation, Frequency) == 16);
static_assert(offsetof(TtwExpressionLocation, ParagraphNo) == 24);
static_assert(offsetof(TtwExpressionLocation, RecordNo) == 28);
static_assert(offsetof(TtwExpressionLocation, SentenceNo) == 32);

using TtwArrayOfDouble = std::vector<double>;
using TtwArrayOfLongWord = std::vector<quint32>;
using TtwArrayOfExpressionLocation = std::vector<TtwExpressionLocation>;

// A rows x columns matrix whose rows the engine can fill in place. Copies are
// deep; the storage itself is reference-counted so that the binding can keep
// it alive while a background job of the engine still writes into it.
template <class T>
class TtwMatrix {
 public:
  TtwMatrix() = default;
  TtwMatrix(int rows, int columns) { resize(rows, columns); }
  TtwMatrix(const TtwMatrix& o) { copyFrom(o); }
  TtwMatrix& operator=(const TtwMatrix& o) {
    if (this != &o) copyFrom(o);
    return *this;
  }
  TtwMatrix(TtwMatrix&&) noexcept = default;
  TtwMatrix& operator=(TtwMatrix&&) noexcept = default;

  // Zero-filled; an earlier content is dropped.
  void resize(int rows, int columns) {
    storage_ = std::make_shared<Storage>(rows < 0 ? 0 : rows, columns < 0 ? 0 : columns);
  }
  void clear() { storage_.reset(); }
  int rowCount() const { return storage_ ? storage_->rows : 0; }
  int columnCount() const { return storage_ ? storage_->columns : 0; }
  bool isEmpty() const { return rowCount() == 0; }

  T at(int row, int column) const { return storage_->row(row)[column]; }
  T& operator()(int row, int column) { return storage_->row(row)[column]; }
  const T* row(int r) const { return storage_->row(r); }

  // The engine's view: an array of row pointers, each row an engine array.
  T* const* exchangeData() const { return storage_ ? storage_->rowPointers() : nullptr; }
  std::shared_ptr<void> sharedStorage() const { return storage_; }

 private:
  struct Storage {
    // Engine arrays: 4-byte reference count, 4-byte length, then the elements.
    static void* allocate(size_t count, size_t elementSize) {
      void* block = std::calloc(1, 8 + count * elementSize);
      if (!block) throw std::bad_alloc();
      static_cast<qint32*>(block)[0] = 1;
      static_cast<quint32*>(block)[1] = quint32(count);
      return block;
    }
    Storage(int r, int c) : rows(r), columns(c) {
      table = allocate(size_t(rows), sizeof(T*));
      T** pointers = reinterpret_cast<T**>(static_cast<char*>(table) + 8);
      for (int i = 0; i < rows; ++i)
        pointers[i] = reinterpret_cast<T*>(static_cast<char*>(allocate(size_t(c), sizeof(T))) + 8);
    }
    ~Storage() {
      T** pointers = rowPointers();
      for (int i = 0; i < rows; ++i) std::free(reinterpret_cast<char*>(pointers[i]) - 8);
      std::free(table);
    }
    T** rowPointers() const { return reinterpret_cast<T**>(static_cast<char*>(table) + 8); }
    T* row(int r) const { return rowPointers()[r]; }
    int rows = 0, columns = 0;
    void* table = nullptr;
  };

  void copyFrom(const TtwMatrix& o) {
    if (!o.storage_) {
      storage_.reset();
      return;
    }
    resize(o.rowCount(), o.columnCount());
    for (int r = 0; r < o.rowCount(); ++r)
      std::memcpy(storage_->row(r), o.row(r), sizeof(T) * size_t(o.columnCount()));
  }

  std::shared_ptr<Storage> storage_;
};

using TtwArrayOfArrayOfLongWord = TtwMatrix<quint32>;
using TtwArrayOfArrayOfDouble = TtwMatrix<double>;

}  // namespace vx
