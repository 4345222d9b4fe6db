/*
 * Groups date and date-time values into periods of eleven kinds (days, week days, months, months
 * with years, quarters with years, years, decades, weeks, hours, date with time, month days), and
 * can write such a period as a new variable. DateToPeriodKey turns a value text into a key, and
 * PeriodKeyToLabel turns that key into the text shown. PeriodLabelSortValue and
 * ComparePeriodLabels order the labels, and PeriodLabelToKey and BuildPeriodFilterExpression turn
 * a chosen label back into a filter. They share the state returned by dateGrouping(): its
 * currentType is used whenever a type argument is negative and by every function that starts from
 * a label, so it must be set before labels are sorted or filtered. TransformDateVariable writes
 * each case's period code, or its week's Monday, into a target variable and gives it value labels.
 */
#include "data/DateGrouping.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "data/DataModule.h"
#include "data/VariableTransform.h"
#include "data/Variables.h"
#include "services/Messages.h"

namespace vx {
namespace {

// Day numbers count whole days from this date, and their fraction is the time of day; for example,
// 2.5 is 1 January 1900 at 12:00.
const QDate& dateGroupingDayZero() {
  static const QDate zero(1899, 12, 30);
  return zero;
}

const QStringList& weekDayLabels() {  // Monday first, as the keys count
  static const QStringList labels = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                     "Friday", "Saturday", "Sunday"};
  return labels;
}
// Indexed by month minus 1, both for labelling and when a label is looked up again.
const QStringList& monthLabels() {
  static const QStringList labels = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
  return labels;
}
// Each abbreviation ends in a space, so adding a two-digit year gives six characters, as in "Mar
// 24". The label readers below rely on that length and on left(4).
const QStringList& monthAbbreviations() {
  static const QStringList labels = {"Jan ", "Feb ", "Mar ", "Apr ", "May ", "Jun ",
                                     "Jul ", "Aug ", "Sep ", "Oct ", "Nov ", "Dec "};
  return labels;
}

// Keys and labels of days and weeks follow the data module's short date format, so they must be
// read back with that same format, as TransformDateVariable does.
QString shortDateText(const QDate& date) { return date.toString(DM().ShortDateFormat); }

// floor drops the time and moves negative fractions to the earlier day, so -0.5 falls on day -1.
QDate dateOfDay(double day) { return dateGroupingDayZero().addDays(qint64(std::floor(day))); }

// A value text as a day number: a number is one, anything else a date (and time) text.
std::optional<double> dayNumberOfText(const QString& text) {
  bool ok = false;
  // A text the C locale reads as a number is taken as a day number, and -1 or a non-finite number
  // gives no day. Any other text goes to the date-time parser.
  const double v = QLocale::c().toDouble(text.trimmed(), &ok);
  if (ok) {
    if (v == -1 || !std::isfinite(v)) return std::nullopt;
    return v;
  }
  return ParseDateTimeText(text.trimmed());
}

int resolvedType(int type) { return type < 0 ? dateGrouping().currentType : type; }

// A two-digit year in the century that puts it no later than this year.
int fullYear(int twoDigits) {
  // A valid today in the shared state takes the place of the current date. Example: in 2024, 30
  // gives 2030, which is later, so it becomes 1930, while 24 stays 2024.
  const QDate today = dateGrouping().today.isValid() ? dateGrouping().today : QDate::currentDate();
  int year = today.year() / 100 * 100 + twoDigits;
  if (year > today.year()) year -= 100;
  return year;
}

bool isDigits(const QString& text) {
  // One to nine digits only, so no sign gets in and the number fits an int.
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
  return digits.match(text).hasMatch();
}

}  // namespace

DateGroupingState& dateGrouping() {
  // A function-local static, so the whole program shares one state, created on first use.
  static DateGroupingState state;
  return state;
}

