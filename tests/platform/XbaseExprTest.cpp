// xBase expressions, in-memory indexes and the table cursor (filters, counting, editing).
#include <gtest/gtest.h>

#include <QDate>
#include <cmath>

#include "TestEnv.h"
#include "platform/Dbf.h"
#include "platform/XbaseExpr.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

// A small case table: NAME (char 10), WNAME (Unicode 10), AGE (integer, nullable),
// SCORE (double), OK (logical), BORN (date), STAMP (date-time), DOC (document).
struct Person {
  const char* name;
  const char* wname;
  int age;  // -1: null
  double score;
  bool ok;
  const char* born;  // yyyyMMdd or ""
  const char* doc;
};
const Person kPeople[] = {
    {"Smith", "Zoë", 30, 2.5, true, "20200115", "RTF text about cats"},
    {"Smithson", "Émile", 45, -1.0, false, "19991231", ""},
    {"Jones", "Jo", -1, 0.0, true, "", "dogs and cats"},
    {"", "", 18, 10.25, false, "20240229", "IMG=picture"},
    {"Brown", "Bröwn", 30, 7.0, true, "20200116", "birds"},
};

QString makePeople() {
  const QString path = test::freshFolder("people") + "/PEOPLE.DBF";
  DbfTable::create(path, {{"NAME", DbfKind::Char, 10, 0, true},
                          {"WNAME", DbfKind::WideChar, 10, 0, true},
                          {"AGE", DbfKind::Integer, 4, 0, true},
                          {"SCORE", DbfKind::Double, 8, 2, true},
                          {"OK", DbfKind::Logical, 1, 0, true},
                          {"BORN", DbfKind::Date, 8, 0, true},
                          {"STAMP", DbfKind::DateTime, 8, 0, true},
                          {"DOC", DbfKind::BinaryMemo, 0, 0, false}});
  XbaseTable t;
  t.tableName = path;
  t.open();
  for (const Person& p : kPeople) {
    t.append();
    t.setString(0, QString::fromUtf8(p.name));
    t.setString(1, QString::fromUtf8(p.wname));
    if (p.age >= 0) t.setInteger(2, p.age);
    t.setFloat(3, p.score);
    t.setBoolean(4, p.ok);
    if (*p.born) {
      const QDate d = QDate::fromString(QString::fromLatin1(p.born), "yyyyMMdd");
      t.setDayNumber(5, dayNumberFromDate(d.year(), d.month(), d.day()));
      t.setDayNumber(6, dayNumberFromDate(d.year(), d.month(), d.day()) + 0.75);  // 18:00
    }
    if (*p.doc) t.setBytes(7, QByteArray(p.doc));
    t.post();
  }
  return path;
}

// Records (1-based) for which the condition holds.
std::vector<int> matching(const DbfTable& t, const QString& condition,
                          const XbaseContext& ctx = {}) {
  XbaseExpression e(condition, &t, ctx);
  std::vector<int> out;
  for (std::uint32_t r = 1; r <= t.recordCount(); ++r)
    if (e.isTrue(XbaseRow{&t, t.record(r), r})) out.push_back(int(r));
  return out;
}

QString textOf(const DbfTable& t, const QString& expr, std::uint32_t recno,
               const XbaseContext& ctx = {}) {
  XbaseExpression e(expr, &t, ctx);
  const XValue& v = e.evaluate(XbaseRow{&t, t.record(recno), recno});
  if (v.type == XValue::Text) return QString::fromUtf16(v.s, v.len);
  if (v.type == XValue::Number) return QString::number(v.n, 'g', 12);
  if (v.type == XValue::Logical) return v.b ? ".T." : ".F.";
  if (v.type == XValue::Null) return ".NULL.";
  return QString::number(v.n, 'g', 12);
}

}  // namespace

