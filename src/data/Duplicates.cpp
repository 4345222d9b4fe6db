/*
 * Groups cases whose values on chosen variables are equal, and acts on those groups.
 * FindDuplicateCases reads every case once and builds a DuplicateSearch: (key, record) pairs
 * sorted by key, each record's group position, and ascending lists of primaries and duplicates
 * that the lookups binary-search. The review rows, KeepDuplicateGroup, WriteDuplicateIndicator and
 * DeleteDuplicateCases all work from that search. Keys compare documents only by ten characters
 * and a checksum, so DeleteDuplicateCases compares full values again.
 */
#include "data/Duplicates.h"

#include <zlib.h>

#include <QHash>
#include <algorithm>

#include "data/DataModule.h"
#include "data/DataWindow.h"
#include "data/VariableTransform.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/DocumentText.h"
#include "services/Messages.h"

namespace vx {
namespace {

bool isDocumentType(int type) { return type == ftBlob || type == ftMemo; }
bool isIntegerType(int type) { return type == ftInteger || type == ftSmallint || type == ftWord; }

// The values compared before a deletion: texts as stored, documents as their full plain text.
QStringList exactValues(const QStringList& variables) {
  TDM& dm = DM();
  QStringList values;
  for (const QString& v : variables) {
    const QString stored = dm.GetFieldAsString(v);
    values << (isDocumentType(dm.GetFieldType(v)) ? DocumentToPlainText(stored) : stored);
  }
  return values;
}

}  // namespace

std::uint32_t DocumentChecksum(const QString& plainText) {
  QByteArray bytes;
  bytes.reserve(plainText.size());
  // Characters at or below 32 are skipped and only the low byte of each kept character counts, so
  // two texts that differ only in spacing or in high bytes get the same checksum.
  for (QChar c : plainText)
    if (c.unicode() > 32) bytes.append(char(c.unicode() & 0xFF));
  const std::uint32_t crc = ~std::uint32_t(
      crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
  return crc == 0 ? 1 : crc;
}

QString BuildMatchKey(const QStringList& variables) {
  TDM& dm = DM();
  QString key;
  for (const QString& v : variables) {
    const QString stored = dm.GetFieldAsString(v);
    if (isDocumentType(dm.GetFieldType(v))) {
      const QString plain = DocumentToPlainText(stored);
      key += plain.left(10) + u'-' + QString::number(DocumentChecksum(plain));
    } else {
      key += stored;
    }
    // The TAB keeps values apart: values A and BC give "A<TAB>BC<TAB>", while AB and C give
    // "AB<TAB>C<TAB>".
    key += u'\t';
  }
  return key;
}

DuplicateSearch FindDuplicateCases(const QStringList& variables) {
  DuplicateSearch search;
  search.variables = variables;
  TDM& dm = DM();
  struct Column {
    int field;
    bool document;
  };
  std::vector<Column> columns;
  // Field indexes are resolved once; a missing field gets index -1 and contributes an empty value
  // for every case.
  for (const QString& v : variables)
    columns.push_back({dm.GetFieldIndex(v), isDocumentType(dm.GetFieldType(v))});
  // Cases are grouped by hashing their keys while they are read: only the distinct keys are
  // sorted afterwards, not one key per case.
  QHash<QString, int> groupOfKey;
  std::vector<QString> groupKeys;
  std::vector<int> groupSize;
  std::vector<std::pair<int, int>> cases;  // (record, group) in reading order
  {
    VariableWriteScope scope(QStringLiteral("Reading"));
    cases.reserve(size_t(std::max(0, dm.GetRecordCount())));
    QString key;
    scope.forEachCase([&] {
      // resize(0) empties the key but keeps its buffer for the next case.
      key.resize(0);
      for (const Column& c : columns) {
        const QString stored = c.field < 0 ? QString() : dm.GetFieldAsStringByIndex(c.field);
        if (c.document) {
          const QString plain = DocumentToPlainText(stored);
          key += plain.left(10);
          key += u'-';
          key += QString::number(DocumentChecksum(plain));
        } else {
          key += stored;
        }
        key += u'\t';
      }
      int group;
      if (const auto it = groupOfKey.constFind(key); it != groupOfKey.constEnd()) {
        group = *it;
      } else {
        // Group numbers here are dense and in order of first appearance; they are replaced by key
        // positions below.
        group = int(groupKeys.size());
        groupOfKey.insert(key, group);
        groupKeys.push_back(key);
        groupSize.push_back(0);
      }
      ++groupSize[size_t(group)];
      cases.emplace_back(dm.GetRecordNum(), group);
    });
  }
  // Sorting by record puts each group's records in ascending order. That makes the lowest record
  // the group's first entry and keeps primaries and duplicates sorted for binary_search.
  if (!std::is_sorted(cases.begin(), cases.end())) std::sort(cases.begin(), cases.end());
  // A group's number is the position of its first entry in the sorted keys.
  std::vector<int> order(groupKeys.size());
  for (size_t g = 0; g < order.size(); ++g) order[g] = int(g);
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return groupKeys[size_t(a)] < groupKeys[size_t(b)]; });
  std::vector<int> start(groupKeys.size());
  int position = 0;
  // Example: records 1, 2 and 3 read with keys B, A and B give groups B=0 (size 2) and A=1 (size
  // 1). Sorted by key, A comes first, so start[1]=0 and start[0]=1.
  for (const int g : order) {
    start[size_t(g)] = position;
    position += groupSize[size_t(g)];
  }
  // Equal keys together, the lowest record first: it is the group's primary case.
  search.keys.resize(cases.size());
  std::vector<int> next = start;
  for (const auto& [record, group] : cases)
    search.keys[size_t(next[size_t(group)]++)] = {groupKeys[size_t(group)], record};
  // Sized by the highest record read plus one; records that were never read keep -1.
  search.groupOf.assign(cases.empty() ? 0 : size_t(cases.back().first) + 1, -1);
  // Continuing the example, keys becomes (A,2), (B,1), (B,3), with groupOf[1]=groupOf[3]=1 and
  // groupOf[2]=0. Record 1 becomes a primary, record 3 a duplicate, and record 2, alone in its
  // group, neither.
  for (const auto& [record, group] : cases) {
    const int first = start[size_t(group)];
    search.groupOf[size_t(record)] = first;
    if (groupSize[size_t(group)] < 2) continue;
    if (record == search.keys[size_t(first)].second)
      search.primaries.push_back(record);
    else
      search.duplicates.push_back(record);
  }
  return search;
}