QString PeriodTypeCaption(int type) {
  static const char* const captions[] = {"Days",
                                         "Week days (7)",
                                         "Months (12)",
                                         "Months && Years",
                                         "Quarters && Years",
                                         "Years",
                                         "Decades",
                                         "Weeks (starting day)",
                                         "Hours",
                                         "Date && Time",
                                         "Month days (31)"};
  // The index is the type code, and codes outside 0..10 give an empty caption. The "&&" shows as
  // one ampersand in Qt texts.
  return type >= 0 && type <= 10 ? QString::fromLatin1(captions[type]) : QString();
}

// When the text is no day, or the date is invalid, the key is left as the caller set it. Example
// for Friday 15 March 2024: week days give "5", months "3", months with years "202403", quarters
// with years "20241", years "2024", decades "2020" and month days "15".
void DateToPeriodKey(const QString& text, int type, QString& key) {
  const std::optional<double> day = dayNumberOfText(text);
  if (!day) return;
  const QDate date = dateOfDay(*day);
  if (!date.isValid()) return;
  const int y = date.year(), m = date.month();
  switch (resolvedType(type)) {
    case kDays:
      key = shortDateText(date);
      break;
    case kWeekDays:
      key = QString::number(date.dayOfWeek());
      break;
    case kMonths:
      key = QString::number(m);
      break;
    case kMonthsYears:
      key = QString::number(y * 100 + m);
      break;
    case kQuartersYears:
      key = QString::number(y * 10 + (m - 1) / 3 + 1);
      break;
    case kYears:
      key = QString::number(y);
      break;
    case kDecades:
      key = QString::number(y / 10 * 10);
      break;
    case kWeeks:
      // dayOfWeek counts Monday as 1, so 15 March 2024, a Friday, steps back 4 days to Monday 11
      // March.
      key = shortDateText(date.addDays(1 - date.dayOfWeek()));
      break;
    case kHours:
      // The small addition keeps a fraction such as 0.75 at hour 18 when the product lands just
      // below it.
      key = QString::number(int(std::floor((*day - std::floor(*day)) * 24 + 1e-9)));
      break;
    case kDateTime: {
      // The modulo turns a time that rounds up to a full day into 00:00:00, and the date stays the
      // floored day.
      const qint64 ms = std::llround((*day - std::floor(*day)) * 86400000.0) % 86400000;
      key = shortDateText(date) + u' ' +
            QTime::fromMSecsSinceStartOfDay(int(ms)).toString(QStringLiteral("hh:mm:ss"));
      break;
    }
    case kMonthDays:
      key = QString::number(date.day());
      break;
    default:
      break;
  }
}

void PeriodKeyToLabel(const QString& key, int type, QString& label) {
  // The label starts as the key, so keys that are not numbers, out-of-range keys and types without
  // names (days, years, decades, hours) show the key itself. Examples: 202403 becomes "Mar 24" and
  // 20241 becomes "Q1-24".
  label = key;
  bool ok = false;
  const qint64 k = key.trimmed().toLongLong(&ok);
  if (!ok) return;
  const auto twoDigits = [](qint64 year) {
    return QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0'));
  };
  switch (resolvedType(type)) {
    case kWeekDays:
      if (k >= 1 && k <= 7) label = weekDayLabels()[int(k - 1)];
      break;
    case kMonths:
      if (k >= 1 && k <= 12) label = monthLabels()[int(k - 1)];
      break;
    case kMonthsYears: {
      const qint64 year = k / 100, month = k % 100;
      if (month >= 1 && month <= 12) label = monthAbbreviations()[int(month - 1)] + twoDigits(year);
      break;
    }
    case kQuartersYears: {
      const qint64 year = k / 10, quarter = k % 10;
      if (quarter >= 1 && quarter <= 4)
        label = QStringLiteral("Q%1-").arg(quarter) + twoDigits(year);
      break;
    }
    default:
      break;
  }
}

