/*
 * Reads SEC filings as plain text or HTML, splits them into numbered item sections and stores the
 * chosen text in an xBase table. A filing flows through ReadFilingLines and AnalyzeFiling: the
 * form type decides between AnnualHeadings and QuarterlyHeadings, the year, quarter and company
 * are read from the opening lines, running headers are marked, and section text is rebuilt into
 * paragraphs. SecSections and SecGroups are static tables addressed by position: ITEM values 0 to
 * 31 are sections, 32 to 37 are groups, 38 is the remaining text and 39 is all sections.
 * SecImporter must be used as CreateDataFile, then ProcessFile per filing, then Finish, with
 * `open_` tracking a record appended but not yet posted.
 */
#include "import/SecFilings.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>
#include <cmath>

#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "import/HtmlToRtf.h"
#include "platform/AnsiCodec.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"
#include "services/Messages.h"

namespace vx {

namespace {

// Prefix put on lines taken as running page headers or footers; RebuildParagraphs recognises them
// after trimming.
const QString kHeaderMark = QStringLiteral("XXXXX ");
const QString kDuplicateMark = QStringLiteral("XXXX ");

// Only ASCII letters and digits count, so accented letters act as separators in NormalizeHeading.
bool isAsciiAlnum(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Position of a heading key in SecSections(), or -1 when no section has it.
int indexOfKey(const QString& key) {
  const auto& s = SecSections();
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].key == key) return int(i);
  return -1;
}

// Counts non-overlapping occurrences: "AA" occurs once in "AAA".
int countOf(const QString& text, const QString& phrase) {
  int n = 0;
  for (qsizetype at = text.indexOf(phrase); at >= 0; at = text.indexOf(phrase, at + phrase.size()))
    ++n;
  return n;
}

// Drops only leading spaces and tabs, keeping the rest untouched.
QString afterLeadingBlanks(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  return text.mid(i);
}

// `value` is written even on failure, as 0, which is what QString::toInt returns then.
bool readInt(const QString& text, int& value) {
  bool ok = false;
  value = text.trimmed().toInt(&ok);
  return ok;
}

}  // namespace

const std::vector<SecSection>& SecSections() {
  // Built once. Each row gives the heading key as HeadingCandidates and QuarterlyHeadings produce
  // it, the dialog box name, and the long label.
  static const std::vector<SecSection> sections = [] {
    const char* rows[32][3] = {
        {"ITEM 1", "isItem1", "1. Business"},
        {"ITEM 1A", "isItem1A", "1A. Risk Factor"},
        {"ITEM 1B", "isItem1B", "1B. Unresolve Staff Comments"},
        {"ITEM 2", "isItem2", "2. Properties"},
        {"ITEM 3", "isItem3", "3. Legal Proceedings"},
        {"ITEM 4", "isItem4", "4. Submission to a Vote"},
        {"ITEM 5", "isItem5", "5. Registrant's Common Equity"},
        {"ITEM 6", "isItem6", "6. Financial Data"},
        {"ITEM 7", "isItem7", "7. Management's Discussion"},
        {"ITEM 7A", "isItem7A", "7A. Quant and Qual Disclosures"},
        {"ITEM 8", "isItem8", "8. Financial Statements"},
        {"ITEM 9", "isItem9", "9. Disagreement w Accountants"},
        {"ITEM 9A", "isItem9A", "9A. Controls & Procedures"},
        {"ITEM 9B", "isItem9B", "9B. Controls & Procedures"},
        {"ITEM 10", "isItem10", "10. Directors, Executive Officers"},
        {"ITEM 11", "isItem11", "11. Executive Compensation"},
        {"ITEM 12", "isItem12", "12. Security Ownership"},
        {"ITEM 13", "isItem13", "13. Relationship & Transactions"},
        {"ITEM 14", "isItem14", "14. Accountant Fees & Services"},
        {"ITEM 15", "isItem15", "15. Exhibits"},
        {"ITEM 16", "isItem16", "16. Resum\u00e9"},
        {"I_ITEM 1", "Q1Item1", "1.1. Financial Statements"},
        {"I_ITEM 2", "Q1Item2", "1.2. Financial Conditions"},
        {"I_ITEM 3", "Q1Item3", "1.3. Market Risk"},
        {"I_ITEM 4", "Q1Item4", "1.4. Controls & Procedures"},
        {"II_ITEM 1", "Q2Item1", "2.1. Legal Proceedings"},
        {"II_ITEM 1A", "Q2Item1A", "2.1A. Risk Factors"},
        {"II_ITEM 2", "Q2Item2", "2.2. Unregistered Sales of Equity"},
        {"II_ITEM 3", "Q2Item3", "2.3. Default upon Senior Security"},
        {"II_ITEM 4", "Q2Item4", "2.4. Mine Safety Disclosures"},
        {"II_ITEM 5", "Q2Item5", "2.5. Other Information"},
        {"II_ITEM 6", "Q2Item6", "2.4. Exhibits"},
    };
    std::vector<SecSection> out;
    for (int i = 0; i < 32; ++i) {
      SecSection s;
      s.key = QString::fromUtf8(rows[i][0]);
      s.checkName = QString::fromUtf8(rows[i][1]);
      s.longLabel = QString::fromUtf8(rows[i][2]);
      // The second word of the key: "ITEM 1A" gives "1A", "II_ITEM 1A" gives "1A". So index 26 is
      // labelled "Item 2.1A" and index 3 is labelled "Item 2".
      const QString second = s.key.section(u' ', 1, 1);
      s.shortLabel = (i <= 20   ? QStringLiteral("Item ")
                      : i <= 24 ? QStringLiteral("Item 1.")
                                : QStringLiteral("Item 2.")) +
                     second;
      out.push_back(s);
    }
    return out;
  }();
  return sections;
}

