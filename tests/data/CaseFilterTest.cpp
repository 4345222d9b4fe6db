// Criteria rows to filter expressions, literal matching of typed values, the filter guard and
// the FILTER section.
#include <gtest/gtest.h>

#include <QDate>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/CaseFilter.h"
#include "data/DataModule.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "platform/XbaseExpr.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

// Builds one criteria row. Criteria and joiner default to empty, and the joiner links the row to
// the one before it.
FilterRow row(const QString& v, int type, const QString& op, const QString& c = {},
              const QString& joiner = {}) {
  FilterRow r;
  r.variable = v;
  r.fieldType = type;
  r.op = op;
  r.criteria = c;
  r.joiner = joiner;
  return r;
}

// Gives a variable in the global variable list, created when absent, field type 3 and exactly the
// given value labels.
void setLabels(const QString& name, const std::vector<std::pair<double, QString>>& labels) {
  VariableInfo* info = FindVariableInfo(name);
  if (!info) info = &variableList().append(name);
  info->FieldType = 3;
  info->ValueLabels.clear();
  for (const auto& [v, l] : labels) info->ValueLabels.add(v, l);
}

}  // namespace

TEST(CaseFilterExpression, RowsTranslateForEachBackend) {
  const QString tab(QChar(u'\t'));
  // Table 'contains' trims the field, but 'does not contain' does not. The Stata form passes the
  // text and the name to _POS, split by a tab. Numbers are trimmed and a decimal comma becomes a
  // point, so ' 2,5 ' becomes 2.5. The row for None gives an empty text.
  struct Case {
    FilterRow r;
    FilterBackend backend;
    QString expected;
  } cases[] = {
      {row("NAME", 1, "contains", "abc"), FilterBackend::Table, "('abc' $ TRIM(NAME))"},
      {row("NAME", 1, "does not contain", "abc"), FilterBackend::Table, "(Not('abc' $ NAME))"},
      {row("NAME", 1, "contains", "abc"), FilterBackend::Stata, "(_POS(abc" + tab + "NAME))"},
      {row("NAME", 1, "does not contain", "abc"), FilterBackend::Stata,
       "(NOT(_POS(abc" + tab + "NAME)))"},
      {row("AGE", 3, "equals", "30"), FilterBackend::Table, "(AGE=30)"},
      {row("AGE", 3, "does not equal", " 2,5 "), FilterBackend::Table, "(AGE<>2.5)"},
      {row("AGE", 3, "is greater than", "30"), FilterBackend::Stata, "(AGE>30)"},
      {row("AGE", 3, "is lower than", "-4"), FilterBackend::Table, "(AGE<-4)"},
      {row("AGE", 3, "is greater or equal to", "1"), FilterBackend::Table, "(AGE>=1)"},
      {row("AGE", 3, "is lower or equal to", "1"), FilterBackend::Table, "(AGE<=1)"},
      {row("OK", 5, "is true", "is true"), FilterBackend::Table, "(OK)"},
      {row("OK", 5, "is false", "is false"), FilterBackend::Table, "(Not OK)"},
      {row("DOC", 15, "is empty"), FilterBackend::Table, "(EMPTY(DOC) OR ISNULL(DOC))"},
      {row("DOC", 15, "is not empty"), FilterBackend::Table, "(NOT (EMPTY(DOC) OR ISNULL(DOC)))"},
      {row("None", 3, "equals", "1"), FilterBackend::Table, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.r.variable + " " + c.r.op + " " + c.r.criteria).toStdString());
    // Trimmed so that padding around the expression does not count.
    EXPECT_EQ(BuildRowExpression(c.r, 1, c.backend).trimmed(), c.expected);
  }
}

TEST(CaseFilterExpression, RowsJoinWithTranslatedJoiners) {
  // As the expected texts show, ET and OU are read as AND and OR. The count argument limits how
  // many rows are joined, and 0 gives an empty text.
  const std::vector<FilterRow> rows = {
      row("AGE", 3, "is greater than", "30"), row("SEX", 3, "equals", "1", "OR"),
      row("OK", 5, "is true", "is true", "ET"), row("AGE", 3, "equals", "1", "OU")};
  EXPECT_EQ(BuildFilterExpression(rows, 2, FilterBackend::Table), "(AGE>30) OR (SEX=1)");
  EXPECT_EQ(BuildFilterExpression(rows, 4, FilterBackend::Table),
            "(AGE>30) OR (SEX=1) AND (OK) OR (AGE=1)");
  EXPECT_EQ(BuildFilterExpression(rows, 0, FilterBackend::Table), "");
}

