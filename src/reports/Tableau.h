#pragma once
// Tableau data sources: a connection file (".tds") that points Tableau's text-file connector at
// a TAB-separated data file and declares its columns, packaged with a copy of the data file
// into one zip archive (".tdsx") or written beside it.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "reports/TextStream.h"

namespace vx {

struct TtwTableauField {
  QString Name;
  QByteArray FieldType;  // the reader's code
  QString DataType;      // "string", "integer", "date" or "real"
};
using TtwTableauFields = std::vector<TtwTableauField>;

enum class TtwProgressStatus { psAnalyse, psReadRecord };

// The declared type of a reader's column code.
QString TableauDataType(const QByteArray& code);

// The namespace of Tableau's user attributes, as Tableau documents it.
inline const char* kTableauUserNamespace = "http://www.tableausoftware.com/xml/user";

class TtwTableau {
 public:
  char FieldDelimiter = '\t';
  QString UserNamespace = QString::fromLatin1(kTableauUserNamespace);
  std::function<void(int percent, TtwProgressStatus status, bool& cancel)> OnProgress;

  // Analyses the data file and writes the data source `tableauFileName` (".tdsx" in any letter
  // case: packaged). False with ErrorMessage set on failure; a cancel leaves it empty.
  bool CreateDataConnectionFromFile(const QString& dataFileName, const QString& tableauFileName,
                                    const QString& tableauVersion);
  // The rows (row 0 the headings) as a UTF-8 TAB file named after the data source, then as
  // above.
  bool CreateDataConnectionFromGrid(const std::vector<QStringList>& grid,
                                    const QString& tableauFileName, const QString& tableauVersion);

  const QString& ErrorMessage() const { return error_; }
  const TtwTableauFields& Fields() const { return fields_; }

 private:
  bool fail(const QString& message);
  bool writeDataSource(const QString& dataFileName, const QString& tableauFileName,
                       const QString& tableauVersion);

  QString error_;
  TtwTableauFields fields_;
  TtwTextStream stream_;
};

// RFC 4180 text of one row: fields holding the delimiter, a quote or a line break are quoted
// with inner quotes doubled.
QByteArray DelimitedRow(const QStringList& row, QChar delimiter);

}  // namespace vx