TEST(XbaseExpression, ConditionsOverACaseTable) {
  DbfTable t;
  t.open(makePeople(), DbfTable::Access::ReadOnly, false);
  const struct {
    const char* expr;
    std::vector<int> records;
  } cases[] = {
      // Comparison and partial text match (xBase "=" compares over the right side's length).
      {"AGE>30", {2}},
      {"(AGE>30) OR (SCORE=10.25)", {2, 4}},
      {"AGE = 30 .AND. OK", {1, 5}},
      {"NAME = 'Smith'", {1, 2}},
      {"NAME == 'Smith'", {1}},
      {"NAME <> 'Smith'", {3, 4, 5}},
      {"NAME # \"Smith\" AND !OK", {4}},
      {"NOT OK", {2, 4}},
      {"Not OK", {2, 4}},
      {"'ones' $ TRIM(NAME)", {3}},
      {"Not('ones' $ NAME)", {1, 2, 4, 5}},
      {"'ö' $ WNAME", {5}},
      {"UPPER(WNAME) = 'ÉMILE'", {2}},
      // Nulls: a null makes the comparison unknown, so the case does not pass.
      {"AGE <> 30", {2, 4}},
      {"ISNULL(AGE)", {3}},
      {"EMPTY(NAME) OR ISNULL(NAME)", {4}},
      {"NOT (EMPTY(DOC) OR ISNULL(DOC))", {1, 3, 4, 5}},
      {"EMPTY(BORN) OR ISNULL(BORN)", {3}},
      // Lists of values, as the filter dialog writes them.
      {"((AGE=18)OR(AGE=45))", {2, 4}},
      {"('|'+ALLTRIM(STR(AGE,10,0))+'|'$'|1|2|3|18|30|')", {1, 4, 5}},
      {"INLIST(AGE, 45, 18)", {2, 4}},
      {"NOT ((AGE=18)OR(AGE=45))", {1, 5}},  // a null age passes neither form
      {"NOT ('|'+ALLTRIM(STR(AGE,10,0))+'|'$'|18|45|')", {1, 5}},
      // AND binds before OR.
      {"(AGE>30) OR (AGE<20) AND (OK)", {2}},
      {"((AGE>30) OR (AGE<20)) AND (OK)", {}},
      // Quoted texts as the case filter writes them: a quote joined in, operators inert.
      {"('Smith' + \"'\" + 's') $ TRIM(NAME)", {}},
      {"('Sm' + \"'\") $ NAME", {}},
      {"'h) OR (.T.' $ TRIM(NAME)", {}},
      // Dates.
      {"BORN = STOD('20200115')", {1}},
      {"BORN > STOD('20000101')", {1, 4, 5}},
      {"DTOS(BORN) = '2024'", {4}},
      {"YEAR(BORN) = 2020 .AND. MONTH(BORN) = 1", {1, 5}},
      {"DAYOFWEEK(BORN) = 4", {1}},  // 2020-01-15 was a Wednesday (Sunday = 1)
      {"QUARTER(BORN) = 4", {2}},
      {"TSTOD(STAMP) = CTOD(\"01/16/2020\")", {5}},
      {"HOUR(STAMP) = 18", {1, 2, 4, 5}},
      {"BORN - STOD('20200101') = 14", {1}},
      {"LTRIM(STR(MONTH(BORN), 2)) + \"-\" + RIGHT(STR((YEAR(BORN) / 100), 5, 2), 2) = \"1-20\"",
       {1, 5}},
      {"LEFT(STR((YEAR(BORN) / 10), 5, 1), 3) + \"0\" = \"1990\"", {2}},
      {"ISOWEEK(BORN) = 3", {1, 5}},
      // Records.
      {"RECNO() > 3", {4, 5}},
      {"MOD(RECNO(), 2) = 0", {2, 4}},
      {"IIF(OK, AGE, 0) = 30", {1, 5}},
      {"DELETED()", {}},
      {".T.", {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(matching(t, QString::fromUtf8(c.expr)), c.records);
  }
}

TEST(XbaseExpression, Values) {
  DbfTable t;
  t.open(makePeople(), DbfTable::Access::ReadOnly, false);
  XbaseContext dmy;
  dmy.dateFormat = "DD.MM.YYYY";
  const struct {
    const char* expr;
    std::uint32_t recno;
    const char* text;
  } cases[] = {
      {"NAME", 1, "Smith     "},
      {"TRIM(NAME) + '!'", 1, "Smith!"},
      {"NAME - '!'", 1, "Smith!     "},
      {"ALLTRIM('  a b  ')", 1, "a b"},
      {"SUBSTR('abcdef', 2, 3)", 1, "bcd"},
      {"SUBSTR('abcdef', 5)", 1, "ef"},
      {"AT('c', 'abcabc', 2)", 1, "6"},
      {"LEN(TRIM(NAME))", 2, "8"},
      {"STR(3.14159, 8, 2)", 1, "    3.14"},
      {"STR(2.5)", 1, "         3"},
      {"STR(123456, 3)", 1, "***"},
      {"VAL(' 12.5kg')", 1, "12.5"},
      {"DTOS(BORN)", 2, "19991231"},
      {"DTOS(BORN)", 3, ".NULL."},
      {"2 + 3 * 4 ^ 2", 1, "50"},
      {"-AGE + 1", 1, "-29"},
      {"7 % 3", 1, "1"},
      {"AGE + 1", 3, ".NULL."},
      {"SPACE(3) + 'x'", 1, "   x"},
      {"LOWER(WNAME)", 2, "émile     "},
      {"RECNO()", 4, "4"},
      {"ROUND(10.25, 1)", 1, "10.3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    EXPECT_EQ(textOf(t, QString::fromUtf8(c.expr), c.recno), QString::fromUtf8(c.text));
  }
  EXPECT_EQ(textOf(t, "DTOC(BORN)", 1, dmy), "15.01.2020");
  EXPECT_EQ(textOf(t, "DTOC(BORN)", 1), "01/15/2020");
  EXPECT_EQ(matching(t, "BORN = CTOD('31.12.1999')", dmy), (std::vector<int>{2}));
}

TEST(XbaseExpression, ErrorsNameThePlace) {
  DbfTable t;
  t.open(makePeople(), DbfTable::Access::ReadOnly, false);
  const struct {
    const char* expr;
    const char* message;
    int position;
  } cases[] = {
      {"", "empty", 0},
      {"AGE >", "ends too early", 5},
      {"NOSUCH = 1", "Unknown field \"NOSUCH\"", 0},
      {"NAME = 1", "cannot compare character with numeric", 5},
      {"'abc' $ AGE", "cannot compare", 6},
      {"FOO(1)", "Unknown function FOO()", 0},
      {"LEFT('a')", "LEFT() takes 2 argument(s), not 1", 0},
      {"'unterminated", "Unterminated text", 0},
      {"AGE > 1 )", "Unexpected \")\"", 8},
      {"AGE AND OK", "AND needs logical operands", 4},
      {"UPPER(AGE)", "Argument 1 of UPPER() has the wrong type", 0},
      {"AGE @ 1", "Unexpected character", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr);
    try {
      XbaseExpression e(QString::fromLatin1(c.expr), &t, {});
      ADD_FAILURE() << "compiled";
    } catch (const XbaseError& e) {
      EXPECT_TRUE(QString::fromStdString(e.what()).contains(QLatin1String(c.message))) << e.what();
      EXPECT_EQ(e.position(), c.position) << e.what();
    }
  }
}

// Former bug: a filter stored in a project file overflowed the stack while it was parsed,
// evaluated or freed. Texts past the limits are refused with the evaluator's own error.
TEST(XbaseExpression, HostileTextsEndInAnError) {
  DbfTable t;
  t.open(makePeople(), DbfTable::Access::ReadOnly, false);
  auto times = [](const char* piece, int n) { return QString::fromLatin1(piece).repeated(n); };
  const struct {
    QString expr;
    const char* message;  // empty: compiles and evaluates
  } cases[] = {
      {times("(", 5000) + "1" + times(")", 5000) + " = 1", "nested too deeply"},
      {times(".NOT. ", 5000) + ".T.", "nested too deeply"},
      {times("-", 5000) + "1 = 1", "nested too deeply"},
      {times("2^", 5000) + "2 = 1", "nested too deeply"},
      {times("UPPER(", 5000) + "'a'" + times(")", 5000) + " = 'A'", "nested too deeply"},
      {"1" + times("+1", 6000) + " = 1", "too long (more than 5000 levels)"},
      {"1" + times("+1", 100000) + " = 1", "too long"},
      {times("(", 50) + "AGE" + times(")", 50) + " = 30", ""},
      {"AGE = 1" + times(" .OR. AGE = 30", 1000), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expr.left(40).toStdString());
    if (!*c.message) {
      EXPECT_EQ(matching(t, c.expr), (std::vector<int>{1, 5}));
      continue;
    }
    try {
      XbaseExpression e(c.expr, &t, {});
      ADD_FAILURE() << "compiled";
    } catch (const XbaseError& e) {
      EXPECT_TRUE(QString::fromStdString(e.what()).contains(QLatin1String(c.message))) << e.what();
    }
  }
}

// Former bug (found with UBSan): numbers that do not fit an int were converted anyway, and
// a long run of digits overflowed while a date was read.
TEST(XbaseExpression, ExtremeNumbersHaveDefinedResults) {
  DbfTable t;
  t.open(makePeople(), DbfTable::Access::ReadOnly, false);
  // 1e300, -1e300, inf, nan, 2^31
  const QStringList values = {"10^300", "-10^300", "10^400", "(10^400 - 10^400)", "2^31"};
  const struct {
    const char* expr;  // %1 is the value
    const char* expected[5];
  } cases[] = {
      {"ASC(CHR(%1))", {"255", "0", "255", "0", "255"}},
      {"AT('a', 'aaa', %1)", {"0", "0", "0", "0", "0"}},
      {"HOUR({^2020-01-01} + %1)", {"0", "0", "0", "0", "0"}},
      {"MINUTE({^2020-01-01} + %1)", {"0", "0", "0", "0", "0"}},
      {"YEAR({^2020-01-01} + %1)", {"0", "0", "0", "0", "0"}},
      {"STR(%1)", {"**********", "**********", "**********", "**********", "2147483648"}},
  };
  for (const auto& c : cases) {
    for (int i = 0; i < values.size(); ++i) {
      const QString expr = QString::fromLatin1(c.expr).arg(values[i]);
      SCOPED_TRACE(expr.toStdString());
      EXPECT_EQ(textOf(t, expr, 1), QString::fromLatin1(c.expected[i]));
    }
  }
  // Dates that cannot be: the empty date, never a half-read number.
  const struct {
    const char* expr;
    const char* text;
  } dates[] = {
      {"DTOS(STOD('99999999'))", "        "},
      {"YEAR(STOD('99999999'))", "0"},
      {"DTOS(CTOD('01/01/99999999999999999999999999'))", "        "},
      {"DTOS(CTOD('99999999999/01/2020'))", "        "},
      {"DTOS(CTOD('01/15/2020'))", "20200115"},
      {"DTOS(TTOD(CTOT('01/15/2020 2000000000:00:00')))", "        "},
      {"HOUR(CTOT('01/15/2020 13:30:00'))", "13"},
  };
  for (const auto& d : dates) {
    SCOPED_TRACE(d.expr);
    EXPECT_EQ(textOf(t, QString::fromLatin1(d.expr), 1), QString::fromLatin1(d.text));
  }
}

namespace {
// A function added from outside: how later code grows the language.
bool checkTwice(const XValue::Type* args, int, XValue::Type& result, QString& error) {
  if (args[0] != XValue::Number && args[0] != XValue::Any) {
    error = "TWICE() needs a number";
    return false;
  }
  result = XValue::Number;
  return true;
}
void evalTwice(const XbaseCall& c, XValue& out) { out.setNumber(2 * c.args[0].n); }
}  // namespace

TEST(XbaseExpression, FunctionsCanBeAdded) {
  registerXbaseFunction({"TWICE", 1, 1, checkTwice, evalTwice});
  DbfTable t;
  t.open(makePeople(), DbfTable::Access::ReadOnly, false);
  EXPECT_EQ(matching(t, "twice(AGE) = 60"), (std::vector<int>{1, 5}));
  EXPECT_THROW(XbaseExpression("TWICE(NAME)", &t, {}), XbaseError);
}

TEST(XbaseIndex, OrdersByKeyBothWaysWithConditionAndFollowsEdits) {
  XbaseTable t;
  t.tableName = makePeople();
  t.open();
  auto order = [&] {
    std::vector<int> out;
    for (t.first(); !t.eof(); t.next()) out.push_back(int(t.recNo()));
    return out;
  };
  auto backwards = [&] {
    std::vector<int> out;
    for (t.last(); !t.bof(); t.prior()) out.push_back(int(t.recNo()));
    return out;
  };
  EXPECT_EQ(t.addIndex("MAIN", "RECNO()", false), 1);
  t.setIndexOrder(1);
  EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 5}));

  // Ties keep record order; the null age sorts first.
  t.addIndex("MAIN", "AGE", false);
  t.setIndexOrder(1);
  EXPECT_EQ(order(), (std::vector<int>{3, 4, 1, 5, 2}));
  EXPECT_EQ(backwards(), (std::vector<int>{2, 5, 1, 4, 3}));
  const int byName = t.addIndex("NAME", "LEFT(NAME,200)", true);
  t.setIndexOrder(byName);
  EXPECT_EQ(order(), (std::vector<int>{2, 1, 3, 5, 4}));
  const int adults = t.addIndex("ADULT", "UPPER(WNAME)", false, "AGE >= 30");
  t.setIndexOrder(adults);
  EXPECT_EQ(order(), (std::vector<int>{5, 1, 2}));  // B < Z < É in code-unit order

  // Editing the key moves the case in the order.
  t.setIndexOrder(1);
  t.goTo(2);
  t.edit();
  t.setInteger(2, 1);
  t.post();
  EXPECT_EQ(order(), (std::vector<int>{3, 2, 4, 1, 5}));
  t.append();
  t.setString(0, "New");
  t.setInteger(2, 20);
  t.post();
  EXPECT_EQ(order(), (std::vector<int>{3, 2, 4, 6, 1, 5}));
  // Filter and order together.
  t.setFilter("OK");
  t.setFiltered(true);
  EXPECT_EQ(order(), (std::vector<int>{3, 1, 5}));
  t.setIndexOrder(0);
  EXPECT_EQ(order(), (std::vector<int>{1, 3, 5}));
}