void PeriodKeyOfValue(const QString& value, bool isDate, int type, QString& key) {
  // A value that is not a date is its own key.
  key = value;
  if (isDate) DateToPeriodKey(value, type, key);
}

// Labels are read under the current type, and any label that cannot be read sorts as 1. Week days
// count Sunday first here, so Sunday sorts before Monday even though the keys count Monday first.
// "Mar 24" gives fullYear(24) * 100 + 3.
qint64 PeriodLabelSortValue(const QString& label) {
  const QString t = label.trimmed();
  bool ok = false;
  switch (dateGrouping().currentType) {
    case kDays:
    case kWeeks: {
      const std::optional<double> v = ParseDateTimeText(t);
      return v ? std::llround(*v) : 1;
    }
    case kWeekDays: {
      static const QStringList sundayFirst = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
      const qsizetype at = sundayFirst.indexOf(t);
      return at < 0 ? 1 : at + 1;
    }
    case kMonths: {
      const qsizetype at = monthLabels().indexOf(t);
      return at < 0 ? 1 : at + 1;
    }
    case kMonthsYears: {
      // These branches read the untrimmed label, so spaces around it make it unreadable.
      const qsizetype month = monthAbbreviations().indexOf(label.left(4));
      const int yy = label.mid(4, 2).toInt(&ok);
      if (month < 0 || !ok || label.size() != 6) return 1;
      return qint64(fullYear(yy)) * 100 + month + 1;
    }
    case kQuartersYears: {
      const int quarter = label.mid(1, 1).toInt(&ok);
      bool yearOk = false;
      const int yy = label.mid(3, 2).toInt(&yearOk);
      if (!ok || !yearOk || !label.startsWith(u'Q')) return 1;
      return qint64(fullYear(yy)) * 10 + quarter;
    }
    case kDateTime: {
      const std::optional<double> v = ParseDateTimeText(t);
      // Scaled by 100000 before rounding, so times within one day keep their order.
      return v ? std::llround(*v * 100000) : 1;
    }
    default: {
      const qint64 v = t.toLongLong(&ok);
      return ok ? v : 1;
    }
  }
}

int ComparePeriodLabels(const QStringList& list, int i, int j) {
  // The result is -1, 0 or 1, decided by the sort values of the two labels.
  const qint64 a = PeriodLabelSortValue(list.value(i)), b = PeriodLabelSortValue(list.value(j));
  return a < b ? -1 : a > b ? 1 : 0;
}

// Gives keys in the forms the filter expressions compare, not the forms DateToPeriodKey writes.
// Week days come out numbered from Sunday, "Mar 24" becomes "3-24", and a week's date becomes its
// week number. A label that cannot be read comes back unchanged.
QString PeriodLabelToKey(const QString& label) {
  const QString t = label.trimmed();
  switch (dateGrouping().currentType) {
    case kDays: {
      const std::optional<double> v = ParseDateTimeText(t);
      return v ? shortDateText(dateOfDay(*v)) : label;
    }
    case kWeekDays: {
      static const QStringList sundayFirst = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};
      const qsizetype at = sundayFirst.indexOf(t);
      return at < 0 ? label : QString::number(at + 1);
    }
    case kMonths: {
      const qsizetype at = monthLabels().indexOf(t);
      return at < 0 ? label : QString::number(at + 1);
    }
    case kMonthsYears: {
      const qsizetype month = monthAbbreviations().indexOf(label.left(4));
      if (label.size() != 6 || month < 0) return label;
      return QString::number(month + 1) + u'-' + label.mid(4, 2);
    }
    case kQuartersYears:
      // "Q1-24" becomes "1-24". Any label that is not five characters long stays as it is.
      return label.size() == 5 ? label.mid(1, 4) : label;
    case kWeeks: {
      const std::optional<double> v = ParseDateTimeText(t);
      return v ? QString::number(dateOfDay(*v).weekNumber()) : label;
    }
    default:
      return label;
  }
}

