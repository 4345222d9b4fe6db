/*
 * Turns a retrieval grid into a dBase table plus a value-label list and a project options file in
 * the work folder's "Temp/" folder, and can pack these into a project zip. Each visible column is
 * either a document column or a coded column. A coded column collects its distinct texts in a
 * ValueList, and that list must be sorted before codes are asked for. Field names are made unique
 * before they are defined. The definitions go through the shared pending field list, which is
 * saved beforehand and restored afterwards. The table is then created, opened exclusively and
 * filled row by row.
 */
#include "data/RetrievalExport.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <numeric>

#include "data/DataModule.h"
#include "data/ProjectOptions.h"
#include "data/ProjectState.h"
#include "data/Varorder.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"
#include "platform/Zip.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// The base name that every written member shares, and that the packing step filters on.
const QString kRetrievalExportStem = QStringLiteral("HLDProj");

// Holds the busy cursor for its lifetime, so the cursor is restored however the export leaves,
// including by an exception.
struct BusyCursor {
  BusyCursor() { interaction().setBusyCursor(true); }
  ~BusyCursor() { interaction().setBusyCursor(false); }
};

// The distinct texts of a coded column: the first form met of each, compared without regard
// to case, and the code of each form once they are sorted.
class ValueList {
 public:
  // Each exact spelling is remembered with its slot. A spelling that differs only in case joins
  // the slot of the first form met. Example: "Yes", "YES", "yes" give one slot whose form is
  // "Yes".
  void add(const QString& text) {
    if (exact_.contains(text)) return;
    const QString key = text.toCaseFolded();
    auto found = folded_.constFind(key);
    int slot = 0;
    if (found == folded_.constEnd()) {
      slot = static_cast<int>(forms_.size());
      forms_.push_back(text);
      folded_.insert(key, slot);
    } else {
      slot = *found;
    }
    exact_.insert(text, slot);
  }
  int size() const { return static_cast<int>(forms_.size()); }

  // Sorts the forms once in the locale's order, without regard to case.
  void sort() {
    // Sorts slot indices rather than the forms, so each slot keeps its position and can receive a
    // code. Example: forms "b", "A", "c" in slots 0, 1, 2 sort as 1, 0, 2. That gives codes 2, 1,
    // 3 and sorted() returns "A", "b", "c".
    std::vector<int> order(forms_.size());
    std::iota(order.begin(), order.end(), 0);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return collator.compare(forms_[size_t(a)], forms_[size_t(b)]) < 0;
    });
    codeOfSlot_.assign(forms_.size(), 0);
    sorted_.clear();
    for (size_t i = 0; i < order.size(); ++i) {
      codeOfSlot_[size_t(order[i])] = static_cast<int>(i) + 1;
      sorted_ << forms_[size_t(order[i])];
    }
  }
  const QStringList& sorted() const { return sorted_; }

  // The code (from 1) of a text of the column.
  int codeOf(const QString& text) const {
    // Valid only after sort(), and only for texts that were passed to add(). An exact spelling
    // takes the fast path, and the case-folded lookup handles the rest.
    auto found = exact_.constFind(text);
    if (found != exact_.constEnd()) return codeOfSlot_[size_t(*found)];
    return codeOfSlot_[size_t(folded_.value(text.toCaseFolded()))];
  }

 private:
  // Forms by slot, in the order they were first met.
  std::vector<QString> forms_;
  QHash<QString, int> folded_;
  QHash<QString, int> exact_;
  // The code of each slot, from 1, set by sort().
  std::vector<int> codeOfSlot_;
  QStringList sorted_;
};

struct ColumnRecord {
  QString fieldName;
  int column = 0;
  bool text = false;
  // Only filled for coded columns; for a document column it stays empty.
  ValueList values;
};

QString cell(const RetrievalGrid& grid, size_t row, int column) {
  // Rows shorter than the column index give an empty text.
  return grid.rows[row].value(column);
}

bool usableFieldName(const QString& name) {
  return !name.isEmpty() && name[0] >= u'A' && name[0] <= u'Z';
}

