// Field lists, table creation, field names, field definitions, variable order and renaming.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "data/Varorder.h"

using namespace vx;

TEST(FieldList, AddFieldDefinitionEntries) {
  const struct {
    const char* name;
    const char* type;
    int size, decimals;
    const char* entry;
  } cases[] = {
      {"first name", "C", 0, 0, "FIRST_NAME,C,1,0,NULL;"},
      {"text", "T", 10, 0, "TEXT,BINARY,10,0;"},
      {"pic", "G", 10, 0, "PIC,BINARY,10,0;"},
      {"when", "Z", 8, 0, "WHEN,TIMESTAMP,8,0,NULL;"},
      {"score", "B", 8, 2, "SCORE,DOUBLE,8,2,NULL;"},
      {"NAME", "NVARCHAR", 80, 0, "NAME,NVARCHAR,80,0,NULL;"},
      {"AGE", "I", 4, 0, "AGE,I,4,0,NULL;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing before each case leaves exactly one entry, which is why CountPendingFields must be
    // 1.
    ClearFieldList();
    AddFieldDefinition(c.name, c.type, c.size, c.decimals);
    EXPECT_EQ(PendingFieldList(), QLatin1String(c.entry));
    EXPECT_EQ(CountPendingFields(), 1);
  }
  // The pending field list is shared across tests, so it is emptied at the end.
  ClearFieldList();
}

// MakeFieldName upper-cases the name and drops accented letters ("Éclair" gives CLAIR). It strips
// a leading digit that is followed by letters ("2nd value" gives ND_VALUE) but keeps an all-digit
// name, collapses and trims underscores ("a__b__" gives A_B), returns "1" for an empty name and
// cuts the result to 10 characters.
TEST(FieldNames, MakeFieldNameAndValidNames) {
  const struct {
    const char* in;
    const char* out;
  } fieldNames[] = {{"2nd value", "ND_VALUE"},
                    {"Éclair", "CLAIR"},
                    {"a__b__", "A_B"},
                    {"", "1"},
                    {"x", "X"},
                    {"a very long name", "A_VERY_LON"},
                    {"9", "9"},
                    {"Ümlaut übung", "MLAUT_BUNG"},
                    {"ab-", "AB"}};
  for (const auto& c : fieldNames) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(MakeFieldName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
  }
  // MakeValidVarName folds accents instead of dropping them ("été" gives ETE). An empty name
  // becomes VAR plus the number, a leading digit gets a V_ prefix, other characters become
  // underscores ("Ça va?" gives CA_VA_), and the result is cut to 10 characters.
  const struct {
    const char* in;
    int number;
    const char* out;
  } validNames[] = {{"été", 3, "ETE"},
                    {"", 3, "VAR3"},
                    {"9lives", 1, "V_9LIVES"},
                    {"Ça va?", 1, "CA_VA_"},
                    {"averyveryverylongname", 1, "AVERYVERYV"},
                    {"ÿ", 1, "Y"}};
  for (const auto& c : validNames) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(MakeValidVarName(QString::fromUtf8(c.in), c.number), QString::fromUtf8(c.out));
  }
  // Only upper-case accented letters are folded here: the lower-case à and the Ñ come back
  // unchanged.
  EXPECT_EQ(FoldAccents(QString::fromUtf8("ÀÆÇÈËÌÏÒÖØÙÜÝŸàÑ")),
            QString::fromUtf8("AACEEIIOOOUUYYàÑ"));
}

