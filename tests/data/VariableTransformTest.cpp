// Recode, the string and document conversions and the variable type conversion: each on a small
// project, the shared frame's restoring after a stop, and the dialogs from the project window.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cmath>

#include "PackageTestSupport.h"
#include "data/CaseFilter.h"
#include "data/DataDlgFrm.h"
#include "data/Recode.h"
#include "data/RecodeFrm.h"
#include "data/StringConvFrm.h"
#include "data/StringConversions.h"
#include "data/TransformVarFrm.h"
#include "data/VarPropertiesFrm.h"
#include "data/VariableTransform.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/DocumentText.h"
#include "services/MissingValues.h"
#include "services/Progress.h"

namespace vx {
namespace {

// A field of the test table and its values, case by case ("" stores nothing).
struct Column {
  const char* name;
  const char* type;  // INTEGER, DOUBLE, NVARCHAR, CHAR, BINARY, DATE
  int size;
  // One entry per case. The first column's count sets the number of rows. A column with fewer
  // entries reads the extra ones as empty, and empty text stores nothing.
  QStringList values;
};

// Builds a project package on disk, opens it and reads values back. TearDown undoes the logon, the
// rights, the case filter and the progress clock, because tests change this shared state and it
// would otherwise carry into the next test.
class TransformProject : public test::PackageFixture {
 protected:
  void SetUp() override {
    test::PackageFixture::SetUp();
    // Saves the real progress clock, so that tests which put in a stepping fake clock get the real
    // one back in TearDown.
    clock_ = ProgressThrottle::Clock();
  }
  void TearDown() override {
    packageState().LoggedOn = false;
    packageState().UserRights.clear();
    caseFilter() = CaseFilterState();
    ProgressThrottle::Clock() = clock_;
    test::PackageFixture::TearDown();
  }
  std::function<qint64()> clock_;

  // Opens a project holding the columns.
  void open(const std::vector<Column>& columns) {
    NewProjectDefinition definition;
    for (const Column& c : columns)
      definition.fields.push_back(
          {c.name, c.type, c.size, QString(c.type) == "DOUBLE" ? 2 : 0, ""});
    definition.fillCases = [columns](XbaseTable& t) {
      // The row count comes from the first column only, so open() needs at least one column;
      // front() on an empty vector is undefined.
      const qsizetype rows = columns.front().values.size();
      for (qsizetype r = 0; r < rows; ++r) {
        t.append();
        for (const Column& c : columns) {
          const QString v = c.values.value(r);
          // An empty entry leaves the field null, which column() reads back as an empty string.
          if (v.isEmpty()) continue;
          const int f = t.fieldIndexOrThrow(QString::fromLatin1(c.name));
          const QString type = c.type;
          // Dispatches on the declared type. BINARY text that already starts with an RTF header is
          // stored as raw bytes, and other BINARY text goes through EncodeForRichEdit. DATE text
          // is taken as a day number.
          if (type == "INTEGER")
            t.setInteger(f, v.toLongLong());
          else if (type == "DOUBLE")
            t.setFloat(f, v.toDouble());
          else if (type == "BINARY")
            t.setBytes(f, v.startsWith("{\\rtf") ? v.toLatin1() : EncodeForRichEdit(v));
          else if (type == "DATE")
            t.setDayNumber(f, v.toDouble());
          else
            t.setString(f, v);
        }
        // Each row is appended, filled field by field, then posted before the next row starts.
        t.post();
      }
    };
    const QString path = root + "/transform.tprj";
    CreateProjectPackage(path, definition);
    // ASSERT_TRUE inside a void helper only returns from open(). The calling test keeps running,
    // so a failed open shows up as later failures as well.
    ASSERT_TRUE(OpenTheFile(path, false));
  }

