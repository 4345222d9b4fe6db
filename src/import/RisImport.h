#pragma once
// References in the RIS tagged format as cases: one case per reference, one variable per kind of
// information chosen. The file is read twice, line by line: a scan finds the kinds present, their
// widths and whether the numeric ones are numbers; the import fills the table.
#include <QString>
#include <QStringList>
#include <vector>

namespace vx {

struct RisCategory {
  int number = 0;    // 1 (A) to 22 (V); 13 has no tag
  QString listText;  // "A-Authors"
  QString variable;  // "AUTHOR"
  QStringList tags;  // "AU", "A1" ...
  bool numeric = false;
  QString text() const { return listText.mid(2); }  // what the check list shows
};
const std::vector<RisCategory>& RisCategories();
const RisCategory* RisCategoryByNumber(int number);

struct RisScan {
  std::vector<int> found;  // category numbers present, in letter order
  int width[23] = {};      // longest value by category number
  bool integer[23] = {};   // still whole numbers only (numeric categories)
  qint64 lines = 0;
  qint64 references = 0;
};
// Reads the whole file; throws when it cannot be opened.
RisScan ScanRisFile(const QString& file);

struct RisOptions {
  std::vector<int> selected;  // category numbers, in list order
  bool pubyearDate = false;
  bool mergePages = false;
};
// Makes `dataFileBase` + ".DBF" (with its variable list). Throws on failure.
void ImportRisFile(const QString& file, const RisScan& scan, const RisOptions& options,
                   const QString& dataFileBase);

}  // namespace vx
