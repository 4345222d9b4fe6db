// Coding from the "Keyword Retrieval" window offscreen over a real analysis of
// documents kept as RTF: the code selector, coding one hit and all hits into
// the stored documents, "Code definition", autocoding and the list of cases.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/Varorder.h"
#include "dictionaries/CategorizationModel.h"
#include "engine/TW_Common_Interface.h"
#include "kwic/ApplyAllCodesFrm.h"
#include "kwic/CaseListFrm.h"
#include "kwic/Coding.h"
#include "kwic/EditCodeFrm.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "platform/RichText.h"
#include "platform/XbaseTable.h"
#include "run/Pipeline.h"
#include "run/RunState.h"
#include "services/DocumentText.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "services/Settings.h"

#include "QStringPrinter.h"

namespace vx {
namespace {

using Marks = std::vector<std::pair<QString, QString>>;

// True only if a fragment's whole text equals the given text and is at least bold, so the run must
// be split exactly around it.
bool HasBoldRun(const QString& rtf, const QString& text) {
  const auto doc = RtfToTextDocument(rtf.toLatin1());
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().text() == text && it.fragment().charFormat().fontWeight() >= QFont::Bold)
        return true;
  return false;
}

// Empty when the file cannot be opened, so content checks fail rather than stop the test.
QByteArray codingWindowReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CodingWindowTest : public ::testing::Test {
 protected:
  // Global state is reset first, then the table, records and options file are written;
  // OptionsFileName is set before the data file is opened and processed, and the dialog is created
  // and registered last.
  void SetUp() override {
    savedFolders_ = programFolders();
    programFolders().WorkFolder = test::freshFolder("work") + "/VXDir_1/";
    QDir().mkpath(programFolders().WorkFolder);
    textSettings() = TextProcessingSettings{};
    textSettings().MaxItems = false;
    ProgramState& state = programState();
    state.ChosenTextVariables = QStringList({"BODY"});
    state.ChosenIndependentVariables = QStringList({"REGION"});
    state.LastWorkTableSignature.clear();
    // The model's name supplies the "MOOD" category under which autocoding later writes its new
    // codes.
    state.CurrentModelFile = "/models/MOOD.vmodel";
    currentModel().clearLists();
    currentModel().tree.clear();
    // Two dictionary categories with two words each; VEHICLE is the one searched for, and both are
    // used when autocoding.
    currentModel().tree.fromTabLines(
        {"VEHICLE", "\tcar (1)", "\tbike (1)", "COLOUR", "\tred (1)", "\tblue (1)"});
    runHooks() = RunHooks{};
    runHooks().DisplayFrequencyResults = nullptr;
    runHooks().pause = [](int) {};
    projectPackageHooks().UserHasRight = nullptr;
    segmentSelection() = SegmentSelection{};

    const QString folder = test::freshFolder("project");
    const QString path = folder + "/HLDProj.DBF";
    ClearFieldList();
    // Three fields: an id, REGION, and BODY holding the document bytes.
    PendingFieldList() = "R3C_N0,C,12;REGION,NVARCHAR,20,0,NULL;BODY,BINARY,10,0;";
    XbaseTable scratch;
    ASSERT_TRUE(CreateDataTable(scratch, path, false));
    XbaseTable t;
    t.tableName = path;
    t.open();
    const QStringList regions{"North", "South", "North"};
    // Record 1 is RTF with a bold "red"; records 2 and 3 are plain text with CRLF line breaks, two
    // paragraphs each.
    const QStringList bodies{
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 The {\\b red} car.\\par A blue bike here.}",
        "No car.\r\nRed car again.", "Blue sky.\r\nNothing else."};
    for (int i = 0; i < 3; ++i) {
      t.append();
      // Ids are zero-padded to ten digits, for example "ID0000000001".
      t.setString(0, QStringLiteral("ID%1").arg(i + 1, 10, 10, QLatin1Char('0')));
      t.setString(1, regions[i]);
      t.setBytes(2, bodies[i].toLatin1());
      t.post();
    }
    t.close();
    options_ = folder + "/HLDProj.vpj";
    QFile options(options_);
    ASSERT_TRUE(options.open(QIODevice::WriteOnly));
    options.write(
        "[OPTIONS]\r\nDescription=Case\r\n[CODES]\r\nStyle\t0\r\n"
        "\\Tone\tThe tone\t45000-1\t\t255\tF\t\t\r\nEmpty\t0\r\n[HLD]\r\nUser=Ann\r\n");
    options.close();
    OptionsFileName() = options_;
    DM().Table1.close();
    DM().TempTable.close();
    DM().DataBackend = 1;
    projectState().DataFileName = path;
    DM().OpenDataFile(path);
    ProcessDocumentsForAnalysis();
    // The sibling program is not installed here: go on.
    dlg_ = new TKeywordRetrieveDlg;
    SetKeywordRetrieveDlg(dlg_);
  }
  // Unregisters the dialog before deleting it and restores the globals SetUp changed, so no state
  // carries over into the next test.
  void TearDown() override {
    SetKeywordRetrieveDlg(nullptr);
    delete dlg_;
    OptionsFileName().clear();
    DM().Table1.close();
    DM().TempTable.close();
    twCommon_ContentAnalysis_Clear(0);
    runHooks() = RunHooks{};
    projectPackageHooks().UserHasRight = nullptr;
    programFolders() = savedFolders_;
  }
  void searchVehicles() {
    // Character 31 delimits the item name; the search runs over paragraphs, and the codebook is
    // loaded afterwards from the options file.
    dlg_->ApplyPreset(QString(QChar(31)) + "VEHICLE" + QChar(31), UnitParagraphs, 1, QString(), 0);
    dlg_->RetrieveBtnClick();
    dlg_->LoadCode(options_);
  }
  int selectorRow(const QString& name) const {
    for (int r = 0; r < dlg_->CodeList->count(); ++r)
      if (dlg_->CodeList->itemText(r).trimmed() == name) return r;
    return -1;
  }
  Marks marksOf(int record) {
    // Moves the data module to the record, then reads the bookmarks stored in its BODY field.
    DM().GoToRecord(record);
    return StoredBookmarks(DM().GetFieldAsString("BODY"));
  }

