/*
 * Builds and fills the work table, an Xbase table that holds one row per data case. Each row
 * carries the record number, a logical flag, the independent and weight variables and the prepared
 * text of each document variable. Each document text goes through stripping, duplicate removal,
 * the text filter and URL and speaker-tag removal, in that order. After that a library routine
 * changes the text in place, or, for a batch routine, the text is encoded onto one line of
 * "TextIn.txt". The program, Python or R routine then writes "TextOut.txt", whose lines are read
 * back into the table in the same row and variable order. A signature of everything that decides
 * the prepared texts is recorded once the table is built and cleared whenever a build or batch run
 * does not finish; BeginPreparationRun and CreateWorkTable come before copying cases.
 */
#include "engine/WorkTable.h"

#include <zlib.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QtEndian>
#include <stdexcept>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Varorder.h"
#include "engine/Preprocess.h"
#include "engine/TW_LB_Interface.h"
#include "engine/TextFilter.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"
#include "services/DocumentText.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/TextUtilities.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"
#include "services/WorkFolder.h"

namespace vx {
namespace {

constexpr Translator trWorkTable{"WorkTable"};

// Written over the letters of a repeated paragraph, so the paragraph keeps its length but no
// longer contains letters.
constexpr char16_t NoBreakSpace = 0x00A0;
constexpr int ProgressIntervalMs = 500;

// Letters by code point, so that letters outside the basic plane count too; `f` gets the
// position and the number of code units (1 or 2) of each letter.
template <class F>
void forEachLetter(QStringView text, F&& f) {
  // Surrogate pairs are tested as one code point; a lone surrogate is tested as a single unit and
  // is not a letter.
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
      if (QChar::isLetter(QChar::surrogateToUcs4(c, text[i + 1]))) f(i, 2);
      i += 2;
    } else {
      if (c.isLetter()) f(i, 1);
      ++i;
    }
  }
}

// Appends the letters of `text` to `out` (which keeps its capacity between calls).
void appendLetters(QStringView text, QString& out) {
  // Grows `out` by the full input size first, then shrinks it to what was written, so "e-mail 2"
  // appends "email".
  const qsizetype start = out.size();
  out.resize(start + text.size());
  QChar* data = out.data() + start;
  qsizetype n = 0;
  forEachLetter(text, [&](qsizetype at, int units) {
    data[n++] = text[at];
    if (units == 2) data[n++] = text[at + 1];
  });
  out.resize(start + n);
}

// CRC-32 over the UTF-16 little-endian bytes of the units; on big-endian hosts the bytes are
// swapped first, so the checksum is the same on both.
quint32 crcOfUnits(QStringView units) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
  const auto* bytes = reinterpret_cast<const Bytef*>(units.utf16());
  return quint32(crc32_z(0L, bytes, z_size_t(units.size()) * 2));
#else
  QByteArray le(units.size() * 2, Qt::Uninitialized);
  qToLittleEndian<quint16>(units.utf16(), units.size(), le.data());
  return quint32(crc32_z(0L, reinterpret_cast<const Bytef*>(le.constData()), z_size_t(le.size())));
#endif
}

// Same rule as the text filter: every unit up to U+0020 is blank, and an empty view is blank.
bool workTableIsBlankText(QStringView text) {
  for (QChar c : text)
    if (c.unicode() > u' ') return false;
  return true;
}

struct Line {
  qsizetype start = 0;
  qsizetype length = 0;
};

