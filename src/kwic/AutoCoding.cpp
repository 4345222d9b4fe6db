/*
 * Codes documents by content category. SegmentDocument cuts a document into paragraphs or
 * sentences and locates each one in the text. AutocodeDocument asks the engine for the categories
 * of each segment and inserts a bookmark for each category that matches an included item.
 * RunAutocoding walks the records returned by ProjectRecordsPassing, loads each document variable
 * from the CodingStore and stores a document back only when a bookmark went in. The remaining
 * helpers pick colours, codebook paths and names for new codes before a run.
 */
#include "kwic/AutoCoding.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "data/DataModule.h"
#include "dictionaries/CategoryTree.h"
#include "engine/TW_Common_Interface.h"
#include "run/Pipeline.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Drops every character below 32, such as tabs and line breaks.
QString withoutControls(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text)
    if (c.unicode() >= 32) out += c;
  return out;
}

// Where `wanted` (no control characters) begins in `text` at or after `from`, reading the
// text without its control characters; `consumed` counts them too.
qsizetype locate(const QString& text, qsizetype from, const QString& wanted, qsizetype& consumed) {
  // Each start position gets two tries. First an exact character match that skips control
  // characters in the text: for "a\nb" and wanted "ab", p=0 matches with consumed 3. If that
  // fails, it compares the reduced forms of a window of n non-control characters.
  const qsizetype n = wanted.size();
  const QString reducedWanted = ReduceToLettersAndDigits(wanted).text;
  QString window;
  for (qsizetype p = from; p < text.size(); ++p) {
    // Segments are trimmed: none begins at a blank, and a match by letters and digits
    // begins at one of them or at the segment's own first character.
    if (text[p].unicode() < 32 || text[p] == u' ') continue;
    qsizetype q = p, k = 0;
    while (q < text.size() && k < n) {
      if (text[q].unicode() < 32) {
        ++q;
        continue;
      }
      if (text[q] != wanted[k]) break;
      ++q;
      ++k;
    }
    if (k == n) {
      consumed = q - p;
      return p;
    }
    // The fallback is tried only at a letter or digit, or at wanted's own first character, and
    // never when wanted reduces to nothing.
    if (reducedWanted.isEmpty() || (text[p] != wanted[0] && !text[p].isLetterOrNumber())) continue;
    window.clear();
    q = p;
    while (q < text.size() && window.size() < n) {
      if (text[q].unicode() >= 32) window += text[q];
      ++q;
    }
    // Fewer than n non-control characters remain, so no later start can fill the window either.
    if (window.size() < n) break;
    if (ReduceToLettersAndDigits(window).text == reducedWanted) {
      consumed = q - p;
      return p;
    }
  }
  return -1;
}

// Strips a trailing " (...)", so "TONE (12)" gives "TONE". Because open must exceed 0, a text that
// begins with " (" is kept whole.
QString itemName(const CategoryItem* item) {
  const QString& text = item->text;
  const qsizetype open = text.lastIndexOf(QStringLiteral(" ("));
  return open > 0 && text.endsWith(u')') ? text.left(open) : text;
}

}  // namespace

QStringList SplitAutocodingSentences(const QString& p) {
  if (p.size() < 6) return {p};
  QStringList out;
  qsizetype from = 0;
  // The bounds keep p[i-2] and p[i+1] in range. For example, "It rained. We stayed." splits after
  // "rained.", while "page 3. Then" does not split because a digit precedes the dot.
  for (qsizetype i = 2; i <= p.size() - 3; ++i) {
    const QChar c = p[i];
    if (p[i + 1] != u' ') continue;
    bool end = c == u'!' || c == u'?';
    if (c == u'.' && p[i - 2] != u' ' && !p[i - 1].isDigit()) {
      const QString rest = p.mid(i + 1).trimmed();
      end = !rest.isEmpty() && rest[0].isUpper() && !(rest.size() > 1 && rest[1] == u'.');
    }
    if (!end) continue;
    out << p.mid(from, i - from + 1).trimmed();
    from = i + 1;
  }
  // The remainder is always appended, so the result is never an empty list.
  out << p.mid(from).trimmed();
  return out;
}

std::vector<TextSegmentSpan> SegmentDocument(const QString& documentText,
                                             const QStringList& paragraphs, bool sentences) {
  std::vector<TextSegmentSpan> out;
  // `from` moves past each located segment, so segments are found in order and a repeated sentence
  // matches its next occurrence. A segment that is not found keeps start -1 and leaves `from`
  // where it was.
  qsizetype from = 0;
  for (const QString& paragraph : paragraphs) {
    const QStringList pieces =
        sentences ? SplitAutocodingSentences(paragraph) : QStringList{paragraph};
    for (const QString& piece : pieces) {
      TextSegmentSpan s;
      s.text = piece;
      const QString wanted = withoutControls(piece);
      if (!wanted.isEmpty()) {
        qsizetype consumed = 0;
        s.start = locate(documentText, from, wanted, consumed);
        if (s.start >= 0) {
          s.length = consumed;
          from = s.start + consumed;
        }
      }
      out.push_back(s);
    }
  }
  return out;
}

