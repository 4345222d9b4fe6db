// Post-processing scripts: the ".vscr" format, the option form's model, the script text and its
// literals (checked by running python3 on them), the data files, and functions on one text.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "ScriptedInteraction.h"
#include "ScriptsTestSupport.h"
#include "engine/PostScripts.h"
#include "engine/TW_LB_Interface.h"
#include "platform/Dbf.h"

namespace vx {
namespace {

using test::ScopedInteraction;

// Each test also gets a fresh scripts folder. The trailing slash is needed because file names are
// appended directly, as in "sample.vscr".
class PostScripts : public test::RoutineFolders {
 protected:
  void SetUp() override {
    test::RoutineFolders::SetUp();
    programFolders().SharedScriptsFolder = test::freshFolder(QStringLiteral("scripts")) + "/";
  }
};

// The sample holds one variable of every type, including a nameless Section row. It also has
// quoted hints, list options with quotes, non-ASCII text and a "#DESC" inside the body, which must
// stay body text.
ScriptFile sample() {
  ScriptFile s;
  s.name = QStringLiteral("sample");
  s.type = QStringLiteral("Python");
  s.description = QStringLiteral("First line\r\nSecond line\r\n");
  s.dataCode = QStringLiteral("TFTFTT2");
  s.variables = {
      {"count", "Integer", "How many", "Number^nof items", "Min=1  Max=9  Def=3", ""},
      {"ratio", "Floating point", "Ratio", "", "Min=0.5000", ""},
      {"label", "String", "Label", "a \"quoted\" hint", "", ""},
      {"flag", "Boolean", "Use it?", "", "Enabled", ""},
      {"", "Section", "Advanced", "", "", ""},
      {"choice", "List of options", "Choice", "", "one;\"two words\";\"say \"\"hi\"\"\"", ""},
      {"var", "Project variable", "Variable", "", "(Numeric)", ""},
  };
  s.body = QStringLiteral("print('caf\u00e9 #DESC in the body')\r\nprint(count)");
  return s;
}

TEST_F(PostScripts, FileRoundTripKeepsEveryType) {
  const ScriptFile s = sample();
  // The folder and extension of the given name are dropped: "dir/sample.txt" becomes
  // ScriptsFolder() + "sample.vscr".
  const QString path = ScriptFilePath(QStringLiteral("dir/sample.txt"));
  EXPECT_EQ(path, ScriptsFolder() + "sample.vscr");
  WriteScriptFile(path, s);
  const QByteArray bytes = test::readAll(path);
  // The file starts with a UTF-8 byte order mark, then #VAR lines with the type written as a
  // number, 0 for Integer.
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF#VAR count\t0\tHow many\t"));
  EXPECT_FALSE(bytes.contains("#VAR \t5"));  // the nameless section row is not written
  // Header lines come in the order #DESC, #DATA, #TYPE, followed by a blank line and then the
  // body.
  EXPECT_TRUE(
      bytes.contains("\r\n#DESC First line\r\n#DESC Second line\r\n#DATA TFTFTT2\r\n"
                     "#TYPE Python\r\n\r\nprint("));
  const ScriptFile back = ReadScriptFile(path);
  EXPECT_EQ(back.name, "sample");
  EXPECT_EQ(back.type, "Python");
  EXPECT_EQ(back.description, s.description);
  EXPECT_EQ(back.dataCode, s.dataCode);
  EXPECT_EQ(back.body, s.body);
  // Section rows are not written, so the reread variables are compared with the named ones only.
  std::vector<ScriptVariable> named;
  for (const ScriptVariable& v : s.variables)
    if (!v.name.isEmpty()) named.push_back(v);
  ASSERT_EQ(back.variables.size(), named.size());
  for (size_t i = 0; i < named.size(); ++i) {
    EXPECT_EQ(back.variables[i].name, named[i].name);
    EXPECT_EQ(back.variables[i].type, named[i].type);
    EXPECT_EQ(back.variables[i].prompt, named[i].prompt);
    EXPECT_EQ(back.variables[i].description, named[i].description);
    EXPECT_EQ(back.variables[i].options, named[i].options);
  }
  EXPECT_EQ(back.variables[0].options, "Min=1  Max=9  Def=3");
}

TEST_F(PostScripts, HeaderLinesOfOtherSpellings) {
  struct Row {
    const char* name;
    QByteArray bytes;
    ScriptVariable first;
    QString description, dataCode, type, body;
  } rows[] = {
      {"bars and quotes",
       "#VAR \"a\"|2|Prompt|Hint|\r\n#DATA TT\r\n#TYPE R\r\n\r\nx <- 1\r\n",
       {"a", "String", "Prompt", "Hint", "", ""},
       "",
       "TT",
       "R",
       "x <- 1"},
      {"description words",
       "#DESC Two words\r\n#TYPE Stata\r\n\r\nbody\r\n",
       {},
       "Two words\r\n",
       "",
       "Stata",
       "body"},
      {"ANSI without BOM",
       "#DESC caf\xE9\r\n#TYPE Python\r\n\r\n",
       {},
       "caf\u00e9\r\n",
       "",
       "Python",
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ScriptFile s = ParseScriptText(DecodeScriptBytes(row.bytes));
    // Rows with an empty expected name have no variable to compare.
    if (!row.first.name.isEmpty()) {
      ASSERT_EQ(s.variables.size(), 1u);
      EXPECT_EQ(s.variables[0], row.first);
    }
    EXPECT_EQ(s.description, row.description);
    EXPECT_EQ(s.dataCode, row.dataCode);
    EXPECT_EQ(s.type, row.type);
    EXPECT_EQ(s.body, row.body);
  }
  // A short data code asks for nothing beyond its length.
  const ScriptDataRequest r = ParseDataCode(QStringLiteral("FT"));
  // With only "FT", statistic 2 alone is offered, sources stay off and tokensMode falls back to 1.
  EXPECT_EQ(r.offeredStatistics, std::vector<int>{2});
  EXPECT_FALSE(r.sources);
  EXPECT_EQ(r.tokensMode, 1);
}

TEST_F(PostScripts, OptionsColumnTexts) {
  NumericRange range;
  range.hasMin = range.hasDefault = true;
  range.min = 1;
  range.def = 4;
  // With true the numbers are written as integers. With false they get four decimals. Items are
  // separated by two spaces.
  EXPECT_EQ(RangeOptionsText(range, true), "Min=1  Def=4");
  range.hasMax = true;
  range.max = 2.5;
  EXPECT_EQ(RangeOptionsText(range, false), "Min=1.0000  Max=2.5000  Def=4.0000");
  // Parsing accepts mixed decimals such as "Def=4" next to four-decimal values.
  const NumericRange back = ParseRangeOptions(QStringLiteral("Min=1.0000  Max=2.5000  Def=4"));
  EXPECT_TRUE(back.hasMin && back.hasMax && back.hasDefault);
  EXPECT_EQ(back.max, 2.5);
  const QStringList options = {"plain", "two words", "a;b", "say \"hi\""};
  // Items with spaces, semicolons or quotes are quoted with inner quotes doubled, and
  // SplitListOptions reverses this exactly.
  EXPECT_EQ(JoinListOptions(options), "plain;\"two words\";\"a;b\";\"say \"\"hi\"\"\"");
  EXPECT_EQ(SplitListOptions(JoinListOptions(options)), options);
}

TEST_F(PostScripts, OptionFormModel) {
  ScriptFile none;
  // A single offered statistic is chosen without a dialog, so the third position being T gives
  // statistic 3. With only the fifth position set, no statistic is chosen.
  none.dataCode = QStringLiteral("FFTFFF0");
  OptionForm form = BuildOptionForm(none, {}, {});
  EXPECT_FALSE(form.needsDialog());
  EXPECT_EQ(form.statistic, 3);
  none.dataCode = QStringLiteral("FFFFTF0");
  EXPECT_EQ(BuildOptionForm(none, {}, {}).statistic, 0);
  none.dataCode = QStringLiteral("TFTTFF0");
  form = BuildOptionForm(none, {}, {});
  EXPECT_TRUE(form.needsDialog());
  EXPECT_EQ(form.statisticCaptions, QStringList({"Frequencies", "Rate per 10,000", "TFxIDF"}));

  // R3C_N0 and the blob field TEXT appear in none of the offered lists. GENDER, an integer with
  // the flag set, is offered as nominal and not as numeric.
  const std::vector<ProjectVariableInfo> fields = {
      {"R3C_N0", ftInteger, false}, {"AGE", ftInteger, false}, {"NAME", ftString, false},
      {"GENDER", ftInteger, true},  {"WHEN", ftDate, false},   {"TEXT", ftBlob, false},
      {"SCORE", ftFloat, false}};
  EXPECT_EQ(OfferedProjectVariables(fields, "Numeric"), QStringList({"AGE", "SCORE"}));
  EXPECT_EQ(OfferedProjectVariables(fields, "(String or Nominal/Ordinal)"),
            QStringList({"NAME", "GENDER"}));
  EXPECT_EQ(OfferedProjectVariables(fields, "Any type"),
            QStringList({"AGE", "NAME", "GENDER", "WHEN", "SCORE"}));

  const ScriptFile s = sample();
  // Remembered values are keyed by variable name and override the file's defaults.
  form = BuildOptionForm(s, {{"count", "7"}, {"choice", "two words"}, {"flag", "false"}}, fields);
  // Unlike the file, the form keeps the section row, so all seven variables are present.
  ASSERT_EQ(form.fields.size(), 7u);
  EXPECT_TRUE(form.hasSection);
  EXPECT_EQ(form.fields[0].label, "How many:");
  // "^n" in a hint becomes a line break. The integer prompt gains a colon, while the Boolean and
  // section labels stay as written.
  EXPECT_EQ(form.fields[0].hint, "Number\nof items");
  EXPECT_EQ(form.fields[0].value, "7");  // remembered beats Def=3
  EXPECT_EQ(form.fields[0].min, 1);
  EXPECT_EQ(form.fields[0].max, 9);
  // Min=0.5000 with no default starts the field at the minimum, written as "0.5".
  EXPECT_EQ(form.fields[1].value, "0.5");  // the minimum
  EXPECT_FALSE(form.fields[3].checked);    // remembered "false" beats "Enabled"
  EXPECT_EQ(form.fields[3].label, "Use it?");
  EXPECT_EQ(form.fields[4].label, "Advanced");
  EXPECT_EQ(form.fields[5].value, "two words");
  EXPECT_EQ(form.fields[6].items, QStringList({"", "AGE", "SCORE"}));  // optional: blank first
  form = BuildOptionForm(s, {{"count", "x"}}, fields);
  EXPECT_EQ(form.fields[0].value, "3");  // an unreadable remembered integer is ignored
  // Only count was remembered here, so flag falls back to "Enabled".
  EXPECT_TRUE(form.fields[3].checked);
  // The second argument picks the Python spelling, "False", over the R spelling, "TRUE".
  EXPECT_EQ(BooleanValueText(true, false), "TRUE");
  EXPECT_EQ(BooleanValueText(false, true), "False");
}

TEST_F(PostScripts, RememberedValuesLiveInScriptsIni) {
  ScriptFile s = sample();
  // The non-ASCII text and the "=" check that values survive the ini file unchanged.
  s.variables[2].returned = QStringLiteral("caf\u00e9 = x");
  s.variables[0].returned = QStringLiteral("5");
  WriteRememberedValues(s);
  const QHash<QString, QString> values = ReadRememberedValues(QStringLiteral("sample"));
  EXPECT_EQ(values.value("label"), QStringLiteral("caf\u00e9 = x"));
  EXPECT_EQ(values.value("count"), "5");
  DeleteRememberedValues();
  EXPECT_TRUE(ReadRememberedValues(QStringLiteral("sample")).isEmpty());
}

TEST_F(PostScripts, ScriptTextPutsAssignmentsBeforeTheBody) {
  ScriptFile s;
  s.variables = {{"a", "String", "", "", "", " x "}, {"b", "Integer", "", "", "", "3"}};
  s.body = QStringLiteral("print(a)");
  // Assignments come out in reverse variable order, with values trimmed, and end with a blank line
  // before the body. Python uses "=" and single quotes, and R uses "<-" and double quotes.
  const ScriptText py = BuildScriptText(s, true, {});
  EXPECT_EQ(DataRowsLine(12, true) + "\r\n" + py.assignments + s.body,
            "data_rows = 12\r\nb = 3\r\na = 'x'\r\n\r\nprint(a)");
  const ScriptText r = BuildScriptText(s, false, {});
  EXPECT_EQ(DataRowsLine(0, false) + "\r\n" + r.assignments,
            "data_rows <- 0\r\nb <- 3\r\na <- \"x\"\r\n\r\n");
  s.variables = {{"v", "Project variable", "", "", "", "AGE"},
                 {"f", "Boolean", "", "", "", "true"},
                 {"z", "Floating point", "", "", "", "2.50"}};
  const ScriptText vars = BuildScriptText(s, false, {"AGE"});
  // "2.50" is written as 2.5, the Boolean in R spelling, and the project variable as a quoted
  // name.
  EXPECT_EQ(vars.assignments, "z <- 2.5\r\nf <- TRUE\r\nv <- 'AGE'\r\n\r\n");
  // Project variable values are collected so their columns can be exported with the data.
  EXPECT_EQ(vars.requestedVariables, QStringList{"AGE"});

  // Values that are not literals of their kind never reach the script.
  struct Bad {
    ScriptVariable v;
  } bad[] = {{{"n", "Integer", "", "", "", "3; import os"}},
             {{"n", "Floating point", "", "", "", "1e5)"}},
             {{"v", "Project variable", "", "", "", "NOPE"}},
             {{"bad name", "String", "", "", "", "x"}}};
  for (const Bad& b : bad) {
    s.variables = {b.v};
    // An integer with trailing code, a float ending in ")", an unknown project variable and a name
    // with a space each throw instead of being written.
    EXPECT_THROW(BuildScriptText(s, true, {"AGE"}), ScriptValueError) << b.v.returned.toStdString();
  }
}

TEST_F(PostScripts, TextValuesComeBackUnchangedFromPython) {
  // The value mixes both quote kinds, backslashes, newline, CR, tab, non-ASCII text and a triple
  // quote to stress literal escaping.
  const QString value =
      QStringLiteral("it's \"q\" \\ back\\nslash\nline\r\ttab caf\u00e9 \u03c9'''");
  ScriptFile s;
  s.variables = {{"a", "String", "", "", "", value}, {"b", "List of options", "", "", "", value}};
  const ScriptText text = BuildScriptText(s, true, {});
  const QString script =
      text.assignments + "import sys\nsys.stdout.buffer.write((a + '|' + b).encode('utf-8'))\n";
  QProcess p;
  p.start(QStringLiteral("python3"), {"-X", "utf8", "-c", script});
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  // Values are trimmed before they become literals.
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), value.trimmed() + "|" + value.trimmed());
}

TEST_F(PostScripts, RLiteralsEscapeTheirQuote) {
  // The backslash, the newline and the chosen quote are escaped, while the other quote kind stays
  // as it is.
  EXPECT_EQ(RLiteral(QStringLiteral("a\"b'c\\\n"), u'"'), "\"a\\\"b'c\\\\\\n\"");
  EXPECT_EQ(RLiteral(QStringLiteral("a'b"), u'\''), "'a\\'b'");
}

// Two cases, three items; numbers worked by hand below.
class FixtureSource : public ScriptDataSource {
 public:
  // Cases 2 and 5 hold 60 and 40 words. APPLE occurs in both cases, PEAR in one and FIG in none.
  std::vector<int> cases() override { return {2, 5}; }
  QStringList items() override { return {"APPLE", "PEAR", "FIG"}; }
  std::vector<double> itemCases() override { return {2, 1, 0}; }
  std::vector<double> itemFrequencies(int record) override {
    return record == 2 ? std::vector<double>{3, 0, 0} : std::vector<double>{1, 2, 0};
  }
  double wordCount(int record) override { return record == 2 ? 60 : 40; }
  QString variableValue(int record, const QString&) override {
    return record == 2 ? QStringLiteral("male") : QStringLiteral("female");
  }
  QStringList documentVariables() override { return {"TEXT"}; }
  QString documentText(int record, const QString&) override {
    return record == 2 ? QStringLiteral("He said \"hi\"\r\nthen left")
                       : QStringLiteral("caf\u00e9");
  }
  QString tokens(int record, QChar unit) override {
    // The unit character and record number lead each token text, so the output shows which unit
    // and record were asked for.
    return QString(unit) + QString::number(record) + QStringLiteral(" Apple\r\nPEAR");
  }
};

TEST_F(PostScripts, DataFilesOfARun) {
  FixtureSource source;
  const QString folder = test::freshFolder(QStringLiteral("run")) + "/";
  // TFxIDF: APPLE in both cases gives log10(2/2) = 0, PEAR in one: 2 x log10(2) = 0.602...
  // Rate: 3 / 60 x 10000 = 500; 1 / 40 x 10000 = 250; 2 / 40 x 10000 = 500.
  struct Row {
    int statistic;
    QByteArray lines;
  } rows[] = {
      {1, "2\tmale\t3\t0\t0\r\n5\tfemale\t1\t2\t0\r\n"},
      {2, "2\tmale\t1\t0\t0\r\n5\tfemale\t1\t1\t0\r\n"},
      {3, "2\tmale\t500\t0\t0\r\n5\tfemale\t250\t500\t0\r\n"},
      {4, "2\tmale\t0\t0\t0\r\n5\tfemale\t0\t0.602059991327962\t0\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.statistic);
    // The return value is the number of data rows written. The header is RECNO, then the requested
    // variables, then the items. Statistic 2 writes 1 or 0 for presence.
    EXPECT_EQ(WriteInputTab(folder + "Input.tab", source, row.statistic, {"GENDER"}), 2);
    EXPECT_EQ(test::readAll(folder + "Input.tab"),
              "RECNO\tGENDER\tAPPLE\tPEAR\tFIG\r\n" + row.lines);
  }
  // The passed separator replaces the decimal point in the numbers.
  WriteInputTab(folder + "Input.tab", source, 4, {}, u',');
  EXPECT_TRUE(test::readAll(folder + "Input.tab").contains("0,602059991327962"));

  EXPECT_EQ(WriteSourcesTab(folder + "Sources.tab", source, {}), 2);
  EXPECT_EQ(test::readAll(folder + "Sources.tab"),
            "RECNO\tTEXT\r\n2\t\"He said \"\"hi\"\"\nthen left\"\r\n5\t\"caf\xC3\xA9\"\r\n");
  struct Mode {
    int mode;
    char unit;
  } modes[] = {{1, 'd'}, {2, 'p'}, {3, 's'}, {4, 'd'}};
  for (const Mode& m : modes) {
    WriteTokensTab(folder + "Tokens.tab", source, {}, m.mode);
    // Token text is lower-cased, unit included: mode 4 asks for 'D' and the file shows 'd'. The
    // CRLF inside the tokens becomes LF.
    EXPECT_EQ(test::readAll(folder + "Tokens.tab"), QByteArray("RECNO\tTOKENS\r\n2\t") + m.unit +
                                                        "2 apple\npear\r\n5\t" + m.unit +
                                                        "5 apple\npear\r\n");
  }
  // The segmentation character "3" of a data code asks for documents.
  EXPECT_EQ(ParseDataCode(QStringLiteral("FFFFFT3")).tokensMode, 4);
  EXPECT_EQ(TokensUnit(4), u'D');
}

TEST_F(PostScripts, FunctionOnOneText) {
  ScopedInteraction script;
  const QString copy = QStringLiteral(
      "data = open('TextIn.txt', encoding='utf-8', newline='').read()\n"
      "open('TextOut.txt', 'w', encoding='utf-8', newline='').write(data)\n");
  const QString text = QStringLiteral("a\tb\nc\rd caf\u00e9 \u03c9\r\n");
  // The text goes to the script through TextIn.txt and comes back from TextOut.txt. A copying
  // script must return tabs, CR, LF and non-ASCII characters unchanged.
  TextRunResult r = RunScriptOnText(copy, true, text);
  EXPECT_TRUE(r.succeeded) << r.error.toStdString();
  EXPECT_EQ(r.text, text);
  // A script that writes no output fails and leaves the text as it was.
  r = RunScriptOnText(QStringLiteral("x = 1\n"), true, text);
  EXPECT_FALSE(r.succeeded);
  EXPECT_EQ(r.text, text);
  {
    // ScopedEnv points the interpreter path at nothing for this block, so the script is not run
    // and the installation message is returned.
    test::ScopedEnv python("TW_LB_PYTHON", "/nonexistent/python3");
    r = RunScriptOnText(copy, true, text);
    EXPECT_FALSE(r.ran);
    EXPECT_EQ(r.error, "Python 64-bit not installed!");
  }
  {
    test::ScopedEnv rscript("TW_LB_RSCRIPT", "/nonexistent/Rscript");
    r = RunScriptOnText(copy, false, text);
    EXPECT_EQ(r.error, "R not installed!");
  }
}

TEST_F(PostScripts, SavedFunctionsGoToTheSharedProofFolder) {
  const QString inProgram = programFolders().ProgramProofFolder + "fn.exp";
  // A save aimed at the program proof folder is redirected to the shared proof folder.
  ASSERT_TRUE(SaveFunctionFile(inProgram, FunctionTemplate(true), true));
  EXPECT_FALSE(QFileInfo::exists(inProgram));
  const QByteArray bytes = test::readAll(programFolders().SharedProofFolder + "fn.exp");
  EXPECT_TRUE(bytes.startsWith("[PYTHON]\r\n# This is the Python function template\r\n"));
  // An empty path makes the save fail.
  EXPECT_FALSE(SaveFunctionFile(QString(), FunctionTemplate(false), false));
  // A saved function loads as a Python routine and copies its text.
  textSettings().PreprocessingList = QStringLiteral("fn");
  ASSERT_TRUE(LoadExternalRoutine(false));
  QString text = QStringLiteral("unchanged caf\u00e9");
  RunExternalRoutine(text);
  EXPECT_EQ(text, QStringLiteral("unchanged caf\u00e9"));
  EXPECT_EQ(DecodeBatchLine(EncodeBatchLine("a\tb\nc\rd")), "a\tb\nc\rd");
  // Tab, LF and CR become the characters 31, 30 and 29, so a text fits on one batch line.
  // DecodeBatchLine reverses this.
  EXPECT_EQ(EncodeBatchLine("a\tb\nc\rd"),
            QString("a") + QChar(31) + "b" + QChar(30) + "c" + QChar(29) + "d");
}

}  // namespace
}  // namespace vx