  // The values of a field, case by case in record order (trimmed; null is "").
  static QStringList column(const QString& name) {
    QStringList out;
    TDM& dm = DM();
    const int field = dm.GetFieldIndex(name);
    // Walks physical records 1 to count rather than the filtered view. Cases hidden by a filter
    // still appear, and the result lines up index by index with the Column lists.
    for (int r = 1; r <= dm.Table1.physicalRecordCount(); ++r) {
      dm.GoToRecord(r);
      // Trimmed so that padded fixed-width strings compare equal to the plain expected text.
      out << (dm.IsFieldNull(field) ? QString() : dm.GetFieldAsStringByIndex(field).trimmed());
    }
    return out;
  }
  static QStringList labels(const QString& name) {
    QStringList lines;
    ListValueLabels(name, lines, true, true);
    return lines;
  }
  static void filterOn(const QString& expression) {
    DM().SetFilterText(expression);
    bool on = true;
    DM().SetFiltered(on);
  }
  static void denyModifying() {
    packageState().LoggedOn = true;
    // Grants all thirty rights, then clears the one at index 14. The checks in RecodeTargetChecks
    // and the dialog test show that this blocks changes to existing variables while new variables
    // stay allowed.
    QString rights(30, '1');
    rights[14] = '0';
    packageState().UserRights = rights;
  }
};

// --- Recode ------------------------------------------------------------------------------------

TEST_F(TransformProject, RecodeLabelledSourceRenumbersAndKeepsUnlabelledValues) {
  // The last case is empty, so Q is null there and QNEW stays null for that case too.
  open({{"Q", "INTEGER", 4, {"5", "9", "7", "5", "4", ""}}});
  SetValueLabel("Q", 5, "low");
  SetValueLabel("Q", 7, "mid");
  SetValueLabel("Q", 9, "high");
  // A filter hides some cases; the values and the recode still cover every case.
  filterOn("Q = 9");
  const RecodeSource source = LoadRecodeSource("Q");
  EXPECT_EQ(source.kind, RecodeSourceKind::Labelled);
  // Labels in table order, then the value that has no label.
  EXPECT_EQ(source.values, QStringList({"low", "mid", "high", "4"}));
  // RecodeRules starts from the source's value list; each add() takes the matched values out of
  // remaining.
  RecodeRules rules(source.values);
  rules.add({"low"}, "bottom");
  RecodeRequest request{"Q", false, "QNEW", &rules};
  ASSERT_EQ(RunRecode(source, request), RecodeOutcome::Done);
  // New codes number the untouched values first, in list order (mid 1, high 2, 4 3), then the rule
  // target (bottom 4). So 5 becomes 4, 9 becomes 2, 7 becomes 1 and 4 becomes 3.
  EXPECT_EQ(column("QNEW"), QStringList({"4", "2", "1", "4", "3", ""}));
  EXPECT_EQ(labels("QNEW"), QStringList({"1\tmid", "2\thigh", "3\t4", "4\tbottom"}));
  EXPECT_TRUE(DM().IsFiltered());  // the filter comes back
  // The new label is written to the project's label file in the working folder, not only held in
  // memory.
  EXPECT_TRUE(test::readAll(work() + "HLDProj.VLB").contains("bottom"));
}

TEST_F(TransformProject, RecodeNumericAndStringSources) {
  open({{"N", "INTEGER", 4, {"1", "2", "3", "1"}},
        {"F", "DOUBLE", 8, {"1.5", "2.5", "", "1.5"}},
        {"S", "NVARCHAR", 50, {"a", "", "  b", "c"}}});
  {  // 1 -> 2 where 2 occurs: 2 leaves the list, the result stays numeric.
    RecodeSource source = LoadRecodeSource("N");
    // Distinct values only: four cases but three values.
    EXPECT_EQ(source.values, QStringList({"1", "2", "3"}));
    RecodeRules rules(source.values);
    rules.add({"1"}, "2");
    EXPECT_EQ(rules.remaining, QStringList({"3"}));
    // In-place requests pass true and an empty name; requests for a new variable pass false and a
    // name.
    ASSERT_EQ(RunRecode(source, {"N", true, "", &rules}), RecodeOutcome::Done);
    EXPECT_EQ(column("N"), QStringList({"2", "2", "3", "2"}));
    // A numeric rule target on a numeric source creates no value labels.
    EXPECT_FALSE(VarHasLabelsByName("N"));
  }
  {  // A word as new value: a labelled integer with new codes.
    // N was recoded in place above, so it now holds 2, 2, 3, 2 and the reloaded list is 2, 3.
    // Untouched 2 becomes code 1 and the target high becomes code 2.
    RecodeSource source = LoadRecodeSource("N");
    RecodeRules rules(source.values);
    rules.add({"3"}, "high");
    ASSERT_EQ(RunRecode(source, {"N", false, "LEVEL", &rules}), RecodeOutcome::Done);
    EXPECT_EQ(column("LEVEL"), QStringList({"1", "1", "2", "1"}));
    EXPECT_EQ(labels("LEVEL"), QStringList({"1\t2", "2\thigh"}));
  }
  {  // A floating-point variable cannot become nominal in place.
    RecodeSource source = LoadRecodeSource("F");
    RecodeRules rules(source.values);
    rules.add({"1.5"}, "small");
    EXPECT_EQ(RunRecode(source, {"F", true, "", &rules}), RecodeOutcome::Refused);
    EXPECT_EQ(ui->texts("message").last(),
              "Cannot transform a floating point variable into a nominal one!");
  }
  {  // Strings: "<missing>" to 9, a value with leading blanks matched trimmed, the unmatched
     // values copied into a new target two bytes a character wide, plus 2.
    RecodeSource source = LoadRecodeSource("S");
    // Worked through: 50 characters times 2 bytes, plus 2, gives 102.
    EXPECT_EQ(source.byteSize, 102);
    // The empty case is not listed, and "  b" appears trimmed.
    EXPECT_EQ(source.values, QStringList({"a", "b", "c"}));
    RecodeRules rules(source.values);
    rules.add({kMissingEntry}, "9");
    rules.add({"b"}, "B2");
    EXPECT_FALSE(rules.missingListed());
    rules.add({"a"}, "x");
    // removeRule takes a zero-based index: rule 0 is missing, rule 1 is b, so rule 2 is the a to x
    // rule.
    rules.removeRule(2);  // "a" goes back to the end of the list
    EXPECT_EQ(rules.remaining, QStringList({"c", "a"}));
    ASSERT_EQ(RunRecode(source, {"S", false, "S2", &rules}), RecodeOutcome::Done);
    // Case by case: a has no rule and is copied, the empty case becomes 9, "  b" becomes B2 and c
    // is copied.
    EXPECT_EQ(column("S2"), QStringList({"a", "9", "B2", "c"}));
    EXPECT_EQ(DM().GetFieldLength("S2"), 102);
    // The same rules run in place give the same text as the recode into a new target.
    ASSERT_EQ(RunRecode(source, {"S", true, "", &rules}), RecodeOutcome::Done);
    EXPECT_EQ(column("S"), QStringList({"a", "9", "B2", "c"}));
  }
}

TEST_F(TransformProject, RecodeTargetChecks) {
  open({{"N", "INTEGER", 4, {"1", "2"}}, {"M", "INTEGER", 4, {"7", "8"}}});
  RecodeSource source = LoadRecodeSource("N");
  RecodeRules rules(source.values);
  rules.add({"1"}, "5");
  // A target that carries the source's own name is refused with a message, without asking
  // anything.
  EXPECT_EQ(RunRecode(source, {"N", false, "N", &rules}), RecodeOutcome::Refused);
  EXPECT_EQ(ui->texts("message").last(), "Conflict in variable names");
  // The scripted answer No to the overwrite question refuses the recode into the existing M.
  ui->answers = {mrNo};
  EXPECT_EQ(RunRecode(source, {"N", false, "M", &rules}), RecodeOutcome::Refused);
  EXPECT_EQ(ui->texts("question").last(), "Do you want to overwrite M");
  // Once a filter names M, overwriting M is refused with its own message, and M keeps 7 and 8
  // through all three attempts.
  filterOn("M > 0");
  EXPECT_EQ(RunRecode(source, {"N", false, "M", &rules}), RecodeOutcome::Refused);
  EXPECT_EQ(ui->texts("message").last(), "Cannot overwrite a variable used for case filtering");
  EXPECT_EQ(column("M"), QStringList({"7", "8"}));
  denyModifying();
  // Without the right, an in-place recode returns CloseDialog instead of Refused, and N is left
  // untouched.
  EXPECT_EQ(RunRecode(source, {"N", true, "", &rules}), RecodeOutcome::CloseDialog);
  EXPECT_EQ(ui->texts("plain").last(), "Modification of existing variables not allowed!");
  EXPECT_EQ(column("N"), QStringList({"1", "2"}));
  // A new variable needs no right.
  ASSERT_EQ(RunRecode(source, {"N", false, "FRESH", &rules}), RecodeOutcome::Done);
  EXPECT_EQ(column("FRESH"), QStringList({"5", "2"}));
}

// --- First number, string to numeric, document to string ---------------------------------------

TEST(FirstNumberInText, WordsSeparatorsAndIgnoredCharacters) {
  // Three readings besides the default: decimal point fixed, space as the thousands separator, and
  // comma decimals with % as the only ignored character.
  NumberReading point;
  point.decimal = DecimalSeparator::Point;
  NumberReading spaces;
  spaces.thousands = ThousandSeparator::Space;
  NumberReading comma;
  comma.decimal = DecimalSeparator::Comma;
  comma.ignored = "%";
  const struct {
    const char* text;
    NumberReading reading;
    double expected;
  } rows[] = {
      {"Price: $12.50 each", {}, 12.5},
      {"12,5 %", {}, 12.5},
      {"no number here", {}, SystemMissingValue},
      {"", {}, SystemMissingValue},
      {"1,234.5 units", {}, 1234.5},
      {"1.234,5", {}, SystemMissingValue},  // "." cannot group thousands under Comma
      {"1,234,567", {}, 1234567},
      {"\u20AC7 and 8", {}, 7},
      {"-3.25", {}, -3.25},
      {"12,5", point, 125},
      {"total 1 234 people", spaces, 1234},
      {"$5", comma, SystemMissingValue},  // "$" is no longer ignored
      {"4,75%", comma, 4.75},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // Exact double equality works here because every expected number is exactly representable in
    // binary. The default reading takes "12,5" as 12.5 but reads "1,234,567" as grouped thousands.
    EXPECT_EQ(FirstNumberInText(QString::fromUtf8(row.text), row.reading), row.expected);
  }
}

TEST_F(TransformProject, StringToNumericAsksBelowNinetyPercent) {
  // Eight bare numbers, then "x 2.5", whose first number is 2.5, then "none": nine of ten parse.
  QStringList nine = {"1", "2", "3", "4", "5", "6", "7", "8", "x 2.5", "none"};
  QStringList ten = nine;
  // T swaps "none" for "10", so all ten of its strings parse.
  ten[9] = "10";
  open({{"S", "NVARCHAR", 20, nine}, {"T", "NVARCHAR", 20, ten}});
  StringToNumericRequest request{"S", true, "", false, {}};
  ui->answers = {mrNo};
  // Nine of ten is enough to raise the question. The answer No makes the call return false and
  // leaves S a wide string.
  EXPECT_FALSE(StringToNumeric(request));
  EXPECT_EQ(ui->texts("question").last(),
            "9 number(s) found out of 10 string.\nDo you want to go on with the conversion?");
  EXPECT_EQ(DM().GetFieldType("S"), int(ftWideString));
  ui->answers = {mrYes};
  EXPECT_TRUE(StringToNumeric(request));
  EXPECT_EQ(DM().GetFieldType("S"), int(ftInteger));
  EXPECT_EQ(FieldPosition("S"), 2);  // keeps its place
  // With integer output, "x 2.5" lands as 2 and "none" as null.
  EXPECT_EQ(column("S"), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "2", ""}));
  const int questions = int(ui->texts("question").size());
  // The fourth field set to true gives a float result, as ftFloat shows below; S used false and
  // became an integer.
  request = {"T", false, "TNUM", true, {}};
  EXPECT_TRUE(StringToNumeric(request));
  // The second run overwrites the TNUM just created, and it still asks nothing.
  request.overwrite = true;
  EXPECT_TRUE(StringToNumeric(request));
  EXPECT_EQ(ui->texts("question").size(), questions);  // 10 of 10: no question
  EXPECT_EQ(DM().GetFieldType("TNUM"), int(ftFloat));
  EXPECT_EQ(column("TNUM").last(), "10");
}