// Returns the colour computed by the previous call, so the first call returns 255 (BGR red). Each
// call then computes the next colour. 65025/15300 scales f (0..60) to 0..255. For example, hue 80
// gives s=1, f=20, down=170, so (170,255,0). Its sum of 425 exceeds 400, so it is scaled once by
// 2/3 to (113,170,0).
int CodeColourSequence::next() {
  const int current = colour_;
  hue_ = (hue_ + 110) % 360;
  const int s = hue_ / 60, f = hue_ % 60;
  const int down = 255 - f * 65025 / 15300;
  const int up = 255 - (60 - f) * 65025 / 15300;
  int rgb[6][3] = {{255, up, 0},   {down, 255, 0}, {0, 255, up},
                   {0, down, 255}, {up, 0, 255},   {255, 0, down}};
  int r = rgb[s][0], g = rgb[s][1], b = rgb[s][2];
  for (int i = 0; i < 2 && r + g + b > 400; ++i) {
    r = int(std::nearbyint(r * 2.0 / 3.0));
    g = int(std::nearbyint(g * 2.0 / 3.0));
    b = int(std::nearbyint(b * 2.0 / 3.0));
  }
  colour_ = r | (g << 8) | (b << 16);
  return current;
}

CodeColourSequence& autocodingColours() {
  // One sequence serves every run within a program run, so colours continue from the previous run.
  static CodeColourSequence sequence;
  return sequence;
}

QString NewCodeCategoryPath(const CategoryTree& tree, const QString& name,
                            const QString& dictionaryName, const Codebook& book,
                            CodeRenames& renames) {
  // Appending " (" on both sides matches both "JOY" and "JOY (n)", but not "JOYFUL",
  // case-insensitively.
  const QString wanted = (name + QStringLiteral(" (")).toUpper();
  const CategoryItem* found = nullptr;
  for (const CategoryItem* item : tree.items())
    if ((item->text + QStringLiteral(" (")).toUpper().startsWith(wanted)) {
      found = item;
      break;
    }
  // A category that is not found, or sits at the top level, goes directly under the dictionary
  // name.
  if (!found || found->level() == 0) return dictionaryName;
  QStringList ancestors;
  for (const CategoryItem* a = found->parent(); a && ancestors.size() < found->level();
       a = a->parent())
    ancestors.prepend(itemName(a));
  // Renames are whole components: "TONE" never touches "TONESET".
  for (QString& a : ancestors)
    for (const auto& [from, to] : renames)
      if (same(a, from)) a = to;
  // Ancestors are checked from deepest to shallowest. The first one found as a codebook category
  // supplies that category's path, followed by the deeper ancestors. One found as a code takes the
  // first free "_n" from 1 to 99, which is recorded in renames. For example, for ancestors EMOTION
  // and JOY, where JOY is a code and EMOTION is neither, the result is "Dictionary\EMOTION\JOY_1".
  for (int j = int(ancestors.size()) - 1; j >= 0; --j) {
    const int index = book.indexOf(ancestors[j]);
    if (index < 0) continue;
    if (!book.items[size_t(index)].isCode) {
      QStringList path{book.pathOf(index)};
      path += ancestors.mid(j + 1);
      return path.join(u'\\');
    }
    for (int n = 1; n <= 99; ++n) {
      const QString candidate = ancestors[j] + u'_' + QString::number(n);
      if (book.indexOf(candidate) < 0) {
        renames.emplace_back(ancestors[j], candidate);
        ancestors[j] = candidate;
        break;
      }
    }
  }
  return dictionaryName + u'\\' + ancestors.join(u'\\');
}

QString AutocodeName(const QString& item) {
  QString name = item;
  name.remove(u'\\');
  for (QChar c : {QChar(u'%'), QChar(u'&'), QChar(u':'), QChar(u'|'), QChar(0x00A6)})
    name.replace(c, u'_');
  return name.trimmed();
}

std::vector<AutocodingItem> AutocodingItems(const QStringList& included, const Codebook& book) {
  std::vector<AutocodingItem> out;
  // Only entries that are codes count; codebook categories with the same name are passed over.
  const auto codeNamed = [&](const QString& name) -> int {
    for (size_t i = 0; i < book.items.size(); ++i)
      if (book.items[i].isCode && same(book.items[i].name, name)) return int(i);
    return -1;
  };
  for (const QString& entry : included) {
    AutocodingItem item;
    item.item = QString(entry).remove(u'\\');
    int code = codeNamed(item.item);
    // The second try reads underscores as blanks, so "HIGH_RISK" finds the code "high risk".
    if (code < 0) code = codeNamed(QString(item.item).replace(u'_', u' '));
    item.isNew = code < 0;
    item.code = item.isNew ? AutocodeName(entry) : book.items[size_t(code)].name;
    out.push_back(item);
  }
  return out;
}

