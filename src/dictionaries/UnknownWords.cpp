/*
 * Finds the words a run left unknown, proposes corrections for them, and builds the two review
 * views: a category tree and a grid. It also performs the queued actions and carries the chosen
 * replacements into stored documents. IdentifyMisspellings drops any word the speller, the named
 * entities or the inclusion test accepts. It can turn prior Autocorrect.usr entries into Replace
 * actions, then scores speller suggestions and dictionary targets; its result is kept in
 * lastUnknownWords. BuildReviewLists sends each suggestion found in a category to the tree and the
 * rest to the grid. PerformActions records Replace actions in the autocorrect lines and returns
 * the pairs that ReplaceInDocuments applies case by case.
 */
#include "dictionaries/UnknownWords.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>

#include "dictionaries/TwSpellcheck.h"
#include "dictionaries/WordSimilarity.h"
#include "platform/RichText.h"
#include "services/Folders.h"
#include "services/Translate.h"

namespace vx {
namespace {

constexpr Translator trUnknownWords{"UnknownDlg"};

// True only when the text has at least one letter and none of its letters is lower case: "A1-B" is
// true, "123" is false.
bool isAllUpper(const QString& s) {
  bool letter = false;
  for (QChar c : s) {
    if (!c.isLetter()) continue;
    letter = true;
    if (c.isLower()) return false;
  }
  return letter;
}

bool lettersOnly(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (!c.isLetter()) return false;
  return true;
}

// Only A–Z are changed; other letters keep their case, unlike QString::toLower.
QString asciiLower(QString s) {
  for (QChar& c : s)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
  return s;
}

QString asciiUpper(QString s) {
  for (QChar& c : s)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  return s;
}

// Binary search, so the list must be sorted with this same case-insensitive order, as
// IdentifyMisspellings sorts namedEntities.
bool sortedContainsNoCase(const QStringList& sorted, const QString& word) {
  const auto it =
      std::lower_bound(sorted.begin(), sorted.end(), word, [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
      });
  return it != sorted.end() && QString::compare(*it, word, Qt::CaseInsensitive) == 0;
}

// Word-boundary test used by ReplaceWordKeepingCase: letters and digits belong to a word, anything
// else ends it.
bool wordChar(QChar c) { return c.isLetterOrNumber(); }

}  // namespace

// --- Settings and case ----------------------------------------------------------------------

ConfidenceLimits ConfidenceFor(int level) {
  // Each minimum score is 850 or 900 above threshold × 1,000,000 on CorrectionScore's scale. Any
  // level other than 0 or 1, negative ones included, gets the strictest pair.
  switch (level) {
    case 0:
      return {0.66, 660850};
    case 1:
      return {0.7, 700850};
    default:
      return {0.8, 800900};
  }
}

// An all-upper model gives an all-upper text, otherwise lower case; then the first character
// follows the model's first. Example: "color" after "Colour" gives "Color", and after "COLOUR"
// gives "COLOR".
QString InCasePatternOf(const QString& text, const QString& model) {
  if (text.isEmpty() || model.isEmpty()) return text;
  QString out = isAllUpper(model) ? text.toUpper() : text.toLower();
  const QChar first = model.front();
  if (first.isUpper())
    out[0] = out[0].toUpper();
  else if (first.isLower())
    out[0] = out[0].toLower();
  return out;
}

QString SuggestionInCaseOf(const QString& suggestion, const QString& word) {
  // Only ASCII is lowered here. An all-upper word turns the suggestion all upper; otherwise the
  // first letter of the word, past any leading non-letters, decides whether the suggestion is
  // capitalised.
  QString out = asciiLower(suggestion);
  if (out.isEmpty() || word.isEmpty()) return out;
  if (isAllUpper(word)) return asciiUpper(out);
  for (QChar c : word) {
    if (!c.isLetter()) continue;
    if (c.isUpper()) out[0] = out[0].toUpper();
    break;
  }
  return out;
}

// --- "Autocorrect.usr" ----------------------------------------------------------------------

QString AutocorrectFileName() {
  return programFolders().UserFolder + QStringLiteral("Autocorrect.usr");
}

// A missing or unopenable file gives an empty list. Without a byte-order mark the bytes are read
// as UTF-8, falling back to Latin-1 when they are not valid UTF-8.
QStringList ReadReplacementLines(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  QString text;
  if (auto encoding = QStringConverter::encodingForData(bytes)) {
    QStringDecoder decoder(*encoding, QStringDecoder::Flag::Stateless);
    text = decoder(bytes);
  } else {
    QStringDecoder utf8(QStringDecoder::Utf8);
    text = utf8(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
  }
  // Drops a leading U+FEFF if the decoder left one in the text.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  QStringList lines;
  // Both LF and CRLF files are read; blank or whitespace-only lines are dropped, but kept lines
  // are not trimmed.
  for (QString line : text.split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    if (!line.trimmed().isEmpty()) lines << line;
  }
  return lines;
}

// Written sorted, as UTF-8 with CRLF endings. QSaveFile only replaces the old file on commit, so a
// failed write leaves it as it was; both failures throw std::runtime_error.
void WriteReplacementLines(const QString& fileName, QStringList lines) {
  lines.sort();
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly))
    throw std::runtime_error(QStringLiteral("Cannot write %1").arg(fileName).toStdString());
  QByteArray bytes;
  for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
  file.write(bytes);
  if (!file.commit())
    throw std::runtime_error(QStringLiteral("Cannot write %1").arg(fileName).toStdString());
}