TEST(XbaseCursor, FilterNavigationAndCounting) {
  XbaseTable t;
  t.tableName = makePeople();
  t.open();
  EXPECT_EQ(t.recordCount(), 5);
  t.setFilter("AGE >= 30");
  EXPECT_EQ(t.recordCount(), 5);  // not filtered yet
  t.setFiltered(true);
  EXPECT_EQ(t.recordCount(), 3);
  t.filterCounting = XbaseTable::FilterCounting::Ignore;
  EXPECT_EQ(t.recordCount(), 5);
  t.filterCounting = XbaseTable::FilterCounting::Respect;

  std::vector<int> seen;
  for (t.first(); !t.eof(); t.next()) seen.push_back(int(t.recNo()));
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 5}));
  // Eof stays on the last case; Next at Eof does nothing.
  EXPECT_EQ(t.recNo(), 5u);
  t.next();
  EXPECT_TRUE(t.eof());
  t.first();
  EXPECT_TRUE(t.bof());
  t.prior();
  EXPECT_TRUE(t.bof());
  EXPECT_EQ(t.recNo(), 1u);
  t.skip(2);
  EXPECT_EQ(t.recNo(), 5u);
  t.skip(-1);
  EXPECT_EQ(t.recNo(), 2u);
  // Going to a record by number ignores the filter.
  t.goTo(3);
  EXPECT_EQ(t.asString(0), "Jones");
  EXPECT_THROW(t.goTo(6), DbfError);

  // A filter that does not compile keeps the one in force.
  EXPECT_THROW(t.setFilter("AGE >"), XbaseError);
  EXPECT_EQ(t.filter(), "AGE >= 30");
  EXPECT_EQ(t.recordCount(), 3);
  // An edit that makes a case fail the filter changes the count.
  t.goTo(1);
  t.edit();
  t.setInteger(2, 5);
  t.post();
  EXPECT_EQ(t.recordCount(), 2);
  t.setFilter("NAME = 'Nobody'");
  EXPECT_EQ(t.recordCount(), 0);
  t.first();
  EXPECT_TRUE(t.eof() && t.bof());
  EXPECT_EQ(t.recNo(), 0u);
}

