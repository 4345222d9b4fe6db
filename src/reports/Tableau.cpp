/*
 * Builds the data sources declared in Tableau.h. A data file is analysed by the text stream, which
 * gives each column's type code and name. Names are made unique and mapped to declared types in
 * fields_. writeDataSource then builds the connection XML and a copy of the data in a private
 * temporary folder, and either zips both into the target or moves them beside it. Grid input is
 * first written as a delimited file and then takes the same file path. Each public call clears
 * error_ and fields_ first, so Fields() describes only the last call.
 */
#include "reports/Tableau.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamWriter>
#include <cmath>

#include "platform/Zip.h"

namespace vx {

// Codes not listed, including an empty one, fall back to string, so any code yields one of the
// four declared types.
QString TableauDataType(const QByteArray& code) {
  if (code == "I") return QStringLiteral("integer");
  if (code == "DT" || code == "D") return QStringLiteral("date");
  if (code == "F") return QStringLiteral("real");
  return QStringLiteral("string");
}

// Quoting is decided per field, so one row can mix bare and quoted fields. With TAB as delimiter,
// the cells a and b"c give a, TAB, "b""c" and then CR LF. An empty row gives just CR LF.
QByteArray DelimitedRow(const QStringList& row, QChar delimiter) {
  QStringList out;
  out.reserve(row.size());
  for (const QString& value : row) {
    if (value.contains(delimiter) || value.contains(u'"') || value.contains(u'\n') ||
        value.contains(u'\r')) {
      QString quoted = value;
      quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
      out << u'"' + quoted + u'"';
    } else {
      out << value;
    }
  }
  return out.join(delimiter).toUtf8() + "\r\n";
}

bool TtwTableau::fail(const QString& message) {
  error_ = message;
  return false;
}

bool TtwTableau::CreateDataConnectionFromFile(const QString& dataFileName,
                                              const QString& tableauFileName,
                                              const QString& tableauVersion) {
  // Both are reset before any check, so a failed or cancelled call leaves no message or fields
  // from an earlier call.
  error_.clear();
  fields_.clear();  // each data source declares only its own file's columns
  if (!QFileInfo(dataFileName).isFile()) return fail(QStringLiteral("Data file does not exist."));
  if (tableauFileName.isEmpty()) return fail(QStringLiteral("Invalid Tableau Filename."));

  // Settings are rebuilt from defaults on each call: row 1 holds the names, data starts at row 2,
  // and fields are split on FieldDelimiter. This is the layout CreateDataConnectionFromGrid writes
  // and the XML later declares with header yes.
  stream_.FileName = dataFileName;
  stream_.settings = TextStreamSettings();
  stream_.settings.FieldDelimiter = FieldDelimiter;
  stream_.settings.ContainsFieldName = true;
  stream_.settings.FieldNameRowStartsAt = 1;
  stream_.settings.DataRowStartsAt = 2;
  stream_.DLLCall = false;
  bool cancelled = false;
  // Reports analysis progress as a percentage: position 50 of size 200 gives 25, a position past
  // the end counts as 100, and a size of zero or less gives 0. Once the handler asks to cancel,
  // the flag stops further callbacks and the stream is told to cancel.
  stream_.OnAnalyseProgressUpdate = [this, &cancelled](qint64 size, qint64 position) {
    if (!OnProgress || cancelled) return;
    const int percent =
        size <= 0 ? 0 : int(std::lround(double(std::min(position, size)) / double(size) * 100));
    bool cancel = false;
    OnProgress(percent, TtwProgressStatus::psAnalyse, cancel);
    if (cancel) {
      cancelled = true;
      stream_.Cancel();
    }
  };
  stream_.OnAnalyseFinished = nullptr;
  stream_.Analyse(true, 100);
  // Cleared right after the analysis because the handler captures the local cancelled flag, which
  // ends with this call.
  stream_.OnAnalyseProgressUpdate = nullptr;
  // A cancel returns false without setting error_, which lets callers tell it apart from a
  // failure.
  if (cancelled || stream_.WasCancelled()) return false;
  const QString analysis = stream_.AnalysisResult();
  if (analysis.isEmpty()) return fail(QStringLiteral("Could not analyze data file."));

  // The analysis text holds one entry per column, separated by character 29, and each entry is
  // split by character 30. Part 0 is the type code and part 2 the name, so entries with fewer than
  // three parts are skipped.
  for (const QString& column : analysis.split(QChar(29))) {
    const QStringList parts = column.split(QChar(30));
    if (parts.size() <= 2) continue;
    QString name = parts[2];
    QString stem = name;
    // An empty name becomes Field1, with Field as the stem for further numbering.
    if (name.isEmpty()) {
      stem = QStringLiteral("Field");
      name = QStringLiteral("Field1");
    }
    auto taken = [this](const QString& n) {
      for (const TtwTableauField& f : fields_)
        if (f.Name.compare(n, Qt::CaseInsensitive) == 0) return true;
      return false;
    };
    // Names are made unique, ignoring case, by appending 2, 3 and so on to the stem. Headings
    // Amount, amount, Amount give Amount, amount2, Amount3. An empty heading after an existing
    // Field1 gives Field2, and a heading Field1 after that gives Field12.
    for (int k = 2; taken(name); ++k) name = stem + QString::number(k);
    const QByteArray code = parts[0].toLatin1();
    fields_.push_back({name, code, TableauDataType(code)});
  }
  return writeDataSource(dataFileName, tableauFileName, tableauVersion);
}

bool TtwTableau::CreateDataConnectionFromGrid(const std::vector<QStringList>& grid,
                                              const QString& tableauFileName,
                                              const QString& tableauVersion) {
  error_.clear();
  fields_.clear();
  if (tableauFileName.isEmpty()) return fail(QStringLiteral("Invalid Tableau Filename."));
  // The grid file lives in a folder removed when this call returns. writeDataSource copies it
  // before then, so the result never refers to the temporary file.
  QTemporaryDir work;
  if (!work.isValid()) return fail(QStringLiteral("Cannot create temporary directory."));
  // Named after the data source, so target sales.tdsx gives sales.tab, which also becomes the file
  // name recorded in the XML.
  const QString dataFile =
      work.filePath(QFileInfo(tableauFileName).completeBaseName() + QStringLiteral(".tab"));
  QFile out(dataFile);
  if (!out.open(QIODevice::WriteOnly)) return fail(out.errorString());
  for (const QStringList& row : grid)
    out.write(DelimitedRow(row, QChar::fromLatin1(FieldDelimiter)));
  if (!out.flush()) return fail(out.errorString());
  out.close();
  return CreateDataConnectionFromFile(dataFile, tableauFileName, tableauVersion);
}

namespace {

// Moves `from` onto `to`, replacing it; the system's message on failure.
bool MoveReplacing(const QString& from, const QString& to, QString& error) {
  // When source and target already resolve to the same existing file there is nothing to move.
  // canonicalFilePath is empty for a missing file, so the exists check keeps two missing paths
  // from counting as equal.
  if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath() &&
      QFileInfo::exists(to))
    return true;
  QFile target(to);
  // An existing target is removed first because QFile::rename does not overwrite. If the removal
  // fails, the source is left where it is.
  if (target.exists() && !target.remove()) {
    error = target.errorString();
    return false;
  }
  QFile source(from);
  if (!source.rename(to)) {
    error = source.errorString();
    return false;
  }
  return true;
}

}  // namespace