  // Records the messages and questions shown and supplies the answers queued in it.
  test::ScopedInteraction script;
  ProgramFolders savedFolders_;
  TKeywordRetrieveDlg* dlg_ = nullptr;
  QString options_;
};

TEST_F(CodingWindowTest, TheCodeSelectorAndTheEnablingOfTheButtons) {
  searchVehicles();
  EXPECT_FALSE(dlg_->CodeList->isHidden());
  EXPECT_TRUE(dlg_->CodeList->isEnabled());
  EXPECT_EQ(dlg_->coderName(), "Ann");
  ASSERT_EQ(dlg_->CodeList->count(), 3);  // Style, Tone, Empty
  dlg_->HitGrid->selectRow(0);
  EXPECT_FALSE(dlg_->CodeBtn->isEnabled());  // no code chosen
  // A category stands for its first code; one without codes says so.
  dlg_->CodeListSelect(selectorRow("Empty"));
  EXPECT_EQ(script->texts("message").value(0), "No code!");
  EXPECT_EQ(dlg_->CodeList->currentText(), "");
  EXPECT_FALSE(dlg_->CodeBtn->isEnabled());
  dlg_->CodeListSelect(selectorRow("Style"));
  EXPECT_EQ(dlg_->chosenCode(), "Tone");
  EXPECT_EQ(dlg_->CodeList->currentText(), "Tone");
  EXPECT_TRUE(dlg_->CodeBtn->isEnabled());
  EXPECT_TRUE(dlg_->codeallbtn->isEnabled());
  EXPECT_TRUE(dlg_->AddCatBtn->isEnabled());
  // Without the right to edit documents nothing codes.
  projectPackageHooks().UserHasRight = [](int position) { return position != 4; };
  dlg_->CheckCodeButtons();
  EXPECT_FALSE(dlg_->CodeBtn->isEnabled());
  EXPECT_FALSE(dlg_->codeallbtn->isEnabled());
  EXPECT_FALSE(dlg_->AddCatBtn->isEnabled());
  // A text variable that is not a document: no coding at all.
  projectPackageHooks().UserHasRight = nullptr;
  // REGION is not a document field, so the selector itself is disabled.
  programState().ChosenTextVariables = QStringList({"REGION"});
  dlg_->CheckCodeButtons();
  EXPECT_FALSE(dlg_->CodeList->isEnabled());
  EXPECT_FALSE(dlg_->AddCatBtn->isEnabled());
}