TEST(XbaseCursor, EditingPostCancelAndEvents) {
  const QString path = makePeople();
  XbaseTable t;
  t.tableName = path;
  t.exclusive = true;
  t.open();
  int before = 0, after = 0;
  t.beforePost = [&](XbaseTable& table) {
    ++before;
    if (table.asString(0).isEmpty()) table.setString(0, "filled");
  };
  t.afterPost = [&](XbaseTable&) { ++after; };

  // A cancelled memo edit leaves the stored document as it was.
  t.goTo(1);
  t.edit();
  t.setBytes(7, QByteArray(10, 'x'));
  EXPECT_EQ(t.asBytes(7), QByteArray(10, 'x'));
  t.cancel();
  EXPECT_EQ(t.asBytes(7), QByteArray("RTF text about cats"));
  EXPECT_THROW(t.setString(0, "no edit"), DbfError);

  t.append();
  EXPECT_TRUE(t.isNull(2));
  t.cancel();
  EXPECT_EQ(t.recNo(), 1u);
  EXPECT_EQ(t.physicalRecordCount(), 5);

  t.append();
  t.setString(1, QString::fromUtf8("ünï"));
  t.post();
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(t.recNo(), 6u);
  EXPECT_EQ(t.asString(0), "filled");

  // Navigation while editing posts the edit first.
  t.edit();
  t.setString(0, "moved on");
  t.first();
  t.goTo(6);
  EXPECT_EQ(t.asString(0), "moved on");
  t.close();

  DbfTable f;
  f.open(path, DbfTable::Access::ReadOnly, false);
  EXPECT_EQ(f.recordCount(), 6u);
  EXPECT_EQ(f.text(f.record(6), f.fields()[1]), QString::fromUtf8("ünï"));
  EXPECT_EQ(f.memoBytes(f.record(1), f.fields()[7]), QByteArray("RTF text about cats"));
}

