// The class names of a classifier: kept sorted, letter case ignored, so that
// "Yes" and "yes" are one class (the first spelling stays).
#pragma once

#include <QString>
#include <vector>

namespace vx {

class ClassNameList {
 public:
  // Position of the class, or -1.
  int indexOf(const QString& name) const;
  // Position after insertion; `added` tells whether it was new. Positions of
  // classes after it move up by one.
  int insert(const QString& name, bool* added = nullptr);
  int size() const { return static_cast<int>(names_.size()); }
  const QString& at(int i) const { return names_[static_cast<std::size_t>(i)]; }
  void clear() { names_.clear(); }
  // Text of the list, one name a line.
  QString text() const;

 private:
  // Lower bound of `name` in the sorted list.
  std::size_t lowerBound(const QString& name) const;
  std::vector<QString> names_;
};

}  // namespace vx
