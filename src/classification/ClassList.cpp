/*
 * Keeps class names in one vector sorted without regard to letter case, so every lookup and insert
 * is a binary search through lowerBound; a name that matches an existing one in another case is
 * treated as already present and never stored twice.
 */
#include "classification/ClassList.h"

#include <algorithm>

namespace vx {

// Binary search with a case-insensitive less-than, so "apple" sorts before "Banana"; the iterator
// offset from begin() becomes the index.
std::size_t ClassNameList::lowerBound(const QString& name) const {
  return static_cast<std::size_t>(std::lower_bound(names_.begin(), names_.end(), name,
                                                   [](const QString& a, const QString& b) {
                                                     return QString::compare(
                                                                a, b, Qt::CaseInsensitive) < 0;
                                                   }) -
                                  names_.begin());
}

int ClassNameList::indexOf(const QString& name) const {
  const std::size_t i = lowerBound(name);
  if (i < names_.size() && QString::compare(names_[i], name, Qt::CaseInsensitive) == 0)
    return static_cast<int>(i);
  return -1;
}

// A duplicate such as "yes" after "Yes" leaves the list unchanged and returns the index of the
// stored spelling, with *added set to false.
int ClassNameList::insert(const QString& name, bool* added) {
  const std::size_t i = lowerBound(name);
  const bool present =
      i < names_.size() && QString::compare(names_[i], name, Qt::CaseInsensitive) == 0;
  if (!present) names_.insert(names_.begin() + static_cast<std::ptrdiff_t>(i), name);
  if (added) *added = !present;
  return static_cast<int>(i);
}

QString ClassNameList::text() const {
  QString t;
  // Every name, the last one too, is followed by CR LF; an empty list gives an empty string.
  for (const QString& n : names_) t += n + QLatin1String("\r\n");
  return t;
}

}  // namespace vx
