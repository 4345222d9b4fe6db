/*
 * Finds where keywords occur in the documents of the work table and turns the places into result
 * rows at document, paragraph or sentence level. RunKeywordRetrieval drives it: it gets the set of
 * work records passing the filter, then either lists the units with no category hit or groups each
 * keyword list's locations into units. It combines the two lists with AND, NOT or a merge, keeps
 * the passing cases, and hands the units to FillHitRows. FillHitRows reads each unit's text
 * through a RetrievalCaseSource; WorkTableRetrieval is the source backed by DM().TempTable. Hit
 * lists stay sorted by case, document, paragraph and sentence, and the merge, binary search and
 * one-pass case filter all depend on that order.
 */
#include "kwic/KeywordRetrieval.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "data/CaseDescriptor.h"
#include "data/DataModule.h"
#include "data/Variables.h"
#include "engine/TW_Common_Interface.h"
#include "engine/WorkTable.h"
#include "services/Messages.h"
#include "services/ProgramState.h"
#include "services/StringRoutines.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

constexpr Translator trKeywordRetrieval{"TKeywordRetrieveDlg"};

// Units compare by case, document, paragraph and sentence, in that order, so a sorted list groups
// every unit of a case, then of a document, together.
auto tupleOf(const HitUnit& u) { return std::tie(u.caseNo, u.document, u.paragraph, u.sentence); }

// The paragraph is copied only at or above paragraph level and the sentence only for sentence
// units, so at document level all locations in one document yield equal units and fall into one
// group.
HitUnit unitOf(const TtwExpressionLocation& l, int unit) {
  HitUnit u;
  u.caseNo = l.RecordNo;
  u.document = l.DocumentNo;
  if (unit >= UnitParagraphs) u.paragraph = l.ParagraphNo;
  if (unit == UnitSentences) u.sentence = l.SentenceNo;
  return u;
}

}  // namespace

// Only the position counts; two units with different counts, frequencies or keyword names are
// still ordered as equal and seen as the same unit.
bool HitUnit::operator<(const HitUnit& o) const { return tupleOf(*this) < tupleOf(o); }
bool HitUnit::sameUnit(const HitUnit& o) const { return tupleOf(*this) == tupleOf(o); }

// Documents give "D", sentences "S", and any other unit value falls back to "P".
QString RetrievalUnitLetter(int unit) {
  return unit == UnitDocuments   ? QStringLiteral("D")
         : unit == UnitSentences ? QStringLiteral("S")
                                 : QStringLiteral("P");
}

// Numbers are right-aligned, document to width 3 and paragraph and sentence to width 5, so case
// 12, document 2, paragraph 7, sentence 3 gives "12\t  2\t    7\t    3"; the fields split from it
// keep those leading blanks.
QString HitKeyText(const HitUnit& u, int unit) {
  QString key = QStringLiteral("%1\t%2").arg(u.caseNo).arg(u.document, 3);
  if (unit >= UnitParagraphs) key += QStringLiteral("\t%1").arg(u.paragraph, 5);
  if (unit == UnitSentences) key += QStringLiteral("\t%1").arg(u.sentence, 5);
  return key;
}

// The leftover locations are asked for only when the category lookup finds nothing for the
// keyword.
RetrievalLocator EngineRetrievalLocator() {
  return [](const QString& keyword, const QString& letter) {
    TtwArrayOfExpressionLocation found =
        twCommon_ContentAnalysis_CategoryLocation(keyword, letter, 0, 0, 0);
    if (found.empty()) found = twCommon_ContentAnalysis_LeftoverLocation(keyword, letter, 0, 0, 0);
    return found;
  };
}

