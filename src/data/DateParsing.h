#pragma once
// Free-form dates: texts with English, French or Spanish month names, ordinal day words, the
// components in month-day-year, day-month-year or year-month-day order and an optional time;
// and the conversion of a string or nominal variable into a date variable.
#include <QLocale>
#include <QString>
#include <optional>

namespace vx {

// Where the reader takes the locale's month names and the short date format from. The program
// uses the system locale and the data module's ShortDateFormat; tests set their own.
struct DateReadingLocale {
  QLocale locale;
  QString shortDateFormat;  // Qt format, e.g. "MM/dd/yyyy"
};
// Sets the locale (and rebuilds the word tables); an empty format takes DM().ShortDateFormat.
void SetDateReadingLocale(const QLocale& locale, const QString& shortDateFormat = QString());
const DateReadingLocale& dateReadingLocale();

enum DateOrder { kMonthDayYear = 0, kDayMonthYear = 1, kYearMonthDay = 2 };

// The date (a day number, the fraction being the time) that the text holds, read with the
// order first and with the locale's short date format (and an optional time) as a fallback.
std::optional<double> ParseDateText(const QString& text, int order);
// The time of day (a fraction of a day) written around the first ":" of the text; AM and PM
// after it are honoured. None when there is no ":" or the time does not exist.
std::optional<double> ParseTimeText(const QString& text);

struct StringToDateRequest {
  QString source;
  bool overwrite = false;
  QString newName;
  bool withTime = false;    // a date-and-time target
  bool fromLabels = false;  // a nominal source: its labels are read
  int order = kMonthDayYear;
};
// Stores the date of each case's text. Overwriting asks first when no more than 90 % of the
// non-empty texts are dates. False when a message refused it or a question was declined.
bool StringToDate(const StringToDateRequest& request);

}  // namespace vx
