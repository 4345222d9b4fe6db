/*
 * Implements the categorization model's operations over its exclusion list, substitution grid,
 * category tree and comment information. Processing options are read through the settings object
 * bound at construction. Process-wide singletons give the hooks and the current model.
 * NotifyDictionaryChanged flags results stale, fires the dictionaryChanged hook and tells
 * observers. The comment edits only mark the model modified. Character sets derived from the
 * settings drive entry sanitizing and the separator list.
 */
#include "dictionaries/CategorizationModel.h"

#include <algorithm>

namespace vx {

ModelHooks& modelHooks() {
  static ModelHooks hooks;
  return hooks;
}

TCategorizationModel& currentModel() {
  static TCategorizationModel model;
  return model;
}

// Starts the grid with its one empty placeholder row, so the substitution grid is never empty.
TCategorizationModel::TCategorizationModel(TextProcessingSettings& settings)
    : settings_(&settings) {
  clearSubstitutions();
}

void TCategorizationModel::clearSubstitutions() { substitutions.assign(1, SubstitutionRow{}); }

void TCategorizationModel::clearLists() {
  exclusionList.clear();
  clearSubstitutions();
  tree.clear();
}

// An empty tree has nothing to show, so AsShown drops back to 0 before the hook and observers look
// at the settings.
void TCategorizationModel::NotifyDictionaryChanged() {
  if (tree.isEmpty()) settings().AsShown = 0;
  programState().ResultsOutOfDate = true;
  if (modelHooks().dictionaryChanged) modelHooks().dictionaryChanged();
  notifyStateObservers();
}

// The sets cover only codes below 256, so ValidChar2 or ValidChar3 characters above that are
// dropped. Digits join letters and tokenChars only when ProcessNumeric is on. tokenChars also
// takes every code below 256 that QChar classes as a letter, such as accented Latin letters.
CharacterSets TCategorizationModel::BuildValidCharSets() const {
  CharacterSets s;
  const auto& ts = settings();
  for (char16_t c = u'A'; c <= u'Z'; ++c) s.letters.set(c);
  for (char16_t c = u'a'; c <= u'z'; ++c) s.letters.set(c);
  std::bitset<256> digits;
  for (char16_t c = u'0'; c <= u'9'; ++c) digits.set(c);
  if (ts.ProcessNumeric) s.letters |= digits;
  for (QChar c : ts.ValidChar2) {
    if (c.unicode() < 256) s.valid.set(c.unicode());
  }
  for (QChar c : ts.ValidChar3) {
    if (c.unicode() < 256) s.embedded.set(c.unicode());
  }
  s.wordChars = s.valid | s.embedded;
  for (int c = 0; c < 256; ++c) {
    if (QChar(char16_t(c)).isLetter()) s.tokenChars.set(c);
  }
  s.tokenChars |= s.wordChars;
  if (ts.ProcessNumeric) s.tokenChars |= digits;
  return s;
}

QString TCategorizationModel::ApplyCaseSensitivity(const QString& text) const {
  return settings().CaseSensitive ? text : text.toUpper();
}

// Always false while categorization is off. Otherwise it scans the whole tree with an exact,
// case-sensitive comparison.
bool TCategorizationModel::IsCategoryName(const QString& text) const {
  if (!settings().CategorizationActive) return false;
  bool found = false;
  tree.forEach([&](CategoryItem& item) { found = found || item.text == text; });
  return found;
}

// Example, assuming none of these symbols is a word character: "rate (%)" becomes "rate____",
// collapses to "rate_" and loses the edge "_" to give "rate".
QString TCategorizationModel::SanitizeEntryName(const QString& text) const {
  const CharacterSets sets = BuildValidCharSets();
  QString out;
  bool keptAny = false;
  for (QChar c : text) {
    const bool keep = c.isLetter() || c.isDigit() ||
                      (c.unicode() < 256 && sets.wordChars.test(c.unicode())) || c == u'#' ||
                      c == u'*' || c == u'?' || c == u'_';
    if (keep && c != u'_') keptAny = true;
    out += keep ? c : QChar(u'_');
  }
  while (out.contains(QStringLiteral("__"))) out.replace(QStringLiteral("__"), QStringLiteral("_"));
  while (out.startsWith(u'_')) out.remove(0, 1);
  while (out.endsWith(u'_')) out.chop(1);
  // keptAny ignores kept underscores, so a text made only of separators and "_" falls back to the
  // unchanged input.
  if (!keptAny || out.isEmpty() || out == u"_") return text;
  return out;
}

// When the separator is "=", every row with an empty word is skipped, the placeholder row
// included, because its line begins with the separator.
QStringList TCategorizationModel::SubstitutionLines(QChar separator) const {
  QStringList lines;
  for (const auto& row : substitutions) {
    const QString line = row.word + separator + row.replacement;
    if (!line.startsWith(u'=')) lines << line;
  }
  return lines;
}

QString TCategorizationModel::SubstitutionsToText(QChar separator) const {
  return SubstitutionLines(separator).join(QStringLiteral("\r\n"));
}

// Each line splits at its first character 30, and both sides are trimmed. A line without the
// separator maps the word to an empty replacement. Words match exactly, case included, so a word
// repeated in `lines` is added once and later copies can only overwrite it.
int TCategorizationModel::MergeSubstitutions(const QStringList& lines, bool overwrite) {
  int changed = 0;
  // The placeholder row of an empty grid gives way to real rows.
  substitutions.erase(std::remove_if(substitutions.begin(), substitutions.end(),
                                     [](const SubstitutionRow& r) {
                                       return r.word.isEmpty() && r.replacement.isEmpty();
                                     }),
                      substitutions.end());
  for (const QString& line : lines) {
    const qsizetype sep = line.indexOf(QChar(30));
    const QString from = (sep < 0 ? line : line.left(sep)).trimmed();
    const QString to = sep < 0 ? QString() : line.mid(sep + 1).trimmed();
    if (from.isEmpty()) continue;
    auto it = std::find_if(substitutions.begin(), substitutions.end(),
                           [&from](const SubstitutionRow& r) { return r.word == from; });
    if (it == substitutions.end()) {
      substitutions.push_back({from, to});
      ++changed;
    } else if (overwrite && it->replacement != to) {
      it->replacement = to;
      ++changed;
    }
  }
  // The stable sort ignores case, so rows that differ only in case keep their earlier order.
  std::stable_sort(substitutions.begin(), substitutions.end(),
                   [](const SubstitutionRow& a, const SubstitutionRow& b) {
                     return a.word.compare(b.word, Qt::CaseInsensitive) < 0;
                   });
  // Restores the placeholder when only blank rows existed and nothing was added, keeping the grid
  // non-empty.
  if (substitutions.empty()) clearSubstitutions();
  return changed;
}

// Example: a deepest level of 3 gives a maximum of 4, and an IncludeLevel of 6 is cut to 4. Level
// 0 gives max(2, 1) = 2.
int TCategorizationModel::AdjustMaxLevel() {
  const int maximum = std::max(2, tree.maxLevel() + 1);
  if (settings().IncludeLevel > maximum) settings().IncludeLevel = maximum;
  return maximum;
}

// Comment edits only mark the model modified and do not flag results out of date.
void TCategorizationModel::RefreshComments() {
  info.RefreshComments(tree);
  modified_ = true;
}

void TCategorizationModel::ApplyItemComment(CategoryItem& item, const QString& comment) {
  // Comments are keyed by the item's full name joined with backslashes.
  info.ApplyItemComment(item, item.fullName(u'\\'), comment);
  modified_ = true;
}

void TCategorizationModel::RenameCommentPaths(const QString& oldPrefix, const QString& newPrefix) {
  info.RenameCommentPaths(oldPrefix, newPrefix);
  modified_ = true;
}

// An empty line counts as one field.
int CountTabFields(const QString& line) { return static_cast<int>(line.count(u'\t')) + 1; }

// TAB comes first, then printable ASCII 32..126 in code order without letters, digits and word
// characters. The space is included unless it is itself a word character.
QString BuildSeparatorChars(const TCategorizationModel& model) {
  const CharacterSets sets = model.BuildValidCharSets();
  QString out(u'\t');
  for (char16_t c = 32; c < 127; ++c) {
    const QChar ch(c);
    if (ch.isLetterOrNumber() || sets.wordChars.test(c)) continue;
    out += ch;
  }
  return out;
}

}  // namespace vx
