// Variable list (".STR"), value labels (".VLB"), the options-file text encoding and the
// default options file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/ProjectOptions.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "platform/AnsiCodec.h"

// Readable failure messages.
#include "QStringPrinter.h"

namespace vx {
namespace {

// EncodeIniText writes a dagger for a line break and SUB for a tab; ESC is in the round-trip
// alphabet below.
const QChar kDagger(0x2020);
const QChar kSub(26);
const QChar kEsc(27);

// --- EncodeIniText / DecodeIniText ----------------------------------------------------------

TEST(IniText, EncodesLineBreaksAndTabs) {
  // Each row holds a text, its one-line encoding and what decoding gives; decoding writes every
  // break as CR LF, so "a\r\nb\nc\td" becomes a, dagger, b, dagger, c, SUB, d and comes back with
  // its lone LF turned into CR LF.
  struct Row {
    QString text, encoded, decoded;
  };
  const QString d = kDagger, s = kSub;
  const Row rows[] = {
      {"a\r\nb\nc\td", "a" + d + "b" + d + "c" + s + "d", "a\r\nb\r\nc\td"},
      {"end\r\n", "end" + d, "end\r\n"},
      {"lone\rcr", "lone" + d + "cr", "lone\r\ncr"},
      {"\n\r", d + d, "\r\n\r\n"},  // LF then CR: two breaks, not one pair
      {"", "", ""},
      {"plain text", "plain text", "plain text"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text.toStdString());
    EXPECT_EQ(EncodeIniText(row.text), row.encoded);
    EXPECT_EQ(DecodeIniText(row.encoded), row.decoded);
  }
}

// Files that hold only daggers and SUB decode them to CR LF and TAB.
TEST(IniText, OldFilesDecodeDaggersAndSubAsBreaksAndTabs) {
  EXPECT_EQ(DecodeIniText("one" + QString(kDagger) + "two" + QString(kSub) + "x"),
            QString("one\r\ntwo\tx"));
  // An ESC before anything else is an ordinary character.
  EXPECT_EQ(DecodeIniText(QString(kEsc) + "a"), QString(kEsc) + "a");
}

// Former bug: a dagger inside a text came back as a line break.
TEST(IniText, EveryShortTextSurvivesARoundTrip) {
  // The alphabet mixes breaks and a tab with the marker characters themselves, so the check must
  // keep a literal dagger, SUB or ESC apart from the breaks and tabs they encode.
  const QString alphabet = QString("a\r\n\t") + kDagger + kSub + kEsc;
  // Expected decoding: CR LF stays one break, any other lone CR or LF becomes CR LF, and
  // everything else is unchanged; "\n\r" gives two pairs.
  auto normalized = [](const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        out += "\r\n";
        ++i;
      } else if (text[i] == '\r' || text[i] == '\n') {
        out += "\r\n";
      } else {
        out += text[i];
      }
    }
    return out;
  };
  // Each round extends only the texts of the previous length, giving every text of length 0 to 4
  // over the 7 characters: 1 + 7 + 49 + 343 + 2401 = 2801 texts.
  std::vector<QString> texts = {QString()};
  for (int length = 1; length <= 4; ++length) {
    std::vector<QString> longer;
    for (const QString& t : texts)
      if (t.size() == length - 1)
        for (QChar c : alphabet) longer.push_back(t + c);
    texts.insert(texts.end(), longer.begin(), longer.end());
  }
  for (const QString& text : texts) {
    const QString encoded = EncodeIniText(text);
    // An encoded text is written inside a single line, so it may hold no CR, LF or TAB.
    ASSERT_FALSE(encoded.contains('\r') || encoded.contains('\n') || encoded.contains('\t'));
    ASSERT_EQ(DecodeIniText(encoded), normalized(text)) << text.toStdString();
  }
}

// --- Fixture --------------------------------------------------------------------------------

class ProjectFiles : public ::testing::Test {
 protected:
  // Each test gets a fresh folder with data file HLDProj.dbf; the STR and VLB files are used under
  // the same base name beside it.
  void SetUp() override {
    folder = test::freshFolder("proj");
    dataFile = folder + "/HLDProj.dbf";
    projectState() = ProjectState{};
    projectState().DataFileName = dataFile;
    variableList().clear();
  }
  void TearDown() override {
    variableList().clear();
    projectState() = ProjectState{};
  }

