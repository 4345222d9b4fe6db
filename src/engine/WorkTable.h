#pragma once
// The work table of prepared documents ("TEMP.DBF" in the work folder, TDM::TempTable) and the
// preparation of one case into it: truncation, duplicate removal, the paragraph text filter,
// URL and speaker-tag removal and an external preprocessing routine.
//
// One row per prepared case, in preparation order; the row number is the record number the
// engine receives. Fields: "R3CNO" (the case's record number in the data file), "F1LT3R"
// (always true), one per independent variable (its own definition), one "NMEMO" per document
// variable, and the weight variable when weighting is on.
//
// A run prepares again when WorkTableSignature() differs from the stored signature
// (ProgramState::LastWorkTableSignature). Besides the data file and the chosen variables the
// signature covers the preparation options and the case filter, so a change of any of them
// prepares again.
//
// Typical run (the pipeline drives it):
//   BeginPreparationRun();
//   if (WorkTableSignature() != programState().LastWorkTableSignature) {
//     CreateWorkTable();
//     if (preparation().options.BatchRoutine) PrepareWithBatchRoutine();
//     else for each case: CopyRecordToTempTable(false) ...
//   }
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace vx {

inline constexpr const char* WorkTableFileName = "TEMP.DBF";
inline constexpr const char* TextInFileName = "TextIn.txt";
inline constexpr const char* TextOutFileName = "TextOut.txt";

// The preparation options of a run, taken from the main window's Text Processing settings
// and the loaded preprocessing routine.
struct PreparationOptions {
  bool TextFilter = false;           // isTextFilter
  bool RemoveUrls = false;           // isRemoveURL
  bool RemoveSpeakerTags = false;    // isRemoveSpeechTurn
  bool Stripping = false;            // isStripping
  int StripNbWords = 500;            // StripNbWords
  bool StripToParagraph = true;      // StripToParagraph
  bool RemoveDuplicates = false;     // RemoveDuplicates
  bool DuplicateParagraphs = false;  // isDuplicateParagraphs, else by document
  // The loaded routine is a program, Python or R routine: the documents go through
  // "TextIn.txt" and "TextOut.txt" in one batch.
  bool BatchRoutine = false;
  // The loaded routine is a library function, applied to each document.
  bool LibraryRoutine = false;
};
PreparationOptions ReadPreparationOptions();

// The texts seen so far in a run, for duplicate removal. A text is keyed by the CRC-32 of its
// letters (LetterChecksum); a CRC match counts as a duplicate only when the letters are the
// same too, which their count and two further 64-bit hashes of them decide (holding the letters
// of every document would keep the whole corpus in memory).
class DuplicateKeySet {
 public:
  // True when `letters` were seen before; otherwise remembers them and returns false.
  bool seenBefore(QStringView letters);
  void clear();
  std::size_t size() const { return keys_.size(); }

 private:
  struct Key {
    quint32 crc = 0;
    qint64 length = 0;
    quint64 digest[2] = {0, 0};
    bool operator==(const Key& other) const {
      return crc == other.crc && length == other.length && digest[0] == other.digest[0] &&
             digest[1] == other.digest[1];
    }
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const { return key.crc; }
  };
  std::unordered_set<Key, KeyHash> keys_;
};

// State of the preparation during a run.
struct PreparationState {
  PreparationOptions options;
  DuplicateKeySet duplicateKeys;
  int DuplicateCount = 0;
  // The prepared texts of the current case, one per document variable.
  QStringList DocumentTexts;
  // The prepared documents of the current case, each followed by CR LF (sentence file).
  QString CaseText;
  // "variable TAB field" for each document variable that has a work-table field.
  QStringList DocumentFieldPairs;
  // True while the data was handed over by the sibling program (exploration mode): the data
  // file then carries the variables under their original names. Set by the shell.
  std::function<bool()> isExplorationMode;
  // The pause between two looks at a running R routine (empty: one second, events processed).
  std::function<void()> scriptPause;
};
PreparationState& preparation();

// Start of a run: options from the settings, duplicate keys and count emptied,
// DocumentTexts sized to the document variables.
void BeginPreparationRun();

// Data file name, TAB, independent variables, TAB, document variables (each list's items
// followed by CR LF), TAB, weight variable; then TAB and the preparation options and case
// filter in force.
QString WorkTableSignature();

// Stores the signature and creates and opens an empty work table in the work folder
// (replacing the previous one). Throws when the table cannot be created.
void CreateWorkTable();
// The field list CreateWorkTable hands to the table creation (fills DocumentFieldPairs).
QString BuildWorkTableFieldList();

// Prepares the current case of the data file into a new work-table row (and, in a batch run,
// one line per document variable of "TextIn.txt"). With collectCaseText, CaseText gathers the
// prepared documents.
void CopyRecordToTempTable(bool collectCaseText);

// Batch runs: prepares every case of the data file into the work table and "TextIn.txt",
// showing "Copying data" at most every 500 ms. False when stopped.
bool WriteTextInFile();

// The whole batch exchange: "TextIn.txt" written, the routine run, "TextOut.txt" read back
// into the work table, both files deleted. When the routine fails or returns another number
// of lines than it was given, the user is told and the prepared texts stay as they were. False
// when stopped (the work table is then incomplete and the stored signature emptied).
bool PrepareWithBatchRoutine();

// Truncation to the first `words` words (a word ends where a run of letters ends); with
// `toParagraph` the cut moves on to the end of its line, keeping the CR or LF.
void StripDocument(QString& text, int words, bool toParagraph);
void StripDocument(QString& text);  // with the run's options, when truncation is on

// Duplicate removal. Document mode: a document whose letters were seen before becomes empty.
// Paragraph mode: in a line whose letters were seen before, every letter from the line's
// second character on becomes a no-break space (U+00A0); length and line breaks stay. Texts
// and lines without letters are never duplicates.
void RemoveDuplicateText(QString& text, bool byParagraph, DuplicateKeySet& keys, int& count);
void RemoveDuplicateText(QString& text);  // with the run's mode, keys and count

// The letters of a text (of any script, in order and case).
QString LetterString(QStringView text);
// zlib's CRC-32 (initial value 0) of the UTF-16LE bytes of the text's letters.
quint32 LetterChecksum(QStringView text);

// TAB, LF, CR to the characters 31, 30, 29 and back, in place.
void EncodeLineBreaks(QString& text);
void DecodeLineBreaks(QString& text);

// In exploration mode, the chosen variables' names to the names of the handed-over data file
// and back (TDM name translation); no effect otherwise.
void MapNamesToOriginal();
void MapNamesToFields();

// The run's work folder, ending with "/".
QString PreparationWorkFolder();

// Runs the loaded routine (ActivePreprocessing) on "TextIn.txt" of `folder`; when Done,
// "TextOut.txt" exists there. `error` says why it failed.
enum class RoutineResult { Done, Failed, Stopped };
RoutineResult RunBatchRoutine(const QString& folder, QString& error);

}  // namespace vx
