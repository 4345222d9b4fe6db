/*
 * Implements the paragraph text filter: its settings in the project's options file, the filter in
 * force, the summary label, and the filtering of one document. The dialog's word list becomes the
 * filter in force through CleanFilterList, which writes the single shared TextFilterState that
 * ApplyTextFilter(text) reads, so it must run before documents are filtered. ApplyTextFilter
 * splits the document into paragraphs and builds a blank-padded, letters-only, upper-cased search
 * form of each paragraph. It marks the paragraphs where any word pattern occurs and extends those
 * marks to their context. Finally it overwrites the paragraphs not to be kept with blanks, in
 * place.
 */
#include "engine/TextFilter.h"

#include <QCoreApplication>
#include <QStringMatcher>
#include <vector>

#include "data/ProjectOptions.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "services/Translate.h"

namespace vx {
namespace {

constexpr Translator trTextFilter{"TextFilter"};

QString section() { return QString::fromLatin1(TextFilterSection); }

// Delphi's Trim: everything up to the blank counts as white space.
bool isBlankText(QStringView text) {
  for (QChar c : text)
    if (c.unicode() > u' ') return false;
  return true;
}

// Uses the same blank rule at both ends: "\t tax \r" gives "tax". An all-blank line gives an empty
// string.
QString trimBlanks(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text.at(first).unicode() <= u' ') ++first;
  while (last > first && text.at(last - 1).unicode() <= u' ') --last;
  return text.mid(first, last - first);
}

// One code unit as the search form reads it: upper-cased letter, else a blank.
QChar searchChar(QChar c) {
  const QChar upper = c.toUpper();
  return upper.isLetter() ? upper : QChar(u' ');
}

// The search form of `in` into `out`, unit for unit: letters (of any plane) upper-cased,
// everything else a blank.
void fillSearchForm(QStringView in, QChar* out) {
  const qsizetype n = in.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = in[i];
    const char16_t u = c.unicode();
    if (u < 128) {
      out[i] = (u >= u'a' && u <= u'z')   ? QChar(u - 32)
               : (u >= u'A' && u <= u'Z') ? c
                                          : QChar(u' ');
      ++i;
      continue;
    }
    if (c.isHighSurrogate() && i + 1 < n && in[i + 1].isLowSurrogate()) {
      const char32_t code = QChar::surrogateToUcs4(c, in[i + 1]);
      const char32_t upper = QChar::toUpper(code);
      if (!QChar::isLetter(code)) {
        out[i] = out[i + 1] = QChar(u' ');
      } else if (QChar::requiresSurrogates(upper)) {
        out[i] = QChar(QChar::highSurrogate(upper));
        out[i + 1] = QChar(QChar::lowSurrogate(upper));
      } else {
        out[i] = c;
        out[i + 1] = in[i + 1];
      }
      i += 2;
    } else {
      out[i] = searchChar(c);
      ++i;
    }
  }
}

struct Paragraph {
  qsizetype start = 0;
  qsizetype length = 0;
};