const std::vector<SecGroup>& SecGroups() {
  // Each group covers section indexes first to last and writes `tag` as its ITEM value. For
  // example, isPart2 covers 6 to 13 with tag 33; the 10-Q groups cover 21 to 24 and 25 to 31.
  static const std::vector<SecGroup> groups{
      {"isPart1", 0, 5, 32, "PART_I", false},     {"isPart2", 6, 13, 33, "PART_II", false},
      {"isPart3", 14, 18, 34, "PART_III", false}, {"isPart4", 19, 20, 35, "PART_IV", false},
      {"QPart1", 21, 24, 36, "Q_PART_I", true},   {"QPart2", 25, 31, 37, "Q_PART_II", true},
  };
  return groups;
}

// Keeps ASCII letters and digits and turns the first run of other characters after at least two
// kept ones into a single space. A second such run stops the scan, so "Item 1A. Risk Factors"
// becomes "Item 1A" and "PART II - OTHER" becomes "PART II".
QString NormalizeHeading(const QString& line) {
  QString out;
  bool separated = false;
  for (QChar c : line) {
    if (isAsciiAlnum(c)) {
      out += c;
    } else if (out.size() >= 2 && !out.endsWith(u' ')) {
      if (separated) break;
      separated = true;
      out += u' ';
    }
  }
  return out.trimmed();
}

// Collects headings, upper-cased with their line index. An ITEM line must equal one of the 10-K
// keys exactly, since the 10-Q keys start with "I_" or "II_". Any normalized text starting with
// "PART I" is kept, which includes PART II, III and IV.
QList<SecMark> HeadingCandidates(const QStringList& lines) {
  QSet<QString> keys;
  for (const SecSection& s : SecSections()) keys.insert(s.key);
  QList<SecMark> out;
  for (int i = 0; i < lines.size(); ++i) {
    const QString text = NormalizeHeading(lines[i]);
    // Shorter texts cannot be "ITEM n" or "PART I", both of which need at least 6 characters.
    if (text.size() < 6) continue;
    const QString upper = text.toUpper();
    const QChar first = text[0].toUpper();
    if ((first == u'I' && upper.startsWith(QLatin1String("ITEM ")) && keys.contains(upper)) ||
        (first == u'P' && upper.startsWith(QLatin1String("PART I"))))
      out << SecMark{upper, i};
  }
  return out;
}

QList<SecMark> AnnualHeadings(const QList<SecMark>& candidates) {
  QList<SecMark> out;
  for (const SecSection& s : SecSections()) {
    QList<int> lines;
    for (const SecMark& c : candidates)
      if (c.text == s.key) lines << c.line;
    // The first occurrence belongs to the table of contents.
    if (lines.size() >= 2)
      out << SecMark{s.key, lines[1]};
    else if (lines.size() == 1)
      out << SecMark{s.key, lines[0]};
  }
  return out;
}

