// A retrieval result grid saved as the members of a new project.
#include <gtest/gtest.h>

#include "PackageTestSupport.h"
#include "data/RetrievalExport.h"
#include "data/Varorder.h"
#include "platform/Dbf.h"
#include "platform/XbaseTable.h"

namespace vx {
namespace {

class RetrievalExport : public test::PackageFixture {
 protected:
  QString temp() const { return work() + "Temp/"; }

  // The exported table: field names and, per record, each field as text.
  struct TableContent {
    QStringList fields;
    std::vector<QStringList> rows;
  };
  TableContent readTable() const {
    TableContent content;
    XbaseTable table;
    table.databaseName = temp();
    table.tableName = "HLDProj.dbf";
    table.open();
    for (int i = 0; i < table.fieldCount(); ++i) content.fields << table.field(i).name;
    for (table.first(); !table.eof(); table.next()) {
      QStringList row;
      for (int i = 0; i < table.fieldCount(); ++i) {
        const DbfField& f = table.field(i);
        row << (f.isMemo() ? DecodeStoredDocument(table.asBytes(i)) : table.asString(i));
      }
      content.rows.push_back(row);
    }
    table.close();
    return content;
  }
  static QString DecodeStoredDocument(const QByteArray& bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3))
                                            : QString::fromLatin1(bytes);
  }
};

TEST(RetrievalFieldNames, FromHeadings) {
  const struct {
    const char* heading;
    const char* name;
  } rows[] = {
      {"% agree", "PCT_AGREE"}, {"#", "NO"},      {"1st choice", "ST_CHOICE"},
      {"Énergie", "ENERGIE"},   {"Côte", "COTE"}, {"Respondent category", "RESPONDENT"},
      {"age", "AGE"},           {"", ""},         {"__x", "X"},
      {"Ünïon", "UNION"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.heading);
    EXPECT_EQ(MakeDbfFieldName(QString::fromUtf8(row.heading)), QString::fromUtf8(row.name));
  }
}

TEST_F(RetrievalExport, TextColumnsBecomeDocumentsOthersLabelledCodes) {
  test::writeAll(work() + "HLDProj.vpj", "[OPTIONS]\r\nDescription={NAME}\r\n");
  RetrievalGrid grid;
  grid.headings = {"Text", "Answer", "Same", "Hidden", "Narrow", "Région", "# kids", ""};
  grid.rows = {
      {"first text", "yes", "x", "a", "p", "Nord", "1", "u"},
      {"second", "Yes", "x", "b", "q", "Sud", "2", "v"},
      {"thïrd", "no", "x", "c", "r", "Nord", "2", "u"},
  };
  grid.widths = {100, 50, 50, 50, 0, 50, 50, 50};
  grid.hidden = {false, false, false, true, false, false, false, false};
  const RetrievalExportResult result = ExportRetrievalToHaldemir(grid, 0, 0);
  ASSERT_TRUE(result.written);
  EXPECT_EQ(result.rows, 3);
  EXPECT_EQ(result.unstoredTexts, 0);
  // Constant, hidden and zero-width columns are left out; an empty heading gets a name.
  EXPECT_EQ(result.fieldNames, QStringList({"TEXT", "ANSWER", "REGION", "NO_KIDS", "COL8"}));

  // Read back independently with python3-dbfread 2.0.7 (DBF('HLDProj.dbf', encoding='utf-8')):
  //   TEXT 'first text', ANSWER 2, REGION 1, NO_KIDS 1, COL8 1
  //   TEXT 'second',     ANSWER 2, REGION 2, NO_KIDS 2, COL8 2
  //   TEXT '\ufeffthïrd', ANSWER 1, REGION 1, NO_KIDS 2, COL8 1  (a BOM marks UTF-8 documents)
  const TableContent content = readTable();
  EXPECT_EQ(content.fields, result.fieldNames);
  ASSERT_EQ(content.rows.size(), 3u);
  EXPECT_EQ(content.rows[0], QStringList({"first text", "2", "1", "1", "1"}));
  EXPECT_EQ(content.rows[1], QStringList({"second", "2", "2", "2", "2"}));
  EXPECT_EQ(content.rows[2], QStringList({"thïrd", "1", "1", "2", "1"}));

  // "yes" and "Yes" are one value, shown in the form met first.
  EXPECT_EQ(test::readAll(temp() + "HLDProj.VLB"),
            QByteArray("\xEF\xBB\xBF"
                       "ANSWER\t2\r\n1 = 'no'\r\n2 = 'yes'\r\n"
                       "REGION\t2\r\n1 = 'Nord'\r\n2 = 'Sud'\r\n"
                       "NO_KIDS\t2\r\n1 = '1'\r\n2 = '2'\r\n"
                       "COL8\t2\r\n1 = 'u'\r\n2 = 'v'\r\n"));
  // The open project's options go with the new project.
  EXPECT_EQ(test::readAll(temp() + "HLDProj.vpj"), "[OPTIONS]\r\nDescription={NAME}\r\n");
}

TEST_F(RetrievalExport, DuplicateNamesAndNoRows) {
  RetrievalGrid grid;
  grid.headings = {"Document", "Comment", "Comment", "Comment text", "Other"};
  const RetrievalExportResult result = ExportRetrievalToHaldemir(grid, 0, 1);
  ASSERT_TRUE(result.written);
  // Without rows only the text columns stay (the others have fewer than two values).
  EXPECT_EQ(result.fieldNames, QStringList({"DOCUMENT", "COMMENT"}));
  EXPECT_EQ(readTable().rows.size(), 0u);
  EXPECT_EQ(test::readAll(temp() + "HLDProj.VLB"), QByteArray("\xEF\xBB\xBF"));
  // Without an open project the new one gets the default options.
  EXPECT_TRUE(test::readAll(temp() + "HLDProj.vpj").contains("Description=Case #{CASENUM}"));

  grid.rows = {{"d1", "c1", "e1", "f1", "o"}, {"d2", "c2", "e2", "f2", "o"}};
  const RetrievalExportResult twice = ExportRetrievalToHaldemir(grid, 0, 0);
  EXPECT_EQ(twice.fieldNames, QStringList({"DOCUMENT", "COMMENT", "COMMENT_2", "COMMENT_TE"}));
  grid.headings = {"Abcdefghijk", "Abcdefghijx", "Abcdefghijy"};
  grid.rows = {{"1", "1", "1"}, {"2", "2", "2"}};
  EXPECT_EQ(ExportRetrievalToHaldemir(grid, -1, -1).fieldNames,
            QStringList({"ABCDEFGHIJ", "ABCDEFGH_2", "ABCDEFGH_3"}));
}

TEST_F(RetrievalExport, TooManyColumnsWriteNothing) {
  RetrievalGrid grid;
  for (int i = 0; i < 2031; ++i) grid.headings << QString("C%1").arg(i);
  grid.rows = {QStringList(), QStringList()};
  for (int i = 0; i < 2031; ++i) {
    grid.rows[0] << "a";
    grid.rows[1] << "b";
  }
  const RetrievalExportResult result = ExportRetrievalToHaldemir(grid, -1, -1);
  EXPECT_FALSE(result.written);
  EXPECT_EQ(ui->texts("message"), QStringList{"Too many variables - maximum 2030"});
  EXPECT_EQ(QDir(temp()).entryList(QDir::Files), QStringList());
  EXPECT_TRUE(PendingFieldList().isEmpty());
}

}  // namespace
}  // namespace vx