// Every line whose form matches exactly, case-sensitively and up to the tab, is removed, and the
// new line is appended at the end, so a form appears once.
void SetReplacementLine(QStringList& lines, const QString& form, const QString& replacement) {
  const QString head = form + u'\t';
  lines.removeIf([&head](const QString& line) { return line.startsWith(head); });
  lines << head + replacement;
}

// --- Actions --------------------------------------------------------------------------------

QString UnknownAction::text() const {
  // An unlisted kind gives an empty string.
  switch (kind) {
    case UnknownActionKind::Replace:
      return trUnknownWords("REPLACE: %1 -> %2").arg(word, target);
    case UnknownActionKind::Substitute:
      return trUnknownWords("SUBSTITUTE:") + u' ' + word + QStringLiteral(" -> ") + target;
    case UnknownActionKind::Categorize:
      return trUnknownWords("CATEGORIZE: %1 -> %2").arg(word, target);
    case UnknownActionKind::AddWord:
      return trUnknownWords("ADD WORD: %1").arg(word);
  }
  return QString();
}

// --- Identification -------------------------------------------------------------------------

int CorrectionScore(const QString& w, const QString& c, double x, bool penaliseBlanks) {
  // Edit similarity dominates the score, each matching metaphone adds 10,000 and Jaro-Winkler adds
  // at most 1,000. Example: x = 0.8, both metaphones equal and j = 0.9 give 20,000 + 800,000 + 900
  // = 820,900. A candidate with a blank or apostrophe loses 50,000 when penalised.
  const int s1 = SameMetaphone(w, c) ? 1 : 0;
  const int s2 = SameDoubleMetaphone(w, c) ? 1 : 0;
  const double j = JaroWinklerSimilarity(w, c, true);
  int score = int(std::lround((s1 + s2) * 10000 + x * 1000000 + j * 1000));
  if (penaliseBlanks && (c.contains(u' ') || c.contains(u'\''))) score -= 50000;
  return score;
}