  QString strPath() const { return folder + "/HLDProj.STR"; }
  QString vlbPath() const { return folder + "/HLDProj.VLB"; }
  // Writes the text as UTF-8 bytes with no byte order mark.
  void writeStr(const QString& text) { test::writeAll(strPath(), text.toUtf8()); }
  void writeVlb(const QString& text) { test::writeAll(vlbPath(), text.toUtf8()); }

  // Field types by name as a data module would report them.
  static VariableSource types() {
    VariableSource source;
    // R3C_N0 reports 1, TEXT 15 and every other name 3.
    source.fieldType = [](const QString& name) {
      if (name == "R3C_N0") return 1;
      if (name == "TEXT") return 15;
      return 3;
    };
    return source;
  }
  // BuildVariableList rebuilds the global list for these field names in this order, reading the
  // STR and VLB files beside dataFile.
  void build(const QStringList& names) { BuildVariableList(dataFile, names, types()); }

  QString folder;
  QString dataFile;
};

// Every column is set away from its default, with a tab, line breaks, a dagger and non-ASCII text
// in it, so a round trip shows any column that is lost or shifted.
VariableInfo fullRecord(const QString& name) {
  VariableInfo v;
  v.Name = name;
  v.FieldType = 3;
  v.ImportMark = 1;
  v.Width = 200;
  v.NbDec = 10;
  v.isReadOnly = 1;
  v.Missing1 = "99";
  v.Missing2 = "-9";
  v.Missing3 = "98.5";
  v.Missing1Flag = 0;
  v.Missing2Flag = 7;
  v.ExtraText = "extra";
  v.ShortDesc = "Größe in €";
  v.DerivedText = "derived";
  v.LongDesc = QString("Zeile 1\r\nZeile 2\r\n\tTab, Dolch ") + kDagger + " und Ende\r\n";
  v.ValueLabels.add(1, "klein");
  v.ValueLabels.add(2.5, "Übergröße");
  v.ValueLabels.add(3, "*zurückgezogen");
  v.ExtraFlag = 4;
  return v;
}

// Compares every column, LinkTo included, with ValueLabels compared as whole tables.
void expectSameRecord(const VariableInfo& a, const VariableInfo& b) {
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.FieldType, b.FieldType);
  EXPECT_EQ(a.ImportMark, b.ImportMark);
  EXPECT_EQ(a.Width, b.Width);
  EXPECT_EQ(a.NbDec, b.NbDec);
  EXPECT_EQ(a.isReadOnly, b.isReadOnly);
  EXPECT_EQ(a.Missing1, b.Missing1);
  EXPECT_EQ(a.Missing2, b.Missing2);
  EXPECT_EQ(a.Missing3, b.Missing3);
  EXPECT_EQ(a.Missing1Flag, b.Missing1Flag);
  EXPECT_EQ(a.Missing2Flag, b.Missing2Flag);
  EXPECT_EQ(a.ExtraText, b.ExtraText);
  EXPECT_EQ(a.ShortDesc, b.ShortDesc);
  EXPECT_EQ(a.DerivedText, b.DerivedText);
  EXPECT_EQ(a.LongDesc, b.LongDesc);
  EXPECT_EQ(a.LinkTo, b.LinkTo);
  EXPECT_EQ(a.ExtraFlag, b.ExtraFlag);
  EXPECT_TRUE(a.ValueLabels == b.ValueLabels);
}

// --- Round trips ----------------------------------------------------------------------------

TEST_F(ProjectFiles, VariableListAndLabelsRoundTripInBothEncodings) {
  // Runs once with UTF-8 files and once as a legacy project, whose files hold ANSI bytes.
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "ANSI" : "UTF-8");
    projectState().LegacyProject = legacy;
    VariableList& list = variableList();
    list.clear();
    list.append("R3C_N0").FieldType = 1;
    list.append(std::make_unique<VariableInfo>(fullRecord("AGE")));
    VariableInfo& sharer = list.append("AGE2");
    sharer.FieldType = 3;
    sharer.LinkTo = 1;
    // AGE2 links to position 1, AGE, and holds a copy of its labels.
    sharer.ValueLabels = list[1].ValueLabels;  // as a rebuild leaves it
    list.append("TEXT").FieldType = 15;
    std::vector<VariableInfo> before;
    // Copies are kept before saving because build replaces the records in the list.
    for (const auto& v : list) before.push_back(*v);

    SaveVariableList();
    SaveValueLabelFile();
    EXPECT_TRUE(projectState().VariableListSaved);
    const QByteArray str = test::readAll(strPath());
    // Only the UTF-8 file begins with a byte order mark.
    EXPECT_EQ(str.startsWith("\xEF\xBB\xBF"), !legacy);
    if (legacy) {
      EXPECT_TRUE(str.contains(toAnsi("Größe in €")));
    }

    // Rebuilding from the saved files must restore all four records column by column.
    build({"R3C_N0", "AGE", "AGE2", "TEXT"});
    ASSERT_EQ(list.size(), 4);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      expectSameRecord(list[i], before[static_cast<size_t>(i)]);
    }
  }
}

