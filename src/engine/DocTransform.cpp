/*
 * Runs every document of one variable through an external preprocessing routine and stores the
 * results in the source or a new variable. The target name is settled first, then the routine is
 * loaded; guard objects free the routine and delete the exchange files on every exit. A library
 * routine is called case by case inside a VariableWriteScope. Any other routine gets all documents
 * in one input file, runs once, and its output lines are written back to the cases in order.
 * Errors become messages and a Refused, Failed or Stopped result.
 */
#include "engine/DocTransform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "data/DataModule.h"
#include "data/VariableTransform.h"
#include "engine/PostScripts.h"
#include "engine/Preprocess.h"
#include "engine/WorkTable.h"
#include "services/DocumentText.h"
#include "services/Messages.h"
#include "services/UserInteraction.h"

namespace vx {

namespace {

// Feeds GetDocumentText with the field type and text of the current case from the data module.
class CaseDocuments final : public DocumentFieldSource {
 public:
  int fieldType(const QString& variable) override { return DM().GetFieldType(variable); }
  QString fieldAsString(const QString& variable) override {
    return DM().GetFieldAsString(variable);
  }
};

const QString kDocumentField = QStringLiteral("BINARY,10");

// Each stored document needs its own edit/post round on the current record.
void storeDocument(const QString& target, const QString& text) {
  TDM& dm = DM();
  dm.EditRecord();
  dm.SetFieldAsDocument(target, text);
  dm.PostRecord();
}

// Finds the file whose name matches regardless of case, because the routine may write
// "textout.txt" or similar. The folder must end with a separator, since the name is appended
// directly. Returns an empty string if nothing matches.
QString findNoCase(const QString& folder, const QString& name) {
  for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden))
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder + entry;
  return QString();
}

}  // namespace

DocTransformResult TransformDocuments(const DocTransformRequest& request) {
  QString target = request.source;
  if (!request.overwrite) {
    // An empty name from CheckedTarget means no usable target, so nothing has been loaded yet and
    // nothing needs cleaning up.
    target = CheckedTarget(request.source, false, request.newName);
    if (target.isEmpty()) return DocTransformResult::Refused;
  }
  try {
    if (!LoadExternalRoutine(true, request.routine)) return DocTransformResult::Refused;
  } catch (const std::exception& e) {
    ShowMessageText(QString::fromUtf8(e.what()));
    return DocTransformResult::Refused;
  }
  // From here on, every return and every exception frees the routine.
  struct FreeRoutine {
    ~FreeRoutine() { FreeRoutineDll(); }
  } freeRoutine;
  const QString folder = PreparationWorkFolder();
  const QString textIn = folder + QLatin1String(TextInFileName);
  // Declared after freeRoutine, so it is destroyed first: the exchange files are removed before
  // the routine is freed.
  struct Cleanup {
    QString in, folder;
    ~Cleanup() {
      QFile::remove(in);
      if (const QString out = findNoCase(folder, QLatin1String(TextOutFileName)); !out.isEmpty())
        QFile::remove(out);
    }
  } cleanup{textIn, folder};

  CaseDocuments documents;
  try {
    VariableWriteScope scope(QStringLiteral("Variable Transformation"));
    if (ActivePreprocessing().FileType == RoutineLibrary) {
      // A new field is created only when writing to a separate variable; overwriting reuses the
      // source field.
      if (target != request.source) scope.addOrReplaceField(target, kDocumentField);
      scope.forEachCase([&] {
        QString text = GetDocumentText(documents, request.source);
        RunExternalRoutine(text);
        storeDocument(target, text);
      });
      scope.finish(false);
      return DocTransformResult::Done;
    }
    // Batch: one line per case, line breaks and TABs carried as control characters.
    QDir().mkpath(folder);
    {
      // The block closes the input file, so it is complete on disk before the routine runs.
      QFile in(textIn);
      if (!in.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("Unable to write %1").arg(textIn).toStdString());
      scope.forEachCase(
          [&] {
            in.write(EncodeBatchLine(GetDocumentText(documents, request.source)).toUtf8());
            in.write("\r\n");
          },
          false);
    }
    interaction().showProgress(QStringLiteral("Running transformation script. Please wait!"), false,
                               0);
    // A leftover output file from an earlier run is removed, so it cannot be mistaken for this
    // run's result.
    if (const QString stale = findNoCase(folder, QLatin1String(TextOutFileName)); !stale.isEmpty())
      QFile::remove(stale);
    QString error;
    const RoutineResult result = RunBatchRoutine(folder, error);
    // On Stopped, nothing has been written to the cases yet, and the guards still clean up.
    if (result == RoutineResult::Stopped) return DocTransformResult::Stopped;
    const QString textOut = findNoCase(folder, QLatin1String(TextOutFileName));
    if (result != RoutineResult::Done || textOut.isEmpty()) {
      interaction().showProgress(QString(), false, 0);
      ShowMessageText(error.isEmpty() ? QStringLiteral("Transformation failed!")
                                      : QStringLiteral("Transformation failed!\r\n") + error);
      return DocTransformResult::Failed;
    }
    QFile out(textOut);
    if (!out.open(QIODevice::ReadOnly))
      throw std::runtime_error(QStringLiteral("Unable to read %1").arg(textOut).toStdString());
    QByteArray bytes = out.readAll();
    out.close();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    // Example: "a\r\nb\r\n" splits into ["a\r", "b\r", ""]. The trailing empty entry is dropped
    // and the CRs are chopped, giving ["a", "b"].
    QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines)
      if (line.endsWith(u'\r')) line.chop(1);
    if (target != request.source) scope.addOrReplaceField(target, kDocumentField);
    qsizetype index = 0;
    // Lines beyond the last case are ignored; cases beyond the last line stay as they are.
    scope.forEachCase(
        [&] {
          if (index < lines.size()) storeDocument(target, DecodeBatchLine(lines[index]));
          ++index;
        },
        false);
    scope.finish(false);
  } catch (const TransformStopped&) {
    return DocTransformResult::Stopped;
  } catch (const std::exception& e) {
    ShowMessageText(QString::fromUtf8(e.what()));
    return DocTransformResult::Failed;
  }
  return DocTransformResult::Done;
}

}  // namespace vx
