// The work table of prepared documents: letters checksum, truncation, duplicates, line-break
// encoding, the signature, the field list, the preparation of cases and the batch exchange
// with program, Python and R routines.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include "ScriptedInteraction.h"
#include "ScriptsTestSupport.h"
#include "TestEnv.h"
#include "data/DataModule.h"
#include "data/ProjectState.h"
#include "data/Varorder.h"
#include "engine/Preprocess.h"
#include "engine/TextFilter.h"
#include "engine/WorkTable.h"
#include "services/ProgramState.h"

using namespace vx;
using vx::test::ScopedEnv;
using vx::test::ScopedInteraction;

namespace {

// The no-break space that paragraph-wise duplicate removal writes in place of letters, as the
// expectations of DuplicateParagraphsKeepLengthAndBreaks spell out.
const QChar Nbsp(0x00A0);

// Builds a run of n no-break spaces, so an expected string states its lengths instead of holding
// invisible characters.
QString nbsp(int n) { return QString(n, Nbsp); }

}  // namespace

// --- Text routines --------------------------------------------------------------------------

TEST(WorkTableText, LetterChecksumIsCrc32OfTheLettersInUtf16) {
  // Reference: Python 3, zlib.crc32(''.join(c for c in s if c.isalpha()).encode('utf-16-le')).
  const struct {
    QString text;
    quint32 crc;
  } rows[] = {
      {QString(), 0u},
      {QStringLiteral("Hello, World!"), 2730660440u},
      {QStringLiteral("na\u00efve caf\u00e9 123"), 2808786242u},
      {QStringLiteral("Stra\u00dfe \u00c4rger"), 4050564762u},
      {QString::fromUtf8("\xF0\x9D\x90\x80"
                         "bc d"),
       3285381893u},  // U+1D400, a letter
      {QStringLiteral("\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8"), 2527799453u},
      {QStringLiteral("It's 4 o'clock\r\nTAB\there"), 364737222u},
  };
  // Each row is checked on its own and its text is printed when it fails; the empty text must give
  // 0.
  for (const auto& row : rows)
    EXPECT_EQ(LetterChecksum(row.text), row.crc) << row.text.toStdString();
}

// The rows show the counting rule: a word is a run of letters, digits are no words, a separator
// run between two words counts once, and the kept text ends right after the n-th word. With
// toParagraph the cut moves on to the next break character, CR or LF, which is kept. Example: "one
// two three\r\nfour five" with 2 keeps "one two three\r", so the LF is dropped.
TEST(WorkTableText, StripKeepsTheFirstWords) {
  const struct {
    const char* name;
    QString text;
    int words;
    bool toParagraph;
    QString kept;
  } rows[] = {
      {"single blanks: the tenth blank reaches the count",
       QStringLiteral("a b c d e f g h i j k l"), 10, false, QStringLiteral("a b c d e f g h i j")},
      // Former fault: every separator counted, so ", " counted twice and half the words stayed.
      {"comma and blank count once", QStringLiteral("a, b, c, d, e, f, g, h, i, j, k, l"), 10,
       false, QStringLiteral("a, b, c, d, e, f, g, h, i, j")},
      {"digits are no words", QStringLiteral("abc 123 def ghi"), 2, false,
       QStringLiteral("abc 123 def")},
      {"leading separators count nothing", QStringLiteral("  ...one two three"), 2, false,
       QStringLiteral("  ...one two")},
      {"shorter text stays whole", QStringLiteral("one two"), 10, false, QStringLiteral("one two")},
      {"last word without separator", QStringLiteral("one two"), 2, false,
       QStringLiteral("one two")},
      {"to the end of the line, CR kept", QStringLiteral("one two three\r\nfour five"), 2, true,
       QStringLiteral("one two three\r")},
      {"to the end of the line, LF kept", QStringLiteral("one two\nthree four\nfive"), 3, true,
       QStringLiteral("one two\nthree four\n")},
      {"to the end of a last line without break", QStringLiteral("one two three"), 1, true,
       QStringLiteral("one two three")},
      {"empty text", QString(), 10, true, QString()},
  };
  // StripDocument changes its argument in place, so each row works on a copy of its text.
  for (const auto& row : rows) {
    QString text = row.text;
    StripDocument(text, row.words, row.toParagraph);
    EXPECT_EQ(text, row.kept) << row.name;
  }
}

