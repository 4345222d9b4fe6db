#pragma once
// Item records of the working string lists (FastStringList, TS_StringList).
//
// A record is attached to one list item and owned by that list. Its numeric
// fields are addressed by column number, 1-based:
//
//   column  ItemType   ItemTypeS   usual meaning
//   1       Freq       Freq        frequency: sum of the weights counted
//   2       NbCases    NbCases     number of cases in which the item was counted
//   3       LastCase   LastCase    last case counted (free for the owner once counting is done)
//   4       Order      Order       order of creation (free for the owner once counting is done)
//   5       Extra      -           free value (TF*IDF in the result lists)
//
// ItemType also carries record numbers (the cases where the item occurs);
// ItemTypeS carries a text instead (for example a dictionary entry's category).
#include <QString>
#include <cstdint>
#include <vector>

namespace vx {

struct ItemType {
  double Freq = 0;
  double NbCases = 0;
  double LastCase = 0;
  double Order = 0;
  double Extra = 0;
  std::vector<std::int32_t> RecordNumbers;   // filled by AddRecordNo, in the order added
  std::vector<std::int32_t> RecordNumbers2;  // free for the owner; no list operation fills it

  static constexpr int kColumns = 5;
  // Column 1..kColumns; nullptr outside that range.
  double* column(int column);
  const double* column(int column) const;
};

struct ItemTypeS {
  double Freq = 0;
  double NbCases = 0;
  double LastCase = 0;
  double Order = 0;
  QString Text;

  static constexpr int kColumns = 4;
  double* column(int column);
  const double* column(int column) const;
};

}  // namespace vx
