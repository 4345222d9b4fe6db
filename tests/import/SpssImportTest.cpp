// SPSS data files as new projects: the reference files written by PSPP (their scripts beside
// them) give their names, types, missing values, dates, documents and value labels, also those of
// string values; a cut or foreign file leaves nothing behind.
#include <gtest/gtest.h>

#include <QDir>

#include "../data/PackageTestSupport.h"
#include "data/Variables.h"
#include "import/NewProject.h"
#include "import/SpssImport.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

// Imports run against the package fixture's root folder and the scripted interaction `ui`.
class SpssImport : public test::PackageFixture {
 protected:
  // The new-project settings are global, so each test resets them to keep the SPSS import kind
  // from reaching later tests.
  void TearDown() override {
    newProjectState() = {};
    PackageFixture::TearDown();
  }
  // Imports `bytes` as a ".sav" file; true when a project was made.
  bool importBytes(const QByteArray& bytes) {
    const QString sav = root + "/broken.sav";
    test::writeAll(sav, bytes);
    newProjectState().ImportKind = ImportKindSpss;
    // The scripted file answers: first the data file to read, then the project file to create.
    ui->files = {sav, root + "/broken.tprj"};
    return ImportDataFile(QString(), true);
  }
};

}  // namespace

TEST(SpssFormats, FieldTypeByDisplayFormat) {
  const std::pair<const char*, const char*> cases[] = {
      {"F8.0", "I"},     {"F4", "I"},         {"F8.2", "B"},
      {"F12.0", "B"},    {"COMMA9.0", "I"},   {"E10.3", "B"},
      {"DATE11", "D"},   {"ADATE10", "D"},    {"SDATE10", "D"},
      {"MOYR8", "D"},    {"DATETIME20", "Z"}, {"DATETIME20.0", "Z"},
      {"YMDHMS19", "Z"}, {"TIME8", "B"},      {"", "B"}};
  // Whole-number F and COMMA formats give integers (I), while decimals, exponent form, F12.0, TIME
  // and an empty format give doubles (B); date formats give D and date-time formats Z.
  for (const auto& [format, type] : cases) EXPECT_EQ(SpssNumericFieldType(format), type) << format;
}

TEST_F(SpssImport, NewProjectFromAPsppFile) {
  const QString sav = root + "/survey.sav";
  ASSERT_TRUE(QFile::copy(test::fixture("spss/survey.sav"), sav));
  newProjectState().ImportKind = ImportKindSpss;
  ui->files = {sav, root + "/survey.tprj"};
  ASSERT_TRUE(ImportDataFile(QString(), true)) << ui->texts("error").join('|').toStdString();
  ASSERT_TRUE(ProjectIsOpen());
  XbaseTable& t = DM().Table1;
  QStringList fields;
  for (int i = 0; i < t.fieldCount(); ++i) fields << t.field(i).name;
  // The record identifier field R3C_N0 comes first, then the variables in file order; "q1.a" and
  // "größe" become Q1_A and GR_E.
  EXPECT_EQ(fields, (QStringList{"R3C_N0", "ID", "SCORE", "GRP", "BORN", "SEEN", "NAME", "Q1_A",
                                 "GR_E", "ESSAY"}));
  const auto type = [&](const char* f) {
    return t.field(t.fieldIndexOrThrow(QString::fromLatin1(f))).typeCode();
  };
  EXPECT_EQ(type("ID"), ftInteger);
  EXPECT_EQ(type("SCORE"), ftFloat);
  EXPECT_EQ(type("BORN"), ftDate);
  EXPECT_EQ(type("SEEN"), ftDateTime);
  EXPECT_EQ(type("ESSAY"), ftBlob);  // 300 characters: a document
  EXPECT_EQ(t.physicalRecordCount(), 3);
  const auto num = [&](const char* f) { return t.asFloat(t.fieldIndexOrThrow(QString(f))); };
  const auto empty = [&](const char* f) { return t.isNull(t.fieldIndexOrThrow(QString(f))); };
  t.goTo(1);
  EXPECT_EQ(num("ID"), 1);
  EXPECT_EQ(num("SCORE"), 3.25);
  EXPECT_EQ(num("BORN"), 43831.0);
  // A date-time is the day number plus the time as a fraction of a day: 12:34:56 is 45296 seconds,
  // and 45296 / 86400 is added.
  EXPECT_NEAR(num("SEEN"), 43831.0 + (12 * 3600 + 34 * 60 + 56) / 86400.0, 1e-9);
  // The document is kept as UTF-8 after a byte-order mark.
  EXPECT_EQ(QString::fromUtf8(DM().GetFieldAsString("ESSAY").toLatin1()),
            QStringLiteral("Long answer \u00fcn\u00efc\u00f6d\u00e9 text"));
  // The record identifier is a 12-character text.
  EXPECT_EQ(t.asString(t.fieldIndexOrThrow(u"R3C_N0")).trimmed().size(), 12);
  t.goTo(2);
  EXPECT_TRUE(empty("SCORE"));  // system-missing
  // GRP's value 9 is declared user-missing, so the record stores nothing there even though 9 also
  // has a label.
  EXPECT_TRUE(empty("GRP"));    // 9 is user-missing
  EXPECT_TRUE(empty("BORN"));
  EXPECT_TRUE(empty("SEEN"));
  EXPECT_EQ(t.asString(t.fieldIndexOrThrow(u"NAME")).trimmed(), QStringLiteral("B\u00eate"));
  t.goTo(3);
  EXPECT_EQ(num("SCORE"), -1.5);
  EXPECT_EQ(num("BORN"), 21975.0);  // 29 February 1960
  // 86399 seconds is one second before midnight, so the fraction stays just under a whole day.
  EXPECT_NEAR(num("SEEN"), 36525.0 + 86399 / 86400.0, 1e-9);
  EXPECT_EQ(num("Q1_A"), 7);
  EXPECT_TRUE(empty("GR_E"));
  const VariableInfo* grp = FindVariableInfo("GRP");
  ASSERT_NE(grp, nullptr);
  // All three labels of GRP are kept, including the one for its user-missing value.
  ASSERT_EQ(grp->ValueLabels.size(), 3);
  EXPECT_EQ(*grp->ValueLabels.find(9), "no answer");
  EXPECT_EQ(FindVariableInfo("NAME")->ShortDesc, "The name");
  EXPECT_EQ(FindVariableInfo("Q1_A")->ShortDesc, "q1.a");
  EXPECT_EQ(FindVariableInfo("GR_E")->ShortDesc, QStringLiteral("gr\u00f6\u00dfe"));
  // A variable without a label gets an empty description.
  EXPECT_EQ(FindVariableInfo("ID")->ShortDesc, "");
}