bool TtwTableau::writeDataSource(const QString& dataFileName, const QString& tableauFileName,
                                 const QString& tableauVersion) {
  // This is the shared end of both public calls, so it checks again; fields_ must already hold the
  // analysed columns.
  if (fields_.empty()) return fail(QStringLiteral("No Fields."));
  if (tableauFileName.isEmpty()) return fail(QStringLiteral("Invalid Tableau Filename."));
  // A private folder of this call: nothing shared with other runs or users.
  QTemporaryDir work;
  if (!work.isValid()) return fail(QStringLiteral("Cannot create temporary directory."));
  // Only the suffix decides packaging, in any letter case: report.TDSX is packaged, report.tds is
  // not.
  const bool packaged = tableauFileName.endsWith(QLatin1String(".tdsx"), Qt::CaseInsensitive);
  const QFileInfo target(tableauFileName);
  const QFileInfo data(dataFileName);
  const QString dataName = data.fileName();
  // The .tds takes the target's base name, so report.tdsx gives report.tds inside the archive.
  const QString tdsName = target.completeBaseName() + QStringLiteral(".tds");
  const QString tdsPath = work.filePath(tdsName);

  QString dataCopy;
  // In the package the data sits under Data/, matching the directory attribute written below.
  // Otherwise the copy stays at the top of the work folder and is later moved beside the target.
  if (packaged) {
    if (!QDir(work.path()).mkdir(QStringLiteral("Data")))
      return fail(QStringLiteral("Cannot create Data directory"));
    dataCopy = work.filePath(QStringLiteral("Data/") + dataName);
  } else {
    dataCopy = work.filePath(dataName);
  }
  // The data is copied rather than moved, so the caller's data file is not changed. QFile::copy
  // fails if the destination exists, which the fresh folder rules out.
  if (!QFile::copy(dataFileName, dataCopy)) return fail(QStringLiteral("Cannot copy datafile."));

  {
    // Scoped so the file is closed before it is checked, zipped or moved.
    QFile file(tdsPath);
    if (!file.open(QIODevice::WriteOnly))
      return fail(QStringLiteral("Cannot create Tableau file."));
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("datasource"));
    xml.writeAttribute(QStringLiteral("formatted-name"), QStringLiteral("federated.1"));
    xml.writeAttribute(QStringLiteral("inline"), QStringLiteral("true"));
    xml.writeAttribute(QStringLiteral("source-build"), tableauVersion);
    xml.writeAttribute(QStringLiteral("source-platform"), QStringLiteral("win"));
    xml.writeAttribute(QStringLiteral("version"), tableauVersion);
    xml.writeAttribute(QStringLiteral("xmlns:user"), UserNamespace);
    xml.writeStartElement(QStringLiteral("connection"));
    xml.writeAttribute(QStringLiteral("class"), QStringLiteral("federated"));
    xml.writeStartElement(QStringLiteral("named-connections"));
    xml.writeStartElement(QStringLiteral("named-connection"));
    xml.writeAttribute(QStringLiteral("caption"), data.completeBaseName());
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("textscan.Haldemir"));
    xml.writeStartElement(QStringLiteral("connection"));
    xml.writeAttribute(QStringLiteral("class"), QStringLiteral("textscan"));
    xml.writeAttribute(QStringLiteral("directory"), packaged ? QStringLiteral("Data") : QString());
    xml.writeAttribute(QStringLiteral("filename"), dataName);
    xml.writeAttribute(QStringLiteral("password"), QString());
    xml.writeAttribute(QStringLiteral("server"), QString());
    xml.writeEndElement();  // connection
    xml.writeEndElement();  // named-connection
    xml.writeEndElement();  // named-connections
    xml.writeStartElement(QStringLiteral("relation"));
    xml.writeAttribute(QStringLiteral("connection"), QStringLiteral("textscan.Haldemir"));
    xml.writeAttribute(QStringLiteral("name"), dataName);
    // The table attribute is the data file's base name and suffix in brackets, so sales.tab gives
    // [sales#tab].
    xml.writeAttribute(QStringLiteral("table"),
                       u'[' + data.completeBaseName() + u'#' + data.suffix() + u']');
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("table"));
    xml.writeStartElement(QStringLiteral("columns"));
    // The data file is written in UTF-8, and so is declared.
    xml.writeAttribute(QStringLiteral("character-set"), QStringLiteral("UTF-8"));
    xml.writeAttribute(QStringLiteral("header"), QStringLiteral("yes"));
    // The writer escapes a TAB in an attribute as "&#9;".
    xml.writeAttribute(QStringLiteral("separator"), QString(QChar::fromLatin1(FieldDelimiter)));
    // Ordinals count from 0, in the order the analysis reported the columns.
    for (std::size_t k = 0; k < fields_.size(); ++k) {
      xml.writeStartElement(QStringLiteral("column"));
      xml.writeAttribute(QStringLiteral("datatype"), fields_[k].DataType);
      xml.writeAttribute(QStringLiteral("name"), fields_[k].Name);
      xml.writeAttribute(QStringLiteral("ordinal"), QString::number(k));
      xml.writeEndElement();
    }
    xml.writeEndElement();  // columns
    xml.writeEndElement();  // relation
    xml.writeEndElement();  // connection
    xml.writeEndElement();  // datasource
    xml.writeEndDocument();
    // Errors of the XML writer and a failed final flush are reported with the same message.
    if (xml.hasError() || !file.flush()) return fail(QStringLiteral("Cannot create Tableau file."));
  }
  if (!QFileInfo::exists(tdsPath)) return fail(QStringLiteral("Cannot create Tableau file."));

  // A throw from the archive writer becomes the error message. The pairs give each entry's name in
  // the archive and the temporary file it comes from.
  if (packaged) {
    try {
      WriteZipArchive(tableauFileName,
                      {{tdsName, tdsPath}, {QStringLiteral("Data/") + dataName, dataCopy}});
    } catch (const std::exception& e) {
      return fail(QString::fromUtf8(e.what()));
    }
    return true;
  }
  QString error;
  // The data is moved before the .tds, so the connection file is only put in place once the file
  // it names sits beside it. If either move fails, the work folder is kept.
  if (!MoveReplacing(dataCopy, target.absoluteDir().filePath(dataName), error) ||
      !MoveReplacing(tdsPath, target.absoluteFilePath(), error)) {
    work.setAutoRemove(false);
    return fail(error);
  }
  return true;
}

}  // namespace vx