TEST(WorkTableText, DuplicateDocuments) {
  // The key set and the counter are shared by every call below, as they would be across the
  // documents of one run; count grows by one for each text that is emptied.
  DuplicateKeySet keys;
  int count = 0;
  QString first = QStringLiteral("The cat sat.");
  QString second = QStringLiteral("The-cat, sat!");
  QString otherCase = QStringLiteral("the cat sat");
  // The first text only enters its letters as a key and stays whole.
  RemoveDuplicateText(first, false, keys, count);
  // The letters of "The-cat, sat!" equal those of the first text once punctuation and blanks are
  // ignored, so this text is emptied.
  RemoveDuplicateText(second, false, keys, count);
  RemoveDuplicateText(otherCase, false, keys, count);
  EXPECT_EQ(first, QStringLiteral("The cat sat."));
  EXPECT_EQ(second, QString());
  EXPECT_EQ(otherCase, QStringLiteral("the cat sat"));  // letter case counts
  EXPECT_EQ(count, 1);

  // Texts without letters are not duplicates of each other (their letters are all "").
  QString numbers1 = QStringLiteral("1 2 3");
  // Both texts have no letters. They must both stay, and count must stay at 1, although their
  // letter strings are equal.
  QString numbers2 = QStringLiteral("4 5 6");
  QString empty;
  RemoveDuplicateText(numbers1, false, keys, count);
  RemoveDuplicateText(numbers2, false, keys, count);
  // The empty text is likewise no duplicate and leaves count unchanged.
  RemoveDuplicateText(empty, false, keys, count);
  EXPECT_EQ(numbers2, QStringLiteral("4 5 6"));
  EXPECT_EQ(count, 1);

  // Former fault: a CRC-32 match alone made a duplicate. These two differ but share the CRC
  // (found by a birthday search with Python's zlib.crc32 over UTF-16LE letters).
  ASSERT_EQ(LetterChecksum(u"ahlkraftgs"), LetterChecksum(u"oagctxirrm"));
  QString a = QStringLiteral("ahlkraftgs");
  QString b = QStringLiteral("oagctxirrm");
  RemoveDuplicateText(a, false, keys, count);
  RemoveDuplicateText(b, false, keys, count);
  // b is kept although its checksum matches a: the letters themselves are compared, not only the
  // CRC.
  EXPECT_EQ(b, QStringLiteral("oagctxirrm"));
  // c has exactly the letters of b, so it is emptied and count reaches 2.
  QString c = QStringLiteral("oag-ctx irrm.");
  RemoveDuplicateText(c, false, keys, count);
  EXPECT_TRUE(c.isEmpty());
  EXPECT_EQ(count, 2);
}

TEST(WorkTableText, DuplicateParagraphsKeepLengthAndBreaks) {
  DuplicateKeySet keys;
  int count = 0;
  QString first = QStringLiteral("abcde fghij\nOther line");
  // A paragraph that is seen for the first time enters its key and leaves the text and count
  // unchanged.
  RemoveDuplicateText(first, true, keys, count);
  EXPECT_EQ(first, QStringLiteral("abcde fghij\nOther line"));
  EXPECT_EQ(count, 0);

  // Seen again across documents, with punctuation and a lone LF and CR: only letters change.
  // Former fault: a changed text came back with CR LF line ends, moving later positions.
  QString second = QStringLiteral("new\n  abcde fghij\r\r\nOther, line!\n123\n123");
  const QString before = second;
  // Two lines repeat lines of the first document: "abcde fghij" and "Other, line!". The two "123"
  // lines have no letters, so they are no duplicates, and count goes from 0 to 2. Blanks,
  // punctuation, digits and the "\r\r\n" sequence stay where they were.
  RemoveDuplicateText(second, true, keys, count);
  EXPECT_EQ(second, QStringLiteral("new\n ") + QStringLiteral(" ") + nbsp(5) + QStringLiteral(" ") +
                        nbsp(5) + QStringLiteral("\r\r\n") + QStringLiteral("O") + nbsp(4) +
                        QStringLiteral(", ") + nbsp(4) + QStringLiteral("!\n123\n123"));
  // The length must not change: later positions in a changed document must stay valid, so breaks
  // are never rewritten.
  EXPECT_EQ(second.size(), before.size());
  EXPECT_EQ(count, 2);

  // The example of a five-letter word, a blank and another five-letter word.
  QString third = QStringLiteral("abcde fghij");
  // Its only line repeats the first document's first line.
  RemoveDuplicateText(third, true, keys, count);
  EXPECT_EQ(third, QStringLiteral("a") + nbsp(4) + QStringLiteral(" ") + nbsp(5));
}

// Each control character maps to one code: TAB to U+001F, CR to U+001D and LF to U+001E, so CR LF
// becomes two codes. Non-ASCII letters pass through, and decoding restores the text exactly.
TEST(WorkTableText, LineBreakEncodingRoundTrip) {
  const QString original = QStringLiteral("a\tb\r\nc\nd\re\u00e9");
  QString text = original;
  EncodeLineBreaks(text);
  EXPECT_EQ(text, QStringLiteral("a\u001fb\u001d\u001ec\u001ed\u001de\u00e9"));
  DecodeLineBreaks(text);
  EXPECT_EQ(text, original);
}