TEST_F(TransformProject, DocumentToStringLengths) {
  // 2300 characters, more than the 1000-character length the conversion produces below.
  const QString longText = QString(2300, 'w');
  open({{"D", "BINARY", 10, {"   leading blanks", longText, ""}},
        {"E", "BINARY", 10, {"", "", ""}}});
  EXPECT_EQ(DocumentStringValue("   abc", 2), "ab");
  // With these options DS is sized from the data but stops at 1000, so the 2300-character text is
  // cut to 1000 characters.
  EXPECT_TRUE(DocumentToString({"D", false, "DS", true, 10}));
  EXPECT_EQ(DM().GetFieldLength("DS"), 1000);
  EXPECT_EQ(column("DS")[0], "leading blanks");
  EXPECT_EQ(column("DS")[1], QString(1000, 'w'));
  // When every document is empty, the new field is still one character long, not zero.
  EXPECT_TRUE(DocumentToString({"E", false, "ES", true, 10}));
  EXPECT_EQ(DM().GetFieldLength("ES"), 1);
  // In place with length 7: D becomes a wide string, and "   leading blanks" is trimmed and then
  // cut to "leading".
  EXPECT_TRUE(DocumentToString({"D", true, "", false, 7}));
  EXPECT_EQ(DM().GetFieldType("D"), int(ftWideString));
  EXPECT_EQ(column("D")[0], "leading");
}