TEST_F(ProjectFiles, FilesHaveTheDocumentedLayout) {
  VariableList& list = variableList();
  VariableInfo& age = list.append("AGE");
  age.ImportMark = 1;
  age.Width = 12;
  age.NbDec = 2;
  age.Missing1 = "99";
  age.ShortDesc = "Alter in Jahren";
  age.LongDesc = "a\r\nb";
  age.ValueLabels.add(1, "jung");
  age.ValueLabels.add(2.5, "Müller ist älter");
  age.ValueLabels.add(SystemMissingValue, "*alt");
  age.ValueLabels.add(1e20, "viel");
  SaveVariableList();
  SaveValueLabelFile();

  // Written by hand from the column table: 18 fields, LinkTo -1, LongDesc single-line.
  const QString strLine =
      QString("AGE\t1\t0\t12\t2\t99\t1\t\t1\t\t-1\t0\t\tAlter in Jahren\t\t\t\ta") + kDagger +
      "b\r\n";
  // A byte order mark, then one CR LF line of 18 tab-separated columns; the break in LongDesc
  // appears as a dagger.
  EXPECT_EQ(test::readAll(strPath()), QByteArray("\xEF\xBB\xBF") + strLine.toUtf8());
  // Values with "." whatever the locale, the entries in the order they were added.
  const QString vlb =
      "AGE\t4\r\n1 = 'jung'\r\n2.5 = 'Müller ist älter'\r\n-1.66E308 = '*alt'\r\n1E20 = "
      "'viel'\r\n\r\n";
  // A header with the name and the count 4, then one "value = 'label'" line per entry, with a
  // blank line closing the block; SystemMissingValue is written as -1.66E308 and 1e20 as 1E20.
  EXPECT_EQ(test::readAll(vlbPath()), QByteArray("\xEF\xBB\xBF") + vlb.toUtf8());
}

TEST_F(ProjectFiles, EmptyListWritesOneEmptyLine) {
  SaveValueLabelFile();
  // With no variables, the label file still holds the byte order mark and the closing blank line.
  EXPECT_EQ(test::readAll(vlbPath()), QByteArray("\xEF\xBB\xBF\r\n"));
}

// Former bug: a TAB or line break inside a label or description split the record, and the
// following columns or variables were read from the wrong place.
TEST_F(ProjectFiles, ControlCharactersInSingleLineFieldsDoNotSplitRecords) {
  // Each TAB, CR or LF in ShortDesc or a label comes back as a space, so "first\tsecond\r\nthird"
  // reads as "first second  third", with two spaces for CR LF, and B's record and labels stay in
  // place.
  VariableList& list = variableList();
  VariableInfo& a = list.append("A");
  a.ShortDesc = "first\tsecond\r\nthird";
  a.ValueLabels.add(1, "yes\r\nreally");
  a.ValueLabels.add(2, "no");
  VariableInfo& b = list.append("B");
  b.ShortDesc = "bee";
  b.ValueLabels.add(5, "five");
  SaveVariableList();
  SaveValueLabelFile();
  build({"A", "B"});
  EXPECT_EQ(list[0].ShortDesc, "first second  third");
  EXPECT_EQ(list[1].ShortDesc, "bee");
  ASSERT_EQ(list[0].ValueLabels.size(), 2);
  EXPECT_EQ(*list[0].ValueLabels.find(1), "yes  really");
  EXPECT_EQ(*list[1].ValueLabels.find(5), "five");
}

// --- Reading ----------------------------------------------------------------------------------