// --- Work table -----------------------------------------------------------------------------

namespace {

// A case table of three cases with two independent variables, a weight and two documents.
class WorkTableTest : public test::RoutineFolders {
 protected:
  // The engine routines read shared global settings, so every test starts with preprocessing off,
  // no text filter and no stored signature, which means the next preparation is always a fresh
  // one.
  void SetUp() override {
    RoutineFolders::SetUp();
    textSettings().PreprocessingActive = false;
    textSettings().PreprocessingList.clear();
    ActivePreprocessing() = ActivePreprocessingType{};
    textFilter() = TextFilterState{};
    // Without this hook, MapNamesToOriginal leaves the chosen names alone, as
    // ExplorationModeTranslatesTheChosenNames checks.
    preparation().isExplorationMode = nullptr;
    preparation().scriptPause = [] { QThread::yieldCurrentThread(); };
    programState().LastWorkTableSignature.clear();
    // The chosen variable lists are global and the tests overwrite them, so TearDown puts back
    // these copies.
    savedChosenText_ = programState().ChosenTextVariables;
    savedChosenIndep_ = programState().ChosenIndependentVariables;

    TDM& dm = DM();
    dm.Table1.close();
    dm.Table1.setFilter(QString());
    dm.Table1.setFiltered(false);
    dm.DataBackend = 1;
    dm.NameTranslationList.clear();
    // Each test gets a new data file in a fresh folder, so no earlier test's records remain.
    dataFile = test::freshFolder("cases") + "/HLDProj.DBF";
    ClearFieldList();
    // CreateDataTable reads this pending definition list: fields separated by ";" and parts by
    // ",". Its order fixes the field indexes 0 to 5 that the loop below writes.
    PendingFieldList() =
        "R3C_N0,C,12;SPEAKER,NVARCHAR,20,0,NULL;AGE,I,4,0,NULL;W,DOUBLE,10,2,NULL;"
        "TEXT,BINARY,10,0;NOTE,NVARCHAR,100,0,NULL;";
    XbaseTable scratch;
    // The scratch table is only used to create the file; the records are then written through a
    // second table opened on the same path.
    ASSERT_TRUE(CreateDataTable(scratch, dataFile, false));
    XbaseTable t;
    t.tableName = dataFile;
    t.open();
    // One record per case. Field 0 gets "ID" plus the first three letters of the speaker, and the
    // other fields follow the definition order.
    for (const Case& c : cases()) {
      t.append();
      t.setString(0, QStringLiteral("ID") + c.speaker.left(3));
      t.setString(1, c.speaker);
      t.setInteger(2, c.age);
      t.setFloat(3, c.weight);
      t.setString(4, c.text);
      t.setString(5, c.note);
      t.post();
    }
    t.close();
    // The engine reads the cases through DM's Table1. TEXT and NOTE become the two document
    // variables of every case, SPEAKER and AGE the independent ones, and W stays unused until a
    // test sets the weight list.
    dm.OpenDataFile(dataFile);
    projectState().DataFileName = dataFile;
    programState().ChosenTextVariables = {"TEXT", "NOTE"};
    programState().ChosenIndependentVariables = {"SPEAKER", "AGE"};
    textSettings().WeightVarList.clear();
  }
  // Both tables are closed and every global that SetUp or a test changed is restored before the
  // base class tears down the folders.
  void TearDown() override {
    DM().TempTable.close();
    DM().Table1.close();
    projectState().DataFileName.clear();
    programState().ChosenTextVariables = savedChosenText_;
    programState().ChosenIndependentVariables = savedChosenIndep_;
    programState().LastWorkTableSignature.clear();
    preparation().isExplorationMode = nullptr;
    preparation().scriptPause = nullptr;
    textFilter() = TextFilterState{};
    RoutineFolders::TearDown();
  }

  // One record of the data file.
  struct Case {
    QString speaker;
    int age;
    double weight;
    QString text;
    QString note;
  };
  // The texts are chosen to reach every option. Ann has a speaker tag, a URL and CR LF breaks. Bob
  // has a TAB, a lone LF, a lone CR and an empty note. Cléo has letters beyond ASCII.
  static const std::vector<Case>& cases() {
    static const std::vector<Case> list = {
        {"Ann", 31, 1.5,
         "ANN: Taxes rise.\r\nSee http://tax.example.org/a now.\r\nThe tax is high.", "note one"},
        {"Bob", 17, 2, "Tab\there\nand a tax\rline", ""},
        {QStringLiteral("Cl\u00e9o"), 45, 1, QStringLiteral("na\u00efve tax caf\u00e9"),
         "note three"},
    };
    return list;
  }

