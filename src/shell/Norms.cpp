/*
 * Saves the included items of the last run as a norm file or frequency list, reads such files
 * back, and fills the word grid's four comparison columns from the applied one. ApplyNorms matches
 * each grid row to a file entry, or sums the file's frequencies over a category's expressions.
 * ApplyFrequencies runs each list word through lemmatization, case handling, exclusion and the
 * dictionary to find its grid row. Both compare the file's signature with the current settings and
 * then call CompareToReference for every row that has a positive reference. The applied file names
 * live in the single NormState returned by normState().
 */
#include "shell/Norms.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "dictionaries/ActiveModel.h"
#include "dictionaries/CategorizationModel.h"
#include "engine/TW_Common_Interface.h"
#include "platform/AnsiCodec.h"
#include "run/RunState.h"
#include "services/F_StrLst.h"
#include "services/Messages.h"
#include "services/Probability.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/StringRoutines.h"
#include "services/TextUtilities.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"
#include "shell/FrequencyResults.h"
#include "shell/ProcessOptions.h"
#include "shell/ProgramSettings.h"

namespace vx {
namespace {

constexpr Translator trNorms{"Norms"};

// The same case-insensitive order is used for sorting and for std::lower_bound, so entries must be
// sorted with it before findEntry or sumNormFrequencies searches them.
bool lessText(const NormEntry& a, const NormEntry& b) {
  return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
}

// The included items of the last run in the grid's frequency order.
std::vector<NormEntry> includedEntries() {
  // A temporary table model is filled from the run so that the rows come in the grid's own
  // frequency order.
  FrequencyTableModel rows;
  rows.fill(runState().IncludedItems, CurrentRunTotals());
  std::vector<NormEntry> entries;
  entries.reserve(size_t(rows.rowCount()));
  for (int r = 0; r < rows.rowCount(); ++r)
    entries.push_back({rows.rowAt(r).text, rows.rowAt(r).frequency});
  return entries;
}

void writeFile(const QString& fileName, const QByteArray& bytes) {
  // QSaveFile replaces the target only on commit, so a failed write leaves any earlier file in
  // place; every failure throws a translated runtime_error.
  QSaveFile out(fileName);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
    throw std::runtime_error(trNorms("The file %1 cannot be written.").arg(fileName).toStdString());
}

// Entries at or below zero (an unparsable or empty count) give no expected value.
std::vector<NormEntry>::const_iterator findEntry(const std::vector<NormEntry>& entries,
                                                 const QString& text) {
  // Finds the first entry not below `text` ignoring case, and returns it only when it equals
  // `text` ignoring case, so "Cat" finds "cat". Among entries that differ only in case, the first
  // in sorted order wins.
  const auto it = std::lower_bound(entries.begin(), entries.end(), NormEntry{text, 0}, lessText);
  if (it != entries.end() && QString::compare(it->text, text, Qt::CaseInsensitive) == 0) return it;
  return entries.end();
}

// Sum of the entries whose text equals `text` exactly.
double sumNormFrequencies(const std::vector<NormEntry>& entries, const QString& text) {
  double sum = 0;
  // Walks every entry equal to `text` ignoring case, but adds only exact-case matches with a
  // positive count. Example: "Dog" 3, "dog" 5 and "dog" -9 give 5 for "dog".
  auto it = std::lower_bound(entries.begin(), entries.end(), NormEntry{text, 0}, lessText);
  for (; it != entries.end() && QString::compare(it->text, text, Qt::CaseInsensitive) == 0; ++it)
    if (it->text == text && it->frequency > 0) sum += it->frequency;
  return sum;
}

double runTokens() { return CurrentRunTotals().tokens; }

void setNormCells(FrequencyTableModel& model, int row, const NormCells& c) {
  model.setNormCells(row, c.expected, c.deviation, c.z, c.p);
}

}  // namespace

// A function-local static: one instance for the life of the program, created on the first call.
NormState& normState() {
  static NormState state;
  return state;
}

QByteArray NormFileBytes(const QString& signature, const std::vector<NormEntry>& entries) {
  QString text = signature + QStringLiteral("\r\n");
  for (const NormEntry& e : entries)
    text += e.text + u'\t' + QString::number(qint64(NearestInteger(e.frequency))) +
            QStringLiteral("\r\n");
  // Each frequency is rounded by NearestInteger (12.4 is written as 12), and the UTF-8 byte-order
  // mark is placed before the text.
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void SaveNormFile(const QString& fileName) {
  std::vector<NormEntry> entries = includedEntries();
  // stable_sort keeps grid order among texts equal ignoring case, and sorting gives the file the
  // order that ReadNormFile also produces.
  std::stable_sort(entries.begin(), entries.end(), lessText);
  writeFile(fileName, NormFileBytes(GetSettingString(runTokens()), entries));
}

void SaveFrequencyList(const QString& fileName) {
  // No sort here: a frequency list keeps the grid's frequency order, and only this save reports
  // success.
  writeFile(fileName, NormFileBytes(GetSettingString(runTokens()), includedEntries()));
  ShowMessageText(trNorms("File %1 saved!").arg(fileName));
}

NormFile ReadNormFile(const QString& fileName, double unparsable) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error(trNorms("The file %1 cannot be read.").arg(fileName).toStdString());
  QByteArray bytes = file.readAll();
  // A NUL byte is taken to mean a binary file, which is refused.
  if (bytes.contains('\0'))
    throw std::runtime_error(
        trNorms("%1 is not a norm file or frequency list.").arg(fileName).toStdString());
  QString text;
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  // The decoder is stateless; if any byte sequence is invalid UTF-8, the whole file is decoded
  // again with fromAnsi.
  text = utf8.decode(bytes);
  if (utf8.hasError()) text = fromAnsi(bytes);  // not UTF-8: the default code page
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  const QStringList lines = text.split(u'\n');
  NormFile norm;
  norm.signature = lines.value(0);
  bool ok = false;
  // Section 9 counted from zero is the tenth tab-separated field; when it is missing, unparsable
  // or not positive, the default of 10000000 tokens stays.
  const double tokens = norm.signature.section(u'\t', 9, 9).trimmed().toDouble(&ok);
  if (ok && tokens > 0) norm.tokens = tokens;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString& line = lines[i];
    const qsizetype tab = line.indexOf(u'\t');
    // A line without a tab gives the whole line as entry and no parsed number, so it gets
    // `unparsable`. Empty lines, such as the one after the final CR LF, are skipped.
    const QString entry = tab < 0 ? line : line.left(tab);
    if (entry.isEmpty()) continue;
    bool parsed = false;
    const double frequency = tab < 0 ? 0 : line.mid(tab + 1).trimmed().toDouble(&parsed);
    norm.entries.push_back({entry, parsed ? frequency : unparsable});
  }
  // Sorted so that findEntry and sumNormFrequencies can use binary search.
  std::stable_sort(norm.entries.begin(), norm.entries.end(), lessText);
  return norm;
}