IdentifyResult IdentifyMisspellings(const TTwSpeller& speller,
                                    const std::vector<LeftoverWord>& leftover,
                                    const IdentifyOptions& options) {
  const auto caseForm = [&options](const QString& w) {
    return options.caseForm ? options.caseForm(w) : w.toUpper();
  };
  IdentifyResult result;

  // Only lines with a tab after at least one character count. A later line with the same
  // lower-cased form overwrites an earlier one.
  QHash<QString, QString> prior;  // lower-cased form -> replacement
  for (const QString& line : options.autocorrectLines) {
    const qsizetype tab = line.indexOf(u'\t');
    if (tab <= 0) continue;
    prior.insert(asciiLower(line.left(tab)), line.mid(tab + 1));
  }

  QStringList targets;
  // Targets are model expressions longer than three characters and free of any of "#*?@_",
  // upper-cased, sorted and deduplicated.
  if (options.dictionaryTargets) {
    for (const QString& item : options.modelExpressions) {
      if (item.size() <= 3) continue;
      if (item.contains(QRegularExpression(QStringLiteral("[#*?@_]")))) continue;
      targets << item.toUpper();
    }
    targets.sort();
    targets.removeDuplicates();
  }

  QStringList namedEntities = options.namedEntityWords;
  std::sort(namedEntities.begin(), namedEntities.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });

  QStringList unknown;
  QElapsedTimer clock;
  clock.start();
  for (const LeftoverWord& entry : leftover) {
    // Reports every 500 ms; the count still includes repeated words, which are removed only later.
    if (options.found && clock.elapsed() >= 500) {
      options.found(int(unknown.size()));
      clock.restart();
    }
    if (!lettersOnly(entry.word)) continue;
    if (options.isIncluded && options.isIncluded(entry.word)) continue;
    const QString form = caseForm(entry.word);
    // The case form, not the raw word, must be longer than two characters and is what the named
    // entities and the speller are checked with.
    if (form.size() <= 2 || form.startsWith(u'_')) continue;
    if (!namedEntities.isEmpty() && sortedContainsNoCase(namedEntities, form)) continue;
    if (speller.WordExists(form)) continue;
    unknown << form;
    // Counts occurrences, so a repeated word with a prior replacement counts each time.
    if (prior.contains(asciiLower(form))) ++result.priorCount;
  }

  // The host is asked only when there is something to apply. If it agrees, every matching
  // occurrence becomes its own Replace action and leaves the unknown list.
  if (result.priorCount > 0 && options.applyPrior && options.applyPrior(result.priorCount)) {
    QStringList kept;
    for (const QString& w : unknown) {
      const auto it = prior.constFind(asciiLower(w));
      if (it == prior.cend()) {
        kept << w;
        continue;
      }
      result.priorActions.push_back({UnknownActionKind::Replace, w.toLower(), it.value()});
    }
    unknown = kept;
  }
  // The positions in this sorted, deduplicated list are what UnknownSuggestion::unknown refers to.
  unknown.sort();
  unknown.removeDuplicates();
  result.unknownWords = unknown;

  const int total = int(unknown.size());
  for (int i = 0; i < total; ++i) {
    // Checked every 100 words with a percentage; a true return stops the scoring, and the
    // suggestions made so far are kept.
    if (options.progress && i % 100 == 0 && options.progress(total ? i * 100 / total : 100)) {
      result.stopped = true;
      break;
    }
    const QString& w = unknown[i];
    // Words shorter than five characters get no suggestions.
    if (w.size() < 5) continue;
    const ConfidenceLimits limits = ConfidenceFor(options.confidence);
    // t and m ratchet per word: each accepted candidate sets t to its similarity, and m keeps the
    // best score, so later candidates are held to them.
    double t = limits.threshold;
    int m = limits.minimumScore;

    QStringList candidates = speller.Suggestions(w);
    for (QString& c : candidates) c = caseForm(c);
    // The word itself is dropped once the suggestions are in its case form.
    candidates.removeAll(w);
    candidates.sort();
    candidates.removeDuplicates();

    std::vector<std::pair<QString, int>> scored;
    const bool endsLL = w.endsWith(QStringLiteral("LL"), Qt::CaseInsensitive);
    for (const QString& c : candidates) {
      double x = BoundedEditSimilarity(w, c, t);
      if (x < t) continue;
      // For a word ending in "LL", a candidate ending in "Y" loses 0.02 similarity after passing
      // the threshold.
      if (endsLL && c.endsWith(u'Y', Qt::CaseInsensitive)) x -= 0.02;
      const int score = CorrectionScore(w, c, x, true);
      scored.emplace_back(c, score);
      m = std::max(m, score);
      t = x;
    }
    for (const QString& target : targets) {
      // Targets that differ in length by more than four, or equal the word, are skipped. A target
      // already among the speller candidates keeps its earlier score.
      if (std::abs(target.size() - w.size()) > 4 || target == w) continue;
      const double x = BoundedEditSimilarity(w, target, t);
      if (x < t) continue;
      const int score = CorrectionScore(w, target, x, false);
      if (score < m) continue;
      const QString form = caseForm(target);
      if (std::none_of(scored.begin(), scored.end(),
                       [&form](const auto& s) { return s.first == form; }))
        scored.emplace_back(form, score);
      m = score;
      t = x;
    }
    // Only candidates scoring at least the final m survive; ties all survive, so a word can get
    // several suggestions.
    for (const auto& [c, score] : scored)
      if (score >= m) result.suggestions.push_back({c, i});
  }
  // -1 tells the progress callback the scoring is over, whether or not it was stopped.
  if (options.progress) options.progress(-1);
  // Stable, so suggestions with the same text keep the order of their unknown words.
  std::stable_sort(
      result.suggestions.begin(), result.suggestions.end(),
      [](const UnknownSuggestion& a, const UnknownSuggestion& b) { return a.text < b.text; });
  return result;
}