// The sweep stores records that follow one another together: a record listed again, or one
// before the stored ones, reads what the sweep wrote, and long runs are cut without a loss.
TEST(XbaseCursor, BulkUpdateReadsItsOwnEarlierWrites) {
  const QString path = test::freshFolder("bulkruns") + "/WIDE.DBF";
  std::vector<DbfFieldSpec> fields = {{"N", DbfKind::Integer, 4, 0, false}};
  for (int i = 0; i < 16; ++i)  // about 4 KB a record: a few hundred records fill a run
    fields.push_back({QStringLiteral("T%1").arg(i), DbfKind::Char, 254, 0, false});
  DbfTable::create(path, fields);
  XbaseTable t;
  t.tableName = path;
  t.exclusive = true;
  t.open();
  const int n = 700;
  for (int i = 0; i < n; ++i) {
    t.append();
    t.setInteger(0, 0);
    t.setString(16, QStringLiteral("row %1").arg(i + 1));
    t.post();
  }
  std::vector<std::uint32_t> records;
  for (std::uint32_t r = 1; r <= std::uint32_t(n); ++r) records.push_back(r);
  for (std::uint32_t r : {2u, 3u, 3u, 1u, 700u, 2u}) records.push_back(r);
  t.updateRecords(records, [&](std::uint32_t) { t.setInteger(0, t.asInteger(0) + 1); });
  t.close();

  DbfTable f;
  f.open(path, DbfTable::Access::ReadOnly, false);
  std::vector<int> counts;
  for (std::uint32_t r = 1; r <= f.recordCount(); ++r)
    counts.push_back(int(f.number(f.record(r), f.fields()[0])));
  std::vector<int> expected(n, 1);
  expected[0] = 2;
  expected[1] = 3;
  expected[2] = 3;
  expected[n - 1] = 2;
  EXPECT_EQ(counts, expected);
  EXPECT_EQ(f.text(f.record(n), f.fields()[16]), QStringLiteral("row %1").arg(n));
}

