#pragma once
// Duplicate cases: cases equal on chosen variables (documents compared by their first letters
// and a checksum of their text), marked by an indicator and a group number, or deleted after an
// exact comparison with the first case of their group.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace vx {

// The bitwise NOT of zlib's CRC-32 over the low eight bits of the characters above 32 (blanks,
// TABs and line breaks do not count); 0 becomes 1.
std::uint32_t DocumentChecksum(const QString& plainText);

// The current case's key: per variable its value text and a TAB; a document contributes its
// first ten plain-text characters, "-" and its checksum.
QString BuildMatchKey(const QStringList& variables);

// Record numbers index plain arrays: a search over a million cases stays a few bytes a case.
struct DuplicateSearch {
  QStringList variables;
  std::vector<std::pair<QString, int>> keys;  // (key, record), sorted by key, then record
  std::vector<int> duplicates;                // every case but the first of a group, ascending
  std::vector<int> primaries;                 // the first (lowest record) of each group, ascending
  std::vector<int> groupOf;  // by record: position of its key in `keys`; -1 when not read

  int group(int record) const;
  bool isDuplicate(int record) const;
  bool isPrimary(int record) const;
  // The first case of a duplicate's group; -1 for any other case.
  int primaryOf(int record) const;
};
// Reads every case's key (all cases, whatever the filter).
DuplicateSearch FindDuplicateCases(const QStringList& variables);
// The question of the search for n duplicates.
QString DuplicateQuestion(int count);

// Keeps a whole group out of the deletion.
void KeepDuplicateGroup(DuplicateSearch& search, int record);

// The rows of the review: each group's primary, then its duplicates, with the texts shown
// (labels, documents cut to 500 characters and "...").
struct DuplicateRow {
  int record = 0;
  QStringList texts;
  int group = 0;
};
std::vector<DuplicateRow> DuplicateReviewRows(const DuplicateSearch& search);

// Writes the indicator (1 unique, 2 primary, 3 duplicate, labelled) and, when `indexName` is not
// empty, the group number; only a missing field is added. False when declined or refused.
bool WriteDuplicateIndicator(const DuplicateSearch& search, const QString& name,
                             const QString& indexName);
enum class DuplicateFilter { PrimaryAndDuplicates, DuplicatesOnly, UniqueAndPrimary };
QString DuplicateFilterExpression(DuplicateFilter kind, const QString& name);

// Deletes the duplicates (from the highest record down) whose values and full texts still equal
// their primary's; any other is kept with "Not identical!". The table is packed. The number
// deleted.
int DeleteDuplicateCases(const DuplicateSearch& search);

}  // namespace vx