bool BuildPeriodFilterExpression(const QString& label, const QString& variable,
                                 QString& expression) {
  // On false the expression is left unchanged. A date-time variable is wrapped in TSTOD for the
  // date comparisons, while hours and date with time use the variable itself and require a
  // date-time variable.
  const int type = dateGrouping().currentType;
  const bool dateTime = dateGrouping().dateTimeVariable;
  const QString v = dateTime ? QStringLiteral("TSTOD(%1)").arg(variable) : variable;
  const QString key = PeriodLabelToKey(label);
  // Keys enter the expression only in the form their type writes them.
  static const QRegularExpression pairKey(QStringLiteral("^[0-9]{1,2}-[0-9]{2}$"));
  // Days re-read the label itself rather than the key, and write it in the short date format for
  // CTOD.
  const auto dateKey = [&](QString& text) {
    const std::optional<double> day = ParseDateTimeText(label.trimmed());
    if (!day) return false;
    text = shortDateText(dateOfDay(*day));
    return true;
  };
  switch (type) {
    case kDays: {
      QString date;
      if (!dateKey(date)) return false;
      expression = QStringLiteral("%1 = CTOD(\"%2\")").arg(v, date);
      return true;
    }
    case kWeekDays:
    case kMonths:
    case kYears: {
      if (!isDigits(key)) return false;
      const char* f = type == kWeekDays ? "DAYOFWEEK(%1) = %2"
                      : type == kMonths ? "MONTH(%1) = %2"
                                        : "YEAR(%1) = %2";
      expression = QString::fromLatin1(f).arg(v, key);
      return true;
    }
    case kMonthsYears:
    case kQuartersYears: {
      // The expression builds a "month-yy" or "quarter-yy" text from the variable and compares it
      // with a key such as "3-24".
      if (!pairKey.match(key).hasMatch()) return false;
      const char* f =
          type == kMonthsYears
              ? "LTRIM(STR(MONTH(%1), 2)) + \"-\" + RIGHT(STR((YEAR(%1) / 100), 5, 2), 2) = \"%2\""
              : "STR(QUARTER(%1), 1) + \"-\" + RIGHT(STR((YEAR(%1) / 100), 5, 2), 2) = \"%2\"";
      expression = QString::fromLatin1(f).arg(v, key);
      return true;
    }
    case kDecades:
      if (!isDigits(key)) return false;
      expression =
          QStringLiteral("LEFT(STR((YEAR(%1) / 10), 5, 1), 3) + \"0\" = \"%2\"").arg(v, key);
      return true;
    case kWeeks: {
      // The seven days from the label's Monday (a week number alone would match every year).
      const std::optional<double> day = ParseDateTimeText(label.trimmed());
      if (!day) return false;
      const QDate start = dateOfDay(*day);
      expression = QStringLiteral("BETWEEN(%1, CTOD(\"%2\"), CTOD(\"%3\"))")
                       .arg(v, shortDateText(start), shortDateText(start.addDays(6)));
      return true;
    }
    case kHours:
      if (!dateTime || !isDigits(key)) return false;
      expression = QStringLiteral("HOUR(%1) = %2").arg(variable, key);
      return true;
    case kDateTime: {
      if (!dateTime) return false;
      const std::optional<double> day = ParseDateTimeText(label.trimmed());
      if (!day) return false;
      QString written;
      // The label is written through DateToPeriodKey, so CTOTS gets the same date and hh:mm:ss
      // form the grouping produces.
      DateToPeriodKey(QString::number(*day, 'f', 8), kDateTime, written);
      expression = QStringLiteral("%1 = CTOTS(\"%2\")").arg(variable, written);
      return true;
    }
    default:
      return false;
  }
}

// --- Date transformation ---------------------------------------------------------------------

