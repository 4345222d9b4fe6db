// Triple-S surveys as new projects: fields by type, the fixed positions of the data, value
// labels with their references, the collected definition problems, and definitions that try to
// reach other files or expand entities.
#include <gtest/gtest.h>

#include <QDir>

#include "../data/PackageTestSupport.h"
#include "data/Variables.h"
#include "import/NewProject.h"
#include "import/TripleSImport.h"
#include "platform/XbaseTable.h"

using namespace vx;

namespace {

// Ten variables covering each type; Q1 spans three positions, Q5 has twelve codes, sp spreads
// three two-character subfields over positions 403 to 408, and the date variable "when" gives no
// field.
const char* kVariables = R"(
<variable ident="1" type="single"><name>Q1</name><label>Meal</label>
  <position start="10" finish="12"/>
  <values><value code="1">Fish &amp; Chips</value><value code="2">Caf&#233;</value>
  <value code="3">&#8364;uro</value><value code="4">d</value><value code="5">e</value></values>
</variable>
<variable ident="2" type="multiple"><name>Q5</name><label>Media</label>
  <position start="20" finish="31"/><values>
  <value code="1">TV</value><value code="2">b</value><value code="3">c</value>
  <value code="4">d</value><value code="5">e</value><value code="6">f</value>
  <value code="7">g</value><value code="8">h</value><value code="9">i</value>
  <value code="10">j</value><value code="11">k</value><value code="12">Radio</value></values>
</variable>
<variable ident="3" type="quantity"><name>age</name><label>Age</label>
  <position start="40" finish="45"/><values><range from="0.5" to="99.25"/></values></variable>
<variable ident="4" type="quantity"><name>w</name><position start="46" finish="50"/>
  <values><range from="0" to="9"/><value code="1.125">odd</value></values></variable>
<variable ident="5" type="character"><name>short</name><size>150</size>
  <position start="51" finish="200"/></variable>
<variable ident="6" type="character"><name>long</name><label>Long<br/>text</label><size>200</size>
  <position start="201" finish="400"/></variable>
<variable ident="7" type="logical"><name>ok</name><position start="401"/></variable>
<variable ident="8" type="single"><name>z</name><position start="402"/>
  <values><value code="0">none</value><value code="1">some</value></values></variable>
<variable ident="9" type="multiple"><name>sp</name><label>Spread</label>
  <position start="403" finish="408"/><spread subfields="3" width="2"/>
  <values><value code="1">first</value><value code="2">second</value><value code="3">third</value></values>
</variable>
<variable ident="10" type="date"><name>when</name><position start="409" finish="416"/></variable>
)";

// Wraps variables in one record whose href names the data file; the default "survey.asc" is the
// file the tests write beside the definition.
QByteArray definition(const QByteArray& variables, const QByteArray& href = "survey.asc") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sss version=\"1.2\">\n<survey>"
         "<record ident=\"A\" href=\"" +
         href + "\">" + variables + "</record></survey></sss>\n";
}

// A data line with the texts at their positions (counted from 1).
QByteArray line(std::initializer_list<std::pair<int, QByteArray>> parts) {
  // Each line is 420 blanks long, enough for position 416, the last one used, and each text
  // replaces the blanks from its 1-based position.
  QByteArray out(420, ' ');
  for (const auto& [pos, text] : parts) out.replace(pos - 1, text.size(), text);
  return out + "\r\n";
}

// Triple-S tests run in the package fixture's root folder, where the definition, its data file and
// the project file are placed.
class TripleSImport : public test::PackageFixture {
 protected:
  void TearDown() override {
    newProjectState() = {};
    PackageFixture::TearDown();
  }
  // Writes the definition under `name` in the root and answers the file prompts with it and the
  // project file.
  bool importDefinition(const QByteArray& sss, const QString& name = "survey.sss") {
    test::writeAll(root + "/" + name, sss);
    newProjectState().ImportKind = ImportKindTripleS;
    ui->files = {root + "/" + name, root + "/survey.tprj"};
    return ImportDataFile(QString(), true);
  }
  // After a failed import neither the project file nor any temporary file may remain.
  void expectNothingLeft() {
    EXPECT_FALSE(QFile::exists(root + "/survey.tprj"));
    EXPECT_TRUE(QDir(programFolders().WorkHLDTempFolder).entryList(QDir::Files).isEmpty());
  }
};

}  // namespace