IdentifyResult& lastUnknownWords() {
  // One result shared by every caller, holding the last run.
  static IdentifyResult result;
  return result;
}

// Matches a suggestion equal to the word, or one with a blank that contains the word anywhere. The
// unknown words behind the matches are returned, repeats included, and joined with ";" when asked.
QStringList CollectPhrasesWithWord(const IdentifyResult& result, const QString& word,
                                   QString* joined) {
  QStringList words;
  for (const UnknownSuggestion& s : result.suggestions) {
    if (s.text != word && !(s.text.contains(word) && s.text.contains(u' '))) continue;
    if (s.unknown < 0 || s.unknown >= result.unknownWords.size()) continue;
    words << result.unknownWords[s.unknown];
  }
  if (joined) *joined = words.join(u';');
  return words;
}

// --- The two views --------------------------------------------------------------------------

ReviewLists BuildReviewLists(const IdentifyResult& result, const ReviewInput& input) {
  ReviewLists lists;
  const QStringList& unknown = result.unknownWords;
  // -1: a word for the grid without suggestion; -9: not for the grid (unless
  // an outside suggestion gives it a line number later).
  std::vector<int> marks(size_t(unknown.size()));
  // A word that does not start with a letter gets -9.
  for (int i = 0; i < unknown.size(); ++i)
    marks[size_t(i)] = !unknown[i].isEmpty() && unknown[i].front().isLetter() ? -1 : -9;

  std::vector<std::pair<QString, int>> outside;  // suggestion, unknown position
  struct DictLine {
    CategoryHit category;
    QString unknown;
    QString suggestion;
  };
  std::vector<DictLine> dictionary;
  // A suggestion with no category hits goes to the grid; otherwise it gives one tree line for each
  // hit.
  for (const UnknownSuggestion& s : result.suggestions) {
    const std::vector<CategoryHit> hits =
        input.lookup ? input.lookup(s.text) : std::vector<CategoryHit>{};
    if (hits.empty()) {
      outside.emplace_back(s.text, s.unknown);
      continue;
    }
    for (const CategoryHit& hit : hits) dictionary.push_back({hit, unknown[s.unknown], s.text});
  }

  // One suggestion per unknown word and category: the most similar, the later on ties.
  std::stable_sort(dictionary.begin(), dictionary.end(), [](const DictLine& a, const DictLine& b) {
    return std::tie(a.category.category, a.category.position, a.unknown, a.suggestion) <
           std::tie(b.category.category, b.category.position, b.unknown, b.suggestion);
  });
  // Walks the sorted lines from the end, so the later line of each category, position and word
  // group is met first. An earlier line replaces it only when strictly more similar by
  // Levenshtein, or by Jaro-Winkler on a tie.
  std::vector<DictLine> kept;
  for (size_t i = dictionary.size(); i-- > 0;) {
    DictLine& line = dictionary[i];
    if (!kept.empty()) {
      DictLine& later = kept.back();
      if (later.category.category == line.category.category &&
          later.category.position == line.category.position && later.unknown == line.unknown) {
        const double l1 = LevenshteinSimilarity(line.unknown, line.suggestion);
        const double l2 = LevenshteinSimilarity(later.unknown, later.suggestion);
        bool earlierWins = l1 > l2;
        if (l1 == l2)
          earlierWins = JaroWinklerSimilarity(line.unknown, line.suggestion, true) >
                        JaroWinklerSimilarity(later.unknown, later.suggestion, true);
        if (earlierWins) later = line;
        continue;
      }
    }
    kept.push_back(line);
  }
  // Tree order: category position first, then category, suggestion and word compared as tab-joined
  // text.
  std::sort(kept.begin(), kept.end(), [](const DictLine& a, const DictLine& b) {
    if (a.category.position != b.category.position)
      return a.category.position < b.category.position;
    const QString ta = a.category.category + u'\t' + a.suggestion + u'\t' + a.unknown;
    const QString tb = b.category.category + u'\t' + b.suggestion + u'\t' + b.unknown;
    return ta < tb;
  });

  const auto frequency = [&input](const QString& w) {
    return input.frequency ? input.frequency(w) : 0.0;
  };
  // A word shown in the tree is marked out of the grid.
  for (const DictLine& line : kept) {
    lists.tree.push_back({line.category, line.suggestion, line.unknown, frequency(line.unknown)});
    const qsizetype at = unknown.indexOf(line.unknown);
    if (at >= 0) marks[size_t(at)] = -9;
  }
  // Runs after the tree marks, so an outside suggestion brings a tree word back into the grid.
  // When a word has several outside suggestions, the last one in text order wins.
  for (size_t i = 0; i < outside.size(); ++i) marks[size_t(outside[i].second)] = int(i);

  for (int i = 0; i < unknown.size(); ++i) {
    const int mark = marks[size_t(i)];
    if (mark < -8) continue;
    const int freq = int(std::lround(frequency(unknown[i])));
    // The frequency is rounded before the minimum is applied; a missing frequency callback gives
    // 0.
    if (freq < input.minFrequency) continue;
    ReviewGridRow row;
    row.word = unknown[i];
    row.frequency = freq;
    if (mark >= 0) {
      row.suggestion = outside[size_t(mark)].first;
      row.inPhrase =
          std::binary_search(input.phraseWords.begin(), input.phraseWords.end(), row.suggestion);
    }
    lists.grid.push_back(row);
  }
  // Stable, so rows of equal frequency stay in the alphabetical order of their words.
  std::stable_sort(
      lists.grid.begin(), lists.grid.end(),
      [](const ReviewGridRow& a, const ReviewGridRow& b) { return a.frequency > b.frequency; });
  return lists;
}

