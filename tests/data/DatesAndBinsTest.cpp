// Free-form dates, date periods with their labels, order and filters, and bins of numeric
// variables: the routines on small tables of cases, the dialogs from the project window.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <numeric>

#include "PackageTestSupport.h"
#include "data/Binning.h"
#include "data/BinningFrm.h"
#include "data/DataDlgFrm.h"
#include "data/DateGrouping.h"
#include "data/DateParsing.h"
#include "data/DateTransformFrm.h"
#include "data/StringToDateFrm.h"
#include "data/TransformDateFrm.h"
#include "data/Variables.h"
#include "platform/Dbf.h"

namespace vx {
namespace {

// Checks the reading of free-text dates under two locales, the keys, labels, time order and filter
// expressions of date periods, the conversion of date and string variables, and the binning of
// numeric values, first on the routines alone and then through the dialogs. Dates are day numbers
// counted from 30 December 1899, with the time of day as the fraction, and dayOf and asText
// convert between calendar dates and those numbers. The fixtures reset the shared date-grouping
// state, the short date format and the reading locale around each test, because the expectations
// depend on those globals. The project fixtures build a small package of cases, open it, and read
// the records back through DM(). Dialog tests queue answers in ui before acting and drive each
// modal dialog from a zero-delay timer that fires once the dialog is showing.
double dayOf(int y, int m, int d) { return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))); }

// Renders an optional day number as "yyyy-MM-dd hh:mm:ss", or "none" when empty, so that parse
// results compare as plain text; for example 43968.5 gives "2020-05-17 12:00:00".
QString asText(const std::optional<double>& v) {
  if (!v) return QStringLiteral("none");
  const QDate date = QDate(1899, 12, 30).addDays(qint64(std::floor(*v)));
  // The fraction of the day becomes whole milliseconds: 0.5 times 86400000 is 43200000, which is
  // 12:00:00. Rounding absorbs the floating error of fractions such as 10.5/24.
  const int ms = int(std::llround((*v - std::floor(*v)) * 86400000.0));
  return date.toString(Qt::ISODate) + u' ' +
         QTime::fromMSecsSinceStartOfDay(ms).toString(QStringLiteral("hh:mm:ss"));
}

class DateLocale : public ::testing::Test {
 protected:
  // Puts back the default locale and an empty format, so later tests do not read dates the French
  // way.
  void TearDown() override { SetDateReadingLocale(QLocale(), QString()); }
};

TEST_F(DateLocale, TextsReadByOrderThenByTheLocale) {
  // Each row is read under both locales. The texts cover foreign month names, ordinals written as
  // suffixes or as words, two-digit years, AM/PM times, and impossible dates or times, which give
  // "none".
  const struct {
    int order;
    const char* text;
    const char* english;  // under English month names and MM/dd/yyyy
    const char* french;   // under French month names and dd/MM/yyyy
  } rows[] = {
      {1, "15 ENERO 2020", "2020-01-15 00:00:00", "2020-01-15 00:00:00"},
      {1, "15 janvier 2020", "2020-01-15 00:00:00", "2020-01-15 00:00:00"},
      {1, "15th January 2020", "2020-01-15 00:00:00", "2020-01-15 00:00:00"},
      {1, "15/01/2020", "2020-01-15 00:00:00", "2020-01-15 00:00:00"},
      {0, "March 3rd, 99", "1999-03-03 00:00:00", "1999-03-03 00:00:00"},
      {0, "12 3 30", "2030-12-03 00:00:00", "2030-12-03 00:00:00"},
      {1, "15 de enero de 2020", "none", "none"},
      {1, "1er avril 2021 14:30:05", "2021-04-01 14:30:05", "2021-04-01 14:30:05"},
      {0, "Jan 5 2021 2:15 PM", "2021-01-05 14:15:00", "2021-01-05 14:15:00"},
      {0, "Jan 5 2021 12:10 AM", "2021-01-05 00:10:00", "2021-01-05 00:10:00"},
      {1, "31 FEB 2020", "none", "none"},
      {1, "eighth May 2020", "2020-05-08 00:00:00", "2020-05-08 00:00:00"},
      {0, "December twelfth 2021", "2021-12-12 00:00:00", "2021-12-12 00:00:00"},
      {0, "Jan 5 2021 25:10", "none", "none"},  // no such time
      // All digits: the chosen order first; year-month-day finds no pattern and falls back
      // to the locale's own format.
      {0, "03/04/2020", "2020-03-04 00:00:00", "2020-03-04 00:00:00"},
      {1, "03/04/2020", "2020-04-03 00:00:00", "2020-04-03 00:00:00"},
      {2, "03/04/2020", "2020-03-04 00:00:00", "2020-04-03 00:00:00"},
      {2, "2020 03 04", "2020-03-04 00:00:00", "2020-03-04 00:00:00"},
  };
  // Only the all-digit row with order 2 differs between the two passes, because that is the only
  // case where the locale's own format decides.
  for (bool french : {false, true}) {
    if (french)
      SetDateReadingLocale(QLocale(QLocale::French, QLocale::France), "dd/MM/yyyy");
    else
      SetDateReadingLocale(QLocale(QLocale::English, QLocale::UnitedStates), "MM/dd/yyyy");
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(row.text) + (french ? " (fr)" : " (en)"));
      EXPECT_EQ(asText(ParseDateText(QString::fromUtf8(row.text), row.order)),
                QString(french ? row.french : row.english));
    }
  }
  // A time read on its own lands on day 0, which is why the expected date is 1899-12-30.
  EXPECT_FALSE(ParseTimeText("no time"));
  EXPECT_EQ(asText(ParseTimeText("at 12:30 PM")), "1899-12-30 12:30:00");
}

