/*
 * Builds automatic spelling corrections from the project's own documents. GetTokenFrequency counts
 * the upper-cased tokens of each chosen text variable over every record of the data module.
 * AutoCorrectSpelling hands these counts to the shared speller and shields the exclusion and
 * categorization words that CollectProtectedWords gathers. It then stores the speller's word pairs
 * as the automatic corrections. The speller holds its word frequency list only while
 * AutoCorrectSpelling runs.
 */
#include "run/AutoCorrect.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cmath>

#include "data/DataModule.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ItemSyntax.h"
#include "dictionaries/SpellerSetup.h"
#include "run/RunState.h"
#include "services/DocumentText.h"
#include "services/ProgramState.h"
#include "services/Progress.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

constexpr Translator trAutoCorrect{"AutoCorrect"};

const QString& indexingText() {
  static const QString text = trAutoCorrect("Automatic spelling correction - word indexing");
  return text;
}

class DataModuleDocuments final : public DocumentFieldSource {
 public:
  int fieldType(const QString& variable) override { return DM().GetFieldType(variable); }
  QString fieldAsString(const QString& variable) override {
    return DM().GetFieldAsString(variable);
  }
};

std::vector<std::pair<QString, int>> GetTokenFrequency(int mode) {
  TDM& dm = DM();
  TokenFrequencies counts(textSettings().ProcessNumeric);
  ShowProgress(indexingText(), false, 0);
  // Before any run no case was processed yet: the data file's cases stand in.
  const int processed =
      runState().ProcessedCaseCount > 0 ? runState().ProcessedCaseCount : dm.GetRecordCount();
  ProgressThrottle throttle;
  int counter = 0;
  DataModuleDocuments reader;
  // Data controls stay disabled while the cursor walks every record; the catch re-enables them
  // before passing any exception on.
  dm.DisableDataControls();
  try {
    for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) {
      ++counter;
      // The percentage is clamped because processed cases can be fewer than records: with 200
      // processed, record 300 gives 150, shown as 100.
      if (throttle.Due())
        ShowProgress(indexingText(), false,
                     processed > 0 ? std::min(100.0, counter * 100.0 / processed) : 0);
      for (const QString& variable : programState().ChosenTextVariables)
        counts.SplitIntoTokens(GetDocumentText(reader, variable).toUpper(), counter);
    }
  } catch (...) {
    dm.EnableDataControls();
    throw;
  }
  dm.EnableDataControls();
  return counts.List(mode, processed);
}

}  // namespace

void AddProtectedEntry(TTwSpeller& speller, QString entry, QStringList& list) {
  // An '@' entry keeps the text after its first '[' (none gives an empty entry) and cuts it before
  // the character preceding any '/' ("AB /c" gives "AB"). It then splits that text at non-breaking
  // spaces and joins parts 0, 2, 4 ... with '_', so "A x B y C" becomes "A_B_C". When part 0
  // starts with '#', part 0 alone is kept.
  if (entry.startsWith(u'@')) {
    const qsizetype open = entry.indexOf(u'[');
    QString body = open < 0 ? QString() : entry.mid(open + 1);
    const qsizetype slash = body.indexOf(u'/');
    if (slash >= 0) body = body.left(std::max<qsizetype>(0, slash - 1));
    const QStringList parts = body.split(QChar(160));
    entry = parts.value(0);
    if (!entry.startsWith(u'#'))
      for (qsizetype i = 2; i < parts.size(); i += 2) entry += u'_' + parts[i];
  }
  const QStringList parts =
      entry.split(QRegularExpression(QStringLiteral("[_ ]")), Qt::SkipEmptyParts);
  // Each word separated by '_' or space is upper-cased; a part with a wildcard is replaced by what
  // the speller's FastFindMatch returns for it.
  for (const QString& part : parts) {
    if (ContainsWildcard(part))
      list << speller.FastFindMatch(part.toUpper());
    else
      list << part.toUpper();
  }
}

QStringList CollectProtectedWords(TTwSpeller& speller) {
  const TextProcessingSettings& s = textSettings();
  TCategorizationModel& model = currentModel();
  QStringList list;
  std::vector<QString> entries;
  if (s.ExclusionActive)
    for (const QString& word : model.exclusionList) entries.push_back(word);
  if (s.CategorizationActive)
    model.tree.forEach([&](CategoryItem& item) {
      const qsizetype at = item.text.indexOf(QLatin1String(" ("));
      if (at >= 0) entries.push_back(item.text.left(at));
    });
  ProgressThrottle throttle;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (throttle.Due())
      ShowProgress(indexingText(), false, double(i) * 100.0 / double(entries.size()));
    AddProtectedEntry(speller, entries[i], list);
  }
  speller.FastFindMatch(QString());
  list.sort();
  return list;
}

void AutoCorrectSpelling() {
  TextProcessingSettings& s = textSettings();
  const QString title = trAutoCorrect("Automatic spelling correction");
  ShowProgress(title, false, 0);
  // The destructor runs however the function is left, exceptions included: it drops the speller's
  // word frequency list once the speller is known and clears both progress displays.
  struct Close {
    TTwSpeller* speller = nullptr;
    ~Close() {
      if (speller) speller->ClearWordFreqList();
      ShowStatusProgress(0);
      ShowProgress(QString(), false, 0);
    }
  } close;
  SpellerState& state = spellerState();
  if (!state.speller || state.needsRebuild) {
    CreateSpellChecker(state.speller);
    state.speller->SetPhoneticSuggestions(true);
  }
  TTwSpeller& speller = *state.speller;
  close.speller = &speller;
  speller.AddWordFreqList(GetTokenFrequency(1));
  const QStringList protectedWords = CollectProtectedWords(speller);
  ShowProgress(title, false, 0);
  // With MaxItems set, the limit is NMaxItem plus five percent, rounded (200 gives 210); otherwise
  // it is 1.
  const int limit = s.MaxItems ? int(std::lround(s.NMaxItem * 1.05)) : 1;
  const QStringList lines =
      speller.AutocorrectWordFreqList(protectedWords, limit, false, true, [&] {
        ShowStatusProgress(speller.Progress());
        interaction().processEvents();
      });
  // Earlier corrections are discarded. Each line is split at character 30; lines with fewer than
  // two fields are skipped and fields past the second are ignored.
  auto& pairs = automaticCorrections();
  pairs.clear();
  QStringList merged;
  for (const QString& line : lines) {
    const QStringList fields = line.split(QChar(30));
    if (fields.size() < 2) continue;
    pairs.emplace_back(fields[0], fields[1]);
    merged << fields[0] + QChar(30) + fields[1];
  }
  // Once merged into the model, the corrections come from its substitutions, with automatic
  // correction switched off and substitution switched on.
  if (s.IsAddToSubstitution) {
    currentModel().MergeSubstitutions(merged, false);
    s.isAutospellcheck = false;
    s.SubstitutionActive = true;
  }
}

}  // namespace vx
