#include "platform/DateText.h"

#include <vector>

namespace vx {

namespace {

// A format of day, month and year numbers, each followed by a separator or the end of the
// text, such as "MM/dd/yyyy" or "d.M.yy". kind: 'd', 'M', 'y', or 0 for a separator.
struct NumericDatePart {
  char kind;
  int width;
  QChar separator;
};

bool numericDateFormat(const QString& format, std::vector<NumericDatePart>& parts,
                       QString& separators) {
  bool day = false, month = false, year = false;
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i];
    if (c == u'd' || c == u'M' || c == u'y') {
      qsizetype j = i;
      while (j < format.size() && format[j] == c) ++j;
      const int width = int(j - i);
      bool& seen = c == u'd' ? day : c == u'M' ? month : year;
      if (seen || (c == u'y' ? width != 2 && width != 4 : width > 2)) return false;
      // Two numbers without a separator between them have no clear end.
      if (!parts.empty() && parts.back().kind != 0) return false;
      seen = true;
      parts.push_back({char(c.unicode()), width, QChar()});
      i = j;
      continue;
    }
    // Other fields, quoted text and blanks (which Qt's parser treats leniently) are Qt's.
    if (c.unicode() > 127 || c.isLetterOrNumber() || c == u'\'' || c.isSpace()) return false;
    parts.push_back({0, 1, c});
    if (!separators.contains(c)) separators += c;
    ++i;
  }
  return day && month && year;
}

bool asciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

}  // namespace

QDate dateFromText(const QString& text, const QString& format) {
  std::vector<NumericDatePart> parts;
  QString separators;
  if (!numericDateFormat(format, parts, separators)) return QDate::fromString(text, format);
  // Numbers take digits, and a year a sign in front; any other character that is not a
  // separator of the format makes the text no date of it.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (asciiDigit(c) || separators.contains(c)) continue;
    const bool fieldStart = i == 0 || separators.contains(text[i - 1]);
    if (c.unicode() > 127 || c.isSpace() || ((c == u'-' || c == u'+') && fieldStart))
      return QDate::fromString(text, format);
    return QDate();
  }
  int day = 0, month = 0, year = 0, yearWidth = 4;
  qsizetype at = 0;
  for (const NumericDatePart& p : parts) {
    if (p.kind == 0) {
      if (at >= text.size() || text[at] != p.separator) return QDate::fromString(text, format);
      ++at;
      continue;
    }
    qsizetype end = at;
    int value = 0;
    while (end < text.size() && asciiDigit(text[end]) && end - at < 5)
      value = value * 10 + (text[end++].unicode() - u'0');
    const int digits = int(end - at);
    // Exactly as many digits as the format has letters, or one or two for "d" and "M".
    const bool fits =
        p.kind != 'y' && p.width == 1 ? digits == 1 || digits == 2 : digits == p.width;
    if (!fits || (end < text.size() && asciiDigit(text[end])))
      return QDate::fromString(text, format);
    if (p.kind == 'd')
      day = value;
    else if (p.kind == 'M')
      month = value;
    else {
      year = value;
      yearWidth = p.width;
    }
    at = end;
  }
  if (at != text.size()) return QDate::fromString(text, format);
  // Two-digit years are those of Qt's default century.
  if (yearWidth == 2) year += 1900;
  return QDate(year, month, day);
}

}  // namespace vx