QList<SecMark> QuarterlyHeadings(QList<SecMark> c) {
  // 1. The table of contents ends before the second "ITEM 1" that is followed by a long text.
  int items = 0;
  for (int i = 0; i + 1 < c.size(); ++i) {
    if (c[i].text != u"ITEM 1") continue;
    if (++items < 2 || c[i + 1].line - c[i].line < 30) continue;
    int start = i;
    if (i - 1 > 0 && c[i - 1].text == u"PART I") start = i - 1;
    c.erase(c.begin(), c.begin() + start);
    break;
  }
  // 2. The Part II heading: the last "PART II..." before the last of items 1A, 5 and 6.
  int limit = int(c.size());
  for (const char* key : {"ITEM 1A", "ITEM 5", "ITEM 6"}) {
    int last = int(c.size());
    for (int i = 0; i < c.size(); ++i)
      if (c[i].text == QLatin1String(key)) last = i;
    limit = std::min(limit, last);
  }
  int part2 = -1;
  // Searches down to index 1 only; part2 stays -1 when nothing is found.
  for (int i = limit - 1; i >= 1; --i)
    if (c[i].text.startsWith(QLatin1String("PART II"))) {
      part2 = i;
      break;
    }
  std::vector<bool> drop(size_t(c.size()), false);
  // Within [from, to), every later candidate with an already-seen text is flagged for removal.
  const auto markRepeats = [&](int from, int to) {
    QSet<QString> seen;
    for (int i = from; i < to; ++i)
      if (seen.contains(c[i].text))
        drop[size_t(i)] = true;
      else
        seen.insert(c[i].text);
  };
  // With no Part II heading, the boundary is 0: step 3 then covers the whole list and step 4's
  // range is empty.
  const int boundary = std::max(part2, 0);
  // 3. From the Part II heading on, each text counts once.
  markRepeats(boundary, int(c.size()));
  // 4. The Part I start.
  int part1 = 0;
  int firstPart1 = -1;
  for (int i = 0; i < c.size(); ++i)
    if (c[i].text == u"PART I") {
      firstPart1 = i;
      break;
    }
  // Only when the first "PART I" is at index 2 or later does part1 move, to the last "PART I"
  // before the last "ITEM 1" ahead of the boundary. Candidates before part1 are not deduplicated.
  if (firstPart1 >= 2) {
    int lastItem1 = boundary;
    for (int i = 0; i < boundary; ++i)
      if (c[i].text == u"ITEM 1") lastItem1 = i;
    part1 = 0;
    for (int i = 0; i < lastItem1; ++i)
      if (c[i].text == u"PART I") part1 = i;
  }
  markRepeats(part1, boundary);
  // 5. Marked candidates go; the Part II heading is followed by its line.
  const int part2Line = part2 >= 0 ? c[part2].line : -1;
  QList<SecMark> kept;
  for (int i = 0; i < c.size(); ++i)
    if (!drop[size_t(i)]) kept << c[i];
  // 6. A "PART I" in front.
  if (!kept.isEmpty() && kept.first().text != u"PART I")
    kept.prepend(SecMark{QStringLiteral("PART I"), kept.first().line - 1});
  // 7. Items before the Part II heading belong to Part I.
  QList<SecMark> out;
  // With no Part II heading, every item is prefixed "II_", so "ITEM 1" becomes "II_ITEM 1".
  bool inPart2 = part2 < 0;
  for (const SecMark& m : kept) {
    // The switch happens at the mark on the Part II heading's line; items after it become, for
    // example, "II_ITEM 1A", the key of section 26.
    if (part2 >= 0 && m.line == part2Line && m.text.startsWith(QLatin1String("PART II")))
      inPart2 = true;
    if (m.text.startsWith(QLatin1String("ITEM")))
      out << SecMark{(inPart2 ? QStringLiteral("II_") : QStringLiteral("I_")) + m.text, m.line};
  }
  return out;
}

// Counts lines mentioning each form in the first 101 lines. A tie, including no mention at all,
// gives "10-Q".
QString FormTypeOf(const QStringList& lines) {
  int k = 0, q = 0;
  for (int i = 0; i < std::min<qsizetype>(101, lines.size()); ++i) {
    const QString upper = lines[i].toUpper();
    if (upper.contains(QLatin1String("10-K"))) ++k;
    if (upper.contains(QLatin1String("10-Q"))) ++q;
  }
  return k > q ? QStringLiteral("10-K") : QStringLiteral("10-Q");
}

// First pass: the phrase must not start the line. The text after it, minus one separator
// character, is cut after a comma and a following character, and its first 4 characters are read.
// "FOR THE FISCAL YEAR ENDED DECEMBER 31, 2020" gives 2020. After the first phrase found on a
// line, the other phrases of that line are not tried.
int FiscalYearOf(const QStringList& lines) {
  const int n = int(std::min<qsizetype>(101, lines.size()));
  for (int i = 0; i < n; ++i) {
    const QString line = lines[i].trimmed().toUpper();
    for (const char* p : {"FISCAL YEAR ENDED", "THE YEAR ENDED", "CALENDAR YEAR ENDED"}) {
      const QString pattern = QLatin1String(p);
      const qsizetype at = line.indexOf(pattern);
      if (at < 1) continue;
      QString rest = line.mid(at + pattern.size() + 1);
      const qsizetype comma = rest.indexOf(u',');
      if (comma >= 0) rest = rest.mid(comma + 2);
      int year = 0;
      if (readInt(rest.trimmed().left(4), year) && year >= 0) return year;
      break;
    }
  }
  // Second pass, example: "QUARTERLY PERIOD ENDED MARCH 31, 2021". "MARC" does not parse, so the
  // text after the comma, " 2021", is read as 2021. The result is -1 when neither pass finds a
  // year.
  for (int i = 0; i < n; ++i) {
    const QString line = lines[i].trimmed().toUpper();
    for (const char* p :
         {"CONFORMED PERIOD OF REPORT:", "PERIOD OF REPORT:", "QUARTERLY PERIOD ENDED"}) {
      const QString pattern = QLatin1String(p);
      const qsizetype at = line.indexOf(pattern);
      if (at < 0) continue;
      const QString rest = afterLeadingBlanks(line.mid(at + pattern.size() + 1));
      int year = 0;
      bool ok = readInt(rest.left(4), year);
      if (!ok && rest.contains(u',')) ok = readInt(rest.mid(rest.indexOf(u',') + 1), year);
      if (ok && year >= 0) return year;
      break;
    }
  }
  return -1;
}