bool CompareNormSettings(const QString& stored, bool show, QStringList* differencesOut) {
  const QStringList now = GetSettingString(runTokens()).split(u'\t');
  const QStringList was = stored.split(u'\t');
  // Fields are numbered from 1, and a missing field reads as empty.
  auto field = [](const QStringList& f, int n) { return f.value(n - 1); };
  auto differs = [&](int n) {
    return QString::compare(field(was, n), field(now, n), Qt::CaseInsensitive) != 0;
  };
  bool comparable = true;
  QStringList lines;
  if (differs(4))
    lines
        << trNorms("Preprocessing setting used for those norms: %1").arg(TextOrNone(field(was, 4)));
  if (differs(3))
    lines
        << trNorms("Lemmatization setting used for those norms: %1").arg(TextOrNone(field(was, 3)));
  if (differs(2))
    lines << trNorms("Exclusion setting used for those norms: %1").arg(TextOrNone(field(was, 2)));
  // The message shows the stored dictionary followed by the current one after a space.
  if (differs(1))
    lines << trNorms("Dictionary used for those norms: %1")
                 .arg(TextOrNone(field(was, 1)) + u' ' + field(now, 1));
  // Padding to 20 keeps positions up to 12 in range even when the field is short or missing; a
  // position reads as True only for 'T'.
  QString wasSwitches = field(was, 6).leftJustified(20, u' ');
  const QString nowSwitches = field(now, 6).leftJustified(20, u' ');
  auto switchText = [&](int position) {
    return wasSwitches[position - 1] == u'T' ? QStringLiteral("True") : QStringLiteral("False");
  };
  auto switchDiffers = [&](int position) {
    return wasSwitches[position - 1] != nowSwitches[position - 1];
  };
  // The level and the dictionary switches are compared only when the file was made with a
  // dictionary; only a level difference makes the result false.
  if (!field(was, 1).isEmpty()) {
    if (field(was, 5) != field(now, 5)) {
      lines << trNorms("   Level of analysis different (Level=%1)").arg(field(was, 5));
      comparable = false;
    }
    if (switchDiffers(1)) lines << trNorms("Category only setting used: %1").arg(switchText(1));
    if (switchDiffers(2)) lines << trNorms("Use full path name: %1").arg(switchText(2));
    if (switchDiffers(6))
      lines << trNorms("Exclude words equal to category name: %1").arg(switchText(6));
  }
  if (switchDiffers(11)) lines << trNorms("Accept numeric characters: %1").arg(switchText(11));
  if (switchDiffers(12)) lines << trNorms("Case sensitive: %1").arg(switchText(12));
  {
    const QString stored9 = field(was, 9);
    const TextProcessingSettings& t = textSettings();
    // Field 9 may hold two parts separated by character 1: the first is compared with ValidChar2
    // and the rest (at most 1000 characters) with ValidChar3. Without the separator, only
    // ValidChar2 is compared.
    const qsizetype one = stored9.indexOf(QChar(1));
    const bool differ =
        one < 0 ? QString::compare(stored9, t.ValidChar2, Qt::CaseInsensitive) != 0
                : QString::compare(stored9.left(one), t.ValidChar2, Qt::CaseInsensitive) != 0 ||
                      QString::compare(stored9.mid(one + 1).left(1000), t.ValidChar3,
                                       Qt::CaseInsensitive) != 0;
    if (differ)
      lines << trNorms("Valid characters used in norm files: %1")
                   .arg(stored9.isEmpty() ? QStringLiteral("<none>") : stored9);
  }
  if (!lines.isEmpty() && show) {
    QString message =
        trNorms("*** WARNING - DICTIONARY SETTINGS DIFFERS ***") + QStringLiteral("\r\n\r\n");
    for (const QString& line : lines) message += line + QStringLiteral("\r\n");
    ShowMessageText(message);
  }
  // The differences are returned even when they are not shown, and the result does not depend on
  // `show`.
  if (differencesOut) *differencesOut = lines;
  return comparable;
}