TEST(CaseFilterExpression, DatesBecomeStodOrDayNumbers) {
  // The criteria text is empty here; the date field carries the value.
  FilterRow r = row("BORN", 9, "is greater than");
  r.date = QDate(2020, 1, 15);
  // The Table backend writes the date as STOD of yyyyMMdd text.
  EXPECT_EQ(BuildRowExpression(r, 1, FilterBackend::Table).trimmed(), "(BORN>STOD('20200115'))");
  // 1 January 2020 is day 43831 after 30 December 1899 (spreadsheet serial, by hand: 120 years).
  r.date = QDate(2020, 1, 1);
  EXPECT_EQ(BuildRowExpression(r, 1, FilterBackend::Stata).trimmed(), "(BORN>43831)");
  // An unset date is refused instead of being written.
  r.date = QDate();
  EXPECT_THROW(BuildRowExpression(r, 1, FilterBackend::Table), FilterCriteriaError);
}

TEST(CaseFilterExpression, LabelListsUseTheShorterForm) {
  // SEX has two labels and GROUP six. The builder uses either an OR list of codes or a membership
  // test on a |-separated list, whichever is shorter.
  setLabels("SEX", {{1, "Male"}, {2, "Female"}});
  setLabels("GROUP", {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}, {6, "f"}});
  FilterRow sex = row("SEX", 3, "equals");
  sex.valueListVisible = true;
  sex.checkedLabels = {"Male", "Female"};
  // The checked labels are turned back into their codes 1 and 2.
  EXPECT_EQ(BuildRowExpression(sex, 1, FilterBackend::Table).trimmed(), "((SEX=1)OR(SEX=2))");
  sex.op = "does not equal";
  EXPECT_EQ(BuildRowExpression(sex, 1, FilterBackend::Table).trimmed(), "NOT ((SEX=1)OR(SEX=2))");
  FilterRow group = row("GROUP", 3, "equals");
  group.valueListVisible = true;
  group.checkedLabels = {"a", "b", "c", "d", "e", "f"};
  // With six codes, the membership string is shorter than six OR terms.
  EXPECT_EQ(BuildRowExpression(group, 1, FilterBackend::Table).trimmed(),
            "('|'+ALLTRIM(STR(GROUP,10,0))+'|'$'|1|2|3|4|5|6|')");
  // Stata has no STR(): always the list form.
  EXPECT_TRUE(BuildRowExpression(group, 1, FilterBackend::Stata).contains("OR(GROUP=6)"));
  // A label that is not among the variable's labels is refused.
  group.checkedLabels = {"no such label"};
  EXPECT_THROW(BuildRowExpression(group, 1, FilterBackend::Table), FilterCriteriaError);
}

// The brackets around the list are dropped and semicolons split it; items are compared whole.
TEST(CaseFilterExpression, CheckedLabelsAreWholeItems) {
  // Former bug: checking by substring made "Male" match "Female".
  EXPECT_EQ(SplitCheckedLabels("[Female]"), QStringList{"Female"});
  EXPECT_FALSE(SplitCheckedLabels("[Female]").contains("Male"));
  EXPECT_EQ(SplitCheckedLabels("Male;Female"), (QStringList{"Male", "Female"}));
  EXPECT_TRUE(SplitCheckedLabels("[]").isEmpty());
}

// Criteria that are not a plain number, an empty number, a variable name with brackets, and Stata
// text with a bracket are each refused with FilterCriteriaError.
TEST(CaseFilterExpression, UnfitValuesAreRefused) {
  // Former bug: criteria text went into the expression as it stood.
  EXPECT_THROW(BuildRowExpression(row("AGE", 3, "equals", "30 OR .T."), 1, FilterBackend::Table),
               FilterCriteriaError);
  EXPECT_THROW(BuildRowExpression(row("AGE", 3, "equals", ""), 1, FilterBackend::Table),
               FilterCriteriaError);
  EXPECT_THROW(BuildRowExpression(row("AGE) OR (.T.", 3, "is true"), 1, FilterBackend::Table),
               FilterCriteriaError);
  EXPECT_THROW(BuildRowExpression(row("NAME", 1, "contains", "a)b"), 1, FilterBackend::Stata),
               FilterCriteriaError);
}