int QuarterOf(const QStringList& lines) {
  const QString text = lines.join(u'\n').toUpper();
  int best = 0, bestCount = -1;
  const char* phrases[] = {"FIRST QUARTER", "SECOND QUARTER", "THIRD QUARTER", "FOURTH QUARTER"};
  for (int q = 0; q < 4; ++q) {
    const int n = countOf(text, QLatin1String(phrases[q]));
    // When no phrase occurs, every count is 0 and the later-quarter rule yields 4.
    if (n >= bestCount) {  // a tie goes to the later quarter
      bestCount = n;
      best = q + 1;
    }
  }
  return best;
}

QString CompanyOf(const QStringList& lines) {
  const int last50 = int(std::min<qsizetype>(50, lines.size() - 1));
  const int last100 = int(std::min<qsizetype>(100, lines.size() - 1));
  for (int i = 2; i <= last50; ++i) {
    const QString upper = lines[i].toUpper();
    const qsizetype at = upper.indexOf(QLatin1String("CONFORMED NAME:"));
    if (at < 0) continue;
    // "CONFORMED NAME:" is 15 characters and one more separator is skipped. A " CENTRAL " found at
    // position 6 or later cuts the name, and the name is returned upper-cased. Only the first
    // matching line is tried.
    QString name = afterLeadingBlanks(upper.mid(at + 16));
    const qsizetype central = (name + u' ').indexOf(QLatin1String(" CENTRAL "));
    if (central >= 6) name = name.left(central);
    name = name.trimmed();
    if (name.size() > 2) return name;
    break;
  }
  QString found;
  for (int i = 2; i <= last50; ++i) {
    const QString upper = lines[i].toUpper();
    if (!upper.contains(QLatin1String("(EXACT NAME OF REGISTRANT AS SPECIFIED IN ITS CHARTER)")) &&
        !upper.contains(QLatin1String("(EXACT NAME OF REGISTRANT AS SPECIFIED IN CHARTER)")))
      continue;
    // Up to 6 lines back, the nearest line with more than 3 letters is taken in its original case.
    // A later registrant line overrides an earlier find.
    for (int j = i - 1; j >= std::max(0, i - 6); --j) {
      int letters = 0;
      for (QChar c : lines[j])
        if (c.isLetter()) ++letters;
      if (letters > 3) {
        found = lines[j].trimmed();
        break;
      }
    }
  }
  if (!found.isEmpty()) return found;
  for (int i = 2; i <= last100; ++i) {
    const QString upper = lines[i].toUpper();
    const QString pattern = QStringLiteral("ANNUAL REPORT ON FORM 10-K FOR");
    const qsizetype at = upper.indexOf(pattern);
    if (at < 0) continue;
    const QString name = afterLeadingBlanks(upper.mid(at + pattern.size() + 1));
    if (name.size() > 2) return name.trimmed();
    break;
  }
  int forms = 0;
  // Only the second line reading exactly "FORM 10-K" counts. The name is the nearest of the 3
  // lines above with more than 3 characters, or else the third line up.
  for (int i = 2; i <= last100; ++i) {
    if (lines[i].trimmed().toUpper() != u"FORM 10-K" || ++forms < 2) continue;
    QString name;
    for (int back = 1; back <= 3 && i - back >= 0; ++back) {
      name = lines[i - back].trimmed();
      if (name.size() > 3 || back == 3) break;
    }
    if (name.size() > 2) return name;
    break;
  }
  return QString();
}

// Reduces a line to a shape so page numbers compare equal. Any line containing a digit collapses
// to "@", since digit runs add '@' only when the shape does not already end with one and other
// characters are dropped; "Page 5 of 10" gives "@". A line with no digit keeps its trimmed text,
// with Roman numerals after "PART " replaced by "@".
QString SecLineShape(const QString& given) {
  QString line = given.trimmed();
  if (line.toUpper().contains(QLatin1String("PART I"))) {
    line += u' ';
    // Longest numerals come first so that "PART III " is not first rewritten as "PART I" followed
    // by "II ".
    for (const char* p : {"PART IV ", "PART III ", "PART II ", "PART I "})
      line.replace(QLatin1String(p), QLatin1String("PART @ "));
  }
  QString shape;
  bool digits = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (c >= u'0' && c <= u'9') {
      digits = true;
      if (!shape.endsWith(u'@')) shape += u'@';
    } else if ((c == u'A' || c == u'B') && i > 0 && line[i - 1] == u'@') {
      shape += c;
    }
  }
  return digits ? shape.trimmed() : line;
}