// Labels of string values (string_labels.sav, make_string_labels.sps beside it): the variable
// becomes coded, the labelled values first in the file's order (f, m), then the values met in
// the data with their own text; a string's user-missing value ("zz") and an empty text are empty.
TEST_F(SpssImport, LabelledStringsBecomeCodedVariables) {
  const QString sav = root + "/strings.sav";
  ASSERT_TRUE(QFile::copy(test::fixture("spss/string_labels.sav"), sav));
  newProjectState().ImportKind = ImportKindSpss;
  ui->files = {sav, root + "/strings.tprj"};
  ASSERT_TRUE(ImportDataFile(QString(), true)) << ui->texts("error").join('|').toStdString();
  XbaseTable& t = DM().Table1;
  const struct {
    const char* field;
    QStringList values;
    std::vector<ValueLabel> labels;
  } cases[] = {
      {"SEX", {"2", "1", "3", "", "1"}, {{1, "female"}, {2, "male"}, {3, "x"}}},
      {"COUNTRY",
       {"2", "1", "4", "2", ""},
       {{1, QStringLiteral("\u00d6sterreich")}, {2, "France"}, {3, "unknown"}, {4, "it"}}},
      {"CITY", {"1", "2", "1", "", "3"}, {{1, "capital of Argentina"}, {2, "Graz"}, {3, "Lima"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const int f = t.fieldIndexOrThrow(QString::fromLatin1(c.field));
    EXPECT_EQ(t.field(f).typeCode(), ftInteger);
    QStringList values;
    // Each record is read in turn; a null field counts as an empty text so it can be compared with
    // the expected list.
    for (t.first(); !t.eof(); t.next())
      values << (t.isNull(f) ? QString() : t.asString(f).trimmed());
    EXPECT_EQ(values, c.values);
    const VariableInfo* info = FindVariableInfo(QString::fromLatin1(c.field));
    ASSERT_NE(info, nullptr);
    // entries() keeps the order, so the codes have to follow the file's labels first and then the
    // values met in the data.
    EXPECT_EQ(info->ValueLabels.entries(), c.labels);
  }
}

// Each damaged or foreign input must fail with a single error, leave no project file and empty the
// temporary folder.
TEST_F(SpssImport, CutOrForeignFileLeavesNothing) {
  const QByteArray whole = test::readAll(test::fixture("spss/survey.sav"));
  // Three cuts of a valid file (half, all but 20 bytes, the first 200 bytes), four bytes alone,
  // and text with another header.
  for (const QByteArray& bytes :
       {whole.left(whole.size() / 2), whole.left(whole.size() - 20), whole.left(200),
        QByteArray("$FL2"), QByteArray("PK\x03\x04 not an SPSS file at all")}) {
    // The scripted interaction is cleared so each input's errors are counted on their own.
    ui->clear();
    EXPECT_FALSE(importBytes(bytes)) << bytes.size();
    ASSERT_EQ(ui->texts("error").size(), 1) << bytes.size();
    EXPECT_TRUE(ui->texts("error")[0].contains("broken.sav: not a valid SPSS file"))
        << ui->texts("error")[0].toStdString();
    EXPECT_FALSE(QFile::exists(root + "/broken.tprj"));
    // The import works in the program's temporary folder, and a failed import must leave no file
    // there.
    EXPECT_TRUE(QDir(programFolders().WorkHLDTempFolder).entryList(QDir::Files).isEmpty());
  }
}