bool TransformDateVariable(const DateTransformRequest& request) {
  const int type = request.type;
  // Types below week days or above month days are refused, and so is date with time.
  if (type < kWeekDays || type > kMonthDays || type == kDateTime) return false;
  if (request.overwrite) {
    // Replacing the source needs the right to write it and a confirmation.
    if (!MayWriteVariable(request.source)) return false;
    if (!AskYesNo(QStringLiteral("Are you sure you want to replace ") + request.source +
                  QStringLiteral("?")))
      return false;
  }
  // An empty target name means no target can be used, and nothing is written.
  const QString target = CheckedTarget(request.source, request.overwrite, request.newName);
  if (target.isEmpty()) return false;
  TDM& dm = DM();
  VariableWriteScope scope;
  const int in = dm.GetFieldIndex(request.source);
  const bool weeks = type == kWeeks;
  // Cases share few distinct dates: each is grouped once, and the cases keep which one they
  // hold (-1: empty).
  struct Period {
    bool empty = true;
    double stored = 0;  // the code, or the day number of the week's Monday
  };
  std::vector<Period> periods;
  // Keyed by the exact bit pattern of the value, so each distinct stored value is grouped only
  // once.
  std::unordered_map<std::uint64_t, int> periodOfValue;
  std::vector<int> periodOfCase;
  periodOfCase.reserve(size_t(std::max(0, scope.caseCount())));
  std::map<qint64, QString> labels;
  scope.forEachCase([&] {
    if (dm.IsFieldNull(in)) {
      periodOfCase.push_back(-1);
      return;
    }
    const double value = dm.GetFieldAsFloatByIndex(in);
    const auto [at, added] =
        periodOfValue.try_emplace(std::bit_cast<std::uint64_t>(value), int(periods.size()));
    if (added) {
      QString key;
      DateToPeriodKey(QString::number(value, 'f', 8), type, key);
      Period p;
      if (!key.isEmpty()) {
        p.empty = false;
        if (weeks) {
          // A week key is the Monday's short date text. Reading it back with the same format gives
          // that Monday's day number.
          const QDate monday = QDate::fromString(key, dm.ShortDateFormat);
          p.stored = double(dateGroupingDayZero().daysTo(monday));
        } else {
          p.stored = key.toInt();
        }
        // Only week days through quarters with years get value labels, one per key. The std::map
        // keeps them in ascending key order.
        if (type >= kWeekDays && type <= kQuartersYears) {
          const qint64 k = key.toLongLong();
          if (!labels.count(k)) PeriodKeyToLabel(key, type, labels[k]);
        }
      }
      periods.push_back(p);
    }
    periodOfCase.push_back(at->second);
  });
  // When an existing variable is overwritten with weeks, its field stays as it is. Otherwise the
  // target is added or replaced, as a date for weeks and as an integer for the other types.
  if (!(request.overwrite && weeks))
    scope.addOrReplaceField(
        target, weeks ? QStringLiteral("DATE,4,NULL") : QStringLiteral("Integer,4,NULL"));
  const int out = dm.GetFieldIndex(target);
  scope.writeEachCase(
      [&](std::size_t i) {
        // The index i follows the order in which forEachCase recorded the cases. Cases past that
        // count are not touched.
        if (i >= periodOfCase.size()) return;
        const int at = periodOfCase[i];
        // Empty source values, and values that gave no key, clear the target field.
        if (at < 0 || periods[size_t(at)].empty)
          dm.ClearFieldByIndex(out);
        else if (weeks)
          dm.Table1.setDayNumber(out, periods[size_t(at)].stored);
        else
          dm.SetFieldAsIntegerByIndex(out, int(periods[size_t(at)].stored));
      },
      false);
  // The target's label link is cut and its labels are replaced, so types without labels leave it
  // with none.
  if (const int t = FindVariableIndex(target); t >= 0) {
    VariableInfo& info = variableList()[t];
    info.LinkTo = -1;
    info.ValueLabels.clear();
    for (const auto& [key, label] : labels) info.ValueLabels.add(double(key), label);
  }
  scope.finish(true);
  return true;
}

}  // namespace vx