int AutocodeDocument(CodingDocument& document, bool sentences,
                     const std::function<QStringList(const QString&)>& categoriesOf,
                     const std::vector<AutocodingItem>& items,
                     const std::function<QString(const QString& code)>& bookmarkName,
                     AutocodingCounts& counts) {
  // Segment starts are computed once, before any bookmark is added, and are then used from the
  // last segment back to the first.
  const std::vector<TextSegmentSpan> segments =
      SegmentDocument(document.text(), document.paragraphs(), sentences);
  int inserted = 0;
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    const TextSegmentSpan& segment = *it;
    if (segment.text.trimmed().isEmpty()) continue;
    QStringList names;
    // Each "name=count" line is split at its last "=". Lines with no name or a count below 1 are
    // dropped, so "JOY=3" gives "JOY".
    for (const QString& line : categoriesOf(segment.text)) {
      const qsizetype eq = line.lastIndexOf(u'=');
      if (eq <= 0) continue;
      if (line.mid(eq + 1).trimmed().toDouble() < 1) continue;
      names << line.left(eq);
    }
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
      return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // Every non-blank segment counts as examined, even one that could not be located.
    ++counts.segments;
    if (!names.isEmpty()) ++counts.withCategory;
    int k = 0;
    for (const QString& name : names) {
      const QString key = QString(name).remove(u'\\');
      const auto item = std::find_if(items.begin(), items.end(),
                                     [&](const AutocodingItem& i) { return same(i.item, key); });
      // Categories with no included item, and segments that could not be located, are passed over
      // without being counted.
      if (item == items.end() || segment.start < 0) continue;
      if (item->failed) {
        ++counts.skipped;
        continue;
      }
      if (document.addBookmark(segment.start + k, segment.length, bookmarkName(item->code))) {
        ++inserted;
        ++counts.codings;
      }
      // `k` moves only after an attempted insertion. The names are sorted case-insensitively
      // first, so for the same category lines the offsets come in the same order.
      ++k;
    }
  }
  return inserted;
}

std::set<int> ProjectRecordsPassing(const QString& expression) {
  TDM& dm = DM();
  std::set<int> records;
  if (expression.trimmed().isEmpty()) {
    for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) records.insert(dm.GetRecordNum());
    return records;
  }
  const bool wasFiltered = dm.IsFiltered();
  const QString previous = dm.DataBackend == 1 ? dm.Table1.filter() : QString();
  dm.SetFilterText(expression);
  bool on = true;
  // SetFiltered takes `on` by reference. A false value afterwards means the expression could not
  // be used.
  dm.SetFiltered(on);
  if (on)
    for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) records.insert(dm.GetRecordNum());
  // The previous filter is put back before the throw, so the project's filter is restored on error
  // as well. It is switched on again only when it was on and not empty.
  dm.SetFilterText(previous);
  bool restore = wasFiltered && !previous.isEmpty();
  dm.SetFiltered(restore);
  if (!on) throw std::runtime_error(("Invalid filter expression: " + expression).toStdString());
  return records;
}

AutocodingResult RunAutocoding(const AutocodingRun& run, CodingStore& store) {
  AutocodingResult result;
  stopFlag() = false;
  try {
    const std::set<int> records = ProjectRecordsPassing(run.filterExpression);
    // The total is at least 1 so the progress division is defined. Progress is updated at most
    // every 500 ms, as record number over record count.
    const int total = std::max(1, DM().GetRecordCount());
    QElapsedTimer shown;
    shown.start();
    for (int record : records) {
      if (StopRequested()) break;
      DM().GoToRecord(record);
      // Cases that fail CaseHasNoMissing(false) are skipped whole.
      if (!CaseHasNoMissing(false)) continue;
      if (shown.elapsed() >= 500) {
        ShowProgress(QStringLiteral("Coding"), true, double(record) * 100.0 / total);
        shown.restart();
      }
      for (const QString& variable : run.documentVariables) {
        std::unique_ptr<CodingDocument> document = store.load(record, variable);
        if (!document) continue;
        if (AutocodeDocument(*document, run.sentences, run.categoriesOf, run.items,
                             run.bookmarkName, result.counts) > 0) {
          store.store(record, variable, document->document());
          ++result.documentsStored;
        }
      }
    }
  } catch (const std::exception& e) {
    result.error = QString::fromUtf8(e.what());
  }
  ShowProgress(QString(), false, 0);
  return result;
}

CloneEngineInstance::CloneEngineInstance() : id_(twCommon_ContentAnalysis_CreateClone(0)) {}

CloneEngineInstance::~CloneEngineInstance() {
  // Only a positive id is destroyed. categoriesOf also returns nothing for a non-positive id, so a
  // run whose clone failed codes no segment.
  if (id_ > 0) twCommon_ContentAnalysis_Destroy(id_);
}

QStringList CloneEngineInstance::categoriesOf(const QString& text) const {
  if (id_ <= 0) return {};
  return twCommon_ContentAnalysis_CategoriesAndFrequenciesFromText(text, id_).split(
      QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
}

}  // namespace vx