// Each keyword is located on its own and its entries carry the keyword's index; the stable sort
// keeps keyword order inside a unit, so the names of a unit appear in the order of `keywords`.
std::vector<HitUnit> GroupKeywordHits(const QStringList& keywords, int unit, int threshold,
                                      const RetrievalLocator& locate) {
  // Plain numbers sort fast; the keyword names are attached once per unit afterwards.
  struct Entry {
    quint32 caseNo, document, paragraph, sentence;
    int keyword;
    double frequency;
    auto key() const { return std::tie(caseNo, document, paragraph, sentence); }
  };
  std::vector<Entry> entries;
  const QString letter = RetrievalUnitLetter(unit);
  for (int k = 0; k < keywords.size(); ++k) {
    const TtwArrayOfExpressionLocation found = locate(keywords[k], letter);
    // Grows the reserve by each keyword's location count, so the vector is resized at most once
    // per keyword.
    entries.reserve(entries.size() + found.size());
    for (const TtwExpressionLocation& l : found) {
      const HitUnit u = unitOf(l, unit);
      entries.push_back({u.caseNo, u.document, u.paragraph, u.sentence, k, l.Frequency});
    }
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.key() < b.key(); });
  std::vector<HitUnit> units;
  for (size_t i = 0; i < entries.size();) {
    size_t j = i;
    while (j < entries.size() && entries[j].key() == entries[i].key()) ++j;
    // The count is the number of locations in the unit, not of distinct keywords, and a threshold
    // of zero or less acts as 1; with threshold 2, one keyword with two locations in a paragraph
    // passes, as do two keywords with one each.
    if (int(j - i) >= std::max(1, threshold)) {
      HitUnit u;
      u.caseNo = entries[i].caseNo;
      u.document = entries[i].document;
      u.paragraph = entries[i].paragraph;
      u.sentence = entries[i].sentence;
      u.count = int(j - i);
      for (size_t e = i; e < j; ++e) {
        u.frequency += entries[e].frequency;
        const QString& name = keywords[entries[e].keyword];
        // A keyword found more than once in the unit is named only once, while its frequencies are
        // all added.
        if (!u.keywords.contains(name)) u.keywords << name;
      }
      units.push_back(std::move(u));
    }
    i = j;
  }
  return units;
}

// Both lists must be sorted by HitUnit order: the binary search and the merge rely on it. AND
// keeps the units of `first` also in `second`, NOT drops them, and any other value merges the two
// lists into one sorted list.
void CombineHitLists(std::vector<HitUnit>& first, const std::vector<HitUnit>& second, int boolean) {
  const auto found = [&second](const HitUnit& u) {
    return std::binary_search(second.begin(), second.end(), u);
  };
  if (boolean == BooleanAnd) {
    std::erase_if(first, [&](const HitUnit& u) { return !found(u); });
  } else if (boolean == BooleanNot) {
    std::erase_if(first, [&](const HitUnit& u) { return found(u); });
  } else {
    std::vector<HitUnit> merged;
    merged.reserve(first.size() + second.size());
    size_t i = 0, j = 0;
    while (i < first.size() || j < second.size()) {
      if (j >= second.size() || (i < first.size() && first[i] < second[j])) {
        merged.push_back(std::move(first[i++]));
      } else if (i >= first.size() || second[j] < first[i]) {
        // A unit found only in the second list enters with no keyword names, so its matching
        // column is empty.
        HitUnit added = second[j++];
        added.keywords.clear();
        merged.push_back(std::move(added));
      } else {
        // A unit in both lists keeps the first list's names and adds up the two counts and
        // frequencies: count 2 plus count 1 gives 3.
        HitUnit u = std::move(first[i++]);
        u.count += second[j].count;
        u.frequency += second[j].frequency;
        ++j;
        merged.push_back(std::move(u));
      }
    }
    first = std::move(merged);
  }
}

// `units` must be in case order; the set iterator only moves forward, so a case below the current
// one would be dropped even when it passes.
void KeepCasesPassing(std::vector<HitUnit>& units, const std::set<quint32>& cases) {
  // Both in case order: one walk instead of a tree search per unit.
  auto next = cases.begin();
  std::erase_if(units, [&](const HitUnit& u) {
    while (next != cases.end() && *next < u.caseNo) ++next;
    return next == cases.end() || *next != u.caseNo;
  });
}

// A row counts only when a real variable is chosen and the row is complete, and row 2 is looked at
// only when row 1 counts. With a project filter "A=1" and a row expression "B>2" the result is
// "(A=1) AND (B>2)"; either one alone is returned as it is.
QString GetKWFilterString(const FilterRow& row1, bool row1DateShown, const FilterRow& row2,
                          bool row2DateShown, FilterBackend backend, const QString& projectFilter) {
  const auto counts = [](const FilterRow& r, bool dateShown) {
    return !r.variable.isEmpty() && r.variable != u"<none>" && r.variable != u"None" &&
           IsRowComplete(r, dateShown, true);
  };
  QString expression;
  if (counts(row1, row1DateShown)) {
    expression = BuildRowExpression(row1, 1, backend);
    if (counts(row2, row2DateShown)) expression += BuildRowExpression(row2, 2, backend);
  }
  const QString filter = projectFilter.trimmed();
  if (filter.isEmpty()) return expression;
  if (expression.trimmed().isEmpty()) return filter;
  return u'(' + filter + QStringLiteral(") AND (") + expression.trimmed() + u')';
}