// Lines split at CR LF, LF or CR; a final line break adds no empty line.
std::vector<Line> splitLines(QStringView text) {
  std::vector<Line> lines;
  const qsizetype n = text.size();
  qsizetype start = 0;
  for (qsizetype i = 0; i < n;) {
    const char16_t c = text[i].unicode();
    if (c == u'\r' || c == u'\n') {
      lines.push_back({start, i - start});
      i += (c == u'\r' && i + 1 < n && text[i + 1].unicode() == u'\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) lines.push_back({start, n - start});
  return lines;
}

// Each item is followed by CR LF, so the lists ["a","b"] and ["ab"] give different texts in the
// signature.
QString listText(const QStringList& list) {
  QString text;
  for (const QString& item : list) text += item + QStringLiteral("\r\n");
  return text;
}

const QStringList& documentVariables() { return programState().ChosenTextVariables; }
const QStringList& independentVariables() { return programState().ChosenIndependentVariables; }
QString weightVariable() { return textSettings().WeightVarList.trimmed(); }

bool explorationMode() {
  const PreparationState& state = preparation();
  // The exploration test is a callable that may be empty; it is checked before it is called.
  return state.isExplorationMode && state.isExplorationMode();
}

bool isTextFieldType(int type) {
  return type == ftString || type == ftBlob || type == ftMemo || type == ftWideString;
}

// The data module as the document reader sees it.
class DataModuleDocuments final : public DocumentFieldSource {
 public:
  int fieldType(const QString& variable) override { return DM().GetFieldType(variable); }
  QString fieldAsString(const QString& variable) override {
    return DM().GetFieldAsString(variable);
  }
};

// Progress at most every 500 ms; the Stop button is seen at each report.
class ProgressTicker {
 public:
  ProgressTicker() { timer_.start(); }
  // The timer starts at construction, so the first report comes only after 500 ms; quick loops
  // never show progress.
  void report(const QString& text, double percent) {
    if (timer_.elapsed() < ProgressIntervalMs) return;
    timer_.restart();
    interaction().showProgress(text, true, percent);
    interaction().processEvents();
  }

 private:
  QElapsedTimer timer_;
};

// "TextIn.txt" while a batch preparation writes it.
std::unique_ptr<QFile>& textInFile() {
  // Shared with CopyRecordToTempTable, which writes a line to it only while it is set; it is null
  // outside a batch run.
  static std::unique_ptr<QFile> file;
  return file;
}

// Files named by other programs may differ in letter case.
QString findFileNoCase(const QString& folder, const QString& name) {
  // The exact name is tried first; otherwise the first directory entry equal to the name in any
  // letter case is used. Returns empty when there is none.
  const QString exact = QDir(folder).filePath(name);
  if (QFileInfo(exact).isFile()) return exact;
  const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return QDir(folder).filePath(entry);
  return {};
}

void removeFileAnyCase(const QString& folder, const QString& name) {
  for (QString found = findFileNoCase(folder, name); !found.isEmpty();
       found = findFileNoCase(folder, name)) {
    ForceDeleteFile(found);
    // Stops when the file survives deletion, so a file that cannot be removed does not loop
    // forever.
    if (QFileInfo::exists(found)) break;
  }
}

// Lines of a file read in blocks: CR LF, LF or CR end a line, a final line end adds no line;
// a UTF-8 byte-order mark at the start is dropped.
class LineReader {
 public:
  explicit LineReader(const QString& path) : file_(path) {
    if (!file_.open(QIODevice::ReadOnly))
      throw std::runtime_error(
          trWorkTable("Unable to read %1").arg(QDir::toNativeSeparators(path)).toStdString());
  }
  // Returns false only when the file is exhausted and no characters have been read for a new line.
  // Thus "a\n" yields one line and "a\n\n" yields "a" and one empty line.
  bool next(QByteArray& line) {
    line.clear();
    bool any = false;  // a line has begun
    for (;;) {
      // A pending skip is checked after a refill, so a CR ending one block and an LF starting the
      // next still form one line end.
      if (pos_ >= buffer_.size() && !fill()) {
        if (!any) return false;
        return finish(line);
      }
      if (skipLf_) {
        skipLf_ = false;
        if (buffer_.at(pos_) == '\n') {
          ++pos_;
          continue;
        }
      }
      const char* data = buffer_.constData() + pos_;
      const qsizetype left = buffer_.size() - pos_;
      qsizetype k = 0;
      while (k < left && data[k] != '\n' && data[k] != '\r') ++k;
      line.append(data, k);
      any = any || k > 0;
      pos_ += k;
      if (k < left) {
        skipLf_ = data[k] == '\r';
        ++pos_;
        return finish(line);
      }
    }
  }

 private:
  bool fill() {
    buffer_ = file_.read(1 << 20);
    pos_ = 0;
    return !buffer_.isEmpty();
  }
  bool finish(QByteArray& line) {
    // Only the first line returned can lose a byte-order mark.
    if (first_ && line.startsWith("\xEF\xBB\xBF")) line.remove(0, 3);
    first_ = false;
    return true;
  }

  QFile file_;
  QByteArray buffer_;
  qsizetype pos_ = 0;
  bool skipLf_ = false;
  bool first_ = true;
};

// Number of lines, not counting empty lines at the end beyond `expected`.
qint64 countLines(const QString& path, qint64 expected) {
  LineReader reader(path);
  QByteArray line;
  qint64 count = 0;
  qint64 trailingEmpty = 0;
  while (reader.next(line)) {
    ++count;
    trailingEmpty = line.isEmpty() ? trailingEmpty + 1 : 0;
  }
  // With 10 expected, 10 lines followed by 2 empty lines count as 10. Eleven non-empty lines stay
  // 11, and so do 10 lines with 3 empty lines when 12 were expected.
  if (count > expected && count - trailingEmpty <= expected) count = expected;
  return count;
}

// Visits every row of the work table in record order; false when stopped.
template <class F>
bool forEachWorkRow(const QString& label, F&& f) {
  XbaseTable& table = DM().TempTable;
  // The row count is read once for the percentage; an empty table reports 100.
  const int rows = table.physicalRecordCount();
  ProgressTicker ticker;
  int counter = 0;
  for (table.first(); !table.eof(); table.next()) {
    ++counter;
    ticker.report(label, rows > 0 ? counter * 100.0 / rows : 100.0);
    // The stop flag is read after each progress report, before the row is visited; returning false
    // leaves the rest unvisited.
    if (stopFlag()) return false;
    f(table);
  }
  return true;
}

// The work-table field of each document variable, -1 for those without one.
std::vector<int> documentFieldIndexes() {
  XbaseTable& table = DM().TempTable;
  std::vector<int> indexes;
  for (const QString& variable : documentVariables()) {
    int index = -1;
    for (const QString& pair : preparation().DocumentFieldPairs)
      if (pair.section(u'\t', 0, 0) == variable) index = table.fieldIndex(pair.section(u'\t', 1));
    indexes.push_back(index);
  }
  return indexes;
}

// The stored (encoded) texts become the prepared texts again.
bool restorePreparedTexts() {
  const std::vector<int> fields = documentFieldIndexes();
  return forEachWorkRow(trWorkTable("Retrieving transformed data"), [&](XbaseTable& table) {
    // A row is put into edit mode only when decoding changed one of its texts, and it is posted
    // once after all fields.
    bool editing = false;
    for (int index : fields) {
      if (index < 0) continue;
      QString text = table.asString(index);
      const QString before = text;
      DecodeLineBreaks(text);
      if (text == before) continue;
      if (!editing) table.edit();
      editing = true;
      table.setString(index, text);
    }
    if (editing) table.post();
  });
}

bool readRoutineOutput(const QString& path) {
  const std::vector<int> fields = documentFieldIndexes();
  LineReader reader(path);
  QByteArray bytes;
  return forEachWorkRow(trWorkTable("Retrieving transformed data"), [&](XbaseTable& table) {
    table.edit();
    for (int index : fields) {
      // One line is read for every document variable, even those without a field, so the reader
      // stays aligned with the variable order of "TextIn.txt".
      reader.next(bytes);
      QString text = QString::fromUtf8(bytes);
      DecodeLineBreaks(text);
      if (index >= 0) table.setString(index, text);
    }
    table.post();
  });
}

void switchRoutineOff() {
  ActivePreprocessing().IsActive = false;
  // Observers are notified only when the setting actually changes.
  if (textSettings().PreprocessingActive) {
    textSettings().PreprocessingActive = false;
    notifyStateObservers();
  }
}

QString routineDisplayName() {
  QString name = textSettings().PreprocessingList;
  // A ".exp" ending is dropped in any letter case for the progress text.
  if (name.endsWith(QLatin1String(".exp"), Qt::CaseInsensitive)) name.chop(4);
  return name;
}

// Runs the loaded batch routine on "TextIn.txt"; on success "TextOut.txt" exists in the work
// folder. `error` says why it failed.
RoutineResult runBatchRoutine(const QString& folder, QString& error) {
  const ActivePreprocessingType& routine = ActivePreprocessing();
  const QString textIn = folder + QLatin1String(TextInFileName);
  const QString textOut = folder + QLatin1String(TextOutFileName);
  try {
    switch (routine.FileType) {
      case RoutineProgram: {
        // The exchange files are named relative to the work folder unless the routine
        // names its own folder.
        const QString workDir =
            routine.WorkDirOrFunction.isEmpty() ? folder : routine.WorkDirOrFunction;
        const RoutineProgramRun run =
            RunRoutineProgram(routine.ExeFile, routine.Arguments, workDir);
        const QString name = QFileInfo(routine.ExeFile).fileName();
        // A stop by the user is checked before failure, so it is not reported as an error.
        if (run.stopped) return RoutineResult::Stopped;
        if (!run.started || run.crashed || run.timedOut) {
          error = trWorkTable("Preprocessing program %1 failed: %2").arg(name, run.error);
          return RoutineResult::Failed;
        }
        // A full "TextOut.txt" does not make a failing program's result trustworthy.
        if (run.exitCode != 0) {
          error = failedWithExitCode(name, run);
          return RoutineResult::Failed;
        }
        if (findFileNoCase(folder, QLatin1String(TextOutFileName)).isEmpty()) {
          error = trWorkTable("Preprocessing program %1 wrote no %2!")
                      .arg(name, QLatin1String(TextOutFileName));
          return RoutineResult::Failed;
        }
        return RoutineResult::Done;
      }
      case RoutinePython:
        if (!CheckPythonEnvironment()) {
          error = trWorkTable("Python 64-bit not installed!");
          return RoutineResult::Failed;
        }
        // A Python run's success is judged only by the script's own status.
        twPython_ProcessFile(textIn, textOut, QString(), true, 0);
        if (!twPython_ScriptWasSuccessful(0)) {
          error = twPython_ScriptError(0);
          return RoutineResult::Failed;
        }
        return RoutineResult::Done;
      case RoutineR:
        if (!twR_IsInstalled(0)) {
          error = trWorkTable("R not installed!");
          return RoutineResult::Failed;
        }
        twR_SetOutputPath(folder, 0);
        twR_ExecuteScript(false, false, 0);
        // The R script runs without waiting, so its end is waited for before its status is read.
        WaitForScript(ScriptLanguage::R, preparation().scriptPause);
        if (!twR_ScriptWasSuccessful(0)) {
          error = twR_ScriptError(0);
          return RoutineResult::Failed;
        }
        if (findFileNoCase(folder, QLatin1String(TextOutFileName)).isEmpty()) {
          error = trWorkTable("The R function wrote no %1!").arg(QLatin1String(TextOutFileName));
          return RoutineResult::Failed;
        }
        return RoutineResult::Done;
      default:
        error = trWorkTable("The routine cannot process a batch of documents.");
        return RoutineResult::Failed;
    }
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
    return RoutineResult::Failed;
  }
}

}  // namespace

RoutineResult RunBatchRoutine(const QString& folder, QString& error) {
  return runBatchRoutine(folder, error);
}

// --- Options and state ----------------------------------------------------------------------

PreparationOptions ReadPreparationOptions() {
  const TextProcessingSettings& s = textSettings();
  const ActivePreprocessingType& routine = ActivePreprocessing();
  PreparationOptions o;
  o.TextFilter = s.isTextFilter;
  o.RemoveUrls = s.isRemoveURL;
  o.RemoveSpeakerTags = s.isRemoveSpeechTurn;
  o.Stripping = s.isStripping;
  o.StripNbWords = s.StripNbWords;
  o.StripToParagraph = s.StripToParagraph;
  o.RemoveDuplicates = s.RemoveDuplicates;
  o.DuplicateParagraphs = s.isDuplicateParagraphs;
  // A routine counts only when it is switched on in the settings and loaded as active. Every type
  // other than a library is treated as a batch routine, and runBatchRoutine fails those it cannot
  // run.
  const bool routineOn = s.PreprocessingActive && routine.IsActive;
  o.LibraryRoutine = routineOn && routine.FileType == RoutineLibrary;
  o.BatchRoutine = routineOn && routine.FileType != RoutineLibrary;
  return o;
}

// Returns false on the first sight of these letters and records them, and true for later sights.
// The key also holds the CRC and the length.
bool DuplicateKeySet::seenBefore(QStringView letters) {
  Key key;
  key.crc = crcOfUnits(letters);
  key.length = letters.size();
  // Two 64-bit hashes under fixed, unrelated seeds: different letters that share the CRC also
  // share these only by a chance of about 2^-128.
  const QByteArrayView bytes(reinterpret_cast<const char*>(letters.utf16()), letters.size() * 2);
  key.digest[0] = quint64(qHash(bytes, size_t(0x9E3779B97F4A7C15ull)));
  key.digest[1] = quint64(qHash(bytes, size_t(0xC2B2AE3D27D4EB4Full)));
  // insert reports false in `.second` when an equal key is already in the set.
  return !keys_.insert(key).second;
}

// Assigning an empty set also releases the memory of the old keys.
void DuplicateKeySet::clear() { keys_ = {}; }

PreparationState& preparation() {
  static PreparationState state;
  return state;
}

void BeginPreparationRun() {
  PreparationState& state = preparation();
  // Options are read once per run, so changes made during the run do not affect it.
  state.options = ReadPreparationOptions();
  state.duplicateKeys.clear();
  state.DuplicateCount = 0;
  state.CaseText.clear();
  state.DocumentTexts = QStringList();
  // One empty text per document variable, so every index is valid from the first case on.
  for (qsizetype i = 0; i < documentVariables().size(); ++i) state.DocumentTexts << QString();
}

QString PreparationWorkFolder() {
  QString folder = programFolders().WorkFolder;
  if (folder.isEmpty()) folder = GetWorkFolder();
  // A trailing slash lets file names be appended directly; an empty folder stays empty.
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

// --- Signature and table --------------------------------------------------------------------

QString WorkTableSignature() {
  // Fields are separated by tabs, option entries by code 30 and filter words by code 31.
  QString signature = projectState().DataFileName + u'\t' + listText(independentVariables()) +
                      u'\t' + listText(documentVariables()) + u'\t' + weightVariable();

  // What else decides the prepared texts: the options and the cases the table holds.
  const TextProcessingSettings& s = textSettings();
  QStringList options;
  if (s.isStripping)
    options << QStringLiteral("strip %1 %2").arg(s.StripNbWords).arg(s.StripToParagraph);
  if (s.RemoveDuplicates)
    options << (s.isDuplicateParagraphs ? QStringLiteral("duplicate paragraphs")
                                        : QStringLiteral("duplicate documents"));
  if (s.isTextFilter) {
    const TextFilterState& f = textFilter();
    options << QStringLiteral("filter %1 %2 %3 %4")
                   .arg(f.TextFilterSelect)
                   .arg(f.TextFilterBefore)
                   .arg(f.TextFilterAfter)
                   .arg(f.TextFilterWords.join(QChar(31)));
  }
  if (s.isRemoveURL) options << QStringLiteral("urls");
  if (s.isRemoveSpeechTurn) options << QStringLiteral("speakers");
  if (s.PreprocessingActive) options << QStringLiteral("routine ") + s.PreprocessingList;
  TDM& dm = DM();
  // A non-blank case filter on the data table becomes part of the signature, so selecting other
  // cases gives another signature.
  if (dm.DataBackend == 1 && dm.Table1.filtered() && !dm.Table1.filter().trimmed().isEmpty())
    options << QStringLiteral("cases ") + dm.Table1.filter();
  signature += u'\t' + options.join(QChar(30));
  return signature;
}

QString BuildWorkTableFieldList() {
  TDM& dm = DM();
  PreparationState& state = preparation();
  state.DocumentFieldPairs.clear();
  // The two fixed fields are reserved first; firstUse compares names without letter case, so each
  // field is defined once even when a variable is listed twice.
  QStringList used{QStringLiteral("R3CNO"), QStringLiteral("F1LT3R")};
  auto firstUse = [&](const QString& field) {
    if (used.contains(field, Qt::CaseInsensitive)) return false;
    used << field;
    return true;
  };

  QString list = QStringLiteral("R3CNO,INTEGER;F1LT3R,LOGICAL;");
  for (const QString& variable : independentVariables()) {
    const QString definition = GetFieldDefinition(variable, true);
    if (firstUse(definition.section(u',', 0, 0))) list += definition + u';';
  }
  for (const QString& variable : documentVariables()) {
    // Only variables of a text type get a memo field and a document pair; others get -1 in
    // documentFieldIndexes.
    if (!isTextFieldType(dm.GetFieldType(variable))) continue;
    const QString field = MakeFieldName(variable);
    state.DocumentFieldPairs << variable + u'\t' + field;
    if (firstUse(field)) list += field + QStringLiteral(",NMEMO;");
  }
  const QString weight = weightVariable();
  if (!weight.isEmpty()) {
    const QString definition = GetFieldDefinition(weight, true);
    if (firstUse(definition.section(u',', 0, 0))) list += definition;
  }
  // Removes each ",NULL" item that a definition leaves before a separator.
  list.replace(QLatin1String(",NULL;"), QLatin1String(";"));
  return list;
}

void CreateWorkTable() {
  // Until the new table stands, no run may take the old one for it.
  programState().LastWorkTableSignature.clear();
  const QString signature = WorkTableSignature();
  const QString fieldList = BuildWorkTableFieldList();
  // Checked here, so that the caller reports the failure once.
  if (parseFieldList(fieldList, false).size() > std::size_t(kMaxTableFields))
    throw std::runtime_error(trWorkTable("Too many variables - maximum 2030").toStdString());

  const QString folder = PreparationWorkFolder();
  QDir().mkpath(folder);
  XbaseTable& table = DM().TempTable;
  // The pending list belongs to whoever is collecting one; it comes back afterwards.
  const QString pending = PendingFieldList();
  // The pending list holds the work table's fields only during CreateDataTable, then gets its
  // previous value back.
  PendingFieldList() = fieldList;
  const bool created = CreateDataTable(table, folder + QLatin1String(WorkTableFileName), true);
  PendingFieldList() = pending;
  if (!created)
    throw std::runtime_error(trWorkTable("Too many variables - maximum 2030").toStdString());
  table.open();
  // Recorded only after the table is created and opened.
  programState().LastWorkTableSignature = signature;
}

// --- One case -------------------------------------------------------------------------------

void CopyRecordToTempTable(bool collectCaseText) {
  TDM& dm = DM();
  XbaseTable& table = dm.TempTable;
  PreparationState& state = preparation();
  const PreparationOptions& o = state.options;
  const bool explore = explorationMode();
  auto sourceName = [&](const QString& variable) {
    // In exploration mode values are read under the data's original names.
    return explore ? dm.FieldToOriginalName(variable) : variable;
  };

  state.CaseText.clear();
  table.append();
  // Field 0 is the record number and field 1 the logical flag, as laid out by
  // BuildWorkTableFieldList.
  table.setInteger(0, dm.GetRecordNum());
  table.setBoolean(1, true);
  for (const QString& variable : independentVariables()) {
    const int index = table.fieldIndex(MakeFieldName(variable));
    if (index >= 0) table.setString(index, dm.GetFieldAsString(sourceName(variable)));
  }
  const QString weight = weightVariable();
  if (!weight.isEmpty()) {
    const int index = table.fieldIndex(MakeFieldName(weight));
    if (index >= 0) table.setString(index, dm.GetFieldAsString(sourceName(weight)));
  }

  const QStringList& documents = documentVariables();
  while (state.DocumentTexts.size() < documents.size()) state.DocumentTexts << QString();
  QFile* textIn = textInFile().get();
  const bool batch = o.BatchRoutine && textIn;
  DataModuleDocuments reader;
  for (qsizetype i = 0; i < documents.size(); ++i) {
    const QString& variable = documents.at(i);
    QString text = GetDocumentText(reader, sourceName(variable));
    // Stripping comes first, so duplicates are compared on the stripped text. The filter then
    // works on text whose repeated paragraphs have already lost their letters.
    if (o.Stripping) StripDocument(text, o.StripNbWords, o.StripToParagraph);
    if (o.RemoveDuplicates)
      RemoveDuplicateText(text, o.DuplicateParagraphs, state.duplicateKeys, state.DuplicateCount);
    if (o.TextFilter) ApplyTextFilter(text);
    if (o.RemoveUrls) RemoveUrls(text);
    if (o.RemoveSpeakerTags) RemoveSpeakerTags(text);
    if (batch) {
      // Tab, LF and CR become codes 31, 30 and 29, so each document fills exactly one line of
      // "TextIn.txt". The encoded text is also what goes into the table and the text list;
      // restorePreparedTexts decodes it when the routine fails.
      EncodeLineBreaks(text);
      const QByteArray line = text.toUtf8() + "\r\n";
      // A short write throws with the file's error text; the batch run's cleanup then closes and
      // removes the file.
      if (textIn->write(line) != line.size())
        throw std::runtime_error(
            trWorkTable("Unable to write %1: %2")
                .arg(QDir::toNativeSeparators(textIn->fileName()), textIn->errorString())
                .toStdString());
    } else if (o.LibraryRoutine && ActivePreprocessing().IsActive) {
      RunExternalRoutine(text);
    }
    state.DocumentTexts[i] = text;
    const int index = table.fieldIndex(MakeFieldName(variable));
    // Only fields of the wide memo kind receive the text.
    if (index >= 0 && table.field(index).kind == DbfKind::WideMemo) table.setString(index, text);
    // The case's document texts are joined with CR LF after each one; the text was cleared at the
    // start of the case.
    if (collectCaseText) state.CaseText += text + QStringLiteral("\r\n");
  }
  table.post();
}

bool WriteTextInFile() {
  TDM& dm = DM();
  const int total = dm.GetRecordCount();
  ProgressTicker ticker;
  int counter = 0;
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) {
    ++counter;
    ticker.report(trWorkTable("Copying data"), total > 0 ? counter * 100.0 / total : 100.0);
    if (stopFlag()) return false;
    // Case text is not collected while a batch file is written.
    CopyRecordToTempTable(false);
  }
  return true;
}

bool PrepareWithBatchRoutine() {
  const QString folder = PreparationWorkFolder();
  QDir().mkpath(folder);
  const QString textInPath = folder + QLatin1String(TextInFileName);
  const QString textOutPath = folder + QLatin1String(TextOutFileName);
  // Its destructor runs on every exit, including exceptions. It closes "TextIn.txt", deletes both
  // exchange files in any letter case and hides the progress display.
  struct Cleanup {
    QString folder;
    ~Cleanup() {
      textInFile().reset();
      removeFileAnyCase(folder, QLatin1String(TextInFileName));
      removeFileAnyCase(folder, QLatin1String(TextOutFileName));
      interaction().showProgress(QString(), false, 0);
    }
  } cleanup{folder};

  // A table left incomplete (stopped, or an error thrown) is prepared again by the next run.
  bool finished = false;
  // Clears the signature on every exit that does not set `finished`, including exceptions.
  struct SignatureGuard {
    const bool& finished;
    ~SignatureGuard() {
      if (!finished) programState().LastWorkTableSignature.clear();
    }
  } guard{finished};

  textInFile() = std::make_unique<QFile>(textInPath);
  if (!textInFile()->open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error(
        trWorkTable("Unable to write %1: %2")
            .arg(QDir::toNativeSeparators(textInPath), textInFile()->errorString())
            .toStdString());
  const bool copied = WriteTextInFile();
  textInFile()->close();
  textInFile().reset();
  // A stop while copying ends the run here; the guard clears the signature.
  if (!copied) return false;

  interaction().showProgress(trWorkTable("Running %1. Please wait!").arg(routineDisplayName()),
                             false, 0);
  // A stale "TextOut.txt" is removed so that a routine writing nothing is not mistaken for
  // success.
  removeFileAnyCase(folder, QLatin1String(TextOutFileName));
  QString error;
  const RoutineResult result = runBatchRoutine(folder, error);
  if (result == RoutineResult::Stopped) return false;

  if (result == RoutineResult::Done) {
    const QString output = findFileNoCase(folder, QLatin1String(TextOutFileName));
    // One output line is expected per document: rows times document variables, for example 200 × 2
    // = 400.
    const qint64 expected =
        qint64(DM().TempTable.physicalRecordCount()) * documentVariables().size();
    const qint64 lines = countLines(output, expected);
    if (lines != expected) {
      error = trWorkTable("The preprocessing routine returned %1 lines for %2 documents.")
                  .arg(lines)
                  .arg(expected);
    } else {
      finished = readRoutineOutput(output);
      return finished;
    }
  }

  // On failure or a wrong line count the user is told and the routine is switched off. The table's
  // encoded texts are then decoded back into the prepared texts.
  ShowMessageText(error + QStringLiteral("\r\n") + trWorkTable("The original texts are used."));
  switchRoutineOff();
  finished = restorePreparedTexts();
  return finished;
}

// --- Text routines --------------------------------------------------------------------------

void StripDocument(QString& text, int words, bool toParagraph) {
  // Keeps the first `words` words and cuts at the unit after the last kept word. With 2 words,
  // "One, two three" becomes "One, two". Text with fewer words is left whole.
  if (text.isEmpty()) return;
  // At least one word is always kept.
  if (words < 1) words = 1;
  // A word ends where a run of letters ends, whatever follows it.
  const qsizetype n = text.size();
  qsizetype cut = n;
  int count = 0;
  bool inWord = false;
  for (qsizetype i = 0; i < n;) {
    const QChar c = text.at(i);
    int units = 1;
    bool letter;
    if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
      units = 2;
      letter = QChar::isLetter(QChar::surrogateToUcs4(c, text.at(i + 1)));
    } else {
      letter = c.isLetter();
    }
    if (letter) {
      inWord = true;
    } else if (inWord) {
      inWord = false;
      if (++count >= words) {
        cut = i;
        break;
      }
    }
    i += units;
  }
  // With `toParagraph` the cut moves on to the next line break and keeps that one unit; after CR
  // LF only the CR is kept.
  if (toParagraph && cut < n) {
    while (cut < n && text.at(cut) != u'\r' && text.at(cut) != u'\n') ++cut;
    if (cut < n) ++cut;
  }
  if (cut < n) text.truncate(cut);
}

void StripDocument(QString& text) {
  const PreparationOptions& o = preparation().options;
  if (o.Stripping) StripDocument(text, o.StripNbWords, o.StripToParagraph);
}

QString LetterString(QStringView text) {
  QString letters;
  appendLetters(text, letters);
  return letters;
}

quint32 LetterChecksum(QStringView text) { return crcOfUnits(LetterString(text)); }

void RemoveDuplicateText(QString& text, bool byParagraph, DuplicateKeySet& keys, int& count) {
  QString letters;
  if (!byParagraph) {
    appendLetters(text, letters);
    // A document without letters is never a duplicate and is never recorded.
    if (letters.isEmpty()) return;
    // The keys persist across all cases of a run, so a document repeated in a later case is
    // emptied too.
    if (keys.seenBefore(letters)) {
      text.clear();
      ++count;
    }
    return;
  }
  for (const Line& line : splitLines(text)) {
    const QStringView view = QStringView(text).mid(line.start, line.length);
    if (workTableIsBlankText(view)) continue;
    letters.clear();
    appendLetters(view, letters);
    if (letters.isEmpty() || !keys.seenBefore(letters)) continue;
    ++count;
    // A repeated line of one unit is counted but left as it is.
    if (line.length < 2) continue;
    QChar* data = text.data() + line.start;
    // The first unit is kept and every later letter unit becomes a no-break space. "Tax rate"
    // becomes "T", two no-break spaces, a blank and four no-break spaces, with the same length.
    forEachLetter(QStringView(text).mid(line.start + 1, line.length - 1),
                  [&](qsizetype at, int units) {
                    for (int k = 0; k < units; ++k) data[1 + at + k] = QChar(NoBreakSpace);
                  });
  }
}

void RemoveDuplicateText(QString& text) {
  PreparationState& state = preparation();
  if (state.options.RemoveDuplicates)
    RemoveDuplicateText(text, state.options.DuplicateParagraphs, state.duplicateKeys,
                        state.DuplicateCount);
}

// Each unit maps one for one, so the length is unchanged and DecodeLineBreaks reverses it.
void EncodeLineBreaks(QString& text) {
  for (QChar& c : text) {
    switch (c.unicode()) {
      case 9:
        c = QChar(31);
        break;
      case 10:
        c = QChar(30);
        break;
      case 13:
        c = QChar(29);
        break;
      default:
        break;
    }
  }
}

void DecodeLineBreaks(QString& text) {
  for (QChar& c : text) {
    switch (c.unicode()) {
      case 29:
        c = QChar(13);
        break;
      case 30:
        c = QChar(10);
        break;
      case 31:
        c = QChar(9);
        break;
      default:
        break;
    }
  }
}

// Turns the chosen variable names into the data's original names; in any other mode nothing
// happens. MapNamesToFields maps them back.
void MapNamesToOriginal() {
  if (!explorationMode()) return;
  TDM& dm = DM();
  for (QString& name : programState().ChosenIndependentVariables)
    name = dm.FieldToOriginalName(name);
  for (QString& name : programState().ChosenTextVariables) name = dm.FieldToOriginalName(name);
}

void MapNamesToFields() {
  if (!explorationMode()) return;
  TDM& dm = DM();
  for (QString& name : programState().ChosenIndependentVariables)
    name = dm.OriginalToFieldName(name);
  for (QString& name : programState().ChosenTextVariables) name = dm.OriginalToFieldName(name);
}

}  // namespace vx