double NormZ(double q, double E, double p, double T) {
  if (q == E) return 0;
  // Example: q=12, E=10, p=0.001, T=10000 give sd=sqrt(9.99)≈3.161 and z=(12-0.5-10)/3.161≈0.475.
  // When sd is zero (p of 0 or 1, or T of 0), the division yields infinity or NaN.
  const double sd = std::sqrt(T * p * (1 - p));
  return q > E ? (q - 0.5 - E) / sd : (q + 0.5 - E) / sd;
}

NormCells CompareToReference(double q, double f, double N, double T, bool tenthIsEqual) {
  NormCells c;
  // Example: f=50, N=100000 and T=20000 give p=0.0005 and E=10; with q=12 the deviation is 20.
  const double p = f / N;
  c.expected = p * T;
  c.deviation = tenthIsEqual && std::abs(q - c.expected) <= 0.1
                    ? 0.0000001
                    : (q - c.expected) / c.expected * 100;
  c.z = NormZ(q, c.expected, p, T);
  // p is two-tailed; a z that is not finite turns both z and p into NaN.
  c.p = std::isfinite(c.z) ? 2 * NormalTailProbability(std::abs(c.z)) : std::nan("");
  if (!std::isfinite(c.z)) c.z = std::nan("");
  return c;
}

// Only the columns go; normState keeps the file names.
void RemoveNorms() { wordGridModel().setNormColumns(false); }

void ApplyNorms(bool showMessages) {
  FrequencyTableModel& model = wordGridModel();
  const NormState& state = normState();
  // Norms apply only while the grid shows the included list; ReadNormFile may throw, and the
  // caller handles that.
  if (state.normFile.isEmpty() || textSettings().ShowLst != ShowIncluded) {
    RemoveNorms();
    return;
  }
  model.setNormColumns(true);
  model.clearNormCells();
  // Unparsable counts become -9, so they fall under the reference <= 0 test below and the
  // positive-count test of sumNormFrequencies.
  const NormFile norm = ReadNormFile(state.normFile, -9);
  const bool comparable = CompareNormSettings(norm.signature, showMessages);
  const double T = runTokens();
  const ActiveCategorizationModel& active = activeModel();
  for (int r = 0; r < model.rowCount(); ++r) {
    const FrequencyRow& row = model.rowAt(r);
    // When the level differs, no direct lookup is made, and every row goes through the category
    // sum.
    const auto found = comparable ? findEntry(norm.entries, row.text) : norm.entries.end();
    double reference = 0;
    bool tenth = false;
    if (found != norm.entries.end()) {
      reference = found->frequency;
      tenth = true;
    } else {
      // A category row gets the exact-case norm frequencies of each expression filed under it; a
      // row that matches nothing keeps 0 and stays blank.
      for (const ModelItem& item : active.ModelItemList)
        if (item.category == row.text)
          reference += sumNormFrequencies(norm.entries, item.expression);
    }
    // Zero or unparsable counts give no expected value (no negative E, no division by zero).
    if (reference <= 0) continue;
    setNormCells(model, r, CompareToReference(row.frequency, reference, norm.tokens, T, tenth));
  }
}

