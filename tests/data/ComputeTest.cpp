// The Compute Number formula language against a three-case table, and the dialog's core and form.
// Expected numbers: python3 (math.factorial(170), statistics.mean/stdev/variance over the
// valid X values 4 and 16, (date(1999,12,31) - date(1899,12,30)).days).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <cmath>
#include <limits>
#include <variant>

#include "PackageTestSupport.h"
#include "data/ComputeExpression.h"
#include "data/ComputeNumber.h"
#include "data/DataDlgFrm.h"
#include "data/NumericTransformFrm.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/MissingValues.h"
#include "services/Settings.h"

namespace vx {
namespace {

// Builds a project package whose integer variables A to E, decimal X and text S hold three cases,
// opens it, and tests the Compute Number formula evaluator, the dialog helpers, the compute run
// and the dialog form against it. SetUp writes the cases through the fillCases callback before the
// package is opened, so every test starts on the same data. TearDown clears the login, the rights
// and the random seed, which single tests change and which outlive a test. The formula table
// compares each result with a number or with an error message and position. column reads one
// variable back across all three cases after a run.
class ComputeProject : public test::PackageFixture {
 protected:
  void SetUp() override {
    test::PackageFixture::SetUp();
    NewProjectDefinition definition;
    for (const char* name : {"A", "B", "C", "D", "E"})
      definition.fields.push_back({name, "INTEGER", 4, 0, ""});
    definition.fields.push_back({"X", "DOUBLE", 8, 2, ""});
    definition.fields.push_back({"S", "NVARCHAR", 10, 0, ""});
    // Case values: case 1 has A..E = 1,2,3,10,6, case 2 has 2,4,6,0,8 and case 3 has 3,6,9,5,10; X
    // is 4, unset and 16.
    definition.fillCases = [](XbaseTable& t) {
      const int rows[3][5] = {{1, 2, 3, 10, 6}, {2, 4, 6, 0, 8}, {3, 6, 9, 5, 10}};
      const double x[3] = {4, -1, 16};  // -1: no value
      for (int r = 0; r < 3; ++r) {
        t.append();
        for (int k = 0; k < 5; ++k)
          t.setInteger(t.fieldIndexOrThrow(QString(QChar(u'A' + k))), rows[r][k]);
        // Case 2 skips this write, so its X stays null and counts as missing.
        if (x[r] >= 0) t.setFloat(t.fieldIndexOrThrow(u"X"), x[r]);
        t.setString(t.fieldIndexOrThrow(u"S"), "text");
        t.post();
      }
    };
    CreateProjectPackage(root + "/compute.tprj", definition);
    ASSERT_TRUE(OpenTheFile(root + "/compute.tprj", false));
  }
  void TearDown() override {
    // Login, rights and seed are process-wide, so they are reset here; the formula test leaves the
    // seed at 42.
    packageState().LoggedOn = false;
    packageState().UserRights.clear();
    ComputeFormula::setSeed(0);
    test::PackageFixture::TearDown();
  }
  // Moves the data cursor through cases 1 to 3, so it ends on case 3; trimming makes an unset
  // value compare as an empty string.
  static QStringList column(const QString& name) {
    QStringList out;
    for (int r = 1; r <= 3; ++r) {
      DM().GoToRecord(r);
      out << DM().GetFieldAsString(name).trimmed();
    }
    return out;
  }
};

// Compared exactly below: it is the result for undefined values such as 1/0 or SQRT(-4).
constexpr double kSys = SystemMissingValue;
constexpr double kInf = std::numeric_limits<double>::infinity();

// A failure reported instead of a value. position counts from 1 and is one past the end when the
// formula stops early, e.g. 4 for "2 +" and 5 for "(1+2".
struct Error {
  const char* message;
  int position;
};

TEST_F(ComputeProject, FormulasValuesAndErrors) {
  // Worked rows: "2^3^2" is 64, so ^ groups from the left as (2^3)^2. MEAN(A..C E) in case 1
  // averages 1,2,3,6 to 3, and SUM(A..E) in case 2 is 2+4+6+0+8 = 20. VSTDEV(X) is sqrt(((4-10)^2
  // + (16-10)^2) / 1) = 8.485, and ZSCORE(X) in case 3 is (16-10)/8.485.
  const struct {
    const char* formula;
    int caseNumber;
    // Ten VMEAN(A) calls give 10 × 2 = 20 but an eleventh fails. Three ZSCORE(A) calls in case 1
    // give 3 × (1-2)/1 = -3 but a fourth fails, so across-case statistics in one formula are
    // capped. MISSING(X) * 10 + MISSING(A) in case 2 is 1 × 10 + 0.
    std::variant<double, Error> expected;
  } rows[] = {
      {"2^3^2", 1, 64.0},
      {"-2^2", 1, 4.0},  // a negative base with a whole exponent has its real power
      {"2^-1", 1, 0.5},
      {"10/4", 1, 2.5},
      {"1/0", 1, kSys},
      {"1,5 * 2", 1, 3.0},
      {".5", 1, 0.5},
      {"+7", 1, 7.0},
      {"1.5.2", 1, Error{"'('' expected", 4}},
      {"sqrt(x)", 3, 4.0},
      {"SQRT X", 3, 4.0},
      {"SQRTX", 3, 4.0},
      {"SQRT(-4)", 1, kSys},
      {"SQRT -4", 1, Error{"Operand expected", 6}},
      {"LOG(0)", 1, -kInf},
      {"LN(0)", 1, -kInf},
      {"EXP(1000)", 1, kInf},
      {"RND(2.5)", 1, 2.0},
      {"RND(3.5)", 1, 4.0},
      {"MOD10(-13)", 1, -3.0},
      {"FACT(0)", 1, 1.0},
      {"FACT(170)", 1, 7.257415615307999e+306},
      {"FACT(171)", 1, kInf},
      {"FACT(1E300)", 1, kSys},
      {"TRUNC(-2.7)", 1, -2.0},
      {"UNIFORM(-3)", 1, kSys},
      {"YRMODA(99,12,31)", 1, 36525.0},
      {"YRMODA(2021,2,30)", 1, kSys},
      {"YRMODA(A + 1998, B, C)", 1, 36194.0},  // 3 February 1999
      {"WEEKDAY(YRMODA(2020,5,17))", 1, 1.0},  // a Sunday
      {"MEAN(A..C E)", 1, 3.0},
      {"SUM(A..E)", 2, 20.0},
      {"COUNT(A X)", 2, 1.0},  // X has no value there
      {"VAR(A)", 1, kSys},     // one value
      {"STDEV(A..C)", 1, 1.0},
      {"MIN(D E) + MAX(A..C)", 1, 9.0},
      {"MEAN(C..A)", 1, Error{"Boolean expected", 9}},
      {"MEAN(A,B)", 1, Error{"Boolean expected", 7}},
      {"MEAN(A S)", 1, Error{"Cannot compute string variable", 1}},
      {"MEAN A", 1, Error{"Variable name expected", 6}},
      {"X * 0 + 5", 2, kSys},
      {"2 ^ X", 2, kSys},
      {"MISSING(X) * 10 + MISSING(A)", 2, 10.0},
      {"VMEAN(X)", 1, 10.0},
      {"VSTDEV(X)", 2, 8.48528137423857},
      {"VVAR(X) + VCOUNT(X) + VSUM(X) + VMIN(X) + VMAX(X)", 1, 72.0 + 2 + 20 + 4 + 16},
      {"ZSCORE(X)", 3, 0.7071067811865476},
      {"ZSCORE(X)", 2, kSys},
      {"VMEAN(S)", 1, Error{"Value expected", 1}},
      {"LAG(A)", 1, kSys},
      {"LAG(A)", 2, 1.0},
      {"NEXT(A)", 2, 3.0},
      {"NEXT(A)", 3, kSys},
      {"(1+2", 1, Error{"')'' expected", 5}},
      {"2 3", 1, Error{"Unmatched '')'", 3}},
      {"2 + FOO", 1, Error{"Unmatched '')'", 5}},
      {"2 +", 1, Error{"Operand expected", 4}},
      {"2 * * 3", 1, Error{"Operand expected", 5}},
      {"--2", 1, Error{"Operand expected", 2}},
      {"VMEAN(A)+VMEAN(A)+VMEAN(A)+VMEAN(A)+VMEAN(A)+VMEAN(A)+VMEAN(A)+VMEAN(A)+VMEAN(A)+VMEAN(A)",
       1, 2.0 * 10},
      {"VMEAN(A)+VMEAN(A)+VMEAN(A)+VMEAN(A)+VMEAN(A)+VMEAN(A)+VMEAN(A)+VMEAN(A)+VMEAN(A)+VMEAN(A)"
       "+VMEAN(A)",
       1, Error{"Variable list includes a string variable", 99}},
      {"ZSCORE(A)+ZSCORE(A)+ZSCORE(A)", 1, -3.0},
      {"ZSCORE(A)+ZSCORE(A)+ZSCORE(A)+ZSCORE(A)", 1,
       Error{"Variable list includes a string variable", 40}},
      {"PI * 0 + SYSMIS", 1, kSys},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.formula);
    // The cursor is placed on the case as well as passing its number; the third argument 1 is the
    // full evaluation, and 0 further down is the check mode.
    DM().GoToRecord(row.caseNumber);
    const double value = EvaluateExpression(QString::fromUtf8(row.formula), row.caseNumber, 1);
    if (const Error* e = std::get_if<Error>(&row.expected)) {
      EXPECT_EQ(ExpressionErrorMessage(), QString(e->message));
      EXPECT_EQ(ExpressionErrorPosition(), e->position);
    } else {
      // A row with a value must leave no error position; the message is streamed so that a failure
      // shows it.
      EXPECT_EQ(ExpressionErrorPosition(), 0) << ExpressionErrorMessage().toStdString();
      const double expected = std::get<double>(row.expected);
      // Infinities and the missing code are compared exactly, because EXPECT_NEAR subtracts
      // infinity from infinity to NaN. Other values get a relative tolerance of 1e-9, or an
      // absolute one below magnitude 1.
      if (std::isinf(expected) || expected == kSys)
        EXPECT_EQ(value, expected);
      else
        EXPECT_NEAR(value, expected, 1e-9 * std::max(1.0, std::fabs(expected)));
    }
    EXPECT_EQ(DM().GetRecordNum(), row.caseNumber);  // the cursor stays on the case
  }
  // The check reads missing data as 1 and has no across-case statistics.
  DM().GoToRecord(2);
  // Case 2 has no X, so X + 1 gives 1 + 1 = 2. VMEAN yields the missing code while the error
  // position stays 0.
  EXPECT_EQ(EvaluateExpression("VMEAN(X) * 2", 1, 0), kSys);
  EXPECT_EQ(ExpressionErrorPosition(), 0);
  EXPECT_EQ(EvaluateExpression("X + 1", 1, 0), 2.0);
  // NORMAL and UNIFORM repeat with a seed.
  ComputeFormula::setSeed(42);
  // The seed is set once, yet both evaluations agree, so each evaluation starts its random
  // sequence from the stored seed.
  const double first = EvaluateExpression("NORMAL(1) + UNIFORM(100)", 1, 1);
  EXPECT_EQ(EvaluateExpression("NORMAL(1) + UNIFORM(100)", 1, 1), first);
}

TEST_F(ComputeProject, DialogCoreMacrosHistoriesAndInsertion) {
  // MISSING(v) expands to a test chosen by the variable's type: a range test with ISNULL for the
  // integer A and the decimal X, and EMPTY or ISNULL for the text S.
  EXPECT_EQ(ExpandMissingMacros("MISSING(A) AND MISSING (X) OR MISSING(S)"),
            "(A <= -214748364 OR ISNULL(A)) AND (X <= VAL('-1.6E308') OR ISNULL(X)) OR "
            "EMPTY(S) OR ISNULL(S)");
  // Without a parenthesis the macro is dropped, the rest is returned and a message is shown.
  EXPECT_EQ(ExpandMissingMacros("MISSING A"), "A");
  EXPECT_EQ(ui->texts("message").last(), "'('Expected");

  QStringList history;
  // Pushing 1 to 11 keeps the newest ten with the newest first, so 1 falls off and 11 leads.
  for (int i = 1; i <= 11; ++i) history = PushHistory(history, QString::number(i));
  EXPECT_EQ(history.size(), 10);
  EXPECT_EQ(history.first(), "11");
  // A value already listed moves to the front instead of being added twice, so the size stays 10;
  // an empty value leaves the list as it was.
  history = PushHistory(history, "5");
  EXPECT_EQ(history.mid(0, 2), QStringList({"5", "11"}));
  EXPECT_EQ(history.size(), 10);
  EXPECT_EQ(PushHistory(history, ""), history);
  // The list is written as one ini string under the Verbolex section, its entries joined by
  // character 29, and LoadHistory splits it back.
  SaveHistory("ThenStr", {"A + 1", "B * 2"});
  EXPECT_EQ(ReadIniString("Verbolex", "ThenStr", ""), QString("A + 1") + QChar(29) + "B * 2");
  EXPECT_EQ(LoadHistory("ThenStr"), QStringList({"A + 1", "B * 2"}));

  const BoxText empty;
  // Inserting into an empty box drops the leading space and selects the placeholder word, so the
  // next insert replaces it.
  BoxText vmean = InsertIntoBox(empty, " VMEAN (variable)", false);
  EXPECT_EQ(vmean.text, "VMEAN (variable)");
  EXPECT_EQ(vmean.text.mid(vmean.selectionStart, vmean.selectionLength), "variable");
  vmean = InsertIntoBox({"2 *", 3, 0}, " VMEAN (variable)", false);
  EXPECT_EQ(vmean.text, "2 * VMEAN (variable)");
  // Two selected variables become a range from the first to the last, with a leading space.
  EXPECT_EQ(VariableListInsertion({"A", "D"}), " A..D");
  const BoxText afterOne{"1", 1, 0}, afterX{"X", 1, 0};
  // After a digit the new digit joins the number; after a variable name it is set off by a space.
  // The true last argument, used for the Store in box, also drops the leading space.
  EXPECT_EQ(InsertIntoBox(afterOne, DigitInsertion("3", afterOne), false).text, "13");
  EXPECT_EQ(InsertIntoBox(afterX, DigitInsertion("3", afterX), false).text, "X 3");
  EXPECT_EQ(InsertIntoBox({"", 0, 0}, " NEWV", true).text, "NEWV");
  // Letters are upper-cased, and the hyphen and the space each become an underscore.
  EXPECT_EQ(CleanStoreInName("a-b c"), "A_B_C");
}

// RunCompute takes the target name, a flag, the conditional switch and the If, Then and Else
// texts; the three runs that check an integer target (EMPTYV, HALF, BIG) all set the flag.
TEST_F(ComputeProject, RunsConditionalEmptyAndFailing) {
  // Conditional with an empty Else: false cases get no value.
  ComputeOutcome out = RunCompute({"Y", false, true, "A > 1", "A * 10", ""});
  // Case 1 has A = 1, so the condition fails there and, with no Else, nothing is stored; cases 2
  // and 3 get 2 × 10 and 3 × 10.
  ASSERT_TRUE(out.done);
  EXPECT_EQ(column("Y"), QStringList({"", "20", "30"}));
  // An existing numeric target keeps its values where the condition is false.
  out = RunCompute({"Y", false, true, "A = 3", "-1", ""});
  ASSERT_TRUE(out.done);
  EXPECT_EQ(column("Y"), QStringList({"", "20", "-1"}));
  // An empty formula creates the target without values.
  ASSERT_TRUE(RunCompute({"EMPTYV", true, false, "", "", ""}).done);
  EXPECT_EQ(DM().GetFieldType("EMPTYV"), int(ftInteger));
  EXPECT_EQ(column("EMPTYV"), QStringList({"", "", ""}));
  // Integer targets round half to even; missing results store nothing.
  ASSERT_TRUE(RunCompute({"HALF", true, false, "", "A + 0.5 + X * 0", ""}).done);
  EXPECT_EQ(column("HALF"), QStringList({"2", "", "4"}));
  // MISSING in the condition.
  ASSERT_TRUE(RunCompute({"MISS", true, true, "MISSING(X)", "1", "0"}).done);
  EXPECT_EQ(column("MISS"), QStringList({"0", "1", "0"}));
  // Errors point at their box and position.
  out = RunCompute({"Z", false, false, "", "2 + (3", ""});
  EXPECT_FALSE(out.done);
  EXPECT_EQ(out.box, ComputeBox::Then);
  EXPECT_EQ(out.position, 7);
  EXPECT_EQ(ui->texts("message").last(), "')'' expected");
  out = RunCompute({"Z", false, true, "A >", "1", "2"});
  EXPECT_EQ(out.box, ComputeBox::If);
  out = RunCompute({"Z", false, true, "MISSING(A) OR MISSING( FOO)", "1", "2"});
  EXPECT_EQ(out.box, ComputeBox::If);
  // Counting from 1, "MISSING(" ends at 22 and a space follows, so 24 is the F of FOO.
  EXPECT_EQ(out.position, 24);                              // FOO
  out = RunCompute({"Z", false, true, "A + 1", "1", "2"});  // not a condition
  EXPECT_EQ(out.box, ComputeBox::If);
  // Every run on Z failed before storing, so the field was never created.
  EXPECT_FALSE(DM().FieldExists("Z"));
  // A value the integer field cannot take stops the run there; earlier cases keep theirs.
  try {
    // A × 1000000000 gives 1e9 and 2e9 in cases 1 and 2, which fit the four-byte integer, and 3e9
    // in case 3, which exceeds 2147483647, so the run throws at case 3.
    RunCompute({"BIG", true, false, "", "A * 1000000000", ""});
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Transformation error #12")) << e.what();
  }
  EXPECT_EQ(column("BIG"), QStringList({"1000000000", "2000000000", ""}));
  // Without the right to modify variables: new variables only.
  packageState().LoggedOn = true;
  // Rights are a string of flag characters; only position 14 is cleared here.
  QString rights(30, '1');
  rights[14] = '0';
  packageState().UserRights = rights;
  // Y already exists, so this run is refused. FRESH is new and is allowed, with B / 4 giving 2/4,
  // 4/4 and 6/4.
  out = RunCompute({"Y", false, false, "", "1", ""});
  EXPECT_FALSE(out.done);
  EXPECT_EQ(ui->texts("plain").last(), "Modification of existing variables not allowed!");
  EXPECT_TRUE(RunCompute({"FRESH", false, false, "", "B / 4", ""}).done);
  EXPECT_EQ(column("FRESH"), QStringList({"0.5", "1", "1.5"}));
}

TEST_F(ComputeProject, RunsOverStoredRecordsAndTheirNeighbours) {
  // LAG of the target reads what the run stored in the case before: 100, 100 + 2, 102 + 3.
  ASSERT_TRUE(RunCompute({"S2", false, false, "", "A", ""}).done);
  ReloadVariableListFromDM();  // as the project window does after a new field
  ASSERT_TRUE(RunCompute({"S2", false, true, "A > 1", "LAG(S2) + A", "100"}).done);
  EXPECT_EQ(column("S2"), QStringList({"100", "102", "105"}));
  // A deleted case is no case: neighbours and statistics skip it, and it gets no value.
  DM().GoToRecord(2);
  // Case 2 is only marked deleted; the file keeps three records, so column still reads three
  // values.
  DM().Table1.deleteRecord();
  // In case 1, NEXT(A) skips case 2 and reads case 3's 3, and VSUM(A) adds cases 1 and 3 to 4,
  // giving 7. Case 3 has no next case, so its result is missing.
  ASSERT_TRUE(RunCompute({"N", false, false, "", "NEXT(A) + VSUM(A)", ""}).done);
  EXPECT_EQ(column("N"), QStringList({"7", "", ""}));
  // Case 3's LAG skips the deleted case and reads case 1's A = 1, giving 10; case 1 has no case
  // before it.
  ASSERT_TRUE(RunCompute({"L", true, false, "", "LAG(A) * 10", ""}).done);
  EXPECT_EQ(column("L"), QStringList({"", "", "10"}));
}

TEST_F(ComputeProject, FormFromTheTransformMenu) {
  TDataDlg window;
  window.BindDataGrid();
  window.StructureGrid->setCurrentCell(0, 0);
  // Emitting aboutToShow makes the menu hold its entries, as it does when it is opened, before
  // they are searched.
  Q_EMIT window.TransformPopup->aboutToShow();
  QAction* compute = nullptr;
  for (QAction* a : window.TransformPopup->actions())
    if (a->text() == "Compute Number...") compute = a;
  ASSERT_NE(compute, nullptr);
  // Triggering the action shows a modal dialog and blocks until it closes, so the checks run from
  // a zero-delay timer that fires inside the dialog's event loop and end by pressing OK.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TNumericTransformDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->target, d->NewVar);
    EXPECT_FALSE(d->operators.at("+")->isEnabled());  // not in Store in
    EXPECT_FALSE(d->operators.at("AND")->isEnabled());
    EXPECT_EQ(d->ThenLabel->text(), "Formula:");
    d->Conditional->setChecked(true);
    EXPECT_EQ(d->ThenLabel->text(), "Then:");
    EXPECT_TRUE(d->IfStr->isVisibleTo(d));
    // With the If box as target the logical operators are enabled and the function list is
    // disabled; with the Then box the function list comes back.
    d->SetTarget(d->IfStr);
    EXPECT_TRUE(d->operators.at("AND")->isEnabled());
    EXPECT_FALSE(d->FunctionList->isEnabled());
    d->IfStr->setText("A");
    // OperatorClick adds each token set off by a space, turning A into A > 1.
    d->OperatorClick(">");
    d->OperatorClick("1");
    EXPECT_EQ(d->IfStr->text(), "A > 1");
    d->NewVar->setText("OUT");
    d->SetTarget(d->ThenStr);
    EXPECT_TRUE(d->FunctionList->isEnabled());
    // Picking a function inserts it and selects its placeholder, which the next Insert replaces,
    // with the leading space dropped inside the parenthesis.
    d->FunctionListClick("VMEAN (variable)");
    EXPECT_EQ(d->ThenStr->selectedText(), "variable");
    d->Insert(" A");
    EXPECT_EQ(d->ThenStr->text(), "VMEAN (A)");
    d->OKBtn->click();
  });
  compute->trigger();
  // VMEAN(A) over all cases is (1+2+3)/3 = 2, stored only where A > 1.
  EXPECT_EQ(column("OUT"), QStringList({"", "2", "2"}));
  // Pressing OK also pushed the Then formula to the front of its history.
  EXPECT_EQ(LoadHistory("ThenStr").first(), "VMEAN (A)");
}

}  // namespace
}  // namespace vx