TEST_F(ProjectFiles, MissingFilesGiveDefaults) {
  // With neither file present, a variable gets its field type and defaults: both missing flags 1,
  // LinkTo -1 and no labels.
  build({"R3C_N0", "AGE"});
  ASSERT_EQ(variableList().size(), 2);
  const VariableInfo& v = variableList()[1];
  EXPECT_EQ(v.Name, "AGE");
  EXPECT_EQ(v.FieldType, 3);
  EXPECT_EQ(v.Missing1Flag, 1);
  EXPECT_EQ(v.Missing2Flag, 1);
  EXPECT_EQ(v.LinkTo, -1);
  EXPECT_TRUE(v.ValueLabels.empty());
  EXPECT_TRUE(v.ShortDesc.isEmpty());
}

TEST_F(ProjectFiles, ReadsOlderAndForeignLines) {
  test::ScopedInteraction script;
  // An 18-column line, then an older 11-column line, a line for no field, another letter case.
  writeStr(
      "A\t1\t1\t9\t3\t7\t0\t8\t0\t9\t-1\t5\tex\t=A*2\t\t\t\tlong\r\n"
      "B\t2\t0\t4\t0\t\t1\t\t1\t\t-1\r\n"
      "GONE\t0\t0\t0\t0\t\t1\t\t1\t\t-1\t0\t\tnobody\t\t\t\t\r\n"
      "age\t0\t0\t0\t0\t\t1\t\t1\t\t-1\t0\t\tAlter\t\t\t\t\r\n");
  // The field list spells "Age" where the file has "age"; the GONE line names no field and is
  // ignored without a message.
  build({"A", "B", "Age"});
  const VariableList& list = variableList();
  EXPECT_EQ(list[0].ShortDesc, "=A*2");
  EXPECT_EQ(list[0].DerivedText, "A*2");  // taken from a label that begins with "="
  EXPECT_EQ(list[0].LongDesc, "long");
  EXPECT_EQ(list[0].ExtraFlag, 5);
  // The 11-column line sets its columns and leaves the rest at defaults, not at A's values.
  EXPECT_EQ(list[1].ImportMark, 2);
  EXPECT_EQ(list[1].Width, 4);
  EXPECT_EQ(list[1].ExtraFlag, 0);
  EXPECT_TRUE(list[1].ExtraText.isEmpty());
  EXPECT_TRUE(list[1].ShortDesc.isEmpty());
  EXPECT_EQ(list[2].ShortDesc, "Alter");  // "age" matches "Age"
  EXPECT_TRUE(script->texts("message").isEmpty());
}

// ImportMark and Width keep only the low eight bits: 257 gives 1 and 300 gives 44.
TEST_F(ProjectFiles, ByteColumnsKeepTheLowEightBits) {
  writeStr("A\t257\t0\t300\t2\t\t1\t\t1\t\t-1\t0\t\t\t\t\t\t\r\n");
  build({"A"});
  EXPECT_EQ(variableList()[0].ImportMark, 1);
  EXPECT_EQ(variableList()[0].Width, 44);
}

TEST_F(ProjectFiles, DamagedVariableLineIsReportedAndSkippedAlone) {
  // B's "X" in a numeric column causes only B's line to be skipped, so B keeps its defaults, A and
  // C are still read with C's LinkTo 0, and one message names the file and holds the 2 of the bad
  // line.
  test::ScopedInteraction script;
  writeStr(
      "A\t0\t0\t0\t0\t\t1\t\t1\t\t-1\t0\t\tfirst\t\t\t\t\r\n"
      "B\t0\tX\t0\t0\t\t1\t\t1\t\t-1\t0\t\tbroken\t\t\t\t\r\n"
      "C\t0\t0\t0\t0\t\t1\t\t1\t\t0\t0\t\tthird\t\t\t\t\r\n");
  build({"A", "B", "C"});
  const VariableList& list = variableList();
  EXPECT_EQ(list[0].ShortDesc, "first");
  EXPECT_TRUE(list[1].ShortDesc.isEmpty());
  EXPECT_EQ(list[2].ShortDesc, "third");
  EXPECT_EQ(list[2].LinkTo, 0);
  const QStringList messages = script->texts("message");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("HLDProj.STR"));
  EXPECT_TRUE(messages[0].contains("2"));
}