// Field names as the table will hold them, each once.
void giveUniqueNames(std::vector<ColumnRecord>& columns) {
  // Names are checked against this list without regard to case.
  QStringList used;
  for (ColumnRecord& c : columns) {
    QString name = c.fieldName;
    if (usableFieldName(name)) name = MakeFieldName(name);
    // A name that does not begin with an ASCII capital letter falls back to "COL" plus the grid
    // column number from 1. Example: a heading "9" stays "9" and becomes "COL3" for column index
    // 2.
    if (!usableFieldName(name)) name = QStringLiteral("COL") + QString::number(c.column + 1);
    const QString base = name;
    for (int n = 2; used.contains(name, Qt::CaseInsensitive); ++n) {
      const QString suffix = u'_' + QString::number(n);
      // The base is shortened so that name and suffix fit in 10 characters. Example: "AMOUNTTOTA"
      // taken twice gives "AMOUNTTO_2".
      name = base.left(10 - suffix.size()) + suffix;
    }
    used << name;
    c.fieldName = name;
  }
}

}  // namespace

QString MakeDbfFieldName(const QString& heading) {
  // Upper-cased with the locale first, so lower-case accented vowels are also folded by the checks
  // below.
  QString text = QLocale().toUpper(heading);
  text.replace(u'#', QStringLiteral("NO"));
  text.replace(u'%', QStringLiteral("PCT"));
  QString name;
  name.reserve(text.size());
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // Only ASCII digits, capitals and "_" pass unchanged, and unlisted letters such as "Ç" become
    // "_".
    if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || u == u'_')
      name += c;
    else if (u == u'À' || u == u'Â' || u == u'Ä')
      name += u'A';
    else if (u == u'È' || u == u'É' || u == u'Ê' || u == u'Ë')
      name += u'E';
    else if (u == u'Ì' || u == u'Î' || u == u'Ï')
      name += u'I';
    else if (u == u'Ò' || u == u'Ô' || u == u'Ö')
      name += u'O';
    else if (u == u'Ù' || u == u'Û' || u == u'Ü')
      name += u'U';
    else
      name += u'_';
  }
  while (name.size() >= 2 && !(name[0] >= u'A' && name[0] <= u'Z')) name.remove(0, 1);
  // Stripping leading non-letters stops at one character, and truncation comes after it. Example:
  // "2nd" becomes "ND", while "9" stays "9".
  return name.left(10);
}