TEST_F(TripleSImport, FieldsValuesAndLabels) {
  // Two records; on the second Q1 is "  0", AGE "  abc" and Z blank, so those fields are expected
  // empty.
  test::writeAll(root + "/survey.asc", line({{10, "123"},
                                             {20, "100000000001"},
                                             {40, " 12.50"},
                                             {46, "1.125"},
                                             {51, "short text"},
                                             {201, "line one<br/>line two"},
                                             {401, "1"},
                                             {402, "0"},
                                             {403, "020003"}}) +
                                           line({{10, "  0"}, {40, "  abc"}, {401, "0"}}));
  // On failure both errors and messages are shown, since definition problems come as a message.
  ASSERT_TRUE(importDefinition(definition(kVariables)))
      << (ui->texts("error") + ui->texts("message")).join('|').toStdString();
  XbaseTable& t = DM().Table1;
  QStringList fields;
  for (int i = 0; i < t.fieldCount(); ++i) fields << t.field(i).name;
  QStringList expected{"R3C_N0", "Q1"};
  // A multiple variable with twelve codes gives one field per code, Q5_1 to Q5_12.
  for (int c = 1; c <= 12; ++c) expected << QStringLiteral("Q5_%1").arg(c);
  expected << "AGE"
           << "W"
           << "SHORT"
           << "LONG"
           << "OK"
           << "Z"
           << "SP_1"
           << "SP_2"
           << "SP_3";
  EXPECT_EQ(fields, expected);  // the date variable gives no field
  const auto type = [&](const char* f) {
    return t.field(t.fieldIndexOrThrow(QString::fromLatin1(f))).typeCode();
  };
  EXPECT_EQ(type("SHORT"), ftWideString);
  EXPECT_EQ(type("LONG"), ftBlob);
  EXPECT_EQ(type("OK"), ftBoolean);
  EXPECT_EQ(t.physicalRecordCount(), 2);
  const auto num = [&](const QString& f) { return t.asFloat(t.fieldIndexOrThrow(QString(f))); };
  const auto empty = [&](const QString& f) { return t.isNull(t.fieldIndexOrThrow(QString(f))); };
  t.goTo(1);
  EXPECT_EQ(num("Q1"), 3);  // only the last position of a wider field is read
  for (int c = 1; c <= 12; ++c)
    EXPECT_EQ(num(QStringLiteral("Q5_%1").arg(c)), c == 1 || c == 12 ? 1 : 0) << c;
  // " 12.50" is read as a number, leading blank and trailing zero included.
  EXPECT_EQ(num("AGE"), 12.5);
  EXPECT_EQ(num("W"), 1.125);
  EXPECT_EQ(t.asString(t.fieldIndexOrThrow(u"SHORT")).trimmed(), "short text");
  EXPECT_EQ(DM().GetFieldAsString("LONG"), "line one\r\nline two");
  EXPECT_TRUE(t.asBoolean(t.fieldIndexOrThrow(u"OK")));
  // Z's "0" is one of its codes, so it is kept rather than emptied.
  EXPECT_FALSE(empty("Z"));  // 0 is one of its codes
  EXPECT_EQ(num("Z"), 0);
  // "020003" splits into "02", "00" and "03": SP_1 is 2, SP_2 is empty because 00 is no code, and
  // SP_3 is 3.
  EXPECT_EQ(num("SP_1"), 2);
  EXPECT_TRUE(empty("SP_2"));
  EXPECT_EQ(num("SP_3"), 3);
  t.goTo(2);
  EXPECT_TRUE(empty("Q1"));  // 0 is no code of Q1
  // "  abc" is no number, so AGE is empty on the second record.
  EXPECT_TRUE(empty("AGE"));
  EXPECT_TRUE(empty("Z"));
  EXPECT_FALSE(t.asBoolean(t.fieldIndexOrThrow(u"OK")));

  const VariableInfo* q1 = FindVariableInfo("Q1");
  ASSERT_NE(q1, nullptr);
  EXPECT_EQ(*q1->ValueLabels.find(1), "Fish & Chips");
  EXPECT_EQ(*q1->ValueLabels.find(2), QStringLiteral("Caf\u00e9"));
  EXPECT_EQ(*q1->ValueLabels.find(3), QStringLiteral("\u20acuro"));
  EXPECT_EQ(FindVariableInfo("Q5_12")->ShortDesc, "Media - Radio");
  EXPECT_EQ(*FindVariableInfo("Q5_12")->ValueLabels.find(1), "YES");
  // AGE takes two decimals, as its range's bound 99.25 has.
  EXPECT_EQ(FindVariableInfo("AGE")->NbDec, 2);
  // W takes three decimals from its code 1.125, more than its range 0 to 9 gives.
  EXPECT_EQ(FindVariableInfo("W")->NbDec, 3);
  EXPECT_EQ(FindVariableInfo("SP_2")->ShortDesc, "Spread second");
  // The <br/> in the label gives a gap of two blanks, where in the data it gives CRLF.
  EXPECT_EQ(FindVariableInfo("LONG")->ShortDesc, QString("Long  text"));  // one line in the list file
}