// A label with a line break written by an older version leaves a fragment line in the
// variable list; it must not take a position that LinkTo counts.
TEST_F(ProjectFiles, FragmentLineDoesNotShiftLinkPositions) {
  test::ScopedInteraction script;
  // The split record leaves a line with no valid columns, which is reported once; C's LinkTo 1
  // must still mean B, the second real variable, whose labels C then shares.
  writeStr(
      "A\t0\t0\t0\t0\t\t1\t\t1\t\t-1\t0\t\tfirst half\r\n"
      "second half\t\t\t\tlong\r\n"
      "B\t0\t0\t0\t0\t\t1\t\t1\t\t-1\t0\t\t\t\t\t\t\r\n"
      "C\t0\t0\t0\t0\t\t1\t\t1\t\t1\t0\t\t\t\t\t\t\r\n");
  writeVlb("B\t1\r\n1 = 'bee'\r\n\r\n");
  build({"A", "B", "C"});
  EXPECT_EQ(variableList()[2].LinkTo, 1);
  ASSERT_NE(variableList()[2].ValueLabels.find(1), nullptr);
  EXPECT_EQ(*variableList()[2].ValueLabels.find(1), "bee");
  EXPECT_EQ(script->texts("message").size(), 1);
}

TEST_F(ProjectFiles, ValueLabelLinesAsTheyComeInOldFiles) {
  test::ScopedInteraction script;
  // The count 5 covers the five entry lines, so "a\t1" is read as the next header; since it is not
  // A's, 7 is not taken, and no message is shown.
  writeVlb(
      "A\t5\r\n"
      "1 = 'one'\r\n"
      "2,5 = 'two and a half'\r\n"  // decimal comma of an older version
      "3 = 'a = 'b' = 'c''\r\n"     // everything after the first "= "
      "1 = 'duplicate'\r\n"         // a value already present is skipped
      "x = 'not a number'\r\n"      // the system-missing value
      "a\t1\r\n"                    // lower-case header: not A's
      "7 = 'seven'\r\n"
      "\r\n");
  build({"A"});
  const ValueLabelTable& labels = variableList()[0].ValueLabels;
  // Four labels remain, for 1, 2.5, 3 and the system-missing value, because the second 1 is
  // dropped.
  ASSERT_EQ(labels.size(), 4);
  EXPECT_EQ(*labels.find(1), "one");
  EXPECT_EQ(*labels.find(2.5), "two and a half");
  EXPECT_EQ(*labels.find(3), "a = 'b' = 'c'");
  EXPECT_EQ(*labels.find(SystemMissingValue), "not a number");
  EXPECT_FALSE(labels.contains(7));
  EXPECT_TRUE(script->texts("message").isEmpty());
}

TEST_F(ProjectFiles, DamagedLabelBlocksDoNotTakeTheNextVariablesLabels) {
  test::ScopedInteraction script;
  // A claims four entries, but its first label spans two lines; B's header and its 9 must not be
  // counted as A's, so A keeps two entries, one of them 2, B keeps its own block, and one message
  // names the VLB file.
  writeVlb(
      "A\t4\r\n"
      "1 = 'broken\r\n"  // a label split over two lines
      "label'\r\n"
      "2 = 'two'\r\n"
      "B\t1\r\n"  // A's count runs past its lines into B's block
      "9 = 'nine'\r\n"
      "\r\n");
  build({"A", "B"});
  const ValueLabelTable& a = variableList()[0].ValueLabels;
  EXPECT_EQ(a.size(), 2);
  EXPECT_EQ(*a.find(2), "two");
  EXPECT_FALSE(a.contains(9));
  const ValueLabelTable& b = variableList()[1].ValueLabels;
  ASSERT_EQ(b.size(), 1);
  EXPECT_EQ(*b.find(9), "nine");
  const QStringList messages = script->texts("message");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("HLDProj.VLB"));
}

TEST_F(ProjectFiles, LastLineNeverOpensABlock) {
  // A header on the last line, with no entry lines after it, gives no labels.
  writeVlb("A\t1");
  build({"A"});
  EXPECT_TRUE(variableList()[0].ValueLabels.empty());
}

// --- Shared labels --------------------------------------------------------------------------

QString strLine(const QString& name, int linkTo) {
  // One STR line in the 18-column layout with default columns, and LinkTo in column 11.
  return QString("%1\t0\t0\t0\t0\t\t1\t\t1\t\t%2\t0\t\t\t\t\t\t\r\n").arg(name).arg(linkTo);
}