// variableList is global, so it is seeded with the taken names here and cleared at the end.
TEST(FieldNames, MakeUniqueVarName) {
  variableList().clear();
  for (const char* n : {"SCORE", "SCORE2", "ABCDEFGHIJ"})
    variableList().append(QString::fromLatin1(n));
  // A taken name gets the first free numeric suffix; SCORE and SCORE2 exist, so the result is
  // SCORE3.
  QString name = "SCORE";
  EXPECT_TRUE(MakeUniqueVarName(name));
  EXPECT_EQ(name, "SCORE3");
  // A ten-character name gives up its last letter to make room for the suffix: ABCDEFGHIJ becomes
  // ABCDEFGHI2.
  name = "ABCDEFGHIJ";
  EXPECT_TRUE(MakeUniqueVarName(name));
  EXPECT_EQ(name, "ABCDEFGHI2");
  // A name not yet in the list is accepted unchanged.
  name = "FREE";
  EXPECT_TRUE(MakeUniqueVarName(name));
  EXPECT_EQ(name, "FREE");
  // These names are refused without a search: an empty name, one with a space, one starting with a
  // digit, one over ten characters, or one holding a non-ASCII letter.
  for (const char* bad : {"", "score x", "1ABC", "ABCDEFGHIJK", "éA"}) {
    QString n = QString::fromUtf8(bad);
    EXPECT_FALSE(MakeUniqueVarName(n)) << bad;
  }
  // All of X, X2..X9 and X10..X99 taken: no free name.
  variableList().clear();
  variableList().append("X");
  for (int i = 2; i <= 99; ++i) variableList().append(QStringLiteral("X%1").arg(i));
  // With every suffix up to 99 taken the call fails, and name is left holding the last candidate
  // it tried, X99.
  name = "X";
  EXPECT_FALSE(MakeUniqueVarName(name));
  EXPECT_EQ(name, "X99");
  variableList().clear();
}

// ScopedInteraction records the messages the code would show, so the refusal text can be checked.
TEST(TableCreation, CreateDataTableLimitAndCompanions) {
  test::ScopedInteraction script;
  const QString dir = test::freshFolder("create");
  const QString path = dir + "/NEW.DBF";
  // Each file is seeded with "old" so the test can see which companions CreateDataTable deletes
  // and which it keeps.
  for (const char* ext : {"DBF", "STR", "VLB", "FPT", "VPJ", "CDX", "DBF.BAK", "opt"})
    test::writeAll(dir + "/NEW." + ext, "old");
  ClearFieldList();
  // 2031 fields is one over the limit. The call must refuse before deleting anything and must
  // leave the pending list intact.
  for (int i = 0; i < 2031; ++i) AddFieldDefinition(QStringLiteral("V%1").arg(i), "I", 4, 0);
  XbaseTable table;
  EXPECT_FALSE(CreateDataTable(table, path, true));
  EXPECT_EQ(script->texts("message"), QStringList{"Too many variables - maximum 2030"});
  EXPECT_EQ(CountPendingFields(), 2031);              // kept
  EXPECT_EQ(test::readAll(path), QByteArray("old"));  // nothing deleted

  ClearFieldList();
  // 2029 integers plus one T memo gives exactly 2030, the accepted maximum. The memo comes back as
  // the blob type in the last column, index 2029.
  for (int i = 0; i < 2029; ++i) AddFieldDefinition(QStringLiteral("V%1").arg(i), "I", 4, 0);
  AddFieldDefinition("doc", "T", 10, 0);
  EXPECT_TRUE(CreateDataTable(table, path, true));
  // A successful create uses up the pending list.
  EXPECT_EQ(PendingFieldList(), "");
  table.open();
  EXPECT_EQ(table.fieldCount(), 2030);
  EXPECT_EQ(table.field(2029).typeCode(), ftBlob);
  table.close();
  // Companions went, the options file stayed (it was asked), the index file is not one.
  const QStringList left = QDir(dir).entryList(QDir::Files);
  EXPECT_TRUE(left.contains("NEW.VPJ"));
  EXPECT_TRUE(left.contains("NEW.CDX"));
  EXPECT_FALSE(left.contains("NEW.STR"));
  EXPECT_FALSE(left.contains("NEW.opt"));
  EXPECT_FALSE(left.contains("NEW.DBF.BAK"));
  // With false the rest go as well, including the table and the .VPJ kept before, so only the .CDX
  // survives.
  DeleteCompanionFiles(path, false);
  EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{"NEW.CDX"});
}