TEST_F(TripleSImport, DefinitionProblemsAreShownTogether) {
  // Two faulty variables: a starting position of 0 and a character variable without a size.
  EXPECT_FALSE(importDefinition(definition(
      R"(<variable ident="1" type="single"><name>a</name><position start="0"/>
           <values><value code="1">x</value></values></variable>
         <variable ident="2" type="character"><name>b</name><position start="3" finish="5"/>
         </variable>)")));
  ASSERT_EQ(ui->texts("message").size(), 1);
  // Both problems come in one message, one line each, under the upper-cased names A and B.
  EXPECT_EQ(ui->texts("message")[0],
            "A has no valid starting position.\nB has no variable size defined");
  expectNothingLeft();
}

TEST_F(TripleSImport, HostileOrIncompleteDefinitionsMakeNoProject) {
  test::writeAll(root + "/survey.asc", line({{10, "1"}}));
  QDir().mkpath(root + "/inner");
  test::writeAll(root + "/outside.asc", line({{10, "1"}}));
  // A valid single variable, used by the cases whose href has to fail.
  const QByteArray single =
      R"(<variable ident="1" type="single"><name>q</name><position start="10"/>
           <values><value code="1">x</value></values></variable>)";
  // Nested entities: a is 10 characters, b is ten a's (100) and c is eight b's (800), used as a
  // value label.
  const QByteArray bomb =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE sss [<!ENTITY a \"aaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
      "<sss version=\"1.2\"><survey><record ident=\"A\" href=\"survey.asc\">"
      "<variable ident=\"1\" type=\"single\"><name>q</name><position start=\"10\"/>"
      "<values><value code=\"1\">&c;</value></values></variable></record></survey></sss>";
  // Each case names the interaction kind, message or error, under which its one expected text must
  // appear.
  struct Case {
    const char* what;
    QByteArray sss;
    QString name;
    const char* kind;
    const char* text;
  } cases[] = {
      {"entity bomb", bomb, "survey.sss", "message", "This is not a valid Triple-s file"},
      {"no sss root", "<survey/>", "survey.sss", "message", "This is not a valid Triple-s file"},
      // The path leaves the folder; no "inner.asc" lies beside the definition either.
      {"href outside", definition(single, "../outside.asc"), "inner/inner.sss", "error",
       "Data file not found"},
      {"no data file", definition(single, "gone.asc"), "other.sss", "error", "Data file not found"},
  };
  for (const Case& c : cases) {
    // Cleared so that each case's texts are counted alone.
    ui->clear();
    EXPECT_FALSE(importDefinition(c.sss, c.name)) << c.what;
    ASSERT_EQ(ui->texts(c.kind).size(), 1) << c.what;
    EXPECT_EQ(ui->texts(c.kind)[0], c.text) << c.what;
    // Every refused definition must leave neither the project file nor temporary files.
    expectNothingLeft();
  }
}