// Lines split at CR LF, LF or CR; a final line break adds no empty line.
std::vector<Paragraph> splitParagraphs(const QString& text) {
  std::vector<Paragraph> paragraphs;
  const qsizetype n = text.size();
  const QChar* data = text.constData();
  qsizetype start = 0;
  qsizetype i = 0;
  while (i < n) {
    const char16_t c = data[i].unicode();
    if (c == u'\r' || c == u'\n') {
      paragraphs.push_back({start, i - start});
      i += (c == u'\r' && i + 1 < n && data[i + 1].unicode() == u'\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) paragraphs.push_back({start, n - start});
  return paragraphs;
}

// Keeps context counts in 0..MaxFilterContext wherever they are read, stored or applied.
int clampContext(int value) {
  return value < 0 ? 0 : (value > MaxFilterContext ? MaxFilterContext : value);
}

}  // namespace

// A function-local static, so every caller shares one filter in force.
TextFilterState& textFilter() {
  static TextFilterState state;
  return state;
}

TextFilterSettings ReadTextFilterSettings() {
  TextFilterSettings s;
  s.Included = ReadProjectBool(section(), QStringLiteral("Included"), true);
  s.Text = DecodeIniText(ReadProjectString(section(), QStringLiteral("Text")));
  s.Before = clampContext(ReadProjectInteger(section(), QStringLiteral("Before"), 0));
  s.After = clampContext(ReadProjectInteger(section(), QStringLiteral("After"), 0));
  return s;
}

void StoreTextFilterSettings(const TextFilterSettings& settings) {
  WriteProjectBool(section(), QStringLiteral("Included"), settings.Included);
  WriteProjectString(section(), QStringLiteral("Text"), EncodeIniText(settings.Text));
  WriteProjectInteger(section(), QStringLiteral("Before"), clampContext(settings.Before));
  WriteProjectInteger(section(), QStringLiteral("After"), clampContext(settings.After));
}

// Splits at LF only; trimBlanks removes a CR left at the end of a line, so LF and CR LF input give
// the same lines.
QStringList CleanFilterLines(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    QString clean = trimBlanks(line);  // also drops the CR of CR LF
    if (!clean.isEmpty()) lines << clean;
  }
  return lines;
}

void CleanFilterList(const TextFilterSettings& settings) {
  TextFilterState& state = textFilter();
  state.TextFilterWords.clear();
  for (const QString& line : CleanFilterLines(settings.Text))
    state.TextFilterWords << line.toUpper().replace(QLatin1Char('_'), QLatin1Char(' '));
  state.TextFilterSelect = settings.Included;
  state.TextFilterBefore = clampContext(settings.Before);
  state.TextFilterAfter = clampContext(settings.After);
}

QString TextFilterLabel(const TextFilterSettings& settings) {
  const QStringList lines = CleanFilterLines(settings.Text);
  if (lines.isEmpty()) return trTextFilter("Click here to set text filter");
  const QString prefix = settings.Included ? trTextFilter("Select paragraphs using %1 item(s)")
                                           : trTextFilter("Remove paragraphs using %1 item(s)");
  QString list = lines.join(QStringLiteral(", "));
  // Long summaries are cut. A 50-character list keeps its first 35 characters, loses any blanks at
  // the cut and gets "...", so the summary list is at most 38 characters.
  if (list.size() > 40) {
    list = list.left(35);
    while (list.endsWith(QLatin1Char(' '))) list.chop(1);
    list += QStringLiteral("...");
  }
  while (list.endsWith(QLatin1Char(' ')) || list.endsWith(QLatin1Char(','))) list.chop(1);
  return prefix.arg(lines.size()) + QStringLiteral(" (") + list + QLatin1Char(')');
}

void SettingsToLabel(const TextFilterSettings& settings, bool store) {
  CleanFilterList(settings);
  textSettings().TextFilterLbl = TextFilterLabel(settings);
  if (store) {
    // Stored from a copy with the tidied lines joined by CR LF. The caller's settings are left
    // untouched, and an empty list is stored too.
    TextFilterSettings clean = settings;
    clean.Text = CleanFilterLines(settings.Text).join(QStringLiteral("\r\n"));
    StoreTextFilterSettings(clean);
  }
}

void RefreshTextFilter() { SettingsToLabel(ReadTextFilterSettings(), false); }

// Builds the text searched for in the blank-padded paragraph form. "TAX" gives " TAX ", "TAX*"
// gives " TAX", "*E-MAIL" gives "E MAIL " and "INCOME_TAX" gives " INCOME TAX ". A word such as
// "12" has a form of blanks only and yields an empty pattern, so it is never searched.
QString MakeFilterPattern(const QString& word) {
  QStringView core(word);
  const bool openStart = core.startsWith(u'*');
  if (openStart) core = core.mid(1);
  const bool openEnd = core.endsWith(u'*');
  if (openEnd) core.chop(1);

  QString form(core.size(), Qt::Uninitialized);
  fillSearchForm(core, form.data());
  if (isBlankText(form)) return {};
  QString pattern;
  if (!openStart) pattern += QLatin1Char(' ');
  pattern += form;
  if (!openEnd) pattern += QLatin1Char(' ');
  return pattern;
}

void ApplyTextFilter(QString& text) { ApplyTextFilter(text, textFilter()); }

void ApplyTextFilter(QString& text, const TextFilterState& filter) {
  const std::vector<Paragraph> paragraphs = splitParagraphs(text);
  if (paragraphs.empty()) return;

  // Matchers are built once per document; words without letters are left out.
  std::vector<QStringMatcher> matchers;
  for (const QString& word : filter.TextFilterWords) {
    const QString pattern = MakeFilterPattern(word);
    if (!pattern.isEmpty()) matchers.emplace_back(pattern);
  }

  enum : unsigned char { None = 0, Matching = 1, Context = 2 };
  const qsizetype n = qsizetype(paragraphs.size());
  std::vector<unsigned char> marks(paragraphs.size(), None);
  QString form;
  // With no matchers the loop is skipped and every mark stays None. In Select mode every paragraph
  // is then blanked; in Remove mode every paragraph is kept.
  for (qsizetype i = 0; i < n && !matchers.empty(); ++i) {
    const Paragraph& p = paragraphs[size_t(i)];
    // The form is reused across paragraphs, with one padding blank on each side. A word at the
    // very start or end of a paragraph thus still has the blank that a whole-word pattern needs.
    form.resize(p.length + 2);
    QChar* out = form.data();
    out[0] = QLatin1Char(' ');
    fillSearchForm(QStringView(text).mid(p.start, p.length), out + 1);
    out[p.length + 1] = QLatin1Char(' ');
    for (const QStringMatcher& m : matchers)
      if (m.indexIn(form) >= 0) {
        marks[size_t(i)] = Matching;
        break;
      }
  }

  auto isEmptyParagraph = [&](qsizetype i) {
    const Paragraph& p = paragraphs[size_t(i)];
    return isBlankText(QStringView(text).mid(p.start, p.length));
  };
  // Every match extends its context, the first and the last paragraph included.
  const int before = clampContext(filter.TextFilterBefore);
  const int after = clampContext(filter.TextFilterAfter);
  // Context is counted only over non-empty paragraphs, and empty ones are skipped without being
  // marked. With a Before of 1 and paragraphs A, "", M (M matching), A becomes Context. Context
  // never overwrites a Matching mark, so a match in another match's context still extends its own
  // context.
  for (qsizetype i = 0; i < n; ++i) {
    if (marks[size_t(i)] != Matching) continue;
    int counted = 0;
    for (qsizetype j = i - 1; j >= 0 && counted < before; --j) {
      if (isEmptyParagraph(j)) continue;
      ++counted;
      if (marks[size_t(j)] == None) marks[size_t(j)] = Context;
    }
    counted = 0;
    for (qsizetype j = i + 1; j < n && counted < after; ++j) {
      if (isEmptyParagraph(j)) continue;
      ++counted;
      if (marks[size_t(j)] == None) marks[size_t(j)] = Context;
    }
  }

  for (qsizetype i = 0; i < n; ++i) {
    // Select keeps marked paragraphs and blanks the rest; Remove does the opposite.
    const bool kept = marks[size_t(i)] == None ? !filter.TextFilterSelect : filter.TextFilterSelect;
    if (kept) continue;
    const Paragraph& p = paragraphs[size_t(i)];
    // Only the paragraph's own units become blanks and its line breaks stay. The document's length
    // and every offset are unchanged, so the stored paragraph offsets stay valid while writing.
    QChar* data = text.data();
    for (qsizetype k = 0; k < p.length; ++k) data[p.start + k] = QLatin1Char(' ');
  }
}

}  // namespace vx