namespace {

// A case table with every type through the data module.
QString openAllTypes() {
  // The definition text is assigned directly, with R3C_N0 written as C,12 and no decimals or NULL.
  // This gives the table one column of each type that GetFieldDefinition is checked against.
  const QString path = test::freshFolder("defs") + "/HLDProj.DBF";
  ClearFieldList();
  PendingFieldList() =
      "R3C_N0,C,12;S,CHAR,20,0,NULL;W,NVARCHAR,30,0,NULL;I,I,4,0,NULL;L,L,1,0,NULL;B,DOUBLE,8,3,"
      "NULL;"
      "D,D,8,0,NULL;Z,TIMESTAMP,8,0,NULL;DOC,BINARY,10,0;PIC,IMAGE,10,0;NM,NMEMO,10,0;";
  XbaseTable scratch;
  CreateDataTable(scratch, path, false);
  TDM& dm = DM();
  dm.DataBackend = 1;
  dm.OpenDataFile(path);
  dm.AppendRecord();
  dm.SetFieldAsString("S", "text");
  // Index 9 is PIC in the definition above. It gets raw bytes because no typed setter is used for
  // it.
  dm.Table1.setBytes(9, QByteArray("IMG=x.png"));
  dm.PostRecord();
  return path;
}

}  // namespace

TEST(TableCreation, GetFieldDefinitionByType) {
  const QString path = openAllTypes();
  TDM& dm = DM();
  // Both lists are cleared so the translation appended below can be checked with last().
  dm.NameTranslationList.clear();
  variableList().clear();
  const struct {
    const char* var;
    const char* def;
  } cases[] = {{"S", "CHAR,20"},          {"W", "NVARCHAR,30"},      {"I", "INTEGER,4,NULL"},
               {"L", "LOGICAL,1,NULL"},   {"B", "DOUBLE,10,0,NULL"}, {"D", "DATE,8,NULL"},
               {"Z", "TIMESTAMP,8,NULL"}, {"DOC", "BINARY,10,NULL"}, {"PIC", "IMAGE,10"},
               {"NM", "NMEMO,10"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.var);
    EXPECT_EQ(GetFieldDefinition(c.var, false), QLatin1String(c.def));
  }
  // With true the definition is prefixed with the upper-cased name. An unknown column falls back
  // to the given type text "KEEP" and records an original-to-field pair, separated by a tab, which
  // OriginalToFieldName then resolves.
  EXPECT_EQ(GetFieldDefinition("s", true), "S,CHAR,20");
  EXPECT_EQ(GetFieldDefinition("nope", true, "KEEP"), "NOPE,KEEP");
  EXPECT_EQ(dm.NameTranslationList.last(), "nope\tNOPE");
  EXPECT_EQ(dm.OriginalToFieldName("s"), "S");
  dm.Table1.close();
}

// The requested order omits R3C_N0, yet the expected names show it kept in front.
TEST(TableCreation, ApplyVariableOrderKeepsTheRecordIdFirst) {
  const QString path = test::freshFolder("order") + "/HLDProj.DBF";
  ClearFieldList();
  PendingFieldList() = "R3C_N0,C,12;A,NVARCHAR,10,0,NULL;B,I,4,0,NULL;C,DOUBLE,8,2,NULL;";
  XbaseTable scratch;
  CreateDataTable(scratch, path, false);
  TDM& dm = DM();
  dm.DataBackend = 1;
  dm.OpenDataFile(path);
  for (int i = 0; i < 3; ++i) {
    dm.AppendRecord();
    dm.SetFieldAsString("R3C_N0", QStringLiteral("id%1").arg(i));
    dm.SetFieldAsString("A", QStringLiteral("a%1").arg(i));
    dm.SetFieldAsInteger("B", i);
    dm.SetFieldAsFloat("C", i + 0.25);
    dm.PostRecord();
  }
  // An order that leaves out an existing column throws. It is tried first, so the valid call below
  // still works on the unchanged table.
  EXPECT_THROW(ApplyVariableOrder({"C", "A"}), std::exception);  // B missing from the order
  ApplyVariableOrder({"C", "A", "B"});
  // ApplyVariableOrder leaves the table closed, so it has to be reopened before the result can be
  // read.
  EXPECT_FALSE(dm.Table1.active());
  dm.OpenDataFile(path);
  QStringList names;
  dm.GetFieldNames(names);
  EXPECT_EQ(names, (QStringList{"R3C_N0", "C", "A", "B"}));
  // Record 3 holds "id2", the third record appended, so GoToRecord numbers records from 1. The
  // values follow their columns to the new positions, and C keeps its float type.
  dm.GoToRecord(3);
  EXPECT_EQ(dm.GetFieldAsString("R3C_N0"), "id2");
  EXPECT_EQ(dm.GetFieldAsString("A"), "a2");
  EXPECT_EQ(dm.GetFieldAsFloat("C"), 2.25);
  EXPECT_EQ(dm.GetFieldType("C"), ftFloat);
  dm.Table1.close();
}