// --- Grouping ----------------------------------------------------------------------------------

class Periods : public ::testing::Test {
 protected:
  // The grouping state is rebuilt and today is pinned, so no result depends on the real date. The
  // short date format is saved and then forced to MM/dd/yyyy, because day and week keys and labels
  // are written in it.
  void SetUp() override {
    dateGrouping() = DateGroupingState();
    dateGrouping().today = QDate(2026, 12, 13);
    format_ = DM().ShortDateFormat;
    DM().ShortDateFormat = "MM/dd/yyyy";
  }
  void TearDown() override {
    dateGrouping() = DateGroupingState();
    DM().ShortDateFormat = format_;
  }
  // The short date format in force before SetUp, restored by TearDown.
  QString format_;
};

// Every period type must give the same key and label whether the input is a day number or a date
// text. The key starts as "unchanged" to prove that a successful call overwrites it. Sunday 17 May
// 2020 gives weekday 7, the week key of its Monday 05/11/2020, and month-year key 202005 with the
// two-digit label "May 20".
TEST_F(Periods, KeysAndLabelsOfOneDate) {
  const QString sunday = QString::number(dayOf(2020, 5, 17));  // a day number
  const struct {
    int type;
    const char *key, *label;
  } rows[] = {{kDays, "05/17/2020", "05/17/2020"},
              {kWeekDays, "7", "Sunday"},
              {kMonths, "5", "May"},
              {kMonthsYears, "202005", "May 20"},
              {kQuartersYears, "20202", "Q2-20"},
              {kYears, "2020", "2020"},
              {kDecades, "2020", "2020"},
              {kWeeks, "05/11/2020", "05/11/2020"},
              {kHours, "0", "0"},
              {kDateTime, "05/17/2020 00:00:00", "05/17/2020 00:00:00"},
              {kMonthDays, "17", "17"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    for (const QString& text : {sunday, QStringLiteral("05/17/2020")}) {
      QString key = "unchanged", label;
      DateToPeriodKey(text, row.type, key);
      EXPECT_EQ(key, row.key);
      PeriodKeyToLabel(key, row.type, label);
      EXPECT_EQ(label, row.label);
    }
  }
  QString key = "kept";
  DateToPeriodKey("12/31/1999", kDecades, key);
  EXPECT_EQ(key, "1990");
  // "44000" is read as a day number, which is 18 June 2020.
  DateToPeriodKey("44000", kDays, key);  // a day number, not a date text
  EXPECT_EQ(key, "06/18/2020");
  key = "kept";
  // A text that reads as no date leaves the key as it was.
  DateToPeriodKey("not a date", kDays, key);
  EXPECT_EQ(key, "kept");
  dateGrouping().currentType = kMonths;
  DateToPeriodKey("05/17/2020", -1, key);  // -1: the current type
  EXPECT_EQ(key, "5");
  // An unreadable value becomes its own key.
  PeriodKeyOfValue("abc", false, kMonths, key);
  EXPECT_EQ(key, "abc");
}

// For week keys, PeriodLabelToKey gives the ISO week number of the Monday label. 3 January 2021
// falls in week 53 of 2020, whose Monday is 28 December 2020, and 31 December 2019 already falls
// in week 1.
TEST_F(Periods, WeekStartsAndIsoWeeks) {
  // From DateGroupingExpected.py (python3 datetime).
  const struct {
    int y, m, d;
    const char* monday;
    const char* isoWeek;
  } rows[] = {{2020, 5, 17, "05/11/2020", "20"},
              {2021, 1, 3, "12/28/2020", "53"},
              {2019, 12, 31, "12/30/2019", "1"},
              {2024, 2, 29, "02/26/2024", "9"}};
  // PeriodLabelToKey reads labels according to the current type, so it must be set to weeks here.
  dateGrouping().currentType = kWeeks;
  for (const auto& row : rows) {
    QString key;
    DateToPeriodKey(QString::number(dayOf(row.y, row.m, row.d)), kWeeks, key);
    EXPECT_EQ(key, row.monday);
    EXPECT_EQ(PeriodLabelToKey(key), row.isoWeek);
  }
}

// ComparePeriodLabels takes the list and two indices, so the test sorts positions and then
// rebuilds the list. Labels order by time, not by text: "Dec 99" comes before "Jan 05" because 99
// is read as 1999, and the weekdays run from Sunday.
TEST_F(Periods, LabelsSortInTimeOrder) {
  const struct {
    int type;
    QStringList shuffled, sorted;
  } rows[] = {
      {kMonthsYears,
       {"Jan 21", "Jan 05", "Dec 99", "Feb 21"},
       {"Dec 99", "Jan 05", "Jan 21", "Feb 21"}},
      {kQuartersYears, {"Q1-05", "Q4-99", "Q2-05"}, {"Q4-99", "Q1-05", "Q2-05"}},
      {kWeekDays, {"Monday", "Sunday", "Saturday"}, {"Sunday", "Monday", "Saturday"}},
      {kMonths, {"December", "January", "May"}, {"January", "May", "December"}},
      {kDays, {"01/02/2021", "12/31/2020"}, {"12/31/2020", "01/02/2021"}},
      {kYears, {"2021", "1999", "2005"}, {"1999", "2005", "2021"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    dateGrouping().currentType = row.type;
    QStringList list = row.shuffled;
    std::vector<int> order(size_t(list.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return ComparePeriodLabels(list, a, b) < 0; });
    QStringList sorted;
    for (int i : order) sorted << list[i];
    EXPECT_EQ(sorted, row.sorted);
  }
  dateGrouping().currentType = kMonthsYears;
  // A label that cannot be read gets the sort value 1.
  EXPECT_EQ(PeriodLabelSortValue("nonsense"), 1);
}

// Five cases, records 1 to 5 in the order of the rows, each with a date D and a timestamp T on the
// same day. T adds the hours as a fraction of the day, so 10.5/24 is 10:30.
class PeriodProject : public test::PackageFixture {
 protected:
  void SetUp() override {
    test::PackageFixture::SetUp();
    dateGrouping() = DateGroupingState();
    NewProjectDefinition definition;
    definition.fields = {{"D", "DATE", 8, 0, ""}, {"T", "TIMESTAMP", 8, 0, ""}};
    definition.fillCases = [](XbaseTable& t) {
      const struct {
        int y, m, d;
        double time;
      } rows[] = {{2020, 5, 17, 10.5},
                  {2020, 5, 11, 9},
                  {2019, 5, 13, 23.25},
                  {2021, 1, 3, 10},
                  {1999, 12, 31, 10.75}};
      for (const auto& r : rows) {
        t.append();
        t.setDayNumber(t.fieldIndexOrThrow(u"D"), dayOf(r.y, r.m, r.d));
        t.setDayNumber(t.fieldIndexOrThrow(u"T"), dayOf(r.y, r.m, r.d) + r.time / 24);
        t.post();
      }
    };
    const QString path = root + "/periods.tprj";
    CreateProjectPackage(path, definition);
    ASSERT_TRUE(OpenTheFile(path, false));
  }
  void TearDown() override {
    // SetFiltered takes its flag by reference, so the value needs a variable.
    bool off = false;
    DM().SetFiltered(off);
    dateGrouping() = DateGroupingState();
    test::PackageFixture::TearDown();
  }
  // The records that pass the expression.
  static QList<int> passing(const QString& expression) {
    // The filter is switched off again before returning, so later steps and TearDown see every
    // record.
    TDM& dm = DM();
    dm.SetFilterText(expression);
    bool on = true;
    dm.SetFiltered(on);
    QList<int> records;
    for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) records << dm.GetRecordNum();
    bool off = false;
    dm.SetFiltered(off);
    return records;
  }
};

// The records are 1 = Sun 17 May 2020, 2 = Mon 11 May 2020, 3 = 13 May 2019, 4 = Sun 3 Jan 2021
// and 5 = 31 Dec 1999. The decade 2020 therefore takes record 4 as well, and hour 10 takes the
// cases at 10:30, 10:00 and 10:45.
TEST_F(PeriodProject, FiltersSelectTheCasesOfAPeriod) {
  const QString mmdd = DM().ShortDateFormat;
  const struct {
    int type;
    bool dateTime;
    QString label;
    QList<int> records;
  } rows[] = {
      {kDays, false, QDate(2020, 5, 17).toString(mmdd), {1}},
      {kDays, true, QDate(2020, 5, 17).toString(mmdd), {1}},
      {kWeekDays, false, "Sunday", {1, 4}},
      {kMonths, false, "May", {1, 2, 3}},
      {kMonths, true, "May", {1, 2, 3}},
      {kMonthsYears, false, "May 20", {1, 2}},
      {kQuartersYears, true, "Q2-20", {1, 2}},
      {kYears, false, "2020", {1, 2}},
      {kDecades, false, "2020", {1, 2, 4}},
      {kDecades, true, "1990", {5}},
      // The seven days from the Monday, not week 20 of every year.
      {kWeeks, false, QDate(2020, 5, 11).toString(mmdd), {1, 2}},
      {kHours, true, "10", {1, 4, 5}},
      {kDateTime, true, QDate(2020, 5, 17).toString(mmdd) + " 10:30:00", {1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label.toStdString() + " type " + std::to_string(row.type));
    dateGrouping().currentType = row.type;
    dateGrouping().dateTimeVariable = row.dateTime;
    QString expression;
    // The expression is built against T when the row expects a date-and-time variable and against
    // D otherwise, then evaluated over the open project.
    ASSERT_TRUE(BuildPeriodFilterExpression(row.label, row.dateTime ? "T" : "D", expression));
    EXPECT_EQ(passing(expression), row.records) << expression.toStdString();
  }
  dateGrouping().currentType = kMonths;
  dateGrouping().dateTimeVariable = false;
  QString expression;
  // Only the text is built here, so the variable need not exist in the project.
  ASSERT_TRUE(BuildPeriodFilterExpression("July", "BIRTH", expression));
  EXPECT_EQ(expression, "MONTH(BIRTH) = 7");
  // A label that is not of its type's form never reaches the expression.
  EXPECT_FALSE(BuildPeriodFilterExpression("July) .OR. (.T.", "BIRTH", expression));
  // Hour periods need a date-and-time variable, and dateTimeVariable was cleared above.
  dateGrouping().currentType = kHours;
  EXPECT_FALSE(BuildPeriodFilterExpression("10", "D", expression));  // not a date-and-time
}

TEST_F(PeriodProject, MonthsAndYearsInPlaceAndWeeksIntoANewVariable) {
  // The queued "no" answers the replace question, so D stays unchanged and the call returns false.
  ui->answers = {mrNo};
  EXPECT_FALSE(TransformDateVariable({"D", kMonthsYears, true, ""}));
  EXPECT_EQ(ui->texts("question").last(), "Are you sure you want to replace D?");
  // Weeks stored in a new variable become dates holding the Monday, so record 1 holds 11 May 2020.
  ASSERT_TRUE(TransformDateVariable({"T", kWeeks, false, "WEEK"}));
  EXPECT_EQ(DM().GetFieldType("WEEK"), int(ftDate));
  DM().GoToRecord(1);
  EXPECT_EQ(DM().GetFieldAsFloat("WEEK"), dayOf(2020, 5, 11));
  ui->answers = {mrYes};
  // Replacing D with month-years turns it into yyyyMM integers and adds value labels in the "May
  // 20" form.
  ASSERT_TRUE(TransformDateVariable({"D", kMonthsYears, true, ""}));
  EXPECT_EQ(DM().GetFieldType("D"), int(ftInteger));
  QStringList values;
  for (int r = 1; r <= 5; ++r) {
    DM().GoToRecord(r);
    values << DM().GetFieldAsString("D");
  }
  EXPECT_EQ(values, QStringList({"202005", "202005", "201905", "202101", "199912"}));
  EXPECT_EQ(GetValueLabelByName("D", "202005", false), "May 20");
  EXPECT_EQ(GetValueLabelByName("D", "199912", false), "Dec 99");
}

// Ten strings per variable, with 8, 9 and 10 of them readable. Below all ten, a question is asked
// and the "no" answers keep the variable a string. With all ten readable, no question is asked,
// which is why the count stays at 2.
TEST_F(PeriodProject, StringToDateAsksUpToNinetyPercent) {
  NewProjectDefinition definition;
  QStringList eight, nine, ten;
  for (int i = 1; i <= 10; ++i) {
    const QString date = QStringLiteral("March %1 2021").arg(i);
    eight << (i <= 8 ? date : "never");
    nine << (i <= 9 ? date : "never");
    ten << date;
  }
  definition.fields = {{"S8", "NVARCHAR", 20, 0, ""},
                       {"S9", "NVARCHAR", 20, 0, ""},
                       {"S10", "NVARCHAR", 20, 0, ""},
                       {"N", "INTEGER", 4, 0, ""}};
  definition.fillCases = [&](XbaseTable& t) {
    for (int i = 0; i < 10; ++i) {
      t.append();
      t.setString(t.fieldIndexOrThrow(u"S8"), eight[i]);
      t.setString(t.fieldIndexOrThrow(u"S9"), nine[i]);
      t.setString(t.fieldIndexOrThrow(u"S10"), ten[i]);
      // N alternates 1 and 2, so record 2 holds 2.
      t.setInteger(t.fieldIndexOrThrow(u"N"), i % 2 + 1);
      t.post();
    }
  };
  CreateProjectPackage(root + "/strings.tprj", definition);
  ASSERT_TRUE(OpenTheFile(root + "/strings.tprj", false));
  ui->answers = {mrNo, mrNo};
  EXPECT_FALSE(StringToDate({"S8", true, "", false, false, kMonthDayYear}));
  EXPECT_FALSE(StringToDate({"S9", true, "", false, false, kMonthDayYear}));
  EXPECT_EQ(ui->texts("question"),
            QStringList({"8 date(s) found out of 10 strings.\nAre you sure you want to transform "
                         "this string into a date?",
                         "9 date(s) found out of 10 strings.\nAre you sure you want to transform "
                         "this string into a date?"}));
  EXPECT_EQ(DM().GetFieldType("S8"), int(ftWideString));
  EXPECT_TRUE(StringToDate({"S10", true, "", true, false, kMonthDayYear}));
  EXPECT_EQ(ui->texts("question").size(), 2);
  EXPECT_EQ(DM().GetFieldType("S10"), int(ftDateTime));
  DM().GoToRecord(3);
  EXPECT_EQ(DM().GetFieldAsFloat("S10"), dayOf(2021, 3, 3));
  // A nominal source is read through its labels.
  SetValueLabel("N", 1, "1 May 2020");
  SetValueLabel("N", 2, "2 May 2020");
  // The labels are read day-month-year, so code 2 becomes 2 May 2020.
  ASSERT_TRUE(StringToDate({"N", false, "ND", false, true, kDayMonthYear}));
  DM().GoToRecord(2);
  EXPECT_EQ(DM().GetFieldAsFloat("ND"), dayOf(2020, 5, 2));
}

// --- Binning -----------------------------------------------------------------------------------

QStringList numbers(int from, int to) {
  QStringList texts;
  for (int i = from; i <= to; ++i) texts << QString::number(i);
  return texts;
}

// Copies each bin's upper bound, label and frequency, so a whole binning compares in three
// assertions.
struct BinsSeen {
  std::vector<double> uppers;
  QStringList labels;
  std::vector<int> frequencies;
};
BinsSeen seen(const TtwBinning& b) {
  BinsSeen s;
  for (const TtwBinningClass& bin : b.Bins) {
    s.uppers.push_back(bin.upper);
    s.labels << bin.label;
    s.frequencies.push_back(bin.frequency);
  }
  return s;
}

// The values 1 to 100 start at 0 with a step of 20 in every setting. Integer labels begin one past
// the previous upper, and other labels use ">". Without the upper bound included, the uppers move
// up by one to 21…101, yet 20 still falls in bin 1 and 21 in bin 2.
TEST(Binning, EqualIntervalsOfOneToHundred) {
  const struct {
    bool integer, includeUpper;
    std::vector<double> uppers;
    QStringList labels;
  } rows[] = {
      {true, true, {20, 40, 60, 80, 100}, {"0 - 20", "21 - 40", "41 - 60", "61 - 80", "81 - 100"}},
      {false,
       true,
       {20, 40, 60, 80, 100},
       {"0 - 20", ">20 - 40", ">40 - 60", ">60 - 80", ">80 - 100"}},
      {true, false, {21, 41, 61, 81, 101}, {"0 - 20", "21 - 40", "41 - 60", "61 - 80", "81 - 101"}},
      {false,
       false,
       {21, 41, 61, 81, 101},
       {"0 - <21", "21 - <41", "41 - <61", "61 - <81", "81 - 101"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.integer) + std::to_string(row.includeUpper));
    TtwBinning b;
    b.IntegerVariable = row.integer;
    b.IncludeUpper = row.includeUpper;
    // LoadValues also takes the values as one tab-separated text, as well as the list used below.
    b.LoadValues(numbers(1, 100).join(u'\t'), "N");
    EXPECT_EQ(b.StartValue, 0);
    EXPECT_EQ(b.Increment, 20);
    const BinsSeen s = seen(b);
    EXPECT_EQ(s.uppers, row.uppers);
    EXPECT_EQ(s.labels, row.labels);
    EXPECT_EQ(s.frequencies, std::vector<int>(5, 20));
    EXPECT_EQ(b.CountOutside(), 0);
    EXPECT_EQ(b.Classify(20), 1);
    EXPECT_EQ(b.Classify(21), 2);
    EXPECT_EQ(b.Classify(100), 5);
    EXPECT_EQ(b.Classify(0.5), -1);  // below the smallest value
  }
}

TEST(Binning, EqualFrequenciesStartAndLimits) {
  TtwBinning b;
  b.EqualIntervals = false;
  // The equal-frequency cut for two bins falls inside the run of four 1s, and is moved so the
  // whole run stays in the first bin.
  b.LoadValues(QStringList({"1", "1", "1", "1", "2", "3"}), "N");
  b.SetBinCount(2);
  b.Compute(true);
  // The cut inside the run of 1s moves to its end.
  EXPECT_EQ(seen(b).uppers, (std::vector<double>{1, 3}));
  EXPECT_EQ(seen(b).frequencies, (std::vector<int>{4, 2}));
  EXPECT_EQ(b.DistinctCount, 3);
  // Asking for 5 bins over 3 distinct values gives 3.
  b.SetBinCount(5);
  EXPECT_EQ(b.BinCount, 3);  // never more than the distinct texts
  TtwBinning withEmpty;
  // The empty text counts as a distinct value of its own, which makes 4.
  withEmpty.LoadValues(QStringList({"1", "", "2", "3"}), "N");
  EXPECT_EQ(withEmpty.DistinctCount, 4);
  TtwBinning start;
  start.LoadValues(numbers(1, 100), "N");
  // A start above the data is pulled down to the largest value, 100.
  start.SetStart(500);
  EXPECT_EQ(start.StartValue, 100);
  double min = 0.25, max = 9.75;
  // The range 0.25 to 9.75 widens to 0 to 10 and splits into four steps of 2.5, with min and max
  // written back through the references.
  EXPECT_EQ(NiceIntervals(min, max, 4, 2, 0), 2.5);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 10);
  EXPECT_EQ(NiceIntervals(min, max, 1, 0, 0), 0);  // one bin: nothing to cut
}

class BinningProject : public test::PackageFixture {
 protected:
  // 100 cases: N is 1 to 100, F is N plus 0.5, FEW is i % 25 (25 distinct values), D is the day
  // number i days after 1 January 2020, and S is "k March 2021" with k = i % 28 + 1.
  void SetUp() override {
    test::PackageFixture::SetUp();
    NewProjectDefinition definition;
    definition.fields = {{"N", "INTEGER", 4, 0, ""},
                         {"F", "DOUBLE", 8, 2, ""},
                         {"FEW", "INTEGER", 4, 0, ""},
                         {"D", "DATE", 8, 0, ""},
                         {"S", "NVARCHAR", 20, 0, ""}};
    definition.fillCases = [](XbaseTable& t) {
      for (int i = 1; i <= 100; ++i) {
        t.append();
        t.setInteger(t.fieldIndexOrThrow(u"N"), i);
        t.setFloat(t.fieldIndexOrThrow(u"F"), i + 0.5);
        t.setInteger(t.fieldIndexOrThrow(u"FEW"), i % 25);
        t.setDayNumber(t.fieldIndexOrThrow(u"D"), dayOf(2020, 1, 1) + i);
        t.setString(t.fieldIndexOrThrow(u"S"), QStringLiteral("%1 March 2021").arg(i % 28 + 1));
        t.post();
      }
    };
    CreateProjectPackage(root + "/bins.tprj", definition);
    ASSERT_TRUE(OpenTheFile(root + "/bins.tprj", false));
  }
};

TEST_F(BinningProject, GridEditsWarningAndStoring) {
  // Prepared on N, the grid shows the five default bins of 20, with the label in column 0, the
  // upper bound in column 1 and the frequency in column 2.
  TBinningDlg dialog;
  ASSERT_TRUE(dialog.Prepare("N"));
  EXPECT_EQ(dialog.BinGrid->rowCount(), 5);
  EXPECT_EQ(dialog.BinGrid->item(1, 0)->text(), "21 - 40");
  EXPECT_TRUE(dialog.lblWarning->isHidden());
  // A blank label is refused with a message, and the cell goes back to its old text.
  EXPECT_FALSE(dialog.CellEdited(0, 0, "  "));
  EXPECT_EQ(ui->texts("message").last(), "Label cannot be blank");
  EXPECT_EQ(dialog.BinGrid->item(0, 0)->text(), "0 - 20");
  ASSERT_TRUE(dialog.CellEdited(0, 0, "low"));
  // An upper of 10 in bin 2 would fall below bin 1's upper of 20, so the edit is refused and 40 is
  // restored.
  EXPECT_FALSE(dialog.CellEdited(1, 1, "10"));
  EXPECT_EQ(ui->texts("message").last(), "The new upper boundary creates bin overlaps");
  EXPECT_EQ(dialog.BinGrid->item(1, 1)->text(), "40");
  // Raising bin 2's upper to 45 recomputes the grid: bin 2 now counts 21 to 45, which is 25 cases.
  ASSERT_TRUE(dialog.CellEdited(1, 1, "45"));
  EXPECT_EQ(dialog.BinGrid->item(0, 0)->text(), "0 - 20");  // automatic again
  EXPECT_EQ(dialog.BinGrid->item(1, 2)->text(), "25");
  // Lowering the last upper to 90 leaves 91 to 100 outside every bin, the ten cases in the
  // warning.
  ASSERT_TRUE(dialog.CellEdited(4, 1, "90"));
  EXPECT_FALSE(dialog.lblWarning->isHidden());
  EXPECT_EQ(dialog.lblWarning->text(),
            "WARNING: 10 item(s) outside ranges will be stored as missing");
  dialog.NewVarName->setText("NBIN");
  dialog.OKBtn->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  QStringList codes;
  for (int r : {1, 20, 21, 45, 46, 90, 91}) {
    DM().GoToRecord(r);
    codes << DM().GetFieldAsString("NBIN");
  }
  // Codes are bin numbers: 46 falls in the third bin, 90 in the fifth, and 91 is stored empty as
  // missing.
  EXPECT_EQ(codes, QStringList({"1", "1", "2", "2", "3", "5", ""}));
  EXPECT_EQ(GetValueLabelByName("NBIN", "2", false), "21 - 45");

  TBinningDlg few;
  ASSERT_TRUE(few.Prepare("FEW"));
  // With 25 distinct values the bin spinner stops at 20.
  EXPECT_EQ(few.seBins->maximum(), 20);  // 25 distinct values
  few.isEqualFrequencies->click();
  few.seBins->setValue(4);
  few.btnGenerateClick();
  EXPECT_EQ(few.BinGrid->rowCount(), 4);
  // Equal frequencies take no start value, so the start field is disabled.
  EXPECT_FALSE(few.edtStart->isEnabled());
}

TEST_F(BinningProject, DialogsFromTheTransformMenu) {
  TDataDlg window;
  window.BindDataGrid();
  // Selects the variable's row so the menu builds its actions for that variable, then emits
  // aboutToShow to fill the menu. It returns the action with the given text, or null when none
  // matches.
  auto choose = [&](const QString& variable, const QString& item) {
    for (int r = 0; r < window.StructureGrid->rowCount(); ++r)
      if (window.StructureGrid->item(r, 0)->text() == variable)
        window.StructureGrid->setCurrentCell(r, 0);
    Q_EMIT window.TransformPopup->aboutToShow();
    for (QAction* a : window.TransformPopup->actions())
      if (a->text() == item) return a;
    return static_cast<QAction*>(nullptr);
  };
  QAction* binning = choose("F", "Binning...");
  ASSERT_NE(binning, nullptr);
  // The zero-delay timer fires inside the modal loop started by trigger, where activeModalWidget
  // is the dialog. An ASSERT in the lambda leaves only the lambda.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TBinningDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    d->seBins->setValue(2);
    d->btnGenerateClick();
    ASSERT_EQ(d->BinGrid->rowCount(), 2);
    EXPECT_TRUE(d->isOverwrite->isChecked());
    d->OKBtn->click();  // asks first
  });
  // The "yes" answers the overwrite question that OK asks.
  ui->answers = {mrYes};
  binning->trigger();
  EXPECT_EQ(DM().GetFieldType("F"), int(ftInteger));
  // F runs from 1.5 to 100.5, so two bins split near 50.
  DM().GoToRecord(99);  // 99.5 in the second bin, 0 to 50 and >50 to 100
  EXPECT_EQ(DM().GetFieldAsString("F"), "2");

  QAction* toDate = choose("S", "String -> Date");
  ASSERT_NE(toDate, nullptr);
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TStringToDateDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->OKBtn->isEnabled());
    // A new name equal to the source's name keeps OK disabled, just like an empty one.
    d->NewVarName->setText("S");  // the source's name
    EXPECT_FALSE(d->OKBtn->isEnabled());
    d->NewVarName->setText("SD");
    d->isDMY->setChecked(true);
    ASSERT_TRUE(d->OKBtn->isEnabled());
    d->OKBtn->click();
  });
  toDate->trigger();
  DM().GoToRecord(2);
  // Record 2 has k = 2 % 28 + 1 = 3, so it reads "3 March 2021" day-month-year.
  EXPECT_EQ(DM().GetFieldAsFloat("SD"), dayOf(2021, 3, 3));

  // In Qt action text, "&&" stands for a literal ampersand.
  QAction* periods = choose("D", "Transform Date && Time...");
  ASSERT_NE(periods, nullptr);
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TTransformDateDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->OKBtn->isEnabled());  // no type chosen
    // Hours are disabled because D holds dates without times.
    EXPECT_FALSE(d->types.at(kHours)->isEnabled());
    d->types.at(kMonths)->setChecked(true);
    d->isNew->setChecked(true);
    // A new variable needs a name before OK is enabled.
    EXPECT_FALSE(d->OKBtn->isEnabled());
    d->NewVarName->setText("MONTH");
    ASSERT_TRUE(d->OKBtn->isEnabled());
    d->OKBtn->click();
  });
  periods->trigger();
  DM().GoToRecord(40);  // 9 February 2020
  EXPECT_EQ(DM().GetFieldAsString("MONTH"), "2");
  EXPECT_EQ(GetValueLabelByName("MONTH", "2", false), "February");

  // The grouping dialog starts from the shared state: the current type is checked, and hours are
  // disabled when the variable has no time. OK writes the chosen type back to currentType.
  dateGrouping().dateTimeVariable = false;
  dateGrouping().currentType = kYears;
  TDateTransformDlg grouping;
  grouping.Prepare("Transform D");
  EXPECT_TRUE(grouping.button(kYears)->isChecked());
  EXPECT_FALSE(grouping.button(kHours)->isEnabled());
  grouping.button(kWeeks)->setChecked(true);
  grouping.OKBtn->click();
  EXPECT_EQ(dateGrouping().currentType, kWeeks);
  // This fixture does not reset the grouping state, so the test does it before leaving.
  dateGrouping() = DateGroupingState();
}

}  // namespace
}  // namespace vx