TEST_F(TransformProject, ConcatenateTemplates) {
  open({{"AGE", "INTEGER", 4, {"30", "-214748364", "41"}},
        {"KIND", "INTEGER", 4, {"1", "2", "1"}},
        {"NAME", "NVARCHAR", 40, {"Ann", "Bob", QString(20, 'z')}}});
  SetValueLabel("KIND", 1, "adult");
  SetValueLabel("KIND", 2, "child");
  // A template that uses its own output variable is refused as circular, with a message.
  EXPECT_FALSE(ConcatenateIntoString({"{NAME} {OUT}", "OUT"}));
  EXPECT_EQ(ui->texts("message").last(), "Circular references with OUT");
  // {casenum} is replaced even in lower case, but {age} stays literal text. Labelled KIND prints
  // its label, the second AGE value prints as Missing, and a repeated placeholder is filled each
  // time.
  ASSERT_TRUE(ConcatenateIntoString({"#{casenum}: {KIND} {AGE} years {age} {NAME}{NAME}", "OUT"}));
  EXPECT_EQ(column("OUT"),
            QStringList({"#1: adult 30 years {age} AnnAnn", "#2: child Missing years {age} BobBob",
                         "#3: adult 41 years {age} " + QString(40, 'z')}));
  // The longest text, the third, has 25 + 40 characters.
  EXPECT_EQ(DM().GetFieldLength("OUT"), 65 + 5);
}

