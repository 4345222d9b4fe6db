/*
 * Reads dates written in free form and turns a text or nominal variable into a date variable. A
 * text is cut into tokens, and each token gets a class digit from word tables of month words, day
 * words and year numbers. The first pattern of three classes found in a row gives the month, the
 * day and the year; the locale's short date format is the fallback. Dates are day numbers counted
 * from a fixed day zero, with a time adding its fraction of a day. The word tables are built on
 * first use from the fixed words and the reading locale's month names.
 */
#include "data/DateParsing.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <array>
#include <cmath>
#include <memory>

#include "data/DataModule.h"
#include "data/VariableTransform.h"
#include "data/Variables.h"
#include "services/Messages.h"

namespace vx {
namespace {

// Day zero of every day number here: 1899-12-30 is 0, so 1900-01-01 is 2.
const QDate& dateParsingDayZero() {
  static const QDate zero(1899, 12, 30);
  return zero;
}

struct WordTables {
  QHash<QString, int> months, days;
  QSet<QString> noise;
};

DateReadingLocale& readingLocale() {
  static DateReadingLocale l{QLocale(), QString()};
  return l;
}

// Holds the lazily built tables; SetDateReadingLocale empties it so the next tables() call picks
// up the new locale's month names.
std::unique_ptr<WordTables>& tablesSlot() {
  static std::unique_ptr<WordTables> tables;
  return tables;
}

// Words are stored upper-case without dots, so "Janv." and "JANV" match. The first month given to
// a word keeps it, so the fixed list wins over the locale's names and later duplicates are
// ignored.
void addMonth(WordTables& t, QString word, int month) {
  word = word.toUpper().remove(u'.').trimmed();
  if (!word.isEmpty() && !t.months.contains(word)) t.months.insert(word, month);
}

const WordTables& tables() {
  std::unique_ptr<WordTables>& slot = tablesSlot();
  if (slot) return *slot;
  auto t = std::make_unique<WordTables>();
  static const char* const monthWords[12] = {"JAN JANUARY JANVIER JANV ENERO 1 01",
                                             "FEB FÉVR FEVR FEBRUARY FÉV FÉVRIER FEBRERO 2 02",
                                             "MAR MARCH MARS MARZO 3 03",
                                             "APR APRIL AVRIL AVR ABRIL ABR 4 04",
                                             "MAY MAI MAYO 5 05",
                                             "JUN JUNE JUIN JUNIO 6 06",
                                             "JUL JUILLET JUI JULY JULIO 7 07",
                                             "AUG AUGUST AOÛT AOUT AGOSTO 8 08",
                                             "SEP SET SEPT SEPTEMBER SEPTEMBRE SEPTIEMBRE 9 09",
                                             "OCT OCTOBER OCTOBRE OCTUBRE 10",
                                             "NOV NOVEMBER NOVEMBRE NOVIEMBRE 11",
                                             "DEC DÉC DIC DECEMBER DÉCEMBRE DICIEMBRE 12"};
  // The fixed list also maps 1 to 12 and 01 to 09 to months, so a number token can be a month, a
  // day and a year at once.
  for (int m = 0; m < 12; ++m)
    for (const QString& w : QString::fromUtf8(monthWords[m]).split(u' ')) addMonth(*t, w, m + 1);
  const QLocale& locale = readingLocale().locale;
  for (int m = 1; m <= 12; ++m) {
    addMonth(*t, locale.monthName(m, QLocale::ShortFormat), m);
    addMonth(*t, locale.monthName(m, QLocale::LongFormat), m);
    addMonth(*t, locale.standaloneMonthName(m, QLocale::ShortFormat), m);
    addMonth(*t, locale.standaloneMonthName(m, QLocale::LongFormat), m);
  }
  for (int d = 1; d <= 31; ++d) t->days.insert(QString::number(d), d);
  for (int d = 1; d <= 9; ++d) t->days.insert(QStringLiteral("0%1").arg(d), d);
  // Ordinal words; the 8th and 12th have their words too.
  static const char* const ordinals[] = {
      "1ST 1",     "1ER 1",       "FIRST 1",    "2ND 2",   "SECOND 2", "3RD 3",   "THIRD 3",
      "4TH 4",     "FOURTH 4",    "5TH 5",      "FIFTH 5", "6TH 6",    "SIXTH 6", "7TH 7",
      "SEVENTH 7", "8TH 8",       "EIGHTH 8",   "9TH 9",   "NINTH 9",  "10TH 10", "TENTH 10",
      "11TH 11",   "ELEVENTH 11", "TWELFTH 12", "21ST 21", "21TH 21",  "22ND 22", "22TH 22",
      "23RD 23",   "23TH 23",     "31ST 31",    "31TH 31"};
  for (const char* entry : ordinals) {
    const QStringList parts = QString::fromLatin1(entry).split(u' ');
    t->days.insert(parts[0], parts[1].toInt());
  }
  for (int d = 12; d <= 20; ++d) t->days.insert(QStringLiteral("%1TH").arg(d), d);
  for (int d = 24; d <= 30; ++d) t->days.insert(QStringLiteral("%1TH").arg(d), d);
  // A noise token is marked '-' in the classes, which no pattern contains, so no date is read
  // across it.
  t->noise = {QStringLiteral("OF"), QStringLiteral("DAY"), QStringLiteral("JOUR"),
              QStringLiteral("DE")};
  slot = std::move(t);
  return *slot;
}

// The patterns of month (M), day (D) and year (Y) classes, searched in this order.
const std::array<const char*, 64>& patterns() {
  // Each digit is the sum of the weights of the kinds a token can be. The weights in readWithOrder
  // give the first component of the order 1, the second 2 and the third 4, so one list serves
  // every order. Each slot takes the four digits that include its weight, giving 4 × 4 × 4 = 64
  // patterns. The list starts with "124", where each token is of a single kind, and ends with
  // "777".
  static const std::array<const char*, 64> list = {
      "124", "125", "126", "127", "134", "164", "174", "324", "524", "724", "135", "136", "137",
      "165", "166", "167", "175", "176", "177", "325", "326", "327", "525", "526", "527", "725",
      "726", "727", "364", "564", "764", "534", "574", "334", "374", "734", "774", "565", "566",
      "567", "535", "536", "537", "365", "366", "367", "765", "766", "767", "575", "576", "577",
      "335", "336", "337", "375", "376", "377", "735", "736", "737", "775", "776", "777"};
  return list;
}

// A year is all digits with a value from 1 to 2199; "0" and "00" are not years, and a sign or a
// letter rejects the token.
std::optional<int> yearNumber(const QString& token) {
  if (token.isEmpty()) return std::nullopt;
  for (QChar c : token)
    if (c < u'0' || c > u'9') return std::nullopt;
  bool ok = false;
  const int year = token.toInt(&ok);
  if (!ok || year < 1 || year > 2199) return std::nullopt;
  return year;
}

double dateParsingDayNumberOf(const QDateTime& when) {
  return double(dateParsingDayZero().daysTo(when.date())) +
         when.time().msecsSinceStartOfDay() / 86400000.0;
}

// The locale's reading: the short date format, optionally followed by a time.
std::optional<double> localeReading(const QString& text) {
  // An empty reading-locale format falls back to DM().ShortDateFormat, read anew at each call.
  const QString format = readingLocale().shortDateFormat.isEmpty()
                             ? DM().ShortDateFormat
                             : readingLocale().shortDateFormat;
  const QString t = text.trimmed();
  // Each suffix adds an optional time to the format; the first reading that QDateTime accepts
  // wins, the plain date being tried first.
  for (const QString& suffix : {QString(), QStringLiteral(" hh:mm:ss"), QStringLiteral(" hh:mm"),
                                QStringLiteral(" h:mm:ss"), QStringLiteral(" h:mm")}) {
    const QDateTime when = QDateTime::fromString(t, format + suffix);
    if (when.isValid()) return dateParsingDayNumberOf(when);
  }
  return std::nullopt;
}

// Reads the text with one component order. None when no three tokens in a row fit a pattern, or
// when the date or its time does not exist.
std::optional<double> readWithOrder(const QString& text, int order) {
  const WordTables& t = tables();
  // The time goes from a working copy: the digits before the first ":" and what follows them
  // as long as it is a time.
  QString work = text.trimmed();
  // Only a text with a space has its time cut out; otherwise the time's digits stay as tokens.
  if (work.contains(u' ')) {
    const qsizetype colon = work.indexOf(u':');
    if (colon >= 0) {
      qsizetype start = colon;
      while (start > 0 && work.at(start - 1).isDigit()) --start;
      qsizetype end = colon;
      while (end < work.size() &&
             (work.at(end).isDigit() || work.at(end) == u':' || work.at(end) == u'h' ||
              work.at(end) == u'm' || work.at(end) == u's'))
        ++end;
      work.remove(start, end - start);
    }
  }
  work = work.toUpper() + u' ';
  QStringList tokens;
  QString classes;
  QString current;
  // Weights by order: month-day-year gives month 1, day 2, year 4; day-month-year gives day 1,
  // month 2, year 4; year-month-day gives year 1, month 2, day 4.
  const int monthWeight = order == kMonthDayYear ? 1 : 2;
  const int dayWeight = order == kMonthDayYear ? 2 : order == kDayMonthYear ? 1 : 4;
  const int yearWeight = order == kYearMonthDay ? 1 : 4;
  for (QChar c : work) {
    if (c.isLetterOrNumber()) {
      current += c;
      continue;
    }
    if (current.isEmpty()) continue;
    if (t.noise.contains(current)) {
      classes += u'-';
    } else {
      int cls = 0;
      if (t.months.contains(current)) cls += monthWeight;
      if (t.days.contains(current)) cls += dayWeight;
      if (yearNumber(current)) cls += yearWeight;
      // For example, month-day-year and "3/4/2020": "3" is a month, a day and a year, 1 + 2 + 4 =
      // 7, and so is "4"; "2020" is only a year, 4. The classes "774" match the pattern "774",
      // giving March 4.
      classes += QChar(u'0' + cls);
    }
    // Every token, noise included, adds exactly one class digit, so a pattern's position in the
    // classes is also its first token's index.
    tokens << current;
    current.clear();
  }
  qsizetype at = -1;
  for (const char* pattern : patterns()) {
    at = classes.indexOf(QLatin1String(pattern));
    if (at >= 0) break;
  }
  if (at < 0) return std::nullopt;
  QString monthToken, dayToken, yearToken;
  switch (order) {
    case kMonthDayYear:
      monthToken = tokens[at], dayToken = tokens[at + 1], yearToken = tokens[at + 2];
      break;
    case kDayMonthYear:
      dayToken = tokens[at], monthToken = tokens[at + 1], yearToken = tokens[at + 2];
      break;
    default:
      yearToken = tokens[at], monthToken = tokens[at + 1], dayToken = tokens[at + 2];
      break;
  }
  const std::optional<int> parsedYear = yearNumber(yearToken);
  if (!parsedYear || !t.months.contains(monthToken) || !t.days.contains(dayToken))
    return std::nullopt;
  int year = *parsedYear;
  // Two-digit years 1 to 30 become 2001 to 2030, and 31 to 99 become 1931 to 1999; for example
  // "45" is 1945.
  if (year < 100) year += year <= 30 ? 2000 : 1900;
  const QDate date(year, t.months.value(monthToken), t.days.value(dayToken));
  if (!date.isValid()) return std::nullopt;
  double value = double(dateParsingDayZero().daysTo(date));
  // The time is read from the whole text, not the working copy; a ':' whose time is invalid fails
  // the whole date.
  if (text.contains(u':')) {
    const std::optional<double> time = ParseTimeText(text);
    if (!time) return std::nullopt;
    value += *time;
  }
  return value;
}

}  // namespace

void SetDateReadingLocale(const QLocale& locale, const QString& shortDateFormat) {
  readingLocale() = {locale, shortDateFormat};
  // The tables are only dropped here; they are rebuilt on the next read.
  tablesSlot().reset();
}

const DateReadingLocale& dateReadingLocale() { return readingLocale(); }

// The digits and colons around the first ':' are split into hour, minute, second and millisecond,
// and missing or empty parts are 0. For example, "2:05 PM" gives 14:05, 50700 / 86400 ≈ 0.587 of a
// day.
std::optional<double> ParseTimeText(const QString& text) {
  QString t = text + u' ';
  const qsizetype colon = t.indexOf(u':');
  if (colon < 0) return std::nullopt;
  qsizetype start = colon;
  while (start > 0 && (t.at(start - 1).isDigit() || t.at(start - 1) == u':')) --start;
  t = t.mid(start);
  qsizetype end = 0;
  while (end < t.size() && (t.at(end).isDigit() || t.at(end) == u':')) ++end;
  const QStringList parts = t.left(end).split(u':');
  const QString suffix = t.mid(end).trimmed().toUpper();
  int values[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && i < parts.size(); ++i) {
    if (parts[i].isEmpty()) continue;
    bool ok = false;
    values[i] = parts[i].toInt(&ok);
    if (!ok) return std::nullopt;
  }
  int hour = values[0];
  // PM adds 12 to hours 0 to 11 and 12 AM becomes midnight; other suffixes are ignored.
  if (hour < 12 && suffix.startsWith(QLatin1String("PM"))) hour += 12;
  if (hour == 12 && suffix.startsWith(QLatin1String("AM"))) hour = 0;
  const QTime time(hour, values[1], values[2], values[3]);
  // QTime refuses out-of-range parts such as 25:00 or 10:61, and then the text has no time.
  if (!time.isValid()) return std::nullopt;
  return time.msecsSinceStartOfDay() / 86400000.0;
}

std::optional<double> ParseDateText(const QString& text, int order) {
  // The chosen order first: the locale must not overrule it for texts like 03/04/2020.
  if (std::optional<double> v = readWithOrder(text, order)) return v;
  return localeReading(text);
}

// --- String to Date --------------------------------------------------------------------------

bool StringToDate(const StringToDateRequest& request) {
  const QString target = CheckedTarget(request.source, request.overwrite, request.newName);
  if (target.isEmpty()) return false;
  TDM& dm = DM();
  VariableWriteScope scope;
  const int in = dm.GetFieldIndex(request.source);
  // Every case's value is read before the field is added or replaced, since the target can be the
  // source itself.
  std::vector<double> values;
  values.reserve(size_t(std::max(0, scope.caseCount())));
  int found = 0, failed = 0;
  const double none = std::nan("");
  scope.forEachCase([&] {
    // Null and blank cells stay NaN and count as neither found nor failed.
    QString text = dm.IsFieldNull(in) ? QString() : dm.GetFieldAsStringByIndex(in).trimmed();
    if (request.fromLabels && !text.isEmpty())
      text = GetValueLabelByName(request.source, text, false);
    double value = none;
    if (!text.isEmpty()) {
      if (const std::optional<double> v = ParseDateText(text, request.order)) {
        // Without time the fraction is floored off, so "3/4/2020 10:30" stores the whole day.
        value = request.withTime ? *v : std::floor(*v);
        ++found;
      } else {
        ++failed;
      }
    }
    values.push_back(value);
  });
  // Asks when found is at most 90 % of the non-empty texts: 9 of 10 asks, 10 of 10 does not, and a
  // column with no non-empty text, 0 of 0, asks too.
  if (request.overwrite && found <= 0.9 * double(found + failed) &&
      !AskYesNo(QStringLiteral("%1 date(s) found out of %2 strings.\nAre you sure you want to "
                               "transform this string into a date?")
                    .arg(found)
                    .arg(found + failed)))
    return false;
  scope.addOrReplaceField(target, request.withTime ? QStringLiteral("TIMESTAMP,8,NULL")
                                                   : QStringLiteral("DATE,4,NULL"));
  const int out = dm.GetFieldIndex(target);
  // Cases are written in the order they were read, with i indexing values; a NaN clears the cell.
  scope.writeEachCase(
      [&](std::size_t i) {
        if (i >= values.size()) return;
        const double v = values[i];
        if (std::isnan(v))
          dm.ClearFieldByIndex(out);
        else
          dm.Table1.setDayNumber(out, v);
      },
      false);
  // When the dates replace the source in place, its value labels and link are dropped, so the date
  // variable keeps none of the text variable's labels.
  if (const int t = FindVariableIndex(target); t >= 0 && target == request.source) {
    variableList()[t].ValueLabels.clear();
    variableList()[t].LinkTo = -1;
  }
  scope.finish(true);
  return true;
}

}  // namespace vx