// Words of underscore-joined expressions, at least four characters long, not excluded and not
// items themselves. Example: "NEW_YORK_CITY" gives "YORK" and "CITY" but not "NEW".
QStringList PhraseWordsOf(const QStringList& expressions, const QStringList& exclusions,
                          const std::function<bool(const QString&)>& isItem) {
  QSet<QString> excluded(exclusions.begin(), exclusions.end());
  QStringList words;
  for (const QString& item : expressions) {
    if (!item.contains(u'_')) continue;
    for (const QString& part : item.split(u'_', Qt::SkipEmptyParts)) {
      if (part.size() < 4 || excluded.contains(part)) continue;
      if (isItem && isItem(part)) continue;
      words << part;
    }
  }
  words.sort();
  words.removeDuplicates();
  return words;
}

// --- Performing -----------------------------------------------------------------------------

PerformResult PerformActions(const std::vector<UnknownAction>& actions,
                             QStringList& autocorrectLines, const ActionHost& host) {
  PerformResult result;
  std::vector<UnknownAction> kept;
  // Walks the queue backwards; the reverse at 600 puts the failed actions back in queue order.
  // When two Replace actions share a form, the earlier-queued one is written last and stays in the
  // autocorrect lines.
  for (size_t i = actions.size(); i-- > 0;) {
    const UnknownAction& action = actions[i];
    bool done = true;
    try {
      switch (action.kind) {
        case UnknownActionKind::Substitute:
          // A Substitute counts as done even when the host refuses it or is missing.
          if (host.substitute && host.substitute(action.word.trimmed(), action.target.trimmed()))
            result.substitutionsAdded = true;
          break;
        case UnknownActionKind::Categorize: {
          QString path = action.target.trimmed();
          // "<ROOT>" stands for the empty path.
          if (path == QStringLiteral("<ROOT>")) path.clear();
          done = host.categorize && host.categorize(action.word.trimmed(), path);
          break;
        }
        case UnknownActionKind::AddWord:
          if (!host.addWord) throw std::runtime_error("no speller");
          host.addWord(action.word.trimmed());
          break;
        case UnknownActionKind::Replace: {
          const QString from = action.word.trimmed();
          const QString to = action.target.trimmed();
          if (from.isEmpty() || to.isEmpty()) throw std::runtime_error("empty replacement");
          result.replacements.emplace_back(from, to);
          SetReplacementLine(autocorrectLines, from, to);
          break;
        }
      }
    } catch (const std::exception& e) {
      done = false;
      result.errors << QString::fromUtf8(e.what());
    }
    if (!done) kept.push_back(action);
  }
  std::reverse(kept.begin(), kept.end());
  result.kept = kept;
  return result;
}