// --- Type conversion ---------------------------------------------------------------------------

TEST_F(TransformProject, ConversionsInPlaceAndIntoNewVariables) {
  open({{"S", "NVARCHAR", 10, {"b", "A", "b", ""}},
        {"I", "INTEGER", 4, {"10", "9", "10", ""}},
        {"F", "DOUBLE", 8, {"-2.7", "2.5", "3.5", ""}},
        {"L", "INTEGER", 4, {"1", "3", "-214748364", "2"}}});
  SetValueLabel("L", 1, "Yes");
  SetValueLabel("L", 2, "No");
  // Codes follow numeric order, 9 as 1 and 10 as 2. As text, "10" would sort before "9".
  ASSERT_TRUE(ConvertVariable({"I", kToNominal, false, "INOM", false, nullptr}));
  EXPECT_EQ(column("INOM"), QStringList({"2", "1", "2", ""}));  // numeric order, as in place
  ASSERT_TRUE(ConvertVariable({"S", kToNominal, true, "", false, nullptr}));
  // A sorts before b, so A gets 1 and b gets 2; the empty case stays null.
  EXPECT_EQ(column("S"), QStringList({"2", "1", "2", ""}));
  EXPECT_EQ(labels("S"), QStringList({"1\tA", "2\tb"}));
  ASSERT_TRUE(ConvertVariable({"I", kToNominal, true, "", false, nullptr}));
  EXPECT_EQ(column("I"), QStringList({"2", "1", "2", ""}));
  EXPECT_EQ(labels("I"), QStringList({"1\t9", "2\t10"}));
  // The fifth field chooses between FT and FR. FT drops the fraction (-2.7 to -2, 3.5 to 3), while
  // FR rounds (-2.7 to -3, 3.5 to 4); 2.5 gives 2 in both.
  ASSERT_TRUE(ConvertVariable({"F", kFloatToInteger, false, "FT", true, nullptr}));
  ASSERT_TRUE(ConvertVariable({"F", kFloatToInteger, false, "FR", false, nullptr}));
  EXPECT_EQ(column("FT"), QStringList({"-2", "2", "3", ""}));
  EXPECT_EQ(column("FR"), QStringList({"-3", "2", "4", ""}));
  // Labels replace codes. 3 has no label and keeps its number, the third value becomes empty, and
  // the labels are dropped.
  ASSERT_TRUE(ConvertVariable({"L", kNominalToString, true, "", false, nullptr}));
  EXPECT_EQ(column("L"), QStringList({"Yes", "3", "", "No"}));
  EXPECT_FALSE(VarHasLabelsByName("L"));
  EXPECT_EQ(DM().GetFieldType("L"), int(ftWideString));
  ASSERT_TRUE(ConvertVariable({"FR", kIntegerToFloat, true, "", false, nullptr}));
  EXPECT_EQ(DM().GetFieldType("FR"), int(ftFloat));
  ASSERT_TRUE(ConvertVariable({"FR", kFloatToString, false, "FRS", false, nullptr}));
  // Float to string writes two decimals.
  EXPECT_EQ(column("FRS"), QStringList({"-3.00", "2.00", "4.00", ""}));
  // FT holds -2, 2, 3 and null, taken as day numbers.
  ASSERT_TRUE(ConvertVariable({"FT", kIntegerToDate, false, "DAY", false, nullptr}));
  EXPECT_EQ(DM().GetFieldType("DAY"), int(ftDate));
  DM().GoToRecord(3);
  EXPECT_EQ(DM().GetFieldAsFloat("DAY"), 3.0);  // 2 January 1900
  ASSERT_TRUE(ConvertVariable({"DAY", kToNominal, false, "DAYNOM", false, nullptr}));
  EXPECT_EQ(column("DAYNOM"), QStringList({"1", "2", "3", ""}));  // by date
}