void MarkHeadersAndFooters(QStringList& lines, const QList<SecMark>& headings) {
  if (headings.isEmpty()) return;
  // Counts only between the first and last heading lines. If the last heading's line lies before
  // the first, nothing is counted and nothing is marked.
  const int from = std::max(0, headings.first().line);
  const int to = std::min(int(lines.size()) - 1, headings.last().line);
  QHash<QString, int> lineCounts, shapeCounts;
  for (int i = from; i <= to; ++i) {
    const QString t = lines[i].trimmed();
    if (t.isEmpty()) continue;
    ++lineCounts[t];
    ++shapeCounts[SecLineShape(t)];
  }
  int most = 0;
  for (int n : lineCounts) most = std::max(most, n);
  // A most frequent line appearing 10 times or fewer is not taken as a running header.
  if (most <= 10) return;
  QSet<QString> repeated;
  for (auto it = lineCounts.begin(); it != lineCounts.end(); ++it)
    if (it.value() == most) repeated.insert(it.key().toUpper());
  QSet<QString> frequent{QStringLiteral("@")};
  // For example, if the top line appears 20 times, shapes seen at least 16 times, plus "@", count
  // as page lines.
  const int threshold = int(std::lround(most * 0.8));
  for (auto it = shapeCounts.begin(); it != shapeCounts.end(); ++it)
    if (it.value() >= threshold) frequent.insert(it.key());
  const auto marked = [&](int i) { return lines[i].startsWith(kHeaderMark); };
  const auto pageLine = [&](int i) {
    const QString t = lines[i].trimmed();
    return t.isEmpty() || frequent.contains(SecLineShape(lines[i]));
  };
  for (int i = from; i < lines.size(); ++i) {
    // Marking runs from the first heading to the end of the file. The untrimmed, upper-cased line
    // must equal one of the most frequent trimmed lines. Neighbouring blank or page-shaped lines
    // are marked both ways until a marked or ordinary line is reached.
    if (lines[i].isEmpty() || marked(i) || !repeated.contains(lines[i].toUpper())) continue;
    lines[i] = kHeaderMark + lines[i];
    for (int j = i - 1; j >= 0 && !marked(j) && pageLine(j); --j) lines[j] = kHeaderMark + lines[j];
    for (int j = i + 1; j < lines.size() && !marked(j) && pageLine(j); ++j)
      lines[j] = kHeaderMark + lines[j];
  }
}

// Joins trimmed non-empty lines into paragraphs and adds an empty entry after each closed one, but
// not after the last. For example, "The company", "XXXXX 12", "grew." becomes "The company grew.".
QStringList RebuildParagraphs(const QStringList& lines, int from, int to) {
  QStringList text;
  QString paragraph;
  const auto close = [&] {
    if (paragraph.isEmpty()) return;
    text << paragraph << QString();
    paragraph.clear();
  };
  for (int i = std::max(0, from); i <= to && i < lines.size(); ++i) {
    const QString t = lines[i].trimmed();
    if (t.startsWith(QLatin1String("XXXXX"))) {
      // A page break inside a sentence does not end its paragraph.
      if (!paragraph.isEmpty()) {
        const QChar end = paragraph.back();
        if (end == u'.' || end == u'!' || end == u'?' || end.isDigit()) close();
      }
      continue;
    }
    if (t.isEmpty()) {
      close();
      continue;
    }
    paragraph += (paragraph.isEmpty() ? QString() : QStringLiteral(" ")) + t;
  }
  if (!paragraph.isEmpty()) text << paragraph;
  return text;
}

// ---------------------------------------------------------------------------------------------

QStringList SecSectionVariables(const SecChoice& c) {
  // Field names for variable mode. A ticked group yields its variable and hides its items.
  // Otherwise each ticked item yields its key with underscores, such as "II_ITEM_1A".
  QStringList out;
  const auto itemVariable = [](int n) {
    return QString(SecSections()[size_t(n)].key).replace(u' ', u'_');
  };
  const auto parts = [&](bool quarterly) {
    for (const SecGroup& g : SecGroups()) {
      if (g.quarterly != quarterly) continue;
      if (c.on(g.checkName)) {
        out << g.variable;
        continue;
      }
      for (int n = g.first; n <= g.last; ++n)
        if (c.on(SecSections()[size_t(n)].checkName)) out << itemVariable(n);
    }
  };
  if (c.on(QStringLiteral("isAllSections")))
    out << QStringLiteral("DOC_10K");
  else
    parts(false);
  if (c.on(QStringLiteral("QAllSections")))
    out << QStringLiteral("DOC_10Q");
  else
    parts(true);
  // Both remaining boxes share a single REMAINING field.
  if (c.on(QStringLiteral("isRemaining")) || c.on(QStringLiteral("isRemaining2")))
    out << QStringLiteral("REMAINING");
  return out;
}

// Mirrors what the summaries promise for one form. For example, 10-K with isPart1 and isItem7
// (index 8, outside the unticked isPart2 group) gives 2, and 3 with isRemaining. Remaining adds
// nothing when no section is chosen.
int SecOutputCount(const SecChoice& c, bool quarterly) {
  int count = 0;
  if (c.on(quarterly ? QStringLiteral("QAllSections") : QStringLiteral("isAllSections"))) {
    count = 1;
  } else {
    for (const SecGroup& g : SecGroups()) {
      if (g.quarterly != quarterly) continue;
      if (c.on(g.checkName)) {
        ++count;
        continue;
      }
      for (int n = g.first; n <= g.last; ++n)
        if (c.on(SecSections()[size_t(n)].checkName)) ++count;
    }
  }
  if (count > 0 && c.on(quarterly ? QStringLiteral("isRemaining2") : QStringLiteral("isRemaining")))
    ++count;
  return count;
}

