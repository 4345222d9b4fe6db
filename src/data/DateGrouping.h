#pragma once
// Dates grouped into periods: the key of a case's period, its label, the order of labels, the
// xBase filter that selects a period's cases, and the storing of a date variable's periods as a
// variable. Windows that group cases by date call these with the program-wide grouping type.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace vx {

enum PeriodType {
  kDays = 0,
  kWeekDays = 1,
  kMonths = 2,
  kMonthsYears = 3,
  kQuartersYears = 4,
  kYears = 5,
  kDecades = 6,
  kWeeks = 7,
  kHours = 8,
  kDateTime = 9,
  kMonthDays = 10,
};

struct DateGroupingState {
  int currentType = kDays;  // used when a routine is given type -1
  bool dateTimeVariable = false;
  // The crosstab's two variables: which are dates, and their names.
  bool firstIsDate = false, secondIsDate = false;
  QString firstName, secondName;
  // Today, for the century of two-digit years (null: the real date).
  QDate today;
};
DateGroupingState& dateGrouping();

// The key of the period of a value text: a number (other than -1) is a day number, anything
// else a date (and time) in the program's short date format. Unreadable: `key` is left alone.
void DateToPeriodKey(const QString& text, int type, QString& key);
// The label of a key: built for integer keys of types 1 to 4, else the key itself.
void PeriodKeyToLabel(const QString& key, int type, QString& label);
// The value itself, or the key of its period when it is a date.
void PeriodKeyOfValue(const QString& value, bool isDate, int type, QString& key);
// A number by which labels of the current type sort in time order; 1 when unreadable.
qint64 PeriodLabelSortValue(const QString& label);
// -1, 0 or 1 by the sort values of two items of a list.
int ComparePeriodLabels(const QStringList& list, int i, int j);
// The key of a label that filter expressions compare with, for the current type.
QString PeriodLabelToKey(const QString& label);
// The xBase expression selecting the cases of `variable` (a date or, by
// dateGrouping().dateTimeVariable, a date-and-time variable) in the label's period, for the
// current type. False when the type has no filter or the label does not read as its period.
bool BuildPeriodFilterExpression(const QString& label, const QString& variable,
                                 QString& expression);

// The captions of the types.
QString PeriodTypeCaption(int type);

struct DateTransformRequest {
  QString source;
  int type = -1;
  bool overwrite = true;
  QString newName;
};
// Stores the period key of every case (weeks as dates, the others as integers) in the variable
// or a new one; week days, months and the month and quarter of a year get their labels. False
// when a message refused it or a question was declined.
bool TransformDateVariable(const DateTransformRequest& request);

}  // namespace vx