// V1 links to position 3 and reads V3's block although it has none of its own; V2's 99 lies
// outside the list, so LinkTo becomes -1 and V2 keeps its own block.
TEST_F(ProjectFiles, LinkToTakesTheBlockOfThatPosition) {
  QString str;
  for (const char* name : {"V0", "V1", "V2", "V3", "V4"}) str += strLine(name, -1);
  str.replace(strLine("V1", -1), strLine("V1", 3));
  str.replace(strLine("V2", -1), strLine("V2", 99));
  writeStr(str);
  writeVlb("V3\t1\r\n1 = 'from V3'\r\nV2\t1\r\n1 = 'own V2'\r\n\r\n");
  build({"V0", "V1", "V2", "V3", "V4"});
  const VariableList& list = variableList();
  EXPECT_EQ(list[1].LinkTo, 3);
  EXPECT_EQ(*list[1].ValueLabels.find(1), "from V3");
  EXPECT_EQ(list[2].LinkTo, -1);  // outside the list
  EXPECT_EQ(*list[2].ValueLabels.find(1), "own V2");
}

// Former bug: LinkTo counts positions, so after fields moved or were deleted a variable read
// the labels of whatever variable now stood at the old position.
TEST_F(ProjectFiles, LinksFollowTheirVariableWhenFieldsMoveOrGo) {
  VariableList& list = variableList();
  for (const char* name : {"R3C_N0", "SEX", "Q1", "Q2"}) list.append(name);
  list[1].ValueLabels.add(1, "male");
  list[2].ValueLabels.add(1, "agree");
  // Saved while Q2 links to Q1 by position.
  list[3].LinkTo = 2;  // Q2 shares Q1's labels
  SaveVariableList();
  SaveValueLabelFile();

  // After the move Q1 stands at 1, so Q2's link is rewritten to 1 and Q2 still reads "agree"; SEX
  // keeps "male" at its new place.
  build({"R3C_N0", "Q1", "Q2", "SEX"});  // moved
  EXPECT_EQ(list[2].LinkTo, 1);
  EXPECT_EQ(*list[2].ValueLabels.find(1), "agree");
  EXPECT_EQ(*list[3].ValueLabels.find(1), "male");

  // With Q1 removed, Q2 keeps its copy of the labels and LinkTo becomes -1.
  build({"R3C_N0", "SEX", "Q2"});  // the owner deleted: the labels stay with Q2
  EXPECT_EQ(list[2].LinkTo, -1);
  EXPECT_EQ(*list[2].ValueLabels.find(1), "agree");

  // The owner renamed in the table and in the label file, the variable list not yet saved.
  test::writeAll(vlbPath(), test::readAll(vlbPath()).replace("Q1\t", "Q9\t"));
  // Q2 must still link to the renamed owner, now at position 2, and read "agree".
  build({"R3C_N0", "SEX", "Q9", "Q2"});
  EXPECT_EQ(list[3].LinkTo, 2);
  ASSERT_TRUE(list[3].ValueLabels.contains(1));
  EXPECT_EQ(*list[3].ValueLabels.find(1), "agree");
}

// Every move in a list of four keeps each link on the variable it named.
TEST(VariableListEdits, MovesAndRemovalsKeepLinksOnTheirVariables) {
  // A fresh list A to D with A linked to D and B and C linked to A, rebuilt before each of the 16
  // moves and 4 removals; afterwards each link must name the same variable, and a link to the
  // removed one must become -1.
  auto makeList = [](VariableList& list) {
    list.clear();
    for (const char* name : {"A", "B", "C", "D"}) list.append(name);
    list[0].LinkTo = 3;
    list[1].LinkTo = 0;
    list[2].LinkTo = 0;
    list[0].ValueLabels.add(1, "a1");
  };
  // Gives the name at LinkTo, or an empty text for -1.
  auto linkedName = [](const VariableList& list, int i) {
    return list[i].LinkTo < 0 ? QString() : list[list[i].LinkTo].Name;
  };
  VariableList list;
  for (int from = 0; from < 4; ++from)
    for (int to = 0; to < 4; ++to) {
      makeList(list);
      list.move(from, to);
      SCOPED_TRACE(QString("%1 -> %2").arg(from).arg(to).toStdString());
      for (int i = 0; i < 4; ++i) {
        const QString name = list[i].Name;
        const QString expected = name == "A" ? "D" : (name == "B" || name == "C") ? "A" : "";
        EXPECT_EQ(linkedName(list, i), expected);
      }
    }
  for (int gone = 0; gone < 4; ++gone) {
    makeList(list);
    const QString goneName = list[gone].Name;
    list.remove(gone);
    SCOPED_TRACE(goneName.toStdString());
    for (int i = 0; i < 3; ++i) {
      const QString name = list[i].Name;
      QString expected = name == "A" ? "D" : (name == "B" || name == "C") ? "A" : "";
      if (expected == goneName) expected.clear();
      EXPECT_EQ(linkedName(list, i), expected);
      // A sharer whose owner went keeps the labels it used.
      if ((name == "B" || name == "C") && goneName == "A") {
        ASSERT_TRUE(list[i].ValueLabels.contains(1));
      }
    }
  }
}