TEST(XbaseCursor, BulkUpdateWritesOnlyTheGivenRecords) {
  const QString path = makePeople();
  XbaseTable t;
  t.tableName = path;
  t.exclusive = true;
  t.open();
  int before = 0, after = 0, scrolls = 0;
  t.beforePost = [&](XbaseTable&) { ++before; };
  t.afterPost = [&](XbaseTable&) { ++after; };
  t.afterScroll = [&](XbaseTable&) { ++scrolls; };
  // An order and a filter in force: record numbers are physical all the same, and the filter
  // follows the new values.
  t.addIndex("AGE", "AGE", false);
  t.setIndexOrder(1);
  t.setFilter("AGE >= 30");
  t.setFiltered(true);
  t.goTo(2);
  scrolls = 0;
  std::vector<std::uint32_t> seen;
  t.updateRecords({5, 3, 4}, [&](std::uint32_t r) {
    seen.push_back(r);
    EXPECT_EQ(t.state(), XbaseTable::State::Edit);
    t.setInteger(2, int(r) * 10);
    if (r == 3) t.setBytes(7, QByteArray("new document"));
    if (r == 4) t.clear(7);
  });
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{5, 3, 4}));
  EXPECT_EQ(before, 3);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(t.state(), XbaseTable::State::Browse);
  EXPECT_EQ(t.recNo(), 2u);  // the cursor stays
  std::vector<int> order;
  for (t.first(); !t.eof(); t.next()) order.push_back(int(t.recNo()));
  EXPECT_EQ(order, (std::vector<int>{1, 3, 4, 2, 5}));  // ages 30, 30, 40, 45, 50
  EXPECT_EQ(t.recordCount(), 5);

  // A write that fails leaves its record as it was and the table usable.
  after = 0;
  EXPECT_THROW(t.updateRecords({1, 2},
                               [&](std::uint32_t r) {
                                 t.setInteger(2, 99);
                                 if (r == 2) throw DbfError("x", "stop");
                               }),
               DbfError);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(t.state(), XbaseTable::State::Browse);
  EXPECT_THROW(t.updateRecords({1, 6}, [](std::uint32_t) {}), DbfError);  // checked first
  t.close();

  DbfTable f;
  f.open(path, DbfTable::Access::ReadOnly, false);
  const auto& fields = f.fields();
  EXPECT_EQ(f.number(f.record(1), fields[2]), 99);
  EXPECT_EQ(f.number(f.record(2), fields[2]), 45);
  EXPECT_EQ(f.number(f.record(3), fields[2]), 30);
  EXPECT_EQ(f.memoBytes(f.record(3), fields[7]), QByteArray("new document"));
  EXPECT_TRUE(f.memoBytes(f.record(4), fields[7]).isEmpty());
  EXPECT_EQ(f.number(f.record(5), fields[2]), 50);
  EXPECT_EQ(f.memoBytes(f.record(5), fields[7]), QByteArray("birds"));
  EXPECT_EQ(f.text(f.record(1), fields[0]), "Smith");
}