TEST_F(TransformProject, OrderedStringValuesAndRichText) {
  const QString rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello {\\b bold} world\\par}";
  open({{"S", "NVARCHAR", 10, {"b", "c", "a"}},
        {"D", "BINARY", 10, {rtf, "plain", ""}},
        {"P", "BINARY", 10, {"one", "two", ""}}});
  ConversionRequest ordered{"S", kToNominal, true, "", false, nullptr};
  // orderValues receives the distinct values sorted and may reorder them; the new order sets the
  // codes. With c, a, b, c gets 1, a gets 2 and b gets 3, so b, c, a becomes 3, 1, 2.
  ordered.orderValues = [](QStringList& values) {
    EXPECT_EQ(values, QStringList({"a", "b", "c"}));
    values = {"c", "a", "b"};
    return true;
  };
  ASSERT_TRUE(ConvertVariable(ordered));
  EXPECT_EQ(column("S"), QStringList({"3", "1", "2"}));

  // converted starts at -1, so a count written by the call shows up below.
  int converted = -1;
  // Text without any RTF still succeeds: a message is shown and P2 copies the plain text.
  ASSERT_TRUE(ConvertVariable({"P", kRichTextToPlain, false, "P2", false, nullptr}, &converted));
  EXPECT_EQ(ui->texts("message").last(), "No RichText document found!");
  EXPECT_EQ(column("P2"), QStringList({"one", "two", ""}));
  ui->answers = {mrNo};
  // Stripping formatting in place asks first; the answer No makes the call return false.
  EXPECT_FALSE(ConvertVariable({"D", kRichTextToPlain, true, "", false, nullptr}));
  EXPECT_TRUE(ui->texts("question").last().startsWith("Removing formatting will remove"));
  ui->answers = {mrYes};
  ASSERT_TRUE(ConvertVariable({"D", kRichTextToPlain, true, "", false, nullptr}, &converted));
  // Only the RTF document counts, out of all 3 cases, the empty one included.
  EXPECT_EQ(converted, 1);
  EXPECT_EQ(ui->texts("message").last(), "1 RichText out of 3 documents converted to plain text");
  DM().GoToRecord(1);
  // The stored value no longer starts with the RTF header, but DocumentToPlainText still reads it
  // back as the bare words.
  EXPECT_EQ(DocumentToPlainText(DM().GetFieldAsString("D")).trimmed(), "Hello bold world");
  EXPECT_FALSE(DM().GetFieldAsString("D").startsWith("{\\rtf"));
  DM().GoToRecord(2);
  EXPECT_EQ(DM().GetFieldAsString("D"), "plain");
}

TEST_F(TransformProject, AStopInMidPassRestoresFilterOrderAndCurrentCase) {
  open({{"N", "INTEGER", 4, {"3", "1", "2", "5", "4"}},
        {"S", "NVARCHAR", 5, {"a", "b", "c", "d", "e"}}});
  // Sort by N through the index, filter N > 1 and stand on record 3 (N = 2); all three must
  // survive the stop.
  caseFilter().SortVariable = "N";
  ApplySortIndex();
  filterOn("N > 1");
  DM().GoToRecord(3);
  // Every pass refreshes its progress; the scripted user presses Stop on the third refresh.
  qint64 now = 0;
  // A fake clock that jumps 1000 on every read, so each throttle check passes and every pass
  // refreshes progress.
  ProgressThrottle::Clock() = [&now] { return now += 1000; };
  ui->stopAfterEvents = 3;
  // The stop leaves ConvertVariable as a TransformStopped exception.
  EXPECT_THROW(ConvertVariable({"S", kToNominal, true, "", false, nullptr}), TransformStopped);
  // S keeps both its text and its string type, so nothing from the stopped conversion was written.
  EXPECT_EQ(column("S"), QStringList({"a", "b", "c", "d", "e"}));
  EXPECT_EQ(DM().GetFieldType("S"), int(ftWideString));
  DM().GoToRecord(3);
  EXPECT_TRUE(DM().IsFiltered());
  EXPECT_EQ(DM().Table1.indexOrder(), 1);
  // The order and filter in force: 2, 3, 4, 5 (records 3, 1, 5, 4).
  QStringList order;
  // First and Next follow the active index and filter, unlike column(), which reads physical
  // records.
  for (DM().FirstRecord(); !DM().IsEof(); DM().NextRecord()) order << DM().GetFieldAsString("N");
  EXPECT_EQ(order, QStringList({"2", "3", "4", "5"}));
}