// RenameVariable changes both the table field and the matching header in the label file beside the
// table.
TEST(TableCreation, RenameVariableRewritesLabelsAndTheField) {
  test::ScopedInteraction script;
  const QString path = test::freshFolder("rename") + "/HLDProj.DBF";
  ClearFieldList();
  PendingFieldList() = "R3C_N0,C,12;SEX,I,4,0,NULL;SEXY,I,4,0,NULL;";
  XbaseTable scratch;
  CreateDataTable(scratch, path, false);
  TDM& dm = DM();
  dm.DataBackend = 1;
  dm.OpenDataFile(path);
  dm.AppendRecord();
  dm.SetFieldAsInteger("SEX", 2);
  dm.PostRecord();
  projectState().LegacyProject = false;
  const QString vlb = QFileInfo(path).absolutePath() + "/HLDProj.VLB";
  // SEXY shares the SEX prefix, and the expected file shows that only the exact name is renamed
  // while the label lines stay as they were.
  SaveListToFile({"SEX\t2", "1 = 'male'", "2 = 'female'", "SEXY\t0"}, vlb);
  // The table is closed before RenameVariable rewrites it.
  dm.CloseDataTable();
  RenameVariable(path, "SEX", "GENDER", "INTEGER,4,NULL");
  EXPECT_EQ(LoadListFromFile(vlb),
            (QStringList{"GENDER\t2", "1 = 'male'", "2 = 'female'", "SEXY\t0"}));
  dm.OpenDataFile(path);
  // The renamed field keeps its position 1 and the value 2 stored under its old name.
  EXPECT_EQ(dm.GetFieldIndex("GENDER"), 1);
  EXPECT_EQ(dm.GetFieldIndex("SEX"), -1);
  dm.FirstRecord();
  EXPECT_EQ(dm.GetFieldAsIntegerByIndex(1), 2);
  // The last progress text is empty, which shows the progress display was cleared when the work
  // ended.
  EXPECT_EQ(script->progress.back().first, "");
  dm.Table1.close();
}

// ClearListedFields takes the same definition text used to create the table. In every record it
// nulls the numeric columns N and F and leaves the character column S as it was.
TEST(TableCreation, ClearListedFieldsEmptiesNumbers) {
  const QString path = test::freshFolder("clear") + "/HLDProj.DBF";
  ClearFieldList();
  PendingFieldList() = "N,I,4,0,NULL;F,B,8,2,NULL;S,C,5,0,NULL;";
  XbaseTable scratch;
  CreateDataTable(scratch, path, false);
  TDM& dm = DM();
  dm.DataBackend = 1;
  dm.OpenDataFile(path);
  for (int i = 0; i < 2; ++i) {
    dm.AppendRecord();
    dm.SetFieldAsInteger("N", 5);
    dm.SetFieldAsFloat("F", 1.5);
    dm.SetFieldAsString("S", "x");
    dm.PostRecord();
  }
  ClearListedFields("N,I,4,0,NULL;F,B,8,2,NULL;S,C,5,0,NULL;");
  for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) {
    EXPECT_TRUE(dm.IsFieldNull(0));
    EXPECT_TRUE(dm.IsFieldNull(1));
    EXPECT_EQ(dm.GetFieldAsString("S"), "x");  // only numbers are cleared
  }
  dm.Table1.close();
}