  // Prepares every case of the data file; the case texts of each.
  QStringList prepareAll() {
    // A run is begun before the work table is created, and then each record of the data file is
    // copied in turn.
    BeginPreparationRun();
    CreateWorkTable();
    QStringList caseTexts;
    TDM& dm = DM();
    for (dm.FirstRecord(); !dm.IsEof(); dm.NextRecord()) {
      CopyRecordToTempTable(true);
      // CaseText is replaced for each record, so it is collected right after each copy.
      caseTexts << preparation().CaseText;
    }
    return caseTexts;
  }

  // The work table's rows, each as its fields' texts.
  static std::vector<QStringList> workRows() {
    std::vector<QStringList> rows;
    XbaseTable& t = DM().TempTable;
    for (t.first(); !t.eof(); t.next()) {
      QStringList row;
      for (int i = 0; i < t.fieldCount(); ++i) row << t.asString(i);
      rows.push_back(row);
    }
    return rows;
  }
  // Reads one field by name down the whole work table; this moves TempTable's cursor.
  static QStringList column(const QString& field) {
    QStringList values;
    XbaseTable& t = DM().TempTable;
    const int index = t.fieldIndex(field);
    for (t.first(); !t.eof(); t.next()) values << t.asString(index);
    return values;
  }

  // The path of the data file that SetUp creates.
  QString dataFile;

 private:
  QStringList savedChosenText_;
  QStringList savedChosenIndep_;
};

}  // namespace

TEST_F(WorkTableTest, FieldList) {
  // The work table starts with R3CNO and F1LT3R, then holds each independent variable with its
  // type (source "I,4" becomes "INTEGER,4") and each document variable as NMEMO.
  EXPECT_EQ(
      BuildWorkTableFieldList(),
      "R3CNO,INTEGER;F1LT3R,LOGICAL;SPEAKER,NVARCHAR,20;AGE,INTEGER,4;TEXT,NMEMO;NOTE,NMEMO;");
  // Each pair maps a source document variable to its work-table field, separated by a TAB.
  EXPECT_EQ(preparation().DocumentFieldPairs, (QStringList{"TEXT\tTEXT", "NOTE\tNOTE"}));

  // With weighting the list ends with the weight's own definition, without ";".
  textSettings().WeightVarList = "W";
  EXPECT_EQ(BuildWorkTableFieldList(),
            "R3CNO,INTEGER;F1LT3R,LOGICAL;SPEAKER,NVARCHAR,20;AGE,INTEGER,4;TEXT,NMEMO;NOTE,NMEMO;"
            "W,DOUBLE,10,0,NULL");

  // A weight that is also an independent variable, and a numeric "document", get no second
  // field (a second field of one name would make the table creation fail).
  textSettings().WeightVarList = "AGE";
  programState().ChosenTextVariables = {"TEXT", "AGE"};
  EXPECT_EQ(BuildWorkTableFieldList(),
            "R3CNO,INTEGER;F1LT3R,LOGICAL;SPEAKER,NVARCHAR,20;AGE,INTEGER,4;TEXT,NMEMO;");
  EXPECT_EQ(preparation().DocumentFieldPairs, QStringList{"TEXT\tTEXT"});
}