TEST_F(TransformProject, AStopInMidWriteKeepsTheCasesBeforeItAndLeavesTheRestAlone) {
  // More cases than one write batch, so that Stop can come between two of them.
  constexpr int kCases = 20000;
  QStringList values;
  // Values cycle 1, 2, 3, so every third case matches the rule from 1 to 7.
  for (int i = 0; i < kCases; ++i) values << QString::number(i % 3 + 1);
  QStringList groups;
  // G alternates 0 and 1. The filter hides half the cases, yet the recode still writes all of
  // them.
  for (int i = 0; i < kCases; ++i) groups << QString::number(i % 2);
  open({{"N", "INTEGER", 4, values}, {"G", "INTEGER", 4, groups}});
  filterOn("G = 0");
  DM().GoToRecord(5);
  const RecodeSource source = LoadRecodeSource("N");
  RecodeRules rules(source.values);
  rules.add({"1"}, "7");
  qint64 now = 0;
  ProgressThrottle::Clock() = [&now] { return now += 1000; };
  // Counted from the calls already made, so the stop comes two event calls into the recode.
  ui->stopAfterEvents = ui->processEventsCalls + 2;
  EXPECT_THROW(RunRecode(source, {"N", true, "", &rules}), TransformStopped);
  // Puts the real clock back and turns the scripted stop off, so later calls run without it.
  ProgressThrottle::Clock() = clock_;
  ui->stopAfterEvents = -1;
  EXPECT_TRUE(DM().IsFiltered());
  // The current record is still 5 after the stop.
  EXPECT_EQ(DM().GetRecordNum(), 5);
  bool off = false;
  DM().SetFiltered(off);
  // The recoded cases are the first ones, up to the stop; every other value is as it was.
  const QStringList after = column("N");
  ASSERT_EQ(after.size(), kCases);
  int stop = 0;
  for (int i = 0; i < kCases; ++i)
    if (values[i] == "1" && after[i] == "7") stop = i + 1;
  EXPECT_GT(stop, 0);
  // Had every case been written, stop would be 19999, since the last 1 sits at index 19998. A
  // value below 19997 shows the write was cut short.
  EXPECT_LT(stop, kCases - 3);
  int wrong = 0;
  for (int i = 0; i < kCases; ++i) {
    // Every 1 before stop must be 7. Everything else, including the 1s after stop, must be
    // unchanged, so exactly one leading stretch was written.
    const QString expected = values[i] == "1" && i < stop ? "7" : values[i];
    if (after[i] != expected) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

// --- Dialogs ---------------------------------------------------------------------------------

TEST_F(TransformProject, DialogsFromTheTransformMenu) {
  open({{"S", "NVARCHAR", 10, {"b", "A", "b"}},
        {"N", "INTEGER", 4, {"1", "2", "3"}},
        {"D", "BINARY", 10, {"text one", "two", ""}}});
  TDataDlg window;
  window.BindDataGrid();
  // Selects the variable's row and emits aboutToShow so the menu is rebuilt for that variable,
  // then returns the item with that text, or null.
  auto choose = [&](const QString& variable, const QString& item) {
    for (int r = 0; r < window.StructureGrid->rowCount(); ++r)
      if (window.StructureGrid->item(r, 0)->text() == variable)
        window.StructureGrid->setCurrentCell(r, 0);
    Q_EMIT window.TransformPopup->aboutToShow();
    for (QAction* a : window.TransformPopup->actions())
      if (a->text() == item) return a;
    return static_cast<QAction*>(nullptr);
  };

  // String -> Nominal/Ordinal in place with the order picked.
  QAction* nominal = choose("S", "String -> Nominal/Ordinal");
  ASSERT_NE(nominal, nullptr);
  // trigger() runs the dialog modally. A zero-delay timer queued first fires inside the dialog's
  // event loop and drives it from there.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TTransformVarDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Transform S into Nominal/Ordinal");
    EXPECT_TRUE(d->isOverwrite->isChecked());
    EXPECT_FALSE(d->isTruncate->isVisibleTo(d));
    ASSERT_TRUE(d->IsOrderValue->isVisibleTo(d));
    d->IsOrderValue->setChecked(true);
    // A second timer for the order dialog, which opens once OK is clicked.
    QTimer::singleShot(0, [] {
      auto* order = qobject_cast<TLabelOrderDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(order, nullptr);
      // Moving row 1 up gives b, A, so b gets code 1 and S becomes 1, 2, 1.
      order->ListBox1->setCurrentRow(1);
      order->UpBtnClick();  // b, A
      order->OkBtn->click();
    });
    d->OKBtn->click();
  });
  nominal->trigger();
  EXPECT_EQ(column("S"), QStringList({"1", "2", "1"}));

  // Recode: OK waits for a rule and a destination.
  QAction* recode = choose("N", "Recode...");
  ASSERT_NE(recode, nullptr);
  ASSERT_TRUE(recode->isEnabled());
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TRecodeDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Recode N");
    EXPECT_EQ(d->VList->count(), 4);  // 1, 2, 3, <missing>
    EXPECT_FALSE(d->OKBtn->isEnabled());
    d->VList->item(0)->setSelected(true);
    d->VList->item(1)->setSelected(true);
    // Two selected values plus a target text enable the Recode button, and one rule line is added
    // per selected value.
    d->VList2->setEditText("low");
    EXPECT_TRUE(d->RecodeBtn->isEnabled());
    d->RecodeBtn->click();
    EXPECT_EQ(d->RList->count(), 2);
    EXPECT_EQ(d->RList->item(0)->text(), "1 -> low");
    d->NewVarName->setText("2lev");  // the leading digit goes
    EXPECT_EQ(d->NewVarName->text(), "LEV");
    EXPECT_TRUE(d->isNew->isChecked());
    ASSERT_TRUE(d->OKBtn->isEnabled());
    d->OKBtn->click();
  });
  recode->trigger();
  // N is 1, 2, 3, and 1 and 2 go to low. The untouched 3 takes code 1 and low takes code 2.
  EXPECT_EQ(column("LEV"), QStringList({"2", "2", "1"}));
  EXPECT_EQ(labels("LEV"), QStringList({"1\t3", "2\tlow"}));

  // Document -> String with a maximum length.
  QAction* docToString = choose("D", "Document -> String");
  ASSERT_NE(docToString, nullptr);
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TDocToStringDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->OKBtn->isEnabled());
    d->NewVarName->setText("D");  // the source's own name
    EXPECT_FALSE(d->OKBtn->isEnabled());
    d->NewVarName->setText("DTXT");
    d->VarSize->setValue(4);
    EXPECT_TRUE(d->isMaxLength->isChecked());
    EXPECT_TRUE(d->isNew->isChecked());  // each pair of choices on its own
    d->OKBtn->click();
  });
  docToString->trigger();
  // Length 4 cuts "text one" to "text"; the shorter texts stay as they are.
  EXPECT_EQ(column("DTXT"), QStringList({"text", "two", ""}));

  // Concatenate: a click on a variable inserts its placeholder.
  QAction* concatenate = choose("N", "Concatenate...");
  ASSERT_NE(concatenate, nullptr);
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TConcatenateDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    // CASENUM heads the list, ahead of the project's variables.
    EXPECT_EQ(d->VarList->item(0)->text(), "CASENUM");
    d->VarListClick("N");
    // end(false) moves the cursor to the end without selecting, so the dash lands after {N}.
    d->DescString->end(false);
    d->DescString->insert("-");
    d->VarListClick("CASENUM");
    EXPECT_EQ(d->DescString->text(), "{N}-{CASENUM}");
    d->NewVarname->setText("C");
    EXPECT_FALSE(d->OkBtn->isEnabled());  // two characters at least
    d->NewVarname->setText("CC");
    d->OkBtn->click();
  });
  concatenate->trigger();
  EXPECT_EQ(column("CC"), QStringList({"1-1", "2-2", "3-3"}));

  // String -> Numeric, without the right to modify variables: a new variable only.
  denyModifying();
  QAction* toNumber = choose("DTXT", "String -> Numeric");
  ASSERT_NE(toNumber, nullptr);
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TStringToNumericDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    // Without the right, overwriting is disabled and only a new variable can be made.
    EXPECT_FALSE(d->isOverwrite->isEnabled());
    EXPECT_EQ(d->DecimalSep->currentText(), "Any");
    d->NewVarName->setText("NUM");
    d->rbFloating->setChecked(true);
    EXPECT_TRUE(d->isNew->isChecked());
    d->OKBtn->click();
  });
  toNumber->trigger();
  // DTXT holds "text", "two" and an empty value, none with a digit, so NUM is null for every case.
  EXPECT_EQ(column("NUM"), QStringList({"", "", ""}));
  QAction* floatItem = choose("N", "Integer -> Float");
  ASSERT_NE(floatItem, nullptr);
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TTransformVarDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->isOverwrite->isEnabled());
    EXPECT_TRUE(d->isNew->isChecked());
    // With no name typed for the new variable, OK stays disabled; Cancel closes the dialog.
    EXPECT_FALSE(d->OKBtn->isEnabled());
    d->CancelBtn->click();
  });
  floatItem->trigger();
}