TEST(CaseFilterExpression, TypedTextsMatchThemselvesOnly) {
  // No name holds another as a substring, so each contains-filter must match exactly one record
  // and its negation all the others. The names mix quotes, brackets and operator words.
  const QStringList names = {"O'Brien", "a) OR (.T.", "x' $ NAME OR 'y",  "say \"hi\"",
                             "[br]",    "plain",      "it's \"both\" [x]"};
  const QString path = test::freshFolder("inject") + "/CASES.DBF";
  // A real DBF table, so that the table's own filter runs each expression instead of the test only
  // comparing text.
  DbfTable::create(path, {{"NAME", DbfKind::Char, 30, 0, true}});
  XbaseTable t;
  t.tableName = path;
  t.open();
  for (const QString& n : names) {
    t.append();
    t.setString(0, n);
    t.post();
  }
  for (const QString& n : names) {
    SCOPED_TRACE(n.toStdString());
    const QString e =
        BuildFilterExpression({row("NAME", 1, "contains", n)}, 1, FilterBackend::Table);
    t.setFilter(e);
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 1) << e.toStdString();
    t.first();
    EXPECT_EQ(t.asString(0).trimmed(), n);
    const QString no =
        BuildFilterExpression({row("NAME", 1, "does not contain", n)}, 1, FilterBackend::Table);
    t.setFilter(no);
    EXPECT_EQ(t.recordCount(), names.size() - 1) << no.toStdString();
    // Filtering is switched off before the next name's filter is set.
    t.setFiltered(false);
  }
}