// Takes characters 6 to 8 of an item box name: "isItem1A" gives "ITEM 1A", "isItem10" gives "ITEM
// 10", and "Q2Item1A" gives "II_ITEM 1A". Group and "all" boxes add no key, so a section's text is
// extracted only when its own item box is checked.
QSet<QString> SecSelectedKeys(const SecChoice& c) {
  QSet<QString> keys;
  for (const QString& name : c.checked) {
    const QString tail = name.mid(6, 3);
    if (name.contains(QLatin1String("isItem")))
      keys.insert(QStringLiteral("ITEM ") + tail);
    else if (name.contains(QLatin1String("Q1Item")))
      keys.insert(QStringLiteral("I_ITEM ") + tail);
    else if (name.contains(QLatin1String("Q2Item")))
      keys.insert(QStringLiteral("II_ITEM ") + tail);
  }
  return keys;
}

QStringList ReadFilingLines(const QString& file, QString* problem) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    if (problem) *problem = QStringLiteral("Cannot read %1").arg(file);
    return {};
  }
  const QByteArray bytes = f.readAll();
  QString text;
  // Any name containing ".htm", including ".html", takes the HTML path; non-breaking spaces become
  // plain spaces there.
  if (file.toLower().contains(QLatin1String(".htm"))) {
    const std::unique_ptr<QTextDocument> doc = HtmlToTextDocument(DecodeHtmlBytes(bytes, -1));
    text = doc->toPlainText().trimmed();
    text.replace(QChar(0x00A0), u' ');
  } else {
    // A UTF-8 byte-order mark is stripped. Strict UTF-8 decoding falls back to ANSI on any error,
    // and the fallback is reported through `problem`.
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    text = utf8.decode(body);
    if (utf8.hasError()) {
      if (problem)
        *problem = QStringLiteral("%1 is not a UTF-8 text; it is read as ANSI.").arg(file);
      text = fromAnsi(body);
    }
  }
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  // An empty text yields an empty list rather than one empty line, so AnalyzeFiling returns at
  // once.
  if (text.isEmpty()) return {};
  return text.split(u'\n');
}

SecFiling AnalyzeFiling(QStringList lines, const QSet<QString>& keys) {
  SecFiling f;
  f.lines = std::move(lines);
  if (f.lines.isEmpty()) return f;
  f.form = FormTypeOf(f.lines);
  const bool quarterly = f.form == u"10-Q";
  // Headings, year, quarter and company are read before MarkHeadersAndFooters adds its prefixes,
  // which would otherwise alter the normalized heading texts.
  const QList<SecMark> candidates = HeadingCandidates(f.lines);
  f.headings = quarterly ? QuarterlyHeadings(candidates) : AnnualHeadings(candidates);
  f.fiscalYear = FiscalYearOf(f.lines);
  if (quarterly) f.quarter = QuarterOf(f.lines);
  f.company = CompanyOf(f.lines);
  MarkHeadersAndFooters(f.lines, f.headings);
  for (int h = 0; h < f.headings.size(); ++h) {
    const SecMark& m = f.headings[h];
    if (!keys.contains(m.text)) continue;
    const int n = indexOfKey(m.text);
    if (n < 0) continue;
    const int to = h + 1 < f.headings.size() ? f.headings[h + 1].line - 1 : int(f.lines.size()) - 1;
    f.sections[n] = RebuildParagraphs(f.lines, m.line + 1, to).join(QStringLiteral("\r\n"));
  }
  return f;
}

QStringList SecGroupedText(const SecFiling& f, const std::vector<int>& sections) {
  QStringList out;
  for (int n : sections) {
    if (f.sections[n].isEmpty()) continue;
    // Each non-empty section is laid out as a 54-dash rule, its key, a line of one space, its
    // lines, then a blank line. Empty sections leave no trace.
    out << QString(54, u'-') << SecSections()[size_t(n)].key << QStringLiteral(" ");
    out << f.sections[n].split(QStringLiteral("\r\n"));
    out << QString();
  }
  return out;
}

QStringList SecRemainingText(const SecFiling& f, const QSet<QString>& keys) {
  // Every line of a selected section, its heading line included, is left out; marked header lines
  // stay in with their prefix.
  std::vector<bool> taken(size_t(f.lines.size()), false);
  for (int h = 0; h < f.headings.size(); ++h) {
    if (!keys.contains(f.headings[h].text)) continue;
    const int to = h + 1 < f.headings.size() ? f.headings[h + 1].line - 1 : int(f.lines.size()) - 1;
    for (int i = std::max(0, f.headings[h].line); i <= to && i < f.lines.size(); ++i)
      taken[size_t(i)] = true;
  }
  QStringList out;
  for (int i = 0; i < f.lines.size(); ++i)
    if (!taken[size_t(i)]) out << f.lines[i];
  return out;
}

// ---------------------------------------------------------------------------------------------

SecImporter::SecImporter(SecChoice choice, const QStringList& files)
    : choice_(std::move(choice)), files_(files), keys_(SecSelectedKeys(choice_)) {}

SecImporter::~SecImporter() {
  // Closes the table if Finish was never reached, for instance after an exception.
  if (table_ && table_->active()) table_->close();
}

