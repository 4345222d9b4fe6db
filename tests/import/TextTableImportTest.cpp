/*
 * Imports CSV and tab files through ImportTextTable and checks the table and variable list it
 * writes. importBytes writes the bytes to a fresh folder, runs the import and reads back
 * HLDProj.STR and HLDProj.DBF into an Imported value. strLine builds the list line the checks
 * compare with, and textTableImportColumn builds one-column inputs. The tests cover the field
 * kinds and widths chosen from the data, encodings, splitters and escapes, and refused files that
 * must leave only the input behind.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "QStringPrinter.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/ProjectState.h"
#include "import/TextTableImport.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

// ok is false when the import failed, and then the other members stay empty.
struct Imported {
  bool ok = false;
  QStringList str;                 // lines of the variable list
  std::vector<QStringList> cases;  // field texts, record identifier left out
  QStringList types;               // field type letters and lengths, e.g. "C12"
};

// The tab flag is passed on to the import unchanged; each call gets a fresh folder, so earlier
// outputs cannot mix in.
Imported importBytes(const QByteArray& bytes, const QString& name, bool tab = false) {
  const QString dir = test::freshFolder("delimited");
  const QString file = dir + '/' + name;
  test::writeAll(file, bytes);
  Imported out;
  out.ok = ImportTextTable(file, dir + "/HLDProj", tab);
  if (!out.ok) return out;
  // CR characters are removed before splitting on LF, and blank lines are dropped, so only real
  // list lines remain.
  out.str = QString::fromUtf8(test::readAll(dir + "/HLDProj.STR")).remove(u'\r').split(u'\n');
  out.str.removeAll(QString());
  // The written table is opened by folder and file name; field 0 is the record identifier, so each
  // row starts at field 1.
  XbaseTable t;
  t.databaseName = dir;
  t.tableName = "HLDProj.DBF";
  t.open();
  for (int i = 0; i < t.fieldCount(); ++i)
    out.types << QString(QChar(t.field(i).type)) + QString::number(t.field(i).length());
  for (t.first(); !t.eof(); t.next()) {
    QStringList row;
    for (int i = 1; i < t.fieldCount(); ++i) row << t.asString(i);
    out.cases.push_back(row);
  }
  t.close();
  return out;
}

// A line of the variable list as the readers write it.
QString strLine(const QString& name, int width, int decimals, const QString& label) {
  // Tab-separated columns: the name at 0, the width at 3, the decimals at 4 and the label at 13,
  // which is why the encoding test reads section 13.
  return QStringLiteral("%1\t0\t0\t%2\t%3\t\t1\t\t1\t\t-1\t0\t\t%4\t\t\t\t")
      .arg(name)
      .arg(width)
      .arg(decimals)
      .arg(label);
}

// Builds one column of a CSV file: the header line, then one line per value, each ending with
// CRLF.
QByteArray textTableImportColumn(const QByteArray& header, const QList<QByteArray>& values) {
  QByteArray out = header + "\r\n";
  for (const QByteArray& v : values) out += v + "\r\n";
  return out;
}

}  // namespace

TEST(DelimitedImport, ColumnKindsWidthsAndTheVariableList) {
  test::ScopedInteraction ui;
  // The string field type is set in the project state for every import in this test.
  projectState().StringFieldType = "NVARCHAR";
  QList<QByteArray> eleven(10, "12");
  eleven.append("13.5");
  QList<QByteArray> hundred(99, "7");
  struct Row {
    const char* name;
    QByteArray bytes;
    QString type;  // of the one column
    QString str;   // its variable-list line
    QString lastValue;
  };
  // Each row names the one column's type letter and length, its list line and its last value; for
  // "1,234.5" the width is 7 with 1 decimal, and 149 characters stay text while 150 become a
  // document.
  const Row rows[] = {
      {"n/a on data line 12 makes text",
       textTableImportColumn("Score", eleven + QList<QByteArray>{"n/a"}), "C4",
       strLine("SCORE", 4, 0, "Score"), "n/a"},
      {"n/a on data line 101 makes text too",
       textTableImportColumn("Score", hundred + QList<QByteArray>{"12", "n/a"}), "C3",
       strLine("SCORE", 3, 0, "Score"), "n/a"},
      {"a code with a leading zero stays text", textTableImportColumn("Code", {"007", "12"}), "C3",
       strLine("CODE", 3, 0, "Code"), "12"},
      {"nine digits are an integer", textTableImportColumn("N", {"123456789"}), "I4",
       strLine("N", 9, 0, "N"), "123456789"},
      {"ten digits are a double", textTableImportColumn("N", {"1234567890"}), "B8",
       strLine("N", 10, 0, "N"), "1234567890"},
      {"thousands comma and decimal point", textTableImportColumn("Amount", {"\"1,234.5\"", "2"}),
       "B8", strLine("AMOUNT", 7, 1, "Amount"), "2"},
      {"149 characters are a text field", textTableImportColumn("T", {QByteArray(149, 'x')}),
       "C149", strLine("T", 50, 0, "T"), QString(149, u'x')},
      {"150 characters are a document", textTableImportColumn("T", {QByteArray(150, 'x')}), "M4",
       strLine("T", 8, 1, "T"), QString(150, u'x')},
      {"Respondent Name", textTableImportColumn("Respondent Name", {"Ann"}), "C3",
       strLine("RESPONDENT", 3, 0, "Respondent Name"), "Ann"},
      {"dates in the short date format",
       textTableImportColumn("When", {"10/01/2019", "12/31/2020"}), "D8",
       strLine("WHEN", 8, 0, "When"), "12/31/2020"},
      {"dates written yyyy-MM-dd", textTableImportColumn("When", {"2019-10-01", "2020-12-31"}),
       "D8", strLine("WHEN", 8, 0, "When"), "12/31/2020"},
      {"an impossible date makes text", textTableImportColumn("When", {"10/01/2019", "13/45/2019"}),
       "C10", strLine("WHEN", 10, 0, "When"), "13/45/2019"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Imported r = importBytes(row.bytes, "data.csv");
    ASSERT_TRUE(r.ok) << ui->texts("error").join('|').toStdString();
    // The record identifier, C12, is always the first field, ahead of the column under test.
    EXPECT_EQ(r.types, (QStringList{"C12", row.type}));
    ASSERT_EQ(r.str.size(), 2);
    // The identifier's list line has width 12, no decimals and an empty label.
    EXPECT_EQ(r.str[0], strLine("R3C_N0", 12, 0, ""));
    EXPECT_EQ(r.str[1], row.str);
    ASSERT_FALSE(r.cases.empty());
    // The last value shows what the data became: text stays as read, and dates come out in the
    // short date format whichever way they were written.
    EXPECT_EQ(r.cases.back().value(0), row.lastValue);
  }
}

TEST(DelimitedImport, EncodingsSplittersAndEscapes) {
  test::ScopedInteraction ui;
  struct Row {
    const char* name;
    QByteArray bytes;
    const char* file;
    bool tab;
    std::vector<QStringList> cases;  // header first
  };
  // A lone byte that is not valid UTF-8 is read as ANSI, and a UTF-16 mark switches the reading; a
  // .tab name picks the tab splitter, where starred lines are skipped, blanks after a tab dropped
  // and quotes removed even when unclosed.
  const Row rows[] = {
      {"UTF-8 mark gives a clean first header",
       "\xEF\xBB\xBFName,City\nZo\xC3\xAB,K\xC3\xB6ln\n",
       "a.csv",
       false,
       {{"Name", "City"}, {"Zo\u00eb", "K\u00f6ln"}}},
      {"UTF-8 without mark", "Name\nZo\xC3\xAB\n", "a.csv", false, {{"Name"}, {"Zo\u00eb"}}},
      {"ANSI", "Name\nZo\xEB\n", "a.csv", false, {{"Name"}, {"Zo\u00eb"}}},
      {"UTF-16 with mark",
       QByteArray("\xFF\xFEN\0\n\0\xEB\0", 8),
       "a.csv",
       false,
       {{"N"}, {"\u00eb"}}},
      {"tab file: starred lines skipped, blanks after TAB dropped, quotes removed",
       "* comment\nA\tB\tC\n\"x\"\t  y\t\"z\n*skip\n",
       "a.tab",
       false,
       {{"A", "B", "C"}, {"x", "y", "z"}}},
      {"tab chosen for a .csv name", "A\tB\n1\t2\n", "a.csv", true, {{"A", "B"}, {"1", "2"}}},
      {"escapes in both readers",
       "A,B\none//p//two,a//t//b\n",
       "a.csv",
       false,
       {{"A", "B"}, {"one\r\ntwo", "a\tb"}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Imported r = importBytes(row.bytes, row.file, row.tab);
    ASSERT_TRUE(r.ok) << ui->texts("error").join('|').toStdString();
    QStringList labels;
    // The header texts become labels, so they are read from the label column of each list line
    // after the identifier's.
    for (const QString& line : r.str.mid(1)) labels << line.section(u'\t', 13, 13);
    EXPECT_EQ(labels, row.cases[0]);
    EXPECT_EQ(r.cases, std::vector<QStringList>(row.cases.begin() + 1, row.cases.end()));
  }
}

TEST(DelimitedImport, RefusedFilesLeaveNothingBehind) {
  QByteArray wide;
  // Builds a line with 2,031 comma-separated numbers and then doubles it into a header and one
  // data line.
  for (int i = 1; i <= 2031; ++i) wide += (i > 1 ? "," : "") + QByteArray::number(i);
  wide += "\n" + wide + "\n";
  struct Row {
    const char* name;
    QByteArray bytes;
    QStringList errors;
  };
  const Row rows[] = {
      {"empty file", "", {"The file holds no data."}},
      {"only blank lines", "\r\n\n", {"The file holds no data."}},
      {"2,031 columns", wide, {"Unable to create data file"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The interaction is made anew for each row, so only this file's errors are compared.
    test::ScopedInteraction ui;
    const QString dir = test::freshFolder("refused");
    test::writeAll(dir + "/data.csv", row.bytes);
    EXPECT_FALSE(ImportTextTable(dir + "/data.csv", dir + "/HLDProj", false));
    EXPECT_EQ(ui->texts("error"), row.errors);
    // A refused file leaves the folder as it was, holding only the input.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"data.csv"});
  }
}