// --- Replacing in documents -----------------------------------------------------------------

int ReplaceWordKeepingCase(QString& text, const QString& from, const QString& to) {
  if (from.isEmpty()) return 0;
  // When from and to differ only in case, to is put in verbatim; otherwise it takes the case of
  // each text found.
  const bool caseOnly = from.compare(to, Qt::CaseInsensitive) == 0;
  int count = 0;
  qsizetype at = 0;
  // Case-insensitive search that only replaces whole words. Example: "Teh cat, TEH" with "teh" →
  // "the" becomes "The cat, THE" and returns 2.
  while ((at = text.indexOf(from, at, Qt::CaseInsensitive)) >= 0) {
    const qsizetype end = at + from.size();
    const bool whole =
        (at == 0 || !wordChar(text[at - 1])) && (end >= text.size() || !wordChar(text[end]));
    if (!whole) {
      at = end;
      continue;
    }
    const QString found = text.mid(at, from.size());
    const QString put = caseOnly ? to : InCasePatternOf(to, found);
    text.replace(at, from.size(), put);
    // Searching resumes after the replacement, so a replacement that contains the word is not
    // matched again.
    at += put.size();
    ++count;
  }
  return count;
}

int ReplaceWordsInRtf(QByteArray& rtf, const std::vector<std::pair<QString, QString>>& pairs) {
  std::unique_ptr<QTextDocument> document = RtfToTextDocument(rtf);
  if (!document) throw std::runtime_error("unreadable RTF");
  int count = 0;
  for (const auto& [from, to] : pairs) {
    if (from.isEmpty()) continue;
    const bool caseOnly = from.compare(to, Qt::CaseInsensitive) == 0;
    QTextCursor cursor(document.get());
    while (true) {
      // Without FindCaseSensitively the search ignores case. insertText replaces the selection and
      // leaves the cursor after it, so the next search continues from there.
      cursor = document->find(from, cursor, QTextDocument::FindWholeWords);
      if (cursor.isNull()) break;
      const QString found = cursor.selectedText();
      cursor.insertText(caseOnly ? to : InCasePatternOf(to, found));
      ++count;
    }
  }
  // The RTF is rewritten only when something changed.
  if (count > 0) rtf = TextDocumentToRtf(*document);
  return count;
}