TEST_F(CodingWindowTest, CodingOneHitAndAllHitsStoresBookmarks) {
  searchVehicles();
  // Four hits: both paragraphs of case 1 mention a vehicle, and both of case 2 do.
  ASSERT_EQ(dlg_->model()->rowCount(), 4);
  dlg_->SelectCode("Tone");
  dlg_->HitGrid->selectRow(1);  // "A blue bike here." of case 1
  script->answers = {mrYes};    // code without the sibling program
  dlg_->CodeBtn->click();
  const Marks one = marksOf(1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].second, "A blue bike here.");
  EXPECT_TRUE(one[0].first.startsWith("Tone:"));
  EXPECT_TRUE(one[0].first.contains("&Ann%"));
  EXPECT_TRUE(HasBoldRun(DM().GetFieldAsString("BODY"), "red"));  // formatting kept

  // The coded-segment selection finds the segment by its code.
  segmentSelection().SelectedCodes = true;
  segmentSelection().SetCodeList("Tone");
  {
    // Every case name maps to record 1.
    TCaseListDlg list([](const QString&) { return 1; });
    list.PrepareCases(QString(QChar(31)) + "One" + QChar(31));
    // Unchecking the first variable leaves only the coded segment of record 1 in the page.
    list.VarList->item(0)->setCheckState(Qt::Unchecked);
    auto* text = qobject_cast<QTextEdit*>(list.PageControl1->widget(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toPlainText().trimmed(), "A blue bike here.");
  }
  segmentSelection() = SegmentSelection{};

  // Both prompts are answered yes; the question asks about all four hits.
  script->answers = {mrYes, mrYes};
  dlg_->codeallbtn->click();
  EXPECT_TRUE(script->texts("question").last().contains("code all 4 hits"));
  const Marks all = marksOf(1);
  // Record 1 now holds three bookmarks: the earlier single coding plus one for each of its two
  // hits.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].second, "The red car.");
  EXPECT_EQ(all[2].second, "A blue bike here.");
  const Marks second = marksOf(2);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].second, "No car.");
  EXPECT_EQ(second[1].second, "Red car again.");
  // Record 3 has no vehicle hit, so nothing is stored in it.
  EXPECT_TRUE(marksOf(3).empty());
  EXPECT_TRUE(script->texts("message").filter("Could not apply").isEmpty());
}

TEST_F(CodingWindowTest, DefiningACodeWritesTheCodebookAndSelectsIt) {
  searchVehicles();
  TEditCodeDlg code(dlg_);
  code.Initialize();
  // The top-level categories of the loaded codebook.
  EXPECT_EQ(code.CatList2, QStringList({"Style", "Empty"}));
  EXPECT_FALSE(code.OKBtn->isEnabled());
  EXPECT_FALSE(code.TreeBtn->isEnabled());  // no category picker without the program
  code.CodeName->setText("Tone");
  code.CategoryName->setText("\\Empty");
  EXPECT_EQ(code.CategoryName->text(), "Empty");  // a leading "\" goes
  code.OKBtn->click();
  // Tone already exists, so the dialog shows an error and stays open.
  EXPECT_EQ(script->texts("error"), QStringList({"Code name Tone already exists!"}));
  code.CodeName->setText("Calm");
  // The "\n" is stored with the same separator written for other descriptions.
  code.Description->setPlainText("Quiet\nand slow");
  code.OKBtn->click();
  EXPECT_EQ(code.result(), int(QDialog::Accepted));
  EXPECT_EQ(code.addedCode(), "Calm");
  EXPECT_TRUE(
      codingWindowReadBytes(options_).contains("Empty\t0\r\n\\Calm\tQuiet\xE2\x80\xA0"
                                               "and slow\t"));
  dlg_->LoadCode(options_);
  dlg_->SelectCode(code.addedCode());
  EXPECT_EQ(dlg_->chosenCode(), "Calm");
  // From the window's button: the dialog is modal; the new code becomes the chosen one.
  QTimer::singleShot(0, [] {
    auto* modal = qobject_cast<TEditCodeDlg*>(QApplication::activeModalWidget());
    if (!modal) return;
    modal->CodeName->setText("Loud");
    modal->CategoryName->setText("Style\\Volume");
    modal->OKBtn->click();
  });
  dlg_->AddCatBtn->click();
  EXPECT_EQ(dlg_->chosenCode(), "Loud");
  // Volume did not exist, so it is created under Style, and the new code sits below it.
  EXPECT_EQ(dlg_->codebook().pathOf(dlg_->codebook().indexOf("Loud")), "Style\\Volume\\Loud");
  // The name field refuses the separators of bookmark names.
  int pos = 0;
  QString typed = "a:b";
  // ":" is one of the separators of bookmark names, so typing it is refused.
  EXPECT_EQ(code.CodeName->validator()->validate(typed, pos), QValidator::Invalid);
}

