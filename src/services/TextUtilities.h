#pragma once
// Program-wide text and file routines: the encoding rule of text files, URL
// and speaker-tag removal for the text preparation, XML escaping, number
// parsing with either decimal separator, names and identifiers, the ordering
// of pattern lists for fast look-up, and the language resource files of the
// two "Proof" folders.
//
// Text files of the program's own making are UTF-8 with a byte-order mark and
// CR LF line ends, ANSI (Windows-1252) while AnsiDataFile() is set. Files from
// outside are read by their byte-order mark, else as UTF-8 when their bytes
// are valid UTF-8, else as ANSI.
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

#include "platform/Utf8.h"  // WideToUtf8, Utf8ToWide

namespace vx {

class TStringList;

// --- Text files ---------------------------------------------------------------------------

// Lines of a file. A byte-order mark (UTF-8, UTF-16) decides the encoding;
// otherwise ANSI while AnsiDataFile() is set, else UTF-8 and, when the bytes
// are not valid UTF-8, ANSI. Throws std::runtime_error when the file cannot be read.
void LoadListFromFile(QStringList& list, const QString& fileName);
void LoadListFromFile(TStringList& list, const QString& fileName);
// Each line followed by CR LF; ANSI while AnsiDataFile() is set, else UTF-8
// with a byte-order mark. The file is replaced through a temporary file.
// Throws std::runtime_error when it cannot be written.
void SaveListToFile(const QStringList& list, const QString& fileName);
void SaveListToFile(const TStringList& list, const QString& fileName);
// Lines of a file read by its byte-order mark, else as UTF-8 when the bytes
// are valid UTF-8 holding a byte above 127, else as ANSI. Throws when the file
// cannot be read.
void LoadTextFileAutoUtf8(const QString& fileName, QStringList& list);
void LoadTextFileAutoUtf8(const QString& fileName, TStringList& list);
// The text's ANSI bytes decoded as UTF-8; the text unchanged when those bytes
// are not valid UTF-8.
QString DecodeUtf8Fallback(const QString& text);

// --- Cleaning and conversion --------------------------------------------------------------

// Every "http://", "https://" and "ftp://" URL (any letter case) replaced by
// blanks of the same length; the URL ends at the first character outside the
// URL character set.
void RemoveUrls(QString& text);
// Every speaker tag replaced by blanks of the same length: the text from a
// line start up to and including a colon, at most 50 characters, with no
// lower-case letter.
void RemoveSpeakerTags(QString& text);
// Escaped for XML attribute values and text: no-break space to blank, "&",
// apostrophe, double quote, ">" and "<" to entities, CR LF to "&#13;&#10;",
// characters above 128 to numeric references (by code point).
QString TextToHtml(const QString& text);
// Characters 0-9, 11, 12 and 14-31 to blanks (CR and LF kept), then leading
// and trailing blanks removed.
QString BlankControlChars(const QString& text);
// Every character below 32 to a blank, then leading and trailing blanks removed.
QString BlankAllControlChars(const QString& text);
// TAB, then every character 32-127 that is neither digit nor ASCII letter nor
// one of `acceptedChars` (the main window's "Embedded in words" characters).
QString BuildSeparatorChars(const QString& acceptedChars);
// The number in the text, written with "," or "." as decimal separator;
// SystemMissingValue when it is not a number. `decimalSeparator` is the
// user's (QLocale().decimalPoint() when empty).
double StrToFloatAnySep(const QString& text, const QString& decimalSeparator = QString());

// --- Lists, names and small tests ---------------------------------------------------------

// The text split at `delimiter` into the list's lines.
void SetListFromDelimited(QStringList& list, const QString& text, QChar delimiter);
// The same for a list reached through a pointer; nothing for no list.
void SetListFromDelimitedRef(QStringList* list, const QString& text, QChar delimiter);
// The non-empty parts between separators, in order of first appearance, each once.
void SplitUnique(const QString& text, QStringList& list, QChar separator);
// Identifier-like name: dictionary letter case, trimmed, ".", blank and "ÿ" to
// "_", "__" to "_" (one pass), no trailing "_".
QString MakeVariableName(const QString& text);
// Up to 16 words that end the text, nearest first, each preceded by a blank
// (the sort keys of keyword-in-context lines).
QString LeadingWords(const QString& text);
// 1-based position of the n-th `c` counted from `start`; 0 when there is none.
int PosOfNthChar(QChar c, const QString& text, int n, int start);
// Not empty, begins with "@" and holds both "[" and "]".
bool IsAtBracketItem(const QString& text);
// The file's first byte is "0", "1" or "2". Throws when it cannot be read.
bool IsFoxProTable(const QString& fileName);
// The text, or "<NONE>" when it is empty.
QString TextOrNone(const QString& text);
inline QString IfThenText(bool flag, const QString& whenTrue, const QString& whenFalse) {
  return flag ? whenTrue : whenFalse;
}

// Sort comparers (-1, 0, 1). Numbers are read with the user's separators; an
// item that is not a number counts as 2147483647.
int CompareAsFloat(const QString& a, const QString& b);
// Throws NotAnIntegerError for an item that is not an integer.
class NotAnIntegerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
int CompareAsInteger(const QString& a, const QString& b);

// Patterns for look-up: items beginning with a letter first, by initial, the
// more specific first; items beginning with "#", "*" or "?" last. Scores: 10
// per ordinary character, 3 per "#", 1 per "?", 0 per "*".
int PatternSpecificity(const QString& item);
int CompareWordsForLookup(const QString& a, const QString& b);
// Sorts the list; for the active model's pattern list
// (activeLookupLists().Patterns) it also rebuilds InitialIndex.
void SortWordListByInitial(QStringList& list);
// The same for a program string list (its sorting is switched off first).
void SortWordListByInitial(TStringList& list);

// --- Language resource files --------------------------------------------------------------

// The file (its extension replaced by `newExtension`, e.g. ".exp", when one is
// given) in the shared "Proof" folder, else in the program's; the name's
// letter case does not matter. Empty when it is in neither.
QString LocateProofFile(const QString& fileName, const QString& newExtension = QString());
// Names matching the mask in the program's "Proof" folder, then in the shared
// one, one per line (CR LF); a name in both folders is listed twice.
QString ListProofFiles(const QString& mask, bool withoutExtension);
// Copies each "*.stop" list of the program's "Proof" folder into the
// dictionaries folder unless a file of that name is there.
void CopyMissingStopLists();

// The external preprocessing routines ("*.exp" of both "Proof" folders, the
// shared copy winning) with the image of their kind: 103 Python, 79 R, 30 a
// library, 184 a program.
struct PreprocessingRoutineEntry {
  QString fileName;  // with extension
  int image = 184;
};
std::vector<PreprocessingRoutineEntry> ListPreprocessingRoutines();
// The description of a routine: the text after "#DESC" of each such line of
// its ".exp" file, lines joined by CR LF. Empty when there is none (the hint
// then stays as it was). Throws when the file cannot be found or read.
QString PreprocessingHint(const QString& routineName);

// Multi-line text in one INI value or one TAB-separated field: CR LF, CR and LF become a
// dagger (U+2020), TAB becomes character 26. A dagger, character 26 or ESC that is part of the
// text is written after an ESC (character 27) so that it comes back as itself.
QString EncodeIniText(const QString& text);
// The reverse: a dagger becomes CR LF and character 26 a TAB, except after an ESC.
QString DecodeIniText(const QString& text);

// Splits a text into lines the way a string list loads a file: a final line end adds no line.
QStringList SplitTextLines(const QString& text);

}  // namespace vx