RetrievalExportResult ExportRetrievalToHaldemir(const RetrievalGrid& grid, int textColumn1,
                                                int textColumn2) {
  BusyCursor busy;
  RetrievalExportResult result;
  const QString work = programFolders().WorkFolder;
  result.folder = (work.endsWith(u'/') ? work : work + u'/') + QStringLiteral("Temp/");
  ForceFolder(result.folder);
  const QString tablePath = result.folder + kRetrievalExportStem + QStringLiteral(".dbf");

  std::vector<ColumnRecord> columns;
  const int columnCount = static_cast<int>(grid.headings.size());
  for (int c = 0; c < columnCount; ++c) {
    // Columns of width below 1 and hidden columns are left out. Columns that have no entry in
    // these vectors count as shown.
    if (c < int(grid.widths.size()) && grid.widths[size_t(c)] < 1) continue;
    if (c < int(grid.hidden.size()) && grid.hidden[size_t(c)]) continue;
    ColumnRecord record;
    record.fieldName = MakeDbfFieldName(grid.headings[c].trimmed());
    record.column = c;
    record.text = c == textColumn1 || c == textColumn2;
    if (!record.text) {
      for (size_t r = 0; r < grid.rows.size(); ++r) record.values.add(cell(grid, r, c));
      // A coded column with fewer than two distinct texts (compared without case) is dropped,
      // since it carries no distinction.
      if (record.values.size() < 2) continue;
      record.values.sort();
    }
    columns.push_back(std::move(record));
  }
  giveUniqueNames(columns);

  // The pending list belongs to whoever is collecting one; it comes back afterwards.
  const QString pending = PendingFieldList();
  ClearFieldList();
  QStringList labelLines;
  for (const ColumnRecord& c : columns) {
    if (c.text) {
      AddFieldDefinition(c.fieldName, QStringLiteral("T"), 10, 0);
      continue;
    }
    AddFieldDefinition(c.fieldName, QStringLiteral("I"), 4, 0);
    const QStringList& values = c.values.sorted();
    // The label list gives, for each coded field, a line with the name and the label count. One
    // "code = 'text'" line follows for each code in sorted order, with the texts trimmed.
    labelLines << c.fieldName + u'\t' + QString::number(values.size());
    for (qsizetype i = 0; i < values.size(); ++i)
      labelLines << QString::number(i + 1) + QStringLiteral(" = '") + values[i].trimmed() + u'\'';
  }

  XbaseTable& table = DM().Table2;
  bool created = false;
  try {
    created = CreateDataTable(table, tablePath, false);
  } catch (...) {
    PendingFieldList() = pending;
    throw;
  }
  PendingFieldList() = pending;
  // A refused table returns with written false and no field names. Only the folder is set.
  if (!created) return result;
  result.written = true;
  for (const ColumnRecord& c : columns) result.fieldNames << c.fieldName;

  table.exclusive = true;
  table.open();
  try {
    WriteListFile(labelLines, result.folder + kRetrievalExportStem + QStringLiteral(".VLB"), false);
    // The options file is copied from the work folder when there is one. Otherwise one is created
    // for the table path.
    if (!CopyFileReplace(work + kRetrievalExportStem + QStringLiteral(".vpj"),
                         result.folder + kRetrievalExportStem + QStringLiteral(".vpj"))) {
      QString options = tablePath;
      CreateVPJIfNotExists(options);
    }

    std::vector<int> fields;
    for (const ColumnRecord& c : columns) fields.push_back(table.fieldIndexOrThrow(c.fieldName));
    for (size_t r = 0; r < grid.rows.size(); ++r) {
      table.append();
      for (size_t k = 0; k < columns.size(); ++k) {
        const ColumnRecord& c = columns[k];
        const QString text = cell(grid, r, c.column);
        if (!c.text) {
          // Every row gets a code for every coded field, and an empty text gets the code of its
          // own empty form.
          table.setInteger(fields[k], c.values.codeOf(text));
          continue;
        }
        if (text.isEmpty()) continue;
        try {
          table.setBytes(fields[k], EncodeForRichEdit(text));
        } catch (const std::exception&) {
          // A text that cannot be stored leaves that field empty, and the row is still posted.
          ++result.unstoredTexts;
        }
      }
      table.post();
      ++result.rows;
    }
  } catch (...) {
    // The table is closed before the error goes on, so a later export can create the table again.
    table.close();
    throw;
  }
  table.close();
  if (result.unstoredTexts > 0)
    ShowMessageText(QStringLiteral("%1 texts could not be stored and were left empty.")
                        .arg(result.unstoredTexts));
  return result;
}

bool SaveRetrievalAsProject(const RetrievalGrid& grid, int textColumn, const QString& package) {
  // One document column is passed twice, which makes both text indices the same.
  const RetrievalExportResult result = ExportRetrievalToHaldemir(grid, textColumn, textColumn);
  if (!result.written) return false;
  // Only the members this export wrote: a ".cdx" or ".str" left in "Temp/" by other work
  // does not belong to the new project.
  std::vector<ZipMemberFile> members;
  const QDir folder(result.folder);
  for (const QString& name :
       folder.entryList({kRetrievalExportStem + QStringLiteral(".*")}, QDir::Files)) {
    const QString suffix = QFileInfo(name).suffix().toLower();
    // Other files of the stem, such as indexes, are filtered out by suffix, with the check made in
    // lower case.
    if (suffix == u"dbf" || suffix == u"fpt" || suffix == u"vlb" || suffix == u"vpj")
      members.push_back({name, folder.filePath(name)});
  }
  ZipWriteOptions options;
  options.level = 2;
  WriteZipArchive(package, members, options);
  return true;
}

}  // namespace vx
