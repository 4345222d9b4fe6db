#pragma once
// Norm files (".vnorm") and frequency lists (".vfreq", older ".vfl"): the word
// grid saved as a reference, and the grid compared with one in four extra
// columns (expected frequency, deviation, z and its two-tailed probability).
//
// File: UTF-8 with a byte-order mark, CR LF after every line. Line 1 is the
// settings signature of the run (GetSettingString, field 10 its tokens); then
// "text TAB frequency" per item, frequencies as nearest integers.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace vx {

// The applied file: at most one of the two is set.
struct NormState {
  QString normFile;
  QString frequencyFile;
};
NormState& normState();

struct NormEntry {
  QString text;
  double frequency = 0;
};

// The bytes of a file: signature, then one line per entry.
QByteArray NormFileBytes(const QString& signature, const std::vector<NormEntry>& entries);
// Saves the included items of the last run, sorted by text (norm file) or in
// frequency order (frequency list, then "File %s saved!").
void SaveNormFile(const QString& fileName);
void SaveFrequencyList(const QString& fileName);

struct NormFile {
  QString signature;
  double tokens = 10000000;        // field 10 of line 1
  std::vector<NormEntry> entries;  // sorted by text, case-insensitive
};
// `unparsable` is the frequency of an entry whose number does not parse (-9 for
// norm files, 0 for frequency lists). Throws when the file cannot be read or is
// not text.
NormFile ReadNormFile(const QString& fileName, double unparsable);

// The differences between a stored signature and the current settings; shown
// under "*** WARNING - DICTIONARY SETTINGS DIFFERS ***" when `show`. False only
// when the file was made with categorization at another level.
bool CompareNormSettings(const QString& stored, bool show, QStringList* differences = nullptr);

struct NormCells {
  double expected = 0;
  double deviation = 0;
  double z = 0;
  double p = 0;
};
// Observed q against reference frequency f of a file with N tokens, T tokens in
// this run. `tenthIsEqual`: a deviation within 0.1 shows as 0.0 %.
NormCells CompareToReference(double q, double f, double N, double T, bool tenthIsEqual);
// z with a continuity correction of one half towards E; 0 when q equals E.
double NormZ(double q, double E, double p, double T);

// Computes the four columns for the applied file (nothing or the columns
// removed when none applies); messages only when the user asked.
void ApplyNorms(bool showMessages);
void ApplyFrequencies(bool showMessages);
// What the grid shows again after a change of the shown list.
void ReapplyNormsAndFrequencies();
// Removes the columns; the file stays applied for the next list change.
void RemoveNorms();

}  // namespace vx