bool SecImporter::CreateDataFile(const QString& dataFileBase) {
  base_ = dataFileBase;
  const QString text = projectState().StringFieldType;
  int longest = 0;
  for (const QString& f : files_)
    longest = std::max(longest, int(QFileInfo(f).completeBaseName().size()));
  ClearFieldList();
  // newCase writes field 0 with RandomId12, so R3C_N0 must stay the first definition. FILE is
  // sized to the longest base name plus 5, at least 7: a 20-character name gives 25.
  AddFieldDefinition(QStringLiteral("R3C_N0"), QStringLiteral("C"), 12, 0);
  AddFieldDefinition(QStringLiteral("FILE"), text, std::max(7, longest + 5), 0);
  AddFieldDefinition(QStringLiteral("COMPANY"), text, 100, 0);
  for (const char* name : {"FISCAL_YRS", "QUARTER", "FORM"})
    AddFieldDefinition(QLatin1String(name), QStringLiteral("I"), 4, 0);
  // Separate cases use one ITEM/TEXT/NB_LINES triple per record; otherwise each chosen variable
  // gets its own text field, and Finish marks those as documents.
  if (choice_.separateCases) {
    variables_.clear();
    AddFieldDefinition(QStringLiteral("ITEM"), QStringLiteral("I"), 4, 0);
    AddFieldDefinition(QStringLiteral("TEXT"), QStringLiteral("T"), 10, 0);
    AddFieldDefinition(QStringLiteral("NB_LINES"), QStringLiteral("I"), 4, 0);
  } else {
    variables_ = SecSectionVariables(choice_);
    for (const QString& v : variables_) AddFieldDefinition(v, QStringLiteral("T"), 10, 0);
  }
  table_ = std::make_unique<XbaseTable>();
  const QString path = base_ + QStringLiteral(".DBF");
  // On failure the table is not opened and the caller aborts the import.
  if (!CreateDataTable(*table_, path, false)) return false;
  table_->tableName = path;
  table_->exclusive = true;
  if (!table_->active()) table_->open();
  return true;
}

void SecImporter::newCase(const SecFiling& f, const QString& file) {
  // Posts any pending record before appending, so at most one record is unposted at a time.
  // FISCAL_YRS may be -1, and QUARTER is left unset for a 10-K.
  if (open_) table_->post();
  table_->append();
  open_ = true;
  table_->setString(0, RandomId12());
  table_->setString(table_->fieldIndexOrThrow(u"FILE"), QFileInfo(file).completeBaseName());
  table_->setString(table_->fieldIndexOrThrow(u"COMPANY"), f.company);
  setInteger(QStringLiteral("FISCAL_YRS"), f.fiscalYear);
  const bool quarterly = f.form == u"10-Q";
  setInteger(QStringLiteral("FORM"), quarterly ? 1 : 0);
  if (quarterly) setInteger(QStringLiteral("QUARTER"), f.quarter);
}

// A field the table lacks, or an empty text, leaves the record unchanged.
void SecImporter::setDocument(const QString& field, const QStringList& lines) {
  const int i = table_->fieldIndex(field);
  if (i < 0) return;
  const QString text = lines.join(QStringLiteral("\r\n"));
  if (!text.isEmpty()) table_->setBytes(i, EncodeForRichEdit(text));
}

void SecImporter::setInteger(const QString& field, int value) {
  const int i = table_->fieldIndex(field);
  if (i >= 0) table_->setInteger(i, value);
}