TEST_F(CodingWindowTest, AutocodingCodesEveryParagraphWithACategory) {
  ASSERT_TRUE(AutocodingAvailable());
  TApplyAllCodes run;
  run.RetrieveWhat->setCurrentIndex(0);  // paragraphs
  script->answers = {mrYes, mrYes};      // the sibling program, then the question
  run.CodeAllBtn->click();
  const QStringList questions = script->texts("question");
  ASSERT_EQ(questions.size(), 2);
  // COLOUR and VEHICLE are the two codes not yet in the codebook.
  EXPECT_TRUE(questions[1].startsWith("Are you sure you want to add 2 new codes"));
  // Case 1: "The red car." has COLOUR and VEHICLE, "A blue bike here." too; case 2: "No car."
  // VEHICLE, "Red car again." both; case 3: "Blue sky." COLOUR.
  EXPECT_EQ(script->texts("message").last(),
            "A total of 8 codes have been assigned to 5 of 6 paragraphs");
  const QByteArray options = codingWindowReadBytes(options_);
  // In the order of the included items, under the model's name, red then (43, 255, 0).
  EXPECT_TRUE(options.contains("MOOD\t0\r\n\\COLOUR\t\t")) << options.toStdString();
  EXPECT_TRUE(options.contains("\t255\tF\t\t\r\n\\VEHICLE\t\t"));
  // 65323 is 0x00FF2B; read as BGR it is red 43, green 255, blue 0, the second colour of the
  // sequence.
  EXPECT_TRUE(options.contains("\t65323\tF\t\t\r\n[HLD]"));
  const Marks first = marksOf(1);
  ASSERT_EQ(first.size(), 4u);
  // Two categories in one paragraph: COLOUR first, VEHICLE one position later.
  EXPECT_TRUE(first[0].first.startsWith("COLOUR:"));
  EXPECT_EQ(first[0].second, "The red car.");
  EXPECT_TRUE(first[1].first.startsWith("VEHICLE:"));
  // VEHICLE starts one character after COLOUR on the same paragraph, so it reads "he red car.".
  EXPECT_EQ(first[1].second, "he red car.");
  EXPECT_EQ(marksOf(3).size(), 1u);
}

TEST_F(CodingWindowTest, TheListOfCasesShowsOneTabPerNamedCase) {
  const std::vector<std::pair<QString, int>> labels{{"First", 1}, {"Third", 3}};
  TCaseListDlg list([&labels](const QString& name) {
    for (const auto& [label, record] : labels)
      if (label == name) return record;
    return -1;
  });
  const QChar us(31);
  // "Unknown" maps to -1 and gets no tab, while the repeated "First" gets its own, giving three
  // tabs: First, Third, First.
  list.PrepareCases(us + QString("First") + us + "Unknown" + us + "Third" + us + "First" + us);
  ASSERT_EQ(list.PageControl1->count(), 3);
  EXPECT_EQ(list.PageControl1->tabText(2), "First");
  auto* text = qobject_cast<QTextEdit*>(list.PageControl1->widget(1));
  ASSERT_TRUE(text);
  // REGION is an independent variable of the analysis: checked and shown.
  EXPECT_EQ(text->toPlainText(), "REGION: North\n\nBlue sky.\nNothing else.");
  auto* rich = qobject_cast<QTextEdit*>(list.PageControl1->widget(0));
  EXPECT_TRUE(rich->toHtml().contains("font-weight:700"));
  list.VarList->item(0)->setCheckState(Qt::Unchecked);
  text = qobject_cast<QTextEdit*>(list.PageControl1->widget(1));
  // Unchecking REGION removes its line and the blank line after it.
  EXPECT_EQ(text->toPlainText(), "Blue sky.\nNothing else.");
}

// The case text alone: separators with two documents, the coded-segment selection.
class FakeCases : public CaseListSource {
 public:
  int record = 0;
  void goToRecord(int r) override { record = r; }
  // Values carry the current record number, so the text shows which record was read.
  QString value(const QString& v) override { return v + QString::number(record); }
  QString selectedText(const QString& v) override { return "only " + v; }
};

// With two documents, each is framed by twenty dashes after the variable header; with the
// selection flag, only selectedText is used.
TEST(CaseListText, OneAndTwoDocumentsAndTheSelection) {
  FakeCases cases;
  QTextDocument doc;
  BuildCaseText(doc, cases, 4, {"A"}, {}, false);
  EXPECT_EQ(doc.toPlainText(), "A4");
  const QString dashes(20, u'-');
  BuildCaseText(doc, cases, 5, {"A", "B"}, {"AGE"}, false);
  EXPECT_EQ(doc.toPlainText(), "AGE: AGE5\n\n\n" + dashes + "\n\nA5\n\n" + dashes + "\n\nB5");
  BuildCaseText(doc, cases, 5, {"A"}, {}, true);
  EXPECT_EQ(doc.toPlainText(), "only A");
}

}  // namespace
}  // namespace vx