ReplaceReport ReplaceInDocuments(const std::vector<std::pair<QString, QString>>& pairs,
                                 CaseDocuments& documents) {
  ReplaceReport report;
  if (pairs.empty()) return report;
  // At least 1, so the percentage never divides by zero.
  const int count = std::max(1, documents.caseCount());
  int done = 0;
  const QStringList variables = documents.variables();
  // The stop request is checked once per case, not between variables.
  for (documents.first(); !documents.atEnd() && !documents.stopped(); documents.next()) {
    documents.progress(100.0 * ++done / count);
    for (const QString& variable : variables) {
      try {
        StoredDocument document = documents.read(variable);
        int replaced = 0;
        if (document.richText) {
          replaced = ReplaceWordsInRtf(document.rtf, pairs);
        } else {
          for (const auto& [from, to] : pairs)
            replaced += ReplaceWordKeepingCase(document.text, from, to);
        }
        // Unchanged documents are not written back or counted.
        if (replaced == 0) continue;
        documents.write(variable, document);
        ++report.changedDocuments;
      } catch (const std::exception& e) {
        report.failures << QStringLiteral("case %1, %2: %3")
                               .arg(documents.caseNumber())
                               .arg(variable, QString::fromUtf8(e.what()));
      }
    }
  }
  // 0 resets the progress display when the loop ends.
  documents.progress(0);
  return report;
}

// --- The replacement list -------------------------------------------------------------------

std::vector<ReplacementRow> ReplacementRowsOf(const QStringList& lines) {
  std::vector<ReplacementRow> rows;
  QStringList sorted = lines;
  sorted.sort();
  for (const QString& line : sorted) {
    // A line without a tab becomes a form with an empty replacement; fields after the second are
    // ignored.
    const qsizetype tab = line.indexOf(u'\t');
    if (tab < 0)
      rows.push_back({line, QString()});
    else
      rows.push_back({line.left(tab), line.mid(tab + 1).section(u'\t', 0, 0)});
  }
  return rows;
}

QStringList ReplacementLinesOf(const std::vector<ReplacementRow>& rows) {
  QStringList lines;
  for (const ReplacementRow& row : rows)
    if (!row.form.isEmpty()) lines << row.form + u'\t' + row.replacement;
  lines.sort();
  return lines;
}

ReplacementImport MergeReplacementLines(std::vector<ReplacementRow>& rows,
                                        const QStringList& lines) {
  ReplacementImport outcome;
  // Forms are indexed case-insensitively; if rows repeat a form, the last row is the one matched.
  QHash<QString, int> index;  // lower-cased form -> row
  for (int i = 0; i < int(rows.size()); ++i)
    if (!rows[size_t(i)].form.isEmpty()) index.insert(rows[size_t(i)].form.toLower(), i);
  for (const QString& line : lines) {
    const QStringList fields = line.split(u'\t');
    const QString form = fields.value(0);
    const QString replacement = fields.value(1);
    if (form.isEmpty()) continue;
    const auto it = index.constFind(form.toLower());
    // A new form is appended and indexed, so a later line with the same form counts as a duplicate
    // or a conflict. A conflict leaves the row unchanged and reports its index with the new
    // replacement.
    if (it == index.cend()) {
      rows.push_back({form, replacement});
      index.insert(form.toLower(), int(rows.size()) - 1);
      ++outcome.added;
    } else if (rows[size_t(*it)].replacement == replacement) {
      ++outcome.duplicates;
    } else {
      outcome.conflicts.emplace_back(*it, replacement);
    }
  }
  return outcome;
}

QString ReplacementExportName(const QString& fileName, int filterEntry) {
  const auto withExtension = [&fileName](const QString& extension) {
    // The extension is swapped only when the last dot comes after the last slash:
    // "C:\data.v1\list" becomes "C:\data.v1\list.vprl".
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString stem = dot > slash ? fileName.left(dot) : fileName;
    return stem + extension;
  };
  // Entry 2 keeps a name that contains ".tsv" anywhere, ignoring case, and gives any other name
  // ".tab". Every other entry gives ".vprl".
  if (filterEntry == 2)
    return fileName.toLower().contains(QStringLiteral(".tsv"))
               ? fileName
               : withExtension(QStringLiteral(".tab"));
  return withExtension(QStringLiteral(".vprl"));
}

}  // namespace vx