// --- Look-ups -------------------------------------------------------------------------------

class Lookups : public ProjectFiles {
 protected:
  // Age declares 99 and "-1,5" with a decimal comma, SEX has three labels with 9 marked
  // "*unknown", and SEX2, a floating point field, links to SEX at position 2 with no labels of its
  // own.
  void SetUp() override {
    ProjectFiles::SetUp();
    VariableList& list = variableList();
    list.append("R3C_N0").FieldType = 1;
    VariableInfo& age = list.append("Age");
    age.FieldType = 3;
    age.Missing1 = "99";
    age.Missing2 = "-1,5";
    VariableInfo& sex = list.append("SEX");
    sex.FieldType = 3;
    sex.ValueLabels.add(1, "male");
    sex.ValueLabels.add(2, "female");
    sex.ValueLabels.add(9, "*unknown");
    VariableInfo& sex2 = list.append("SEX2");
    sex2.FieldType = 6;
    sex2.LinkTo = 2;
  }
};

TEST_F(Lookups, FindVariableIndexIsExact) {
  // Matching is case-sensitive, unlike the STR reader.
  EXPECT_EQ(FindVariableIndex("Age"), 1);
  EXPECT_EQ(FindVariableIndex("age"), -1);
  EXPECT_EQ(FindVariableInfo("SEX")->Name, "SEX");
  EXPECT_EQ(FindVariableInfo("nope"), nullptr);
}