// Unlike ApplyNorms, this does not depend on which list the grid shows.
void ApplyFrequencies(bool showMessages) {
  FrequencyTableModel& model = wordGridModel();
  const NormState& state = normState();
  if (state.frequencyFile.isEmpty()) return;
  const TextProcessingSettings& s = textSettings();
  // The destructor runs on every exit from here, thrown exceptions included, and clears the
  // progress bar and the busy cursor.
  struct Restore {
    ~Restore() {
      ShowStatusProgress(0);
      interaction().setBusyCursor(false);
    }
  } restore;
  // Unparsable counts become 0 and are skipped by the frequency <= 0 test.
  const NormFile list = ReadNormFile(state.frequencyFile, 0);
  CompareNormSettings(list.signature, showMessages);
  interaction().setBusyCursor(true);
  interaction().processEvents();
  const bool lemmatize = s.LemmatizationActive || s.SubstitutionActive;
  const bool exclude = s.ExclusionActive;

  // Row of each grid text; plain words are the rows that are not categories.
  QHash<QString, int> rowOf;
  for (int r = 0; r < model.rowCount(); ++r) rowOf.insert(model.rowAt(r).text, r);
  QSet<QString> categories;
  for (const ModelItem& item : activeModel().ModelItemList) categories.insert(item.category);
  QHash<QString, QString> categoryOfExpression;
  // For an expression filed in several categories, the first category in the list is kept.
  for (const ModelItem& item : activeModel().ModelItemList)
    if (!categoryOfExpression.contains(item.expression))
      categoryOfExpression.insert(item.expression, item.category);
  std::vector<double> sums(size_t(model.rowCount()), 0);

  // The lemmatizer, the exclusion test and the dictionary look-up are asked once per word.
  struct Target {
    int row = -1;
  };
  // The cache is keyed by the raw entry text; a row of -1 means the word counts towards no row.
  QHash<QString, Target> targets;
  PatternLookupLists& lookup = activeLookupLists();
  const TCategorizationModel& current = currentModel();
  const qsizetype count = qsizetype(list.entries.size());
  for (qsizetype i = 0; i < count; ++i) {
    // Progress is updated every 100 entries, and processing events keeps the window responsive.
    if (i % 100 == 0) {
      ShowStatusProgress(double(i) / double(count) * 100);
      interaction().processEvents();
    }
    const NormEntry& entry = list.entries[size_t(i)];
    if (entry.frequency <= 0) continue;
    auto cached = targets.constFind(entry.text);
    if (cached == targets.cend()) {
      Target target;
      try {
        QString w = entry.text;
        if (lemmatize) {
          const QString lemma = twCommon_ContentAnalysis_Lemmatize(w, s.LemmatizationList, 0);
          // An empty lemma keeps the word as it was.
          if (!lemma.isEmpty()) w = lemma;
        }
        w = current.ApplyCaseSensitivity(w);
        if (!(exclude && twCommon_ContentAnalysis_IsExpressionExcluded(w, 0))) {
          const int found = lookup.Words.isEmpty()
                                ? -1
                                : FindWordOrPattern(lookup.Words, w, true, false, lookup.Patterns,
                                                    lookup.Phrases, lookup.PhraseHeads);
          if (found >= 0) {
            // A dictionary match counts towards the row of its expression's category.
            target.row = rowOf.value(categoryOfExpression.value(lookup.Words[found]), -1);
          } else if (!categories.contains(w)) {
            target.row = rowOf.value(w, -1);
          }
        }
      } catch (const std::exception&) {
        target.row = -1;  // one failing entry is left out
      }
      cached = targets.insert(entry.text, target);
    }
    // Example: entries with counts 4 and 6 that resolve to the same row give it a sum of 10.
    if (cached->row >= 0) sums[size_t(cached->row)] += entry.frequency;
  }

  model.setNormColumns(true);
  model.clearNormCells();
  const double T = runTokens();
  const bool lowest = windowSettings().dialog.NormEmpty2;
  for (int r = 0; r < model.rowCount(); ++r) {
    double v = sums[size_t(r)];
    // With NormEmpty2 set, a row that got no count is compared with a reference of 1 instead of
    // staying blank.
    if (v <= 0.001 && lowest) v = 1;
    if (v <= 0.001) continue;
    NormCells c = CompareToReference(model.rowAt(r).frequency, v, list.tokens, T, false);
    // The continuity correction would give a nonzero z for a near-equal pair, so near equality is
    // forced to z 0 and p 1.
    if (std::abs(model.rowAt(r).frequency - c.expected) < 0.00001) {
      c.z = 0;
      c.p = 1;
    }
    setNormCells(model, r, c);
  }
}

void ReapplyNormsAndFrequencies() {
  // The norm file takes precedence, and no messages are shown.
  try {
    if (!normState().normFile.isEmpty())
      ApplyNorms(false);
    else if (!normState().frequencyFile.isEmpty())
      ApplyFrequencies(false);
  } catch (const std::exception&) {
    RemoveNorms();  // a file gone since: the columns go, silently
  }
}

}  // namespace vx
