/*
 * Maps a 1-based column number to the address of the matching numeric field of an item record, so
 * the lists can read or update a column by its number. Any other number gives nullptr.
 */
#include "services/SListType.h"

namespace vx {

double* ItemType::column(int column) {
  switch (column) {
    case 1:
      return &Freq;
    case 2:
      return &NbCases;
    case 3:
      return &LastCase;
    case 4:
      return &Order;
    case 5:
      return &Extra;
    default:
      return nullptr;
  }
}

// The const overloads reuse the switch above; the cast only drops const to share it, and nothing
// is written through it.
const double* ItemType::column(int c) const { return const_cast<ItemType*>(this)->column(c); }

double* ItemTypeS::column(int column) {
  switch (column) {
    case 1:
      return &Freq;
    case 2:
      return &NbCases;
    case 3:
      return &LastCase;
    case 4:
      return &Order;
    default:
      return nullptr;
  }
}

const double* ItemTypeS::column(int c) const { return const_cast<ItemTypeS*>(this)->column(c); }

}  // namespace vx