// --- Rows ------------------------------------------------------------------------------------

QString RemoveBracketSpans(const QString& text, QChar open, QChar close) {
  // Each span from an opening mark to the next closing mark is removed with both marks, without
  // tracking nesting: "a[b[c]d]e" becomes "ad]e". An opening mark with no closing mark after it is
  // kept.
  QString out;
  out.reserve(text.size());
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] == open) {
      const qsizetype end = text.indexOf(close, i + 1);
      if (end >= 0) {
        i = end + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

namespace {

// The pieces of the current document: its lines, or its sentences.
class UnitTexts {
 public:
  // Caches the current case and document, so units given in sorted order load and split each
  // document once; position must be called for a unit before text.
  UnitTexts(RetrievalCaseSource& source, int unit, const UnitTextOptions& options)
      : source_(source), unit_(unit), options_(options) {}

  void position(const HitUnit& u) {
    // A new case resets the document to 0, so that case's first document is read again even when
    // its number matches the last one.
    if (u.caseNo != caseNo_) {
      source_.goToCase(u.caseNo);
      caseNo_ = u.caseNo;
      document_ = 0;
      caseChanged_ = true;
    }
    if (u.document != document_) {
      document_ = u.document;
      // Document units never need the text, so nothing is read or split for them.
      if (unit_ == UnitDocuments) return;
      QString text = source_.documentText(int(u.document));
      if (options_.ignoreBrackets) text = RemoveBracketSpans(text, u'[', u']');
      if (options_.ignoreBraces) text = RemoveBracketSpans(text, u'{', u'}');
      whole_ = text;
      // Paragraphs are the lines of the document under any line ending; sentences come from the
      // source's own splitting.
      pieces_ = unit_ == UnitSentences
                    ? source_.sentences(text)
                    : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    }
  }
  // Reports a case switch once and clears it, so the caller refreshes per-case data only when the
  // case changes.
  bool takeCaseChanged() {
    const bool changed = caseChanged_;
    caseChanged_ = false;
    return changed;
  }
  QString text(const HitUnit& u) const {
    if (unit_ == UnitDocuments) return trKeywordRetrieval("Click to see the case");
    const quint32 n = unit_ == UnitSentences ? u.sentence : u.paragraph;
    // Pieces are numbered from 1: paragraph 3 is pieces_[2]. A number out of range yields a marker
    // with the piece count and the number, and a paragraph also gets the whole text after it.
    if (n >= 1 && n <= quint32(pieces_.size())) {
      const QString& piece = pieces_[qsizetype(n - 1)];
      return unit_ == UnitSentences ? piece.trimmed() : piece;
    }
    if (unit_ == UnitSentences)
      return QStringLiteral("**** NOT FOUND **** %1 %2").arg(pieces_.size()).arg(n);
    return QStringLiteral("**** NOT FOUND **** %1 %2\r\n").arg(pieces_.size()).arg(n) + whole_;
  }

 private:
  RetrievalCaseSource& source_;
  int unit_;
  UnitTextOptions options_;
  quint32 caseNo_ = 0, document_ = 0;
  bool caseChanged_ = false;
  QStringList pieces_;
  QString whole_;
};

}  // namespace

// At most kRetrievalRowLimit rows are built; `limited`, when given, tells whether units were cut
// off.
std::vector<RetrievalRow> FillHitRows(const std::vector<HitUnit>& units, int unit,
                                      RetrievalCaseSource& source, const UnitTextOptions& options,
                                      bool* limited) {
  std::vector<RetrievalRow> rows;
  rows.reserve(std::min<size_t>(units.size(), kRetrievalRowLimit));
  if (limited) *limited = units.size() > size_t(kRetrievalRowLimit);
  if (units.size() > size_t(kRetrievalRowLimit))
    ShowMessageText(trKeywordRetrieval("Results limited to the first 300,000 hits!"));
  const QStringList documents = source.documentVariables();
  UnitTexts texts(source, unit, options);
  QString descriptor;
  QStringList values;
  for (size_t i = 0; i < units.size() && i < size_t(kRetrievalRowLimit); ++i) {
    const HitUnit& u = units[i];
    texts.position(u);
    // Added values and the descriptor are read only on a case switch and reused for every further
    // row of that case, which works because position has already moved the source to the unit's
    // case.
    if (texts.takeCaseChanged()) {
      values = source.addedValues();
      descriptor = source.caseDescriptor();
    }
    RetrievalRow r;
    r.caseNo = u.caseNo;
    // Document numbers are 1-based indices into the chosen document variables; an index outside
    // them leaves the name empty.
    r.variable = u.document >= 1 && u.document <= quint32(documents.size())
                     ? documents[qsizetype(u.document - 1)]
                     : QString();
    // The paragraph and sentence are kept as the padded key text; for document units they stay
    // empty.
    const QStringList key = HitKeyText(u, unit).split(u'\t');
    if (unit >= UnitParagraphs) r.paragraph = key.value(2);
    if (unit == UnitSentences) r.sentence = key.value(3);
    r.matching = u.keywords.join(QStringLiteral("; "));
    r.frequency = u.frequency;
    r.text = texts.text(u);
    r.descriptor = descriptor;
    r.values = values;
    r.wordCount = CountWordStarts(r.text);
    rows.push_back(std::move(r));
  }
  return rows;
}

// Each line is case, paragraph and sentence joined by character 31, then a tab and the text;
// fields absent for the unit come out empty. `weights`, when given, gets the rounded frequency of
// each line, in step with the lines.
QStringList FastRetrieveLines(const std::vector<HitUnit>& units, int unit, double minimum,
                              RetrievalCaseSource& source, const UnitTextOptions& options,
                              std::vector<int>* weights) {
  QStringList lines;
  if (units.size() > size_t(kRetrievalRowLimit))
    ShowMessageText(trKeywordRetrieval("Results limited to the first 300,000 hits!"));
  UnitTexts texts(source, unit, options);
  const QChar us(31);
  for (size_t i = 0; i < units.size() && i < size_t(kRetrievalRowLimit); ++i) {
    const HitUnit& u = units[i];
    // Units below `minimum` are skipped but still count toward the row limit, since the index
    // walks all units.
    if (u.frequency < minimum) continue;
    texts.position(u);
    const QStringList key = HitKeyText(u, unit).split(u'\t');
    lines << key.value(0) + us + key.value(2) + us + key.value(3) + u'\t' + texts.text(u);
    if (weights) weights->push_back(int(std::nearbyint(u.frequency)));
  }
  return lines;
}

// Outside quotes, commas, blanks and control characters separate items; inside quotes all is kept,
// and a closing quote ends the item. `love, "good day" x` gives "love", "good day" and "x". A
// quote left open keeps the rest as one item.
QStringList SplitRetrievalWords(const QString& words) {
  QStringList items;
  QString current;
  bool quoted = false;
  const auto flush = [&] {
    if (!current.isEmpty()) items << current;
    current.clear();
  };
  for (QChar c : words) {
    if (c == u'"') {
      quoted = !quoted;
      if (!quoted) flush();
    } else if (!quoted && (c == u',' || c.unicode() <= 32)) {
      flush();
    } else {
      current += c;
    }
  }
  flush();
  return items;
}

// Paragraph and sentence are stored as padded text, so they are trimmed and compared as numbers;
// empty text gives 0.
bool NaturalOrderLess(const RetrievalRow& a, const RetrievalRow& b) {
  const auto key = [](const RetrievalRow& r) {
    return std::make_tuple(r.caseNo, r.paragraph.trimmed().toLongLong(),
                           r.sentence.trimmed().toLongLong());
  };
  return key(a) < key(b);
}

// The matching keyword count, the number of "; " separators plus one, leads, and the frequency
// only breaks ties within it: "a; b" with frequency 6 over 9 blanks gives 2 + 6/1010, about
// 2.0059.
double RelevanceValue(const RetrievalRow& row) {
  const double k = 1 + row.matching.count(u';');
  const double w = 1 + row.text.count(u' ');
  return k + row.frequency / (w + 1000);
}

}  // namespace vx

// --- The search ----------------------------------------------------------------------------

namespace vx {
namespace {

class WorkTableRetrieval : public RetrievalCaseSource {
 public:
  // Each chosen document variable is mapped to a work table field through its "variable\tfield"
  // pair; when several pairs name it, the last wins, and with none the index stays -1 and its text
  // is empty.
  explicit WorkTableRetrieval(QStringList added) : added_(std::move(added)) {
    documents_ = programState().ChosenTextVariables;
    XbaseTable& table = DM().TempTable;
    for (const QString& variable : documents_) {
      int index = -1;
      for (const QString& pair : preparation().DocumentFieldPairs)
        if (pair.section(u'\t', 0, 0) == variable) index = table.fieldIndex(pair.section(u'\t', 1));
      documentFields_.push_back(index);
    }
  }
  QStringList documentVariables() const override { return documents_; }
  // Field 0 of the work record holds the data case number, used later for added values and the
  // descriptor.
  void goToCase(quint32 record) override {
    DM().TempTable.goTo(record);
    dataCase_ = int(DM().TempTable.asInteger(0));
  }
  QString documentText(int d) override {
    const int index =
        d >= 1 && d <= int(documentFields_.size()) ? documentFields_[size_t(d - 1)] : -1;
    return index < 0 ? QString() : DM().TempTable.asString(index);
  }
  QStringList addedValues() override {
    QStringList values;
    // A data case below 1 means no case has been loaded, so no values are read.
    if (added_.isEmpty() || dataCase_ < 1) return values;
    DM().GoToRecord(dataCase_);
    for (const QString& name : added_) {
      const QString text =
          DM().FieldExists(name) ? DM().GetFieldAsString(name).trimmed() : QString();
      const QString label = GetValueLabelByName(name, text, false);
      // A value label, when the variable has one for the value, replaces the raw value.
      values << (label.isEmpty() ? text : label);
    }
    return values;
  }
  QString caseDescriptor() override {
    return dataCase_ < 1 ? QString() : vx::caseDescriptor().GetDesc(dataCase_, true);
  }
  QStringList sentences(const QString& text) override {
    // The engine returns the sentences joined by CRLF; empty pieces are dropped so sentence
    // numbers count only real sentences.
    return twCommon_ContentAnalysis_Sentences(text).split(QStringLiteral("\r\n"),
                                                          Qt::SkipEmptyParts);
  }

 private:
  QStringList added_, documents_;
  std::vector<int> documentFields_;
  int dataCase_ = 0;
};

// The expressions of the keywords, for the text pane; "_" joins the words of a phrase.
QStringList expressionsOf(const QStringList& keywords, bool underscoresAsBlanks) {
  // Each keyword's expressions come as a line-broken list; for the second keyword list "_" becomes
  // a blank so phrases match as written.
  QStringList words;
  for (const QString& k : keywords)
    for (QString e : twCommon_ContentAnalysis_CategoryListOfExpressions(k, 0).split(
             QRegularExpression("[\r\n]+"))) {
      if (underscoresAsBlanks) e.replace(u'_', u' ');
      if (!e.trimmed().isEmpty()) words << e.trimmed();
    }
  return words;
}

// Units of the cases passing the conditions in which no category has a hit.
std::vector<HitUnit> unitsWithoutKeyword(const RetrievalRequest& r, RetrievalCaseSource& source,
                                         const std::set<quint32>* passing) {
  // Document units query with "R" and record hits by case alone, with document 0, so one hit
  // anywhere in a case excludes all its documents.
  const QString letter =
      r.unit == UnitDocuments ? QStringLiteral("R") : RetrievalUnitLetter(r.unit);
  std::set<std::tuple<quint32, quint32, quint32>> hit;  // case, document, paragraph or sentence
  for (const TtwExpressionLocation& l : twCommon_ContentAnalysis_LocationOfCategories(letter, 0))
    hit.insert({l.RecordNo, r.unit == UnitDocuments ? 0 : l.DocumentNo,
                r.unit == UnitSentences    ? l.SentenceNo
                : r.unit == UnitParagraphs ? l.ParagraphNo
                                           : 0});
  std::vector<HitUnit> units;
  const int documents = int(source.documentVariables().size());
  const int records = DM().TempTable.active() ? DM().TempTable.physicalRecordCount() : 0;
  // The scan ends at the row limit or when the stop flag is raised.
  for (int rec = 1; rec <= records && units.size() < size_t(kRetrievalRowLimit); ++rec) {
    if (stopFlag()) break;
    if (passing && !passing->count(quint32(rec))) continue;
    source.goToCase(quint32(rec));
    for (int d = 1; d <= documents; ++d) {
      HitUnit u;
      u.caseNo = quint32(rec);
      u.document = quint32(d);
      if (r.unit == UnitDocuments) {
        if (!hit.count({u.caseNo, 0, 0})) units.push_back(u);
        continue;
      }
      QString text = source.documentText(d);
      const QStringList pieces = r.unit == UnitSentences
                                     ? source.sentences(text)
                                     : text.split(QRegularExpression("\r\n|\r|\n"));
      for (int p = 1; p <= pieces.size(); ++p) {
        // Pieces with a category hit and pieces with no word, such as blank lines, are left out.
        if (hit.count({u.caseNo, u.document, quint32(p)}) || CountWordStarts(pieces[p - 1]) == 0)
          continue;
        HitUnit piece = u;
        (r.unit == UnitSentences ? piece.sentence : piece.paragraph) = quint32(p);
        units.push_back(piece);
      }
    }
  }
  return units;
}

}  // namespace

std::unique_ptr<RetrievalCaseSource> WorkTableRetrievalSource(const QStringList& addedVariables) {
  return std::make_unique<WorkTableRetrieval>(addedVariables);
}

// Applies the expression as the data module filter to collect the passing data cases, restores the
// earlier filter, then returns the work table records whose field 0 names a passing case.
std::set<quint32> WorkRecordsPassing(const QString& expression) {
  TDM& dm = DM();
  const bool wasFiltered = dm.IsFiltered();
  const QString previous = dm.DataBackend == 1 ? dm.Table1.filter() : QString();
  std::set<quint32> cases;
  dm.SetFilterText(expression);
  bool on = true;
  dm.SetFiltered(on);
  // `on` comes back false when the filter cannot be switched on, and the search is stopped with an
  // error naming the expression.
  if (!on)
    throw std::runtime_error(
        trKeywordRetrieval("Invalid filter expression: %1").arg(expression).toStdString());
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) cases.insert(quint32(dm.GetRecordNum()));
  dm.SetFilterText(previous);
  // Filtering is switched back on only if it was on before and a previous filter text was read.
  bool restore = wasFiltered && !previous.isEmpty();
  dm.SetFiltered(restore);
  std::set<quint32> records;
  XbaseTable& work = dm.TempTable;
  const int count = work.active() ? work.physicalRecordCount() : 0;
  for (int r = 1; r <= count; ++r) {
    work.goTo(quint32(r));
    if (cases.count(quint32(work.asInteger(0)))) records.insert(quint32(r));
  }
  return records;
}

RetrievalResult RunKeywordRetrieval(const RetrievalRequest& r, RetrievalCaseSource& source,
                                    const RetrievalLocator& locate,
                                    std::function<std::set<quint32>(const QString&)> passing) {
  // With no filter expression, `kept` stays empty and no case is filtered out.
  if (!passing) passing = WorkRecordsPassing;
  RetrievalResult result;
  std::optional<std::set<quint32>> kept;
  if (!r.filterExpression.trimmed().isEmpty()) kept = passing(r.filterExpression.trimmed());
  std::vector<HitUnit> units;
  if (r.noKeyword) {
    units = unitsWithoutKeyword(r, source, kept ? &*kept : nullptr);
  } else {
    result.highlightWords = expressionsOf(r.keywords, false) +
                            expressionsOf(r.second ? r.keywords2 : QStringList(), true);
    units = GroupKeywordHits(r.keywords, r.unit, r.threshold, locate);
    if (r.second)
      CombineHitLists(units, GroupKeywordHits(r.keywords2, r.unit, r.threshold2, locate),
                      r.boolean);
    // The case filter is applied after combining, so both keyword lists are checked against all
    // cases first.
    if (kept) KeepCasesPassing(units, *kept);
  }
  // The last stage runs for both paths, so units without keywords also get their text, values and
  // row limit.
  result.rows = FillHitRows(units, r.unit, source, r.textOptions, &result.limited);
  return result;
}

}  // namespace vx