int DuplicateSearch::group(int record) const {
  return record >= 0 && size_t(record) < groupOf.size() ? groupOf[size_t(record)] : -1;
}

bool DuplicateSearch::isDuplicate(int record) const {
  return std::binary_search(duplicates.begin(), duplicates.end(), record);
}

bool DuplicateSearch::isPrimary(int record) const {
  return std::binary_search(primaries.begin(), primaries.end(), record);
}

int DuplicateSearch::primaryOf(int record) const {
  // A group's position is its first entry in keys, which holds its lowest record, the primary.
  return isDuplicate(record) ? keys[size_t(group(record))].second : -1;
}

QString DuplicateQuestion(int count) {
  return count == 1 ? QStringLiteral("One duplicate case has been found! Do you want to delete it?")
                    : QStringLiteral(
                          "%1 duplicate cases have been found! Do you want to delete "
                          "them?")
                          .arg(count);
}

void KeepDuplicateGroup(DuplicateSearch& search, int record) {
  const int group = search.group(record);
  // Only removes records from the primary and duplicate lists; groupOf is left as it was, so the
  // group's cases keep their group number.
  if (group < 0) return;
  // The group's records follow its first entry in the sorted keys.
  for (size_t i = size_t(group);
       i < search.keys.size() && search.keys[i].first == search.keys[size_t(group)].first; ++i) {
    const int r = search.keys[i].second;
    for (std::vector<int>* list : {&search.duplicates, &search.primaries}) {
      // Both lists are sorted, so lower_bound finds the record and erase keeps the order.
      const auto at = std::lower_bound(list->begin(), list->end(), r);
      if (at != list->end() && *at == r) list->erase(at);
    }
  }
}