TEST_F(WorkTableTest, CasesPreparedAsTheyAre) {
  textSettings().WeightVarList = "W";
  const QStringList caseTexts = prepareAll();
  // The signature of the finished run is stored, and it equals the signature of the current
  // settings, so an unchanged setup can be recognised later.
  EXPECT_EQ(programState().LastWorkTableSignature, WorkTableSignature());
  EXPECT_TRUE(QFileInfo::exists(programFolders().WorkFolder + "TEMP.DBF"));

  XbaseTable& t = DM().TempTable;
  // Without a case filter, every one of the three records is copied.
  ASSERT_EQ(t.physicalRecordCount(), 3);
  QStringList names;
  for (int i = 0; i < t.fieldCount(); ++i) names << t.field(i).name;
  // The fields follow the field list, with the weight last.
  EXPECT_EQ(names, (QStringList{"R3CNO", "F1LT3R", "SPEAKER", "AGE", "TEXT", "NOTE", "W"}));
  // R3CNO holds the record numbers of the data file.
  EXPECT_EQ(column("R3CNO"), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(column("SPEAKER"), (QStringList{"Ann", "Bob", QStringLiteral("Cl\u00e9o")}));
  EXPECT_EQ(column("AGE"), (QStringList{"31", "17", "45"}));
  t.first();
  // Field 1, F1LT3R, is set for the first record.
  EXPECT_TRUE(t.asBoolean(1));
  EXPECT_DOUBLE_EQ(t.asFloat(t.fieldIndex(QStringLiteral("W"))), 1.5);
  QStringList texts, notes;
  for (const Case& c : cases()) texts << c.text, notes << c.note;
  EXPECT_EQ(column("TEXT"), texts);
  EXPECT_EQ(column("NOTE"), notes);
  // Every document of a case is followed by CR LF, so Bob's empty note adds a second CR LF after
  // his text.
  EXPECT_EQ(caseTexts[1], cases()[1].text + "\r\n\r\n");
  // DocumentTexts is replaced for each record, so after the run it holds the last case's text and
  // note.
  EXPECT_EQ(preparation().DocumentTexts, (QStringList{cases()[2].text, cases()[2].note}));
}

TEST_F(WorkTableTest, OnlyCasesPassingTheFilterAndTheirRecordNumbers) {
  // Only Bob, who is 17, fails "AGE > 20".
  DM().Table1.setFilter(QStringLiteral("AGE > 20"));
  DM().Table1.setFiltered(true);
  DM().Table1.first();
  prepareAll();
  EXPECT_EQ(column("R3CNO"), (QStringList{"1", "3"}));
  EXPECT_EQ(column("SPEAKER"), (QStringList{"Ann", QStringLiteral("Cl\u00e9o")}));
  // R3CNO keeps the data file's record numbers, so the second work row maps back to case 3.
  EXPECT_EQ(DM().TempRecordToCaseNo(2), 3);
}

TEST_F(WorkTableTest, PreparationOptionsInTheirOrder) {
  textSettings().isStripping = true;
  textSettings().StripNbWords = 12;
  textSettings().StripToParagraph = false;
  textSettings().isTextFilter = true;
  TextFilterSettings filter;
  filter.Text = QStringLiteral("tax*");
  CleanFilterList(filter);
  textSettings().isRemoveURL = true;
  textSettings().isRemoveSpeechTurn = true;
  textSettings().RemoveDuplicates = true;
  textSettings().isDuplicateParagraphs = true;
  // The options run in a fixed order. The twelve words are counted in the raw text: ANN, Taxes,
  // rise, See, http, tax, example, org, a, now, The, tax. So truncation comes before tag and URL
  // removal, and the filter still sees "tax" inside the URL before the URL gives way.
  prepareAll();
  const QStringList text = column("TEXT");
  // Cut after the twelfth word; every line holds a word beginning with "tax" (the filter reads
  // letters only: "tax.example" is TAX EXAMPLE); the speaker tag and the URL give way to blanks.
  EXPECT_EQ(text[0], QStringLiteral("     Taxes rise.\r\nSee ") + QString(24, u' ') +
                         QStringLiteral(" now.\r\nThe tax"));
  // Bob has only six words, so nothing is cut. The lines without a "tax" word, "Tab\there" and
  // "line" after the lone CR, become blanks of the same length, the TAB included.
  EXPECT_EQ(text[1], QStringLiteral("        \nand a tax\r    "));
  EXPECT_EQ(text[2], cases()[2].text);
  // Neither note holds "tax", so each note becomes blanks of its own length: 8 and 10. The empty
  // note stays empty.
  EXPECT_EQ(column("NOTE"), (QStringList{"        ", "", "          "}));
  // The blanked notes have no letters, so they count as no duplicates.
  EXPECT_EQ(preparation().DuplicateCount, 0);
}

TEST_F(WorkTableTest, DuplicatesAcrossCasesAndVariables) {
  // NOTE is listed first, so notes are keyed before texts within each case.
  programState().ChosenTextVariables = {"NOTE", "TEXT"};
  textSettings().RemoveDuplicates = true;
  // The third note repeats the first in its letters.
  DM().Table1.goTo(3);
  DM().Table1.edit();
  DM().Table1.setString(DM().Table1.fieldIndex(u"NOTE"), QStringLiteral("note-one!"));
  DM().Table1.post();
  prepareAll();
  // Bob's note was empty already and Cléo's is removed, so only one duplicate is counted.
  EXPECT_EQ(column("NOTE"), (QStringList{"note one", "", ""}));
  EXPECT_EQ(preparation().DuplicateCount, 1);
  // A new run starts with no keys.
  prepareAll();
  EXPECT_EQ(column("NOTE"), (QStringList{"note one", "", ""}));
  EXPECT_EQ(preparation().DuplicateCount, 1);
}

TEST_F(WorkTableTest, SignatureChanges) {
  BeginPreparationRun();
  const QString base = WorkTableSignature();
  // The signature starts with the data file, then the independent variables and the document
  // variables, each name followed by CR LF, each group ended by a TAB.
  EXPECT_TRUE(base.startsWith(dataFile + "\tSPEAKER\r\nAGE\r\n\tTEXT\r\nNOTE\r\n\t\t"))
      << base.toStdString();

  // prepareAgain tells whether the change must alter the signature. Settings that only matter
  // after preparation, and values of options that are off, must leave it alone.
  const struct {
    const char* name;
    std::function<void()> change;
    bool prepareAgain;
  } rows[] = {
      {"document variables", [] { programState().ChosenTextVariables = {"TEXT"}; }, true},
      {"independent variables", [] { programState().ChosenIndependentVariables.clear(); }, true},
      {"weight", [] { textSettings().WeightVarList = "W"; }, true},
      {"data file", [] { projectState().DataFileName += "x"; }, true},
      {"truncation", [] { textSettings().isStripping = true; }, true},
      {"truncation count",
       [] {
         textSettings().isStripping = true;
         textSettings().StripNbWords = 20;
       },
       true},
      {"duplicates", [] { textSettings().RemoveDuplicates = true; }, true},
      {"URLs", [] { textSettings().isRemoveURL = true; }, true},
      {"speaker tags", [] { textSettings().isRemoveSpeechTurn = true; }, true},
      {"text filter on", [] { textSettings().isTextFilter = true; }, true},
      {"routine", [] { textSettings().PreprocessingActive = true; }, true},
      {"case filter",
       [] {
         DM().Table1.setFilter(QStringLiteral("AGE > 20"));
         DM().Table1.setFiltered(true);
       },
       true},
      {"truncation count while truncation is off", [] { textSettings().StripNbWords = 20; }, false},
      {"filter words while the filter is off",
       [] {
         TextFilterSettings f;
         f.Text = "tax";
         CleanFilterList(f);
       },
       false},
      {"case sensitivity", [] { textSettings().CaseSensitive = true; }, false},
      {"lemmatization", [] { textSettings().LemmatizationActive = true; }, false},
      {"selection criteria", [] { textSettings().MinStat = 3; }, false},
      {"sampling percentage", [] { textSettings().SkipPCT = 50; }, false},
  };
  // Each row saves all four kinds of state, applies its change and restores it. The ASSERT stops
  // the loop as soon as a change leaks into the next row.
  for (const auto& row : rows) {
    const TextProcessingSettings savedSettings = textSettings();
    const ProgramState savedState = programState();
    const QString savedFile = projectState().DataFileName;
    const TextFilterState savedFilter = textFilter();
    row.change();
    EXPECT_EQ(WorkTableSignature() != base, row.prepareAgain) << row.name;
    textSettings() = savedSettings;
    programState() = savedState;
    projectState().DataFileName = savedFile;
    textFilter() = savedFilter;
    // The case filter lives on Table1 and not in the saved state, so it is reset by hand.
    DM().Table1.setFiltered(false);
    DM().Table1.setFilter(QString());
    ASSERT_EQ(WorkTableSignature(), base) << row.name;
  }

  // Filter words count while the filter is on.
  textSettings().isTextFilter = true;
  const QString withFilter = WorkTableSignature();
  TextFilterSettings f;
  f.Text = "vat";
  CleanFilterList(f);
  EXPECT_NE(WorkTableSignature(), withFilter);
}

TEST_F(WorkTableTest, ExplorationModeTranslatesTheChosenNames) {
  // Each entry pairs an original field name with the name shown in exploration mode, separated by
  // a TAB.
  DM().NameTranslationList = QStringList{"TEXT\tDOC1", "SPEAKER\tWHO"};
  programState().ChosenTextVariables = {"DOC1"};
  programState().ChosenIndependentVariables = {"WHO", "AGE"};
  MapNamesToOriginal();  // no effect outside exploration mode
  EXPECT_EQ(programState().ChosenTextVariables, QStringList{"DOC1"});

  preparation().isExplorationMode = [] { return true; };
  // In exploration mode the shown names turn back into field names. AGE has no entry and passes
  // unchanged, and MapNamesToFields reverses the mapping.
  MapNamesToOriginal();
  EXPECT_EQ(programState().ChosenTextVariables, QStringList{"TEXT"});
  EXPECT_EQ(programState().ChosenIndependentVariables, (QStringList{"SPEAKER", "AGE"}));
  MapNamesToFields();
  EXPECT_EQ(programState().ChosenTextVariables, QStringList{"DOC1"});
  EXPECT_EQ(programState().ChosenIndependentVariables, (QStringList{"WHO", "AGE"}));
}

// --- Batch exchange -------------------------------------------------------------------------

namespace {

// The script copies its input to @SEEN@, which the test replaces with a path, and then writes the
// input upper-cased. newline='' keeps the CR LF line ends unchanged in both directions.
const QByteArray PythonRoundTrip =
    "[PYTHON]\r\n"
    "import shutil\r\n"
    "shutil.copy('TextIn.txt', r'@SEEN@')\r\n"
    "with open('TextIn.txt', encoding='utf-8', newline='') as f:\r\n"
    "\ttext = f.read()\r\n"
    "with open('TextOut.txt', 'w', encoding='utf-8', newline='') as f:\r\n"
    "\tf.write(text.upper())\r\n";

// The script splits on CR LF, drops the empty piece after the last break and then writes all lines
// but the last one, so six documents come back as five lines.
const QByteArray PythonDropsLastLine =
    "[PYTHON]\r\n"
    "with open('TextIn.txt', encoding='utf-8', newline='') as f:\r\n"
    "\tlines = f.read().split('\\r\\n')[:-1]\r\n"
    "with open('TextOut.txt', 'w', encoding='utf-8', newline='') as f:\r\n"
    "\tf.write(''.join(l.upper() + '\\n' for l in lines[:-1]))\r\n";

// chartr maps only the ASCII letters a to z, so é stays lower-case.
const QByteArray RUpper =
    "[R]\r\n"
    "x <- readLines('TextIn.txt', encoding = 'UTF-8', warn = FALSE)\r\n"
    "y <- chartr('abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', x)\r\n"
    "writeLines(y, 'TextOut.txt', useBytes = TRUE)\r\n";

}  // namespace

class BatchExchangeTest : public WorkTableTest {
 protected:
  // Loads the routine and prepares every case through the batch exchange.
  bool runBatch(const QString& name, const QByteArray& routine) {
    sharedRoutine(name, routine);
    textSettings().PreprocessingActive = true;
    textSettings().PreprocessingList = name;
    EXPECT_TRUE(LoadExternalRoutine(false));
    BeginPreparationRun();
    EXPECT_TRUE(preparation().options.BatchRoutine);
    CreateWorkTable();
    return PrepareWithBatchRoutine();
  }
  // Upper-cases ASCII letters only, as the routine program and chartr do, so Cléo's é stays as it
  // is.
  static QStringList upperTexts(const char* field) {
    QStringList out;
    for (const Case& c : cases()) {
      QString text = QString::fromLatin1(field) == u"TEXT" ? c.text : c.note;
      for (QChar& ch : text)
        if (ch >= u'a' && ch <= u'z') ch = QChar(ch.unicode() - 32);
      out << text;
    }
    return out;
  }
  // The exchange files must be gone after each run, whether it succeeded or failed.
  void expectExchangeFilesGone() {
    EXPECT_FALSE(QFileInfo::exists(programFolders().WorkFolder + "TextIn.txt"));
    EXPECT_FALSE(QFileInfo::exists(programFolders().WorkFolder + "TextOut.txt"));
  }
};

TEST_F(BatchExchangeTest, ProgramRoundTrip) {
  ScopedInteraction script;
  // The Parameters line selects the routine program's "upper" mode with the input and output
  // files.
  const QByteArray exp = "[ROUTINE]\r\nProgram=" + test::routineProgramPath().toUtf8() +
                         "\r\nFolder/Function=$TEMP\r\nParameters=upper $IN $OUT\r\n";
  ASSERT_TRUE(runBatch("up", exp));
  EXPECT_TRUE(script->texts("message").isEmpty())
      << script->texts("message").join("|").toStdString();
  // The exchange encodes TAB and line breaks, so after decoding they are back in place.
  EXPECT_EQ(column("TEXT"), upperTexts("TEXT"));  // line breaks and TAB restored
  EXPECT_EQ(column("NOTE"), upperTexts("NOTE"));
  EXPECT_EQ(column("SPEAKER"), (QStringList{"Ann", "Bob", QStringLiteral("Cl\u00e9o")}));
  EXPECT_FALSE(programState().LastWorkTableSignature.isEmpty());
  expectExchangeFilesGone();
  bool sawRunning = false;
  // The progress text names the routine by the name it was stored under.
  for (const auto& p : script->progress) sawRunning |= p.first == "Running up. Please wait!";
  EXPECT_TRUE(sawRunning);
}

TEST_F(BatchExchangeTest, PythonRoundTripAndTheLinesItReceives) {
  ScopedInteraction script;
  const QString seen = test::freshFolder("seen") + "/TextIn.copy";
  QByteArray routine = PythonRoundTrip;
  routine.replace("@SEEN@", seen.toUtf8());
  ASSERT_TRUE(runBatch("py", routine));
  EXPECT_TRUE(script->texts("message").isEmpty())
      << script->texts("message").join("|").toStdString();

  // One UTF-8 line per document, no byte-order mark, CR LF after each; no TAB, CR or LF inside.
  const QByteArray bytes = test::readAll(seen);
  EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
  QList<QByteArray> lines = bytes.split('\n');
  // Splitting on LF leaves an empty piece after the last line end.
  ASSERT_EQ(lines.takeLast(), QByteArray());
  ASSERT_EQ(lines.size(), 6);
  for (QByteArray& line : lines) {
    ASSERT_TRUE(line.endsWith('\r'));
    line.chop(1);
    EXPECT_FALSE(line.contains('\r') || line.contains('\t'));
  }
  EXPECT_EQ(lines[2], QByteArray("Tab\x1fhere\x1e"
                                 "and a tax\x1dline"));
  // Bob's empty note still takes a line of its own.
  EXPECT_EQ(lines[3], QByteArray());
  EXPECT_EQ(QString::fromUtf8(lines[4]), cases()[2].text);

  QStringList expected;
  // Python's upper() also changes é, so the expectation uses toUpper and not upperTexts.
  for (const Case& c : cases()) expected << c.text.toUpper();
  EXPECT_EQ(column("TEXT"), expected);
  expectExchangeFilesGone();
}

TEST_F(BatchExchangeTest, RRoundTrip) {
  if (QStandardPaths::findExecutable("Rscript").isEmpty())
    GTEST_SKIP() << "Rscript is not installed (r-base-core)";
  ScopedInteraction script;
  ASSERT_TRUE(runBatch("r", RUpper));
  EXPECT_TRUE(script->texts("message").isEmpty())
      << script->texts("message").join("|").toStdString();
  EXPECT_EQ(column("TEXT"), upperTexts("TEXT"));
  expectExchangeFilesGone();
}

// Every row fails in its own way, and each must leave the same state: one message naming the
// cause, the original texts kept, preprocessing switched off and no stored signature, so the next
// run prepares again.
TEST_F(BatchExchangeTest, FailuresKeepThePreparedTexts) {
  const struct {
    const char* name;
    QByteArray routine;
    // For the "nopython" row the variable is set for that row only, through the optional
    // ScopedEnv.
    const char* python;  // TW_LB_PYTHON for the run
    QString message;
  } rows[] = {
      {"short", PythonDropsLastLine, nullptr,
       QStringLiteral("The preprocessing routine returned 5 lines for 6 documents.")},
      {"raises", "[PYTHON]\r\nraise RuntimeError('no way')\r\n", nullptr,
       QStringLiteral("RuntimeError: no way")},
      {"nopython", PythonDropsLastLine, "/nonexistent/python3",
       QStringLiteral("Python 64-bit not installed!")},
      {"fails",
       "[ROUTINE]\r\nProgram=" + test::routineProgramPath().toUtf8() +
           "\r\nFolder/Function=\r\nParameters=fail\r\n",
       nullptr,
       QStringLiteral("Preprocessing program vx_test_routine_program failed with exit code 3.")},
      // Former bug: a full "TextOut.txt" from a program that failed was taken as its result.
      {"fails late",
       "[ROUTINE]\r\nProgram=" + test::routineProgramPath().toUtf8() +
           "\r\nFolder/Function=$TEMP\r\nParameters=upperfail $IN $OUT\r\n",
       nullptr,
       QStringLiteral("Preprocessing program vx_test_routine_program failed with exit code 7.")},
  };
  QStringList originals;
  for (const Case& c : cases()) originals << c.text;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ScopedInteraction script;
    std::optional<ScopedEnv> python;
    if (row.python) python.emplace("TW_LB_PYTHON", row.python);
    // runBatch returns true even here, because preparation goes on with the original texts.
    EXPECT_TRUE(runBatch(QString::fromLatin1(row.name), row.routine));
    ASSERT_EQ(script->texts("message").size(), 1);
    const QString message = script->texts("message")[0];
    EXPECT_TRUE(message.contains(row.message)) << message.toStdString();
    EXPECT_TRUE(message.endsWith("The original texts are used.")) << message.toStdString();
    EXPECT_EQ(column("TEXT"), originals);
    EXPECT_FALSE(textSettings().PreprocessingActive);
    EXPECT_NE(programState().LastWorkTableSignature, WorkTableSignature());
    expectExchangeFilesGone();
  }
}

TEST_F(BatchExchangeTest, StopWhileCopying) {
  ScopedInteraction script;
  sharedRoutine("py", PythonDropsLastLine);
  textSettings().PreprocessingActive = true;
  textSettings().PreprocessingList = "py";
  ASSERT_TRUE(LoadExternalRoutine(false));
  BeginPreparationRun();
  CreateWorkTable();
  // Stop is requested before the exchange starts. The run returns false, stores no signature,
  // shows no message and still removes the exchange files.
  stopFlag() = true;
  EXPECT_FALSE(PrepareWithBatchRoutine());
  EXPECT_TRUE(programState().LastWorkTableSignature.isEmpty());
  EXPECT_TRUE(script->texts("message").isEmpty());
  expectExchangeFilesGone();
}
