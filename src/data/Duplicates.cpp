#include "data/Duplicates.h"

#include <zlib.h>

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
    key += u'\t';
  }
  return key;
}

DuplicateSearch FindDuplicateCases(const QStringList& variables) {
  DuplicateSearch search;
  search.variables = variables;
  TDM& dm = DM();
  {
    VariableWriteScope scope(QStringLiteral("Reading"));
    scope.forEachCase(
        [&] { search.keys.emplace_back(BuildMatchKey(variables), dm.GetRecordNum()); });
  }
  // Equal keys together, the lowest record first: it is the group's primary case.
  std::sort(search.keys.begin(), search.keys.end());
  int groupStart = 0;
  for (int i = 0; i < int(search.keys.size()); ++i) {
    const auto& [key, record] = search.keys[size_t(i)];
    if (i > 0 && key == search.keys[size_t(i - 1)].first) {
      const int primary = search.keys[size_t(groupStart)].second;
      search.duplicates.insert(record);
      search.primaries.insert(primary);
      search.primaryOf[record] = primary;
    } else {
      groupStart = i;
    }
    search.groupOf[record] = groupStart;
  }
  return search;
}

QString DuplicateQuestion(int count) {
  return count == 1 ? QStringLiteral("One duplicate case has been found! Do you want to delete it?")
                    : QStringLiteral(
                          "%1 duplicate cases have been found! Do you want to delete "
                          "them?")
                          .arg(count);
}

void KeepDuplicateGroup(DuplicateSearch& search, int record) {
  const auto group = search.groupOf.find(record);
  if (group == search.groupOf.end()) return;
  for (const auto& [r, g] : search.groupOf) {
    if (g != group->second) continue;
    search.duplicates.erase(r);
    search.primaries.erase(r);
    search.primaryOf.erase(r);
  }
}

std::vector<DuplicateRow> DuplicateReviewRows(const DuplicateSearch& search) {
  std::vector<DuplicateRow> rows;
  TDM& dm = DM();
  VariableWriteScope scope(QStringLiteral("Retrieving Duplicates"));
  for (const auto& [key, record] : search.keys) {
    if (!search.duplicates.count(record) && !search.primaries.count(record)) continue;
    DuplicateRow row;
    row.record = record;
    row.group = search.groupOf.at(record);
    dm.GoToRecord(record);
    for (const QString& v : search.variables) {
      const int type = dm.GetFieldType(v);
      const QString stored = dm.GetFieldAsString(v);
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
    if (!MayWriteVariable(n)) return false;
    existing << n;
  }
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
        dm.SetFieldAsIntegerByIndex(indicator, search.duplicates.count(record)  ? 3
                                               : search.primaries.count(record) ? 2
                                                                                : 1);
        if (index >= 0) {
          const auto group = search.groupOf.find(record);
          if (group != search.groupOf.end())
            dm.SetFieldAsIntegerByIndex(index, group->second);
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
    for (auto it = search.duplicates.rbegin(); it != search.duplicates.rend(); ++it) {
      const auto primary = search.primaryOf.find(*it);
      if (primary == search.primaryOf.end()) continue;
      dm.GoToRecord(primary->second);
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
  if (refused) ShowMessageText(QStringLiteral("Not identical!"));
  if (!doomed.empty()) DeleteCases(doomed);
  return int(doomed.size());
}

}  // namespace vx