// Returns the number of records appended. Unreadable or empty files, and filings where no heading
// is found, add none.
int SecImporter::ProcessFile(const QString& file) {
  QString problem;
  QStringList lines = ReadFilingLines(file, &problem);
  // A filing that cannot be read is named once and passed over; one read as ANSI is named too.
  if (!problem.isEmpty()) ShowMessageText(problem);
  const SecFiling f = AnalyzeFiling(std::move(lines), keys_);
  if (f.headings.isEmpty()) return 0;
  const bool quarterly = f.form == u"10-Q";
  int cases = 0;
  const auto add = [&] {
    newCase(f, file);
    ++cases;
  };
  // In the "all sections" branch only the 10-K remaining box counts; the other branches accept
  // either box.
  const bool remainingOnPage = choice_.on(QStringLiteral("isRemaining"));
  const bool remainingAny = remainingOnPage || choice_.on(QStringLiteral("isRemaining2"));
  if (choice_.on(quarterly ? QStringLiteral("QAllSections") : QStringLiteral("isAllSections"))) {
    std::vector<int> all(32);
    for (int i = 0; i < 32; ++i) all[size_t(i)] = i;
    // Only selected items were extracted, so the grouped text holds those among all 32 indexes.
    const QStringList grouped = SecGroupedText(f, all);
    if (!choice_.separateCases) {
      add();
      setDocument(quarterly ? QStringLiteral("DOC_10Q") : QStringLiteral("DOC_10K"), grouped);
      if (remainingOnPage) setDocument(QStringLiteral("REMAINING"), SecRemainingText(f, keys_));
    } else {
      add();
      setDocument(QStringLiteral("TEXT"), grouped);
      setInteger(QStringLiteral("ITEM"), 39);
      if (remainingOnPage) {
        const QStringList rest = SecRemainingText(f, keys_);
        add();
        setDocument(QStringLiteral("TEXT"), rest);
        setInteger(QStringLiteral("ITEM"), 38);
        setInteger(QStringLiteral("NB_LINES"), int(rest.size()) - 1);
      }
    }
  } else if (!choice_.separateCases) {
    // Variable mode always adds one record per filing, even when nothing of this form is chosen,
    // since fields the table lacks are skipped.
    add();
    for (const SecGroup& g : SecGroups()) {
      if (g.quarterly != quarterly) continue;
      if (choice_.on(g.checkName)) {
        std::vector<int> n;
        for (int i = g.first; i <= g.last; ++i) n.push_back(i);
        setDocument(g.variable, SecGroupedText(f, n));
        continue;
      }
      for (int i = g.first; i <= g.last; ++i)
        if (!f.sections[i].isEmpty())
          setDocument(QString(SecSections()[size_t(i)].key).replace(u' ', u'_'),
                      f.sections[i].split(QStringLiteral("\r\n")));
    }
    if (remainingAny) setDocument(QStringLiteral("REMAINING"), SecRemainingText(f, keys_));
  } else {
    // Each ticked group gives one case with its tag as ITEM. Otherwise each non-empty item gives a
    // case with its section index.
    for (const SecGroup& g : SecGroups()) {
      if (g.quarterly != quarterly) continue;
      if (choice_.on(g.checkName)) {
        std::vector<int> n;
        for (int i = g.first; i <= g.last; ++i) n.push_back(i);
        const QStringList grouped = SecGroupedText(f, n);
        add();
        setDocument(QStringLiteral("TEXT"), grouped);
        setInteger(QStringLiteral("ITEM"), g.tag);
        setInteger(QStringLiteral("NB_LINES"), int(grouped.size()) - 1);
        continue;
      }
      for (int i = g.first; i <= g.last; ++i) {
        if (f.sections[i].isEmpty()) continue;
        const QStringList text = f.sections[i].split(QStringLiteral("\r\n"));
        add();
        setDocument(QStringLiteral("TEXT"), text);
        setInteger(QStringLiteral("ITEM"), i);
        setInteger(QStringLiteral("NB_LINES"), int(text.size()));
      }
    }
    if (remainingAny) {
      const QStringList rest = SecRemainingText(f, keys_);
      add();
      setDocument(QStringLiteral("TEXT"), rest);
      setInteger(QStringLiteral("ITEM"), 38);
      setInteger(QStringLiteral("NB_LINES"), int(rest.size()));
    }
  }
  // Posting here leaves every filing's records complete before the next file is read.
  if (open_) {
    table_->post();
    open_ = false;
  }
  return cases;
}

void SecImporter::Finish() {
  if (open_) table_->post();
  open_ = false;
  QStringList names;
  for (int i = 0; i < table_->fieldCount(); ++i) names << table_->field(i).name;
  table_->close();
  // Legacy output is chosen when the string field type is "CHAR", compared without regard to case.
  const bool legacy =
      projectState().StringFieldType.compare(QLatin1String("CHAR"), Qt::CaseInsensitive) == 0;
  VariableList list;
  for (const QString& n : names) {
    VariableInfo& v = list.append(n);
    if (n == u"QUARTER") {
      v.ValueLabels.add(0, QStringLiteral("Year"));
      for (int q = 1; q <= 4; ++q) v.ValueLabels.add(q, QStringLiteral("Q%1").arg(q));
    } else if (n == u"FORM") {
      v.ValueLabels.add(0, QStringLiteral("10-K"));
      v.ValueLabels.add(1, QStringLiteral("10-Q"));
    } else if (n == u"ITEM") {
      for (int i = 0; i < 32; ++i)
        v.ValueLabels.add(i, choice_.longLabels ? SecSections()[size_t(i)].longLabel
                                                : SecSections()[size_t(i)].shortLabel);
      const QStringList parts =
          choice_.longLabels ? QStringList{"Part I",
                                           "Part II",
                                           "Part III",
                                           "Part IV",
                                           "Part I FINANCIAL INFORMATION",
                                           "Part II OTHER INFORMATION",
                                           "Remaining"}
                             : QStringList{"Part I",      "Part II",      "Part III", "Part IV",
                                           "Part I 10-Q", "Part II 10-Q", "Remaining"};
      // Values 32 to 35 are the 10-K parts and 36 and 37 the 10-Q parts, matching the SecGroups
      // tags; 38 is the remaining text that ProcessFile writes.
      for (int i = 0; i < parts.size(); ++i) v.ValueLabels.add(32 + i, parts[i]);
      v.ValueLabels.add(39, QStringLiteral("All sections"));
    }
    if (n == u"TEXT" || variables_.contains(n)) v.NbDec = 1;  // documents
  }
  // Both files are written next to the .DBF under the same base name.
  WriteValueLabelFile(list, base_ + QStringLiteral(".VLB"), legacy);
  WriteVariableListFile(list, base_ + QStringLiteral(".STR"), legacy);
}

}  // namespace vx