std::vector<DuplicateRow> DuplicateReviewRows(const DuplicateSearch& search) {
  std::vector<DuplicateRow> rows;
  TDM& dm = DM();
  VariableWriteScope scope(QStringLiteral("Retrieving Duplicates"));
  // Keys are in key order with records ascending within a key, so each group's primary comes
  // before its duplicates; single cases and kept groups are skipped.
  for (const auto& [key, record] : search.keys) {
    if (!search.isDuplicate(record) && !search.isPrimary(record)) continue;
    DuplicateRow row;
    row.record = record;
    row.group = search.group(record);
    dm.GoToRecord(record);
    for (const QString& v : search.variables) {
      const int type = dm.GetFieldType(v);
      const QString stored = dm.GetFieldAsString(v);
      // Integer fields show the value label found for the trimmed stored text.
      if (isIntegerType(type)) {
        row.texts << GetValueLabelByName(v, stored.trimmed(), false);
      } else if (isDocumentType(type)) {
        const QString plain = DocumentToPlainText(stored);
        row.texts << (plain.size() > 500 ? plain.left(500) + QStringLiteral("...") : plain);
      } else {
        row.texts << stored;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

bool WriteDuplicateIndicator(const DuplicateSearch& search, const QString& name,
                             const QString& indexName) {
  TDM& dm = DM();
  QStringList names{name};
  if (!indexName.isEmpty()) names << indexName;
  QStringList existing;
  for (const QString& n : names) {
    if (!dm.FieldExists(n)) continue;
    // An existing field that may not be written ends the call before anything is asked or changed.
    if (!MayWriteVariable(n)) return false;
    existing << n;
  }
  // One question covers all existing fields, their names joined with " & ".
  if (!existing.isEmpty() &&
      !AskYesNo(QStringLiteral("Do you want to overwrite ") + existing.join(QStringLiteral(" & "))))
    return false;
  VariableWriteScope scope(QStringLiteral("Assigning values"));
  QStringList add;
  for (const QString& n : names)
    if (!dm.FieldExists(n)) add << n + QStringLiteral(",Integer,4,NULL");
  if (!add.isEmpty()) scope.restructure(add.join(u';'), QString(), QString());
  if (const int at = FindVariableIndex(name); at >= 0) {
    VariableInfo& info = variableList()[at];
    info.LinkTo = -1;
    info.ValueLabels.clear();
    info.ValueLabels.add(1, QStringLiteral("Unique"));
    info.ValueLabels.add(2, QStringLiteral("Primary"));
    info.ValueLabels.add(3, QStringLiteral("Duplicate"));
  }
  const int indicator = dm.GetFieldIndex(name);
  const int index = indexName.isEmpty() ? -1 : dm.GetFieldIndex(indexName);
  scope.forEachCase(
      [&] {
        const int record = dm.GetRecordNum();
        dm.EditRecord();
        // Duplicate is tested first, then primary; single cases, cases of kept groups and cases
        // never read get 1.
        dm.SetFieldAsIntegerByIndex(indicator, search.isDuplicate(record) ? 3
                                               : search.isPrimary(record) ? 2
                                                                          : 1);
        if (index >= 0) {
          const int group = search.group(record);
          // Cases not read by the search get an empty index.
          if (group >= 0)
            dm.SetFieldAsIntegerByIndex(index, group);
          else
            dm.ClearFieldByIndex(index);
        }
        dm.PostRecord();
      },
      false);
  scope.finish(true);
  return true;
}

QString DuplicateFilterExpression(DuplicateFilter kind, const QString& name) {
  switch (kind) {
    case DuplicateFilter::PrimaryAndDuplicates:
      // With 2 for primaries and 3 for duplicates, >1 keeps both.
      return u'(' + name + QStringLiteral(">1)");
    case DuplicateFilter::DuplicatesOnly:
      return u'(' + name + QStringLiteral(">2)");
    default:
      // Below 3: unique and primary cases (below 2 would leave the unique ones only).
      return u'(' + name + QStringLiteral("<3)");
  }
}

int DeleteDuplicateCases(const DuplicateSearch& search) {
  TDM& dm = DM();
  std::vector<std::uint32_t> doomed;
  bool refused = false;
  {
    VariableWriteScope scope(QStringLiteral("Deleting Duplicates"));
    // Works from the highest record down; the records that pass are collected and deleted together
    // after the scope ends.
    for (auto it = search.duplicates.rbegin(); it != search.duplicates.rend(); ++it) {
      const int primary = search.primaryOf(*it);
      if (primary < 0) continue;
      dm.GoToRecord(primary);
      const QStringList wanted = exactValues(search.variables);
      dm.GoToRecord(*it);
      // The case must still equal its primary exactly: letter case, blanks, every character.
      if (exactValues(search.variables) != wanted) {
        refused = true;
        continue;
      }
      doomed.push_back(std::uint32_t(*it));
    }
  }
  // One message covers all refused cases; those cases stay, and the return counts only the deleted
  // ones.
  if (refused) ShowMessageText(QStringLiteral("Not identical!"));
  if (!doomed.empty()) DeleteCases(doomed);
  return int(doomed.size());
}

}  // namespace vx