TEST_F(TransformProject, CombinationOfVariables) {
  open({{"A", "INTEGER", 4, {"1"}}, {"B", "INTEGER", 4, {"2"}}});
  SetValueLabel("A", 1, "north");
  TCombineVarDlg dialog;
  dialog.Prepare({"A", "B"});
  EXPECT_FALSE(dialog.OkBtn->isEnabled());
  dialog.VarList1->setCurrentRow(0);
  // Picking the same variable in both lists shows a message and clears the second list's
  // selection.
  dialog.VarList2->setCurrentRow(0);
  EXPECT_EQ(ui->texts("message").last(), "The two variables should be different!");
  EXPECT_TRUE(dialog.VarList2->selectedItems().isEmpty());
  dialog.VarList2->setCurrentRow(1);
  ASSERT_TRUE(dialog.OkBtn->isEnabled());
  dialog.OkBtn->click();
  EXPECT_EQ(combinedVariables().first, "A");
  // A pair formats as its labels joined by &. B has no label, so its raw value 2 is used.
  EXPECT_EQ(FormatValuePairLabel("1\t2"), "north & 2");
  TCombineVarDlg again;
  again.Prepare({"A", "B"});
  EXPECT_TRUE(again.OkBtn->isEnabled());  // the last pair preselected
}

}  // namespace
}  // namespace vx