// A letter or digit next to a name makes a different name, as in STAGE, AGE2 and AGEX, while
// brackets, operators and blanks end one.
TEST(CaseFilterGuard, NamesMatchWholeWordsOnly) {
  struct {
    const char* expression;
    const char* name;
    bool uses;
  } cases[] = {
      {"(AGE>30)", "AGE", true},
      {"(AGE>30)", "AG", false},
      {"(AG>30)", "AGE", false},
      {"(STAGE>3)", "AGE", false},
      {"NOT (EMPTY(X_1))", "X_1", true},
      {"('|'+ALLTRIM(STR(GROUP,10,0)))", "GROUP", true},
      {"(age>3)", "age", true},
      {"", "AGE", false},
      {"AGE > 30", "AGE", true},
      {"AGE2 > 30", "AGE", false},
      {"X = AGE", "AGE", true},
      {"X = AGEX", "AGE", false},
      // Every occurrence is judged, not only the first.
      {"AGEGROUP=1 AND AGE>3", "AGE", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExpressionUsesVariable(c.expression, c.name), c.uses)
        << c.expression << " " << c.name;
}

TEST(CaseFilterGuard, TellsTheUserWhenTheFilterInForceUsesTheVariable) {
  // Points the global data module's Table1 at a fresh DBF with an AGE field.
  const QString path = test::freshFolder("guard") + "/CASES.DBF";
  DbfTable::create(path, {{"AGE", DbfKind::Integer, 4, 0, true}});
  TDM& dm = DM();
  dm.Table1.close();
  dm.Table1.tableName = path;
  dm.Table1.open();
  test::ScopedInteraction script;
  EXPECT_FALSE(IsFilterVariable("AGE"));  // no filter on
  caseFilter().FilterExpression = "(AGE>30)";
  // Apply makes the expression the table's filter and switches filtering on.
  ApplyFilterDialogResult(FilterDialogResult::Apply);
  ASSERT_TRUE(dm.IsFiltered());
  // AG is not a whole name in (AGE>30), so only the AGE check adds the message.
  EXPECT_FALSE(IsFilterVariable("AG"));
  EXPECT_TRUE(IsFilterVariable("AGE"));
  EXPECT_EQ(script->texts("message"),
            QStringList{"Cannot overwrite a variable used for case filtering"});
  // VariableInFilter gives the same answer for the filter in force.
  EXPECT_TRUE(VariableInFilter("AGE"));
  EXPECT_FALSE(VariableInFilter("AG"));
  // Cancel leaves the filter in force alone; Ignore removes it.
  caseFilter().FilterExpression = "(AGE>99)";
  // The new expression is not applied, so the table keeps the filter applied earlier.
  ApplyFilterDialogResult(FilterDialogResult::Cancel);
  EXPECT_TRUE(dm.IsFiltered());
  EXPECT_EQ(dm.Table1.filter(), "(AGE>30)");
  ApplyFilterDialogResult(FilterDialogResult::Ignore);
  // Ignore switches filtering off and clears the stored expression, so AGE is no longer in use.
  EXPECT_FALSE(dm.IsFiltered());
  EXPECT_FALSE(VariableInFilter("AGE"));
  EXPECT_TRUE(caseFilter().FilterExpression.isEmpty());
  dm.Table1.close();
}

TEST(CaseFilterSection, RoundTripAndCancelKeepsWhatWasStored) {
  const QString ini = test::freshFolder("filterini") + "/HLDProj.vpj";
  // The doubled quote checks that quoting survives the round trip through the INI section.
  caseFilter().FilterExpression = "('O''Brien' $ TRIM(NAME))";
  // The criteria mix a semicolon, brackets, an apostrophe and a non-ASCII letter to check that
  // they are stored as typed.
  const std::vector<std::pair<QString, QString>> rows = {{"Var1", "NAME"},
                                                         {"Operator1", "contains"},
                                                         {"Criteria1", "Zoë's; [x]"},
                                                         {"ValueList2", "[Female;Male]"}};
  // Apply writes the current FilterExpression together with the rows.
  SaveFilterSection(ini, FilterDialogResult::Apply, rows);
  auto loaded = LoadFilterSection(ini);
  EXPECT_EQ(loaded["Expression"], caseFilter().FilterExpression);
  for (const auto& [k, v] : rows) EXPECT_EQ(loaded[k], v) << k.toStdString();
  EXPECT_EQ(loaded.count("Condition"), 0u);  // empty values are left out

  // Former bug: Cancel wrote empty texts while the filter stayed on.
  SaveFilterSection(ini, FilterDialogResult::Cancel, {{"Var1", "AGE"}});
  // After Cancel the section reads back as it was, both rows and expression.
  EXPECT_EQ(LoadFilterSection(ini), loaded);

  // Ignore writes the rows but no Expression key.
  SaveFilterSection(ini, FilterDialogResult::Ignore, rows);
  loaded = LoadFilterSection(ini);
  EXPECT_EQ(loaded.count("Expression"), 0u);
  EXPECT_EQ(loaded["Var1"], "NAME");
}

TEST(CaseFilterSort, IndexOrdersTheCaseTable) {
  const QString path = test::freshFolder("sort") + "/CASES.DBF";
  DbfTable::create(path, {{"AGE", DbfKind::Integer, 4, 0, true}});
  TDM& dm = DM();
  dm.Table1.close();
  dm.Table1.tableName = path;
  dm.Table1.open();
  // Rows are appended as 30, 10, 20, the order the table shows with no index.
  for (int a : {30, 10, 20}) {
    dm.Table1.append();
    dm.Table1.setInteger(0, a);
    dm.Table1.post();
  }
  test::ScopedInteraction script;
  auto order = [&] {
    QList<int> ages;
    for (dm.Table1.first(); !dm.Table1.eof(); dm.Table1.next()) ages << int(dm.Table1.asInteger(0));
    return ages;
  };
  caseFilter().SortVariable = "AGE";
  caseFilter().SortAscending = false;
  // A descending index on AGE orders the table.
  ApplySortIndex();
  EXPECT_EQ(order(), (QList<int>{30, 20, 10}));
  // Suspending returns to record order, and resuming brings the index back.
  SuspendSortIndex();
  EXPECT_EQ(order(), (QList<int>{30, 10, 20}));
  ResumeSortIndex();
  EXPECT_EQ(order(), (QList<int>{30, 20, 10}));
  // Clears the global sort variable so that later tests see none.
  caseFilter().SortVariable.clear();
  dm.Table1.close();
}