TEST_F(Lookups, ValueLabelByName) {
  struct Row {
    const char* name;
    const char* value;
    bool quoted;
    const char* expected;
  };
  // A value with a label gives the label, quoted if asked; an unlabelled value gives an empty text
  // for a labelled variable but the value itself otherwise; the two missing texts give "Missing";
  // an unknown variable gives the value back.
  const Row rows[] = {
      {"SEX", "1", false, "male"},
      {"SEX", "2.0", true, "\"female\""},
      {"SEX", "3", false, ""},  // labelled variable, value without a label
      {"SEX", "abc", false, "abc"},
      {"SEX", "", false, ""},
      {"SEX2", "1", false, "male"},  // through the shared labels
      {"Age", "42", false, "42"},
      {"Age", "-214748364", false, "Missing"},
      {"Age", "-1.66E308", false, "Missing"},
      {"nope", "1", false, "1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(QString("%1 %2").arg(row.name, row.value).toStdString());
    EXPECT_EQ(GetValueLabelByName(row.name, row.value, row.quoted), QString(row.expected));
  }
}

TEST_F(Lookups, LabelValueByName) {
  // The reverse look-up follows SEX2's link, and "Missing" becomes the integer missing text for
  // the integer SEX but -1.66E308 for the floating point SEX2.
  EXPECT_EQ(GetLabelValueByName("female", "SEX"), "2");
  EXPECT_EQ(GetLabelValueByName("male", "SEX2"), "1");
  EXPECT_EQ(GetLabelValueByName("Missing", "SEX"), "-214748364");
  EXPECT_EQ(GetLabelValueByName("Missing", "SEX2"), "-1.66E308");
  EXPECT_EQ(GetLabelValueByName("other", "SEX"), "other");
  QStringList list;
  GetValueLabelList("SEX2", list, false);
  EXPECT_EQ(list, QStringList({"1\tmale", "2\tfemale"}));  // retired label left out
  GetValueLabelList("SEX", list, true);
  EXPECT_EQ(list, QStringList({"male", "female"}));
  // VarHasLabels takes a position; 3 is SEX2, which has labels through its link even though
  // VarHasOwnLabels is false for it.
  EXPECT_TRUE(VarHasLabels(3));
  EXPECT_FALSE(VarHasOwnLabels("SEX2"));
  EXPECT_FALSE(VarHasLabels(1));
}

TEST_F(Lookups, MissingValues) {
  // Position 1 is Age; SystemMissingValue, IntegerMissingCode and NaN count as missing for SEX
  // too, and position 400, outside the list, gives false.
  EXPECT_TRUE(IsMissingValue(1, 99));
  EXPECT_TRUE(IsMissingValue(1, -1.5));  // declared with a decimal comma
  EXPECT_FALSE(IsMissingValue(1, 98));
  EXPECT_TRUE(IsMissingValue(1, 1.7E308));  // the undeclared third slot
  EXPECT_TRUE(IsMissingValue(2, SystemMissingValue));
  EXPECT_TRUE(IsMissingValue(2, IntegerMissingCode));
  EXPECT_TRUE(IsMissingValue(2, std::nan("")));
  EXPECT_FALSE(IsMissingValue(2, 99));
  EXPECT_FALSE(IsMissingValue(400, 99));

  EXPECT_TRUE(IsDeclaredMissingText("Age", "99"));
  // The look-up leaves variableList().current on the variable it found.
  EXPECT_EQ(variableList().current, &variableList()[1]);
  // An empty text counts as declared missing for SEX, which declares no values.
  EXPECT_TRUE(IsDeclaredMissingText("SEX", ""));
  EXPECT_FALSE(IsDeclaredMissingText("Age", "99.0"));  // compared as texts
}

TEST(ValueTexts, ParseAndFormat) {
  // Both "." and "," are read as the decimal point, spaces are trimmed, and "." before a later ","
  // is a thousands separator, so "1.234,5" gives 1234.5; a text that is not a number gives no
  // value.
  EXPECT_EQ(ParseValueText("2.5"), 2.5);
  EXPECT_EQ(ParseValueText("2,5"), 2.5);
  EXPECT_EQ(ParseValueText(" -3 "), -3);
  EXPECT_EQ(ParseValueText("1.234,5"), 1234.5);
  EXPECT_EQ(ParseValueText("-1.66E308"), SystemMissingValue);
  EXPECT_FALSE(ParseValueText("abc"));
  EXPECT_FALSE(ParseValueText(""));
  // Formatting uses ".", an upper-case E and enough digits to read back the same double, so 0.1 +
  // 0.2 gives 0.30000000000000004.
  EXPECT_EQ(FormatValueText(3), "3");
  EXPECT_EQ(FormatValueText(-0.25), "-0.25");
  EXPECT_EQ(FormatValueText(1e-7), "1E-7");
  EXPECT_EQ(FormatValueText(SystemMissingValue), "-1.66E308");
  EXPECT_EQ(FormatValueText(0.1 + 0.2), "0.30000000000000004");
}

// --- Default options file -------------------------------------------------------------------

TEST_F(ProjectFiles, DefaultOptionsFileIsWrittenOnce) {
  // CreateVPJIfNotExists turns the .DBF name into a .vpj name and writes the default sections; a
  // second call leaves the edited file alone, and the .dta name is kept with no file written.
  QString name = folder + "/table.DBF";
  CreateVPJIfNotExists(name);
  EXPECT_EQ(name, folder + "/table.vpj");
  EXPECT_EQ(test::readAll(name),
            QByteArray("[DATA]\r\nSingle=0\r\n\r\n[OPTIONS]\r\nDescription=Case #{CASENUM}\r\n"
                       "Case Panel=33\r\nVariable Panel=33\r\n"));
  test::writeAll(name, "[OPTIONS]\r\nDescription={NAME}\r\n");
  QString again = folder + "/table.DBF";
  CreateVPJIfNotExists(again);
  EXPECT_EQ(test::readAll(name), QByteArray("[OPTIONS]\r\nDescription={NAME}\r\n"));

  QString other = folder + "/data.dta";
  CreateVPJIfNotExists(other);
  EXPECT_EQ(other, folder + "/data.dta");
  EXPECT_FALSE(QFileInfo::exists(folder + "/data.vpj"));
}

}  // namespace
}  // namespace vx
