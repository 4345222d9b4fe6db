// File > New Project... from the running program, offscreen: a project from a CSV file, from an
// XLSX sheet and from a folder of the six document kinds; each package opens again with its cases.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUuid>

#include "../shell/MainTestSupport.h"
#include "FakeAccessDatabase.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "data/DataDlgFrm.h"
#include "data/DataModule.h"
#include "data/DataWindow.h"
#include "data/JoinAddFrm.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "data/Variables.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/SubstitutionEdits.h"
#include "import/DocumentProjects.h"
#include "import/EndNoteFrm.h"
#include "import/ImportAccessFrm.h"
#include "import/ImportLibrary.h"
#include "import/ImportOptionsFrm.h"
#include "import/ImportSpreadsheetFrm.h"
#include "import/MailImportFrm.h"
#include "import/MonitorFrm.h"
#include "import/Monitoring.h"
#include "import/NewFrm.h"
#include "import/NewProject.h"
#include "import/RisImportFrm.h"
#include "import/SecFilingFrm.h"
#include "import/SelectVarFrm.h"
#include "platform/XbaseTable.h"
#include "services/DocumentText.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "shell/MainLifecycle.h"
#include "shell/ProgramMain.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

// Import library whose document chooser answers with a fixed list of paths, so folder and append
// imports run without a file dialog.
class NewProjectFormFakeLibrary final : public ImportLibrary {
 public:
  explicit NewProjectFormFakeLibrary(QStringList files) : files_(std::move(files)) {}
  // Returns the list given at construction every time it is called, whatever the dialog would have
  // shown.
  QStringList twData_GetListOfDocuments() override { return files_; }

 private:
  QStringList files_;
};

// Acts once on the first modal dialog of type T that shows up.
template <class T>
void onModal(std::function<void(T*)> act) {
  // The timer is parented to the application, so it outlives the caller. It polls every 5 ms until
  // a modal widget of type T is active. It must be set up before the action that opens the dialog,
  // because that action blocks in the dialog's own event loop, and the timer fires inside that
  // loop.
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
    if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
      poll->stop();
      // deleteLater rather than delete, because the timer is still inside its own timeout signal
      // here.
      poll->deleteLater();
      act(d);
    }
  });
  poll->start(5);
}

// Moves Table1's cursor from first to end of file and collects the trimmed text of the named field
// for every case. A field name that does not exist throws instead of returning an empty list.
QStringList caseColumn(const QString& field) {
  QStringList out;
  XbaseTable& t = DM().Table1;
  const int i = t.fieldIndexOrThrow(field);
  for (t.first(); !t.eof(); t.next()) out << t.asString(i).trimmed();
  return out;
}

class NewProjectFromMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramWideState();
    // A random 12-character suffix gives each test's program instance its own name, so settings
    // and state are not shared between runs.
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{
        "VerbolexImport-" + QUuid::createUuid().toString(QUuid::Id128).left(12), false});
    ASSERT_TRUE(program_->start({QCoreApplication::applicationFilePath()}));
    // Waits for the main window's first activation before any menu item is triggered.
    ASSERT_TRUE(test::waitFor([] { return mainState().FirstActivationDone; }));
    // A zero retry delay keeps document imports from waiting between attempts during the test.
    documentProjectState().RetryDelayMs = 0;
    root_ = test::freshFolder("new-project");
  }
  void TearDown() override {
    // The fake import library is removed before shutdown, so the program never closes down with a
    // library that a test installed.
    installImportLibrary(nullptr);
    if (program_) program_->shutdown();
    program_.reset();
    test::ResetProgramWideState();
  }
  // Runs File > New Project... with the dialog driven by `act`.
  void newProject(std::function<void(TNewDlg*)> act) {
    // The menu item is found by its object name. onModal must be armed before trigger(), because
    // trigger() returns only after the New dialog closes.
    QAction* item = program_->mainWindow()->findChild<QAction*>("NewProject1");
    ASSERT_NE(item, nullptr);
    onModal<TNewDlg>(std::move(act));
    item->trigger();
  }
  void reopen(const QString& package) {
    // Closing and reopening the package makes the following checks read what was saved, not what
    // is still in memory.
    CloseThefile();
    ASSERT_TRUE(OpenTheFile(package, false));
  }

  // Scripted answers for the program's dialogs. files feeds open and save choices in order, for
  // example the source file and then the project name. answers feeds yes/no questions, and
  // texts(kind) returns what was shown of that kind.
  test::ScopedInteraction script_;
  std::unique_ptr<VerbolexProgram> program_;
  QString root_;
};

TEST_F(NewProjectFromMenu, FromACsvFile) {
  // The former project's lists and options must not follow into the new one, nor may its
  // model file be overwritten by a later save.
  textSettings().StemmingActive = true;
  textSettings().CategorizationActive = true;
  // The former project's lists and options are set and pushed to the option controls here, so the
  // checks after the import can show that the new project reset them.
  currentModel().exclusionList = QStringList{"THE", "AND"};
  currentModel().NotifyDictionaryChanged();
  programState().CurrentModelFile = root_ + "/former.vmodel";
  program_->mainWindow()->RefreshOptionControls();

  // The quoted "Bob, Jr." keeps its comma inside one field, so the import must give two cases, not
  // three columns.
  test::writeAll(root_ + "/people.csv", "Name,Age\r\nAnn,34\r\n\"Bob, Jr.\",7\r\n");
  script_->files = {root_ + "/people.csv", root_ + "/people.tprj"};
  // The CSV entry imports at once, with no further dialog, so no nested onModal is needed.
  newProject(
      [](TNewDlg* d) { d->PopupMenu1->findChild<QAction*>("CommaSeparatedValue1")->trigger(); });
  ASSERT_EQ(projectState().ProjectFileName, root_ + "/people.tprj")
      << script_->texts("error").join('|').toStdString();
  EXPECT_FALSE(textSettings().StemmingActive);
  EXPECT_FALSE(textSettings().CategorizationActive);
  EXPECT_TRUE(currentModel().exclusionList.isEmpty());
  EXPECT_TRUE(programState().CurrentModelFile.isEmpty());
  // The former model file must not exist after the new project is created, so nothing wrote the
  // old model to its path.
  EXPECT_FALSE(QFileInfo::exists(root_ + "/former.vmodel"));
  auto* stemming = program_->mainWindow()->findChild<QCheckBox*>("StemmingActive");
  ASSERT_NE(stemming, nullptr);
  EXPECT_FALSE(stemming->isChecked());
  reopen(root_ + "/people.tprj");
  // Field names come back upper-cased, so the CSV headers Name and Age are read as NAME and AGE.
  EXPECT_EQ(caseColumn("NAME"), (QStringList{"Ann", "Bob, Jr."}));
  EXPECT_EQ(caseColumn("AGE"), (QStringList{"34", "7"}));

  // The substitution list's import reads CSV and XLSX files through the same readers.
  test::writeAll(root_ + "/pairs.csv", "colour,color\r\n\"grey, dark\",gray\r\n");
  // Each row gives one pair; the quoted first field keeps its comma, as in the project import
  // above.
  EXPECT_EQ(ReadSubstitutionFile(root_ + "/pairs.csv"),
            (std::vector<SubstitutionPair>{{"colour", "color"}, {"grey, dark", "gray"}}));
  const std::vector<SubstitutionPair> book =
      ReadSubstitutionFile(test::fixture("tables/book.xlsx"));
  ASSERT_GE(book.size(), 2u);
  // Index 1 skips the workbook's first row; the second row is expected to hold Ann and 34.
  EXPECT_EQ(book[1], (SubstitutionPair{"Ann", "34"}));
}

TEST_F(NewProjectFromMenu, FromAnXlsxSheet) {
  script_->files = {test::fixture("tables/book.xlsx"), root_ + "/book.tprj"};
  newProject([](TNewDlg* d) {
    // The spreadsheet dialog opens from inside the New dialog's handler, so its own onModal is
    // armed there, before MSExcel1 is triggered.
    onModal<TImportSpreadsheetDlg>([](TImportSpreadsheetDlg* s) { s->OkBtn->click(); });
    d->PopupMenu1->findChild<QAction*>("MSExcel1")->trigger();
  });
  ASSERT_EQ(projectState().ProjectFileName, root_ + "/book.tprj")
      << script_->texts("error").join('|').toStdString();
  reopen(root_ + "/book.tprj");
  // The sheet gives five cases; the last two have an empty NAME, and the accented name must
  // survive the import.
  EXPECT_EQ(caseColumn("NAME"), (QStringList{"Ann", "Bob", "Zo\u00eb", "", ""}));
  // A cell with a line break keeps it as CR LF in the stored value.
  EXPECT_EQ(caseColumn("NOTE").value(0), "two\r\nlines");
}

TEST_F(NewProjectFromMenu, FromAFolderOfTheSixKinds) {
  const QString docs = root_ + "/docs";
  QDir().mkpath(docs);
  test::writeAll(docs + "/a.txt", "plain text");
  test::writeAll(docs + "/b.rtf", "{\\rtf1\\ansi rich {\\b text}}");
  test::writeAll(docs + "/c.html", "<html><body><p>web page</p></body></html>");
  QFile::copy(test::fixture("documents/letter.docx"), docs + "/d.docx");
  QFile::copy(test::fixture("documents/letter.odt"), docs + "/e.odt");
  QFile::copy(test::fixture("pdf/sample.pdf"), docs + "/f.pdf");
  QFile::copy(test::fixture("documents/slides.pptx"), docs + "/h.pptx");
  // The fake library returns the folder listing, so the document import uses exactly these files
  // in this order.
  installImportLibrary(std::make_unique<NewProjectFormFakeLibrary>(ListDocumentsInFolder(docs)));
  // Only the project name is scripted, because the documents come from the library, not from a
  // file dialog.
  script_->files = {root_ + "/docs.tprj"};
  newProject([](TNewDlg* d) {
    // Confirms the import options with their defaults as soon as that dialog appears.
    onModal<TImportOptionsDlg>([](TImportOptionsDlg* o) { o->BitBtn1->click(); });
    d->CreateFromDocuments->click();
  });
  ASSERT_EQ(projectState().ProjectFileName, root_ + "/docs.tprj")
      << script_->texts("message").join('|').toStdString();
  reopen(root_ + "/docs.tprj");
  // FILE holds each document's base name without its extension, one case per file, in listing
  // order.
  EXPECT_EQ(caseColumn("FILE"), (QStringList{"a", "b", "c", "d", "e", "f", "h"}));
  // Value 6 is the seventh case, the presentation file, so the slide text must have been
  // extracted.
  EXPECT_TRUE(caseColumn("DOCUMENT").value(6).contains("Garden club"));
  EXPECT_TRUE(script_->texts("message").isEmpty())
      << script_->texts("message").join('|').toStdString();

  // The project window's Append > Documents... adds one more.
  test::writeAll(root_ + "/g.txt", "one more");
  // Swapping the library makes the next document chooser return the single new file.
  installImportLibrary(std::make_unique<NewProjectFormFakeLibrary>(QStringList{root_ + "/g.txt"}));
  QAction* append = DataDlg()->findChild<QAction*>("Documents1");
  ASSERT_NE(append, nullptr);
  ASSERT_TRUE(append->isVisible());
  onModal<TSelectVarDlg>([](TSelectVarDlg* s) { s->OkBtn->click(); });
  append->trigger();
  // The appended document becomes the last case, after the seven from the new project.
  EXPECT_EQ(caseColumn("FILE"), (QStringList{"a", "b", "c", "d", "e", "f", "h", "g"}));

  // "Filename -> Document" reads word-processor files through the same loader.
  const QString stored = LoadDocumentFileText(docs + "/d.docx");
  EXPECT_TRUE(stored.startsWith("{\\rtf1"));
  EXPECT_TRUE(DocumentToPlainText(stored).contains("second paragraph"));
}

// The project window's "Monitoring..." sets a folder up; the next opening of the project takes in
// the document dropped there.
TEST_F(NewProjectFromMenu, MonitoringAFolderFromTheProjectWindow) {
  const QString docs = root_ + "/docs";
  QDir().mkpath(docs);
  test::writeAll(docs + "/a.txt", "plain text");
  installImportLibrary(std::make_unique<NewProjectFormFakeLibrary>(ListDocumentsInFolder(docs)));
  script_->files = {root_ + "/watched.tprj"};
  newProject([](TNewDlg* d) {
    onModal<TImportOptionsDlg>([](TImportOptionsDlg* o) { o->BitBtn1->click(); });
    d->CreateFromDocuments->click();
  });
  ASSERT_EQ(projectState().ProjectFileName, root_ + "/watched.tprj");

  const QString inbox = root_ + "/inbox";
  QDir().mkpath(inbox);
  QAction* monitoring = DataDlg()->findChild<QAction*>("Monitoring1");
  ASSERT_NE(monitoring, nullptr);
  ASSERT_TRUE(monitoring->isVisible());
  // Starts true so the check after the dialog fails if the handler never ran and never set it.
  bool okWhileEmpty = true;
  onModal<TMonitorDlg>([&](TMonitorDlg* d) {
    EXPECT_TRUE(d->rbNoMonitoring->isChecked());
    EXPECT_FALSE(d->rbMonitorFile->isEnabled());
    EXPECT_FALSE(d->rbOnline->isEnabled());
    d->rbMonitorFolder->setChecked(true);
    EXPECT_TRUE(d->FolderPanel->isVisibleTo(d));
    // Read right after Monitor Folder is chosen, while the folder field is still empty; OK must be
    // disabled then.
    okWhileEmpty = d->OkBtn->isEnabled();
    d->FolderEdit->setText(inbox);
    d->DocumentVariableCombo->setCurrentText("DOCUMENT");
    // The move action needs a storage folder. With none given, OK stays disabled until the action
    // is set back to leave.
    d->ActionCombo->setCurrentIndex(maMove);
    EXPECT_TRUE(d->StoragePanel->isVisibleTo(d));
    EXPECT_FALSE(d->OkBtn->isEnabled());  // no storage folder yet
    d->ActionCombo->setCurrentIndex(maLeave);
    d->OkBtn->click();
  });
  monitoring->trigger();
  EXPECT_FALSE(okWhileEmpty);
  // Choosing folder monitoring writes type "1" and the folder to the project's MONITOR section and
  // marks the project modified, which is why it is saved before reopening.
  EXPECT_EQ(ReadProjectString("MONITOR", "Type"), "1");
  EXPECT_EQ(ReadProjectString("MONITOR", "Folder"), inbox);
  EXPECT_TRUE(programState().ProjectModified);
  ASSERT_TRUE(SaveFileBtnClick());

  test::writeAll(inbox + "/dropped.txt", "dropped document");
  script_->clear();
  // The single yes answers the question shown on reopen, so the dropped file is imported as a
  // second case.
  script_->answers = {mrYes};
  reopen(root_ + "/watched.tprj");
  EXPECT_EQ(script_->texts("question"),
            QStringList({"1 new file(s) found! Do you want to import them?"}));
  ASSERT_EQ(caseColumn("DOCUMENT").size(), 2);
  EXPECT_TRUE(caseColumn("DOCUMENT")[1].contains("dropped document"));

  // A project built from a data file: "Check Now" tests the file.
  const QString data = root_ + "/people.csv";
  test::writeAll(data, "Name\r\nAnn\r\n");
  const QDateTime written = QFileInfo(data).lastModified();
  // Expresses the file's modification time as days since 30 December 1899 plus the elapsed
  // fraction of that day. For example, noon adds 0.5 to the whole days, and eight decimals keep
  // the time close to the millisecond.
  const double moment = QDate(1899, 12, 30).daysTo(written.date()) +
                        written.time().msecsSinceStartOfDay() / 86400000.0;
  // The Source entry records this data file with the moment just computed, so Check Now should
  // find it unchanged.
  WriteProjectString("MONITOR", "Source",
                     QStringLiteral("File\t%1\t%2\t11").arg(data).arg(moment, 0, 'f', 8));
  script_->clear();
  onModal<TMonitorDlg>([](TMonitorDlg* d) {
    EXPECT_TRUE(d->rbMonitorFile->isEnabled());
    // Check Now is hidden until Monitor File is selected, and Monitor File becomes enabled once a
    // file Source is recorded.
    EXPECT_FALSE(d->CheckNowBtn->isVisibleTo(d));
    d->rbMonitorFile->setChecked(true);
    EXPECT_TRUE(d->CheckNowBtn->isVisibleTo(d));
    d->CheckNowBtn->click();
  });
  monitoring->trigger();
  EXPECT_EQ(script_->texts("message"), QStringList({"File not modified"}));
}

// "MBox..." builds a project from a mail store; unchecking every field disables "Import".
TEST_F(NewProjectFromMenu, FromAnMboxStore) {
  script_->files = {test::fixture("mail/store.mbox"), root_ + "/mail.tprj"};
  newProject([](TNewDlg* d) {
    onModal<TfrmMbox>([](TfrmMbox* m) {
      // Unchecking every field must disable Import; checking the first and fourth list items is
      // enough to enable it again.
      m->checkAll(false);
      EXPECT_FALSE(m->btnImport->isEnabled());
      m->chkVarList->item(0)->setCheckState(Qt::Checked);
      m->chkVarList->item(3)->setCheckState(Qt::Checked);
      ASSERT_TRUE(m->btnImport->isEnabled());
      m->btnImport->click();
    });
    d->PopupMenu1->findChild<QAction*>("MBox1")->trigger();
  });
  ASSERT_EQ(projectState().ProjectFileName, root_ + "/mail.tprj")
      << script_->texts("error").join('|').toStdString();
  reopen(root_ + "/mail.tprj");
  EXPECT_EQ(caseColumn("SUBJECT").value(3), "Big");
  // The mail store gives five cases; the fourth case's subject is "Big".
  EXPECT_EQ(caseColumn("FROM").size(), 5);
}

namespace {
// Mail source with one store and a single top-level folder named Inbox that reports two messages.
// Subfolder queries return nothing, message 0 has the subject "Hello", every other index has
// "Again", and all are from Ann.
class OneFolderStore final : public MailStoreSource {
 public:
  QList<MailStoreHead> stores() override { return {{"S", "Personal"}}; }
  void openStore(const QString&) override {}
  QList<TFolderHead> folders(const QString& store, const QString& parent) override {
    if (!parent.isEmpty()) return {};
    return {TFolderHead{"F", "Inbox", 2, false, store}};
  }
  std::optional<MailStoreMessage> message(const TFolderHead&, int index) override {
    MailStoreMessage m;
    m.subject = index == 0 ? "Hello" : "Again";
    m.senderName = "Ann";
    return m;
  }
};
}  // namespace

// "PST file...": a wrong extension is refused; the folder tree's "Check Subfolders" and Import
// make the project.
TEST_F(NewProjectFromMenu, FromAPersonalStorageFile) {
  // The static opener is swapped so a .pst path opens the in-memory store above instead of a real
  // file.
  TFrmImportPST::sourceOpener() = [](const QString&) {
    return std::unique_ptr<MailStoreSource>(std::make_unique<OneFolderStore>());
  };
  test::writeAll(root_ + "/x.pstx", "x");
  script_->files = {root_ + "/x.pstx"};
  newProject([](TNewDlg* d) {
    d->PopupMenu1->findChild<QAction*>("PSTfile1")->trigger();
    // With the extension refused, no import dialog opens, so the handler closes the New dialog
    // itself.
    d->reject();
  });
  EXPECT_EQ(script_->texts("error"), QStringList{"Invalid File."});

  test::writeAll(root_ + "/box.pst", "x");
  script_->files = {root_ + "/box.pst", root_ + "/box.tprj"};
  newProject([](TNewDlg* d) {
    onModal<TFrmImportPST>([](TFrmImportPST* p) {
      EXPECT_FALSE(p->btnImport->isEnabled());
      p->tvMailBox->setCurrentItem(p->tvMailBox->topLevelItem(0));
      p->checkSubfolders(true);
      // The folder's label shows its message count in parentheses, taken from the folder head's
      // count of 2.
      EXPECT_EQ(p->tvMailBox->topLevelItem(0)->child(0)->text(0), "Inbox (2)");
      ASSERT_TRUE(p->btnImport->isEnabled());
      p->btnImport->click();
    });
    d->PopupMenu1->findChild<QAction*>("PSTfile1")->trigger();
  });
  // The real opener is restored before the assertions below, so a failing ASSERT cannot leave the
  // fake in place for later tests.
  TFrmImportPST::sourceOpener() = [](const QString& file) { return OpenPstFile(file); };
  ASSERT_EQ(projectState().ProjectFileName, root_ + "/box.tprj")
      << script_->texts("error").join('|').toStdString();
  reopen(root_ + "/box.tprj");
  EXPECT_EQ(caseColumn("SUBJECT"), (QStringList{"Hello", "Again"}));
  EXPECT_EQ(caseColumn("FOLDER"), (QStringList{"Inbox", "Inbox"}));
}

// "SEC 10-K and 10-Q filings...": a part box checks its items, the filings come from the document
// chooser with the filings' mask, and the project holds one case per filing with labels.
TEST_F(NewProjectFromMenu, FromSecFilings) {
  QStringList annual{"ACME CORP",
                     "FORM 10-K",
                     "COMPANY CONFORMED NAME: ACME CORP",
                     "For the fiscal year ended December 31, 2019",
                     "",
                     "Item 1. Business",
                     "Item 2. Properties",
                     "",
                     "PART I",
                     "Item 1. Business",
                     "",
                     "Acme makes widgets.",
                     "",
                     "Item 2. Properties",
                     "",
                     "One plant.",
                     ""};
  test::writeAll(root_ + "/acme.txt", annual.join("\n").toUtf8());
  installImportLibrary(
      std::make_unique<NewProjectFormFakeLibrary>(QStringList{root_ + "/acme.txt"}));
  script_->files = {root_ + "/sec.tprj"};
  newProject([](TNewDlg* d) {
    onModal<TSECFilings>([](TSECFilings* s) {
      // Unchecking every box and calling CheckButtons must disable OK. Clicking the part box then
      // checks its items, Item 1A among them.
      for (QCheckBox* b : s->boxes) b->setChecked(false);
      s->CheckButtons();
      EXPECT_FALSE(s->OkBtn->isEnabled());
      s->box("isPart1")->click();
      EXPECT_TRUE(s->box("isItem1A")->isChecked());
      EXPECT_TRUE(s->OkBtn->isEnabled());
      EXPECT_EQ(s->summary10K->text(), "1 document variable(s) per 10-K form");
      // With separate cases chosen and two boxes unchecked, the summary changes from variables per
      // form to a count of cases per form.
      s->isSeparateCases->setChecked(true);
      s->box("isPart1")->setChecked(false);
      s->box("isItem4")->setChecked(false);
      s->CheckButtons();
      EXPECT_EQ(s->summary10K->text(), "Up to 5 cases per 10-K form");
      s->OkBtn->click();
    });
    d->PopupMenu1->findChild<QAction*>("SECFilings1")->trigger();
  });
  ASSERT_EQ(projectState().ProjectFileName, root_ + "/sec.tprj")
      << script_->texts("error").join('|').toStdString();
  // The document chooser is given a mask for SEC filings, .txt and .htm/.html files.
  EXPECT_TRUE(importLibrary().customMask.startsWith("SEC Filing format (*.txt;*.htm;*.html)"));
  reopen(root_ + "/sec.tprj");
  // Two cases come from the one filing, with ITEM codes 0 and 3; code 3 carries the value label
  // "Item 2".
  EXPECT_EQ(caseColumn("ITEM"), (QStringList{"0", "3"}));
  EXPECT_EQ(caseColumn("COMPANY"), (QStringList{"ACME CORP", "ACME CORP"}));
  const VariableInfo* item = FindVariableInfo("ITEM");
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->ValueLabels.find(3), nullptr);
  EXPECT_EQ(*item->ValueLabels.find(3), "Item 2");
  // The box choices are stored in the SEC FILINGS section of the INI file, so the next dialog
  // starts with them.
  EXPECT_TRUE(ReadIniBool("SEC FILINGS", "isItem1A", false));
}

// "RIS file...": its own filter leads a ".txt" file to the RIS dialog; the choice is remembered.
TEST_F(NewProjectFromMenu, FromARisFile) {
  // Two records: the first has a year and an ER end tag, the second has neither, so its PUBYEAR
  // comes out empty.
  test::writeAll(root_ + "/refs.txt",
                 "TY  - JOUR\r\nAU  - Lee, Ann\r\nPY  - 2019\r\nER  -\r\nTY  - BOOK\r\nAU  - "
                 "Roe, Bob\r\n");
  script_->files = {root_ + "/refs.txt", root_ + "/refs.tprj"};
  newProject([](TNewDlg* d) {
    onModal<TImportRISDlg>([](TImportRISDlg* r) {
      EXPECT_EQ(r->FieldsAvailable->count(), 3);  // Authors, Publication Year, Type
      EXPECT_FALSE(r->OkBtn->isEnabled());
      r->FieldsAvailable->item(0)->setCheckState(Qt::Checked);
      // The publication-year-as-date option is enabled only once the Publication Year field, item
      // 1, is checked.
      EXPECT_FALSE(r->IsPubyearDate->isEnabled());
      r->FieldsAvailable->item(1)->setCheckState(Qt::Checked);
      EXPECT_TRUE(r->IsPubyearDate->isEnabled());
      r->OkBtn->click();
    });
    d->PopupMenu1->findChild<QAction*>("RISfile1")->trigger();
  });
  ASSERT_EQ(projectState().ProjectFileName, root_ + "/refs.tprj")
      << script_->texts("error").join('|').toStdString();
  reopen(root_ + "/refs.tprj");
  EXPECT_EQ(caseColumn("AUTHOR"), (QStringList{"Lee, Ann", "Roe, Bob"}));
  EXPECT_EQ(caseColumn("PUBYEAR"), (QStringList{"2019", ""}));
  // The checked fields are remembered as one string with a leading, trailing and separating
  // semicolon.
  EXPECT_EQ(ReadIniString("OPTIONS", "RIS", QString()), ";Authors;Publication Year;");
}

// "Endnote...": a library's references become cases; the checked fields are remembered.
TEST_F(NewProjectFromMenu, FromAnEndNoteLibrary) {
  // The library's references are read from a SQLite file under refs.Data/sdb beside the .enl file,
  // so the .enl itself can be empty.
  QDir().mkpath(root_ + "/refs.Data/sdb");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(root_ + "/refs.Data/sdb/sdb.eni").constData(), &db),
            SQLITE_OK);
  sqlite3_exec(db,
               "CREATE TABLE refs (id, trash, styles, type, author, year, title);"
               "INSERT INTO refs VALUES ('1', '', '', '0', 'Lee', '2019', 'Widgets');"
               "INSERT INTO refs VALUES ('2', '', '', '1', 'Roe', '2020', 'Gadgets');",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  test::writeAll(root_ + "/refs.enl", "");
  script_->files = {root_ + "/refs.enl", root_ + "/refs.tprj"};
  newProject([](TNewDlg* d) {
    onModal<TEndNoteX8Dlg>([](TEndNoteX8Dlg* e) {
      EXPECT_EQ(e->tvGroups->item(0)->text(), "All references (2)");
      // OK stays disabled until a group and at least one field are checked.
      EXPECT_FALSE(e->btnOK->isEnabled());
      e->tvGroups->item(0)->setCheckState(Qt::Checked);
      for (int i = 0; i < e->chkListField->count(); ++i)
        if (e->chkListField->item(i)->text() == "Author" ||
            e->chkListField->item(i)->text() == "Year")
          e->chkListField->item(i)->setCheckState(Qt::Checked);
      EXPECT_TRUE(e->btnOK->isEnabled());
      e->btnOK->click();
    });
    d->PopupMenu1->findChild<QAction*>("Endnote1")->trigger();
  });
  ASSERT_EQ(projectState().ProjectFileName, root_ + "/refs.tprj")
      << script_->texts("error").join('|').toStdString();
  reopen(root_ + "/refs.tprj");
  EXPECT_EQ(caseColumn("AUTHOR"), (QStringList{"Lee", "Roe"}));
  EXPECT_EQ(caseColumn("YEAR"), (QStringList{"2019", "2020"}));
  // The checked field names are saved in list order, joined by semicolons.
  EXPECT_EQ(ReadIniString("ENDNOTE", "SavedFields", QString()), "Author;Year");
}

// "SPSS data file...": the file's cases arrive in the new project.
TEST_F(NewProjectFromMenu, FromAnSpssFile) {
  ASSERT_TRUE(QFile::copy(test::fixture("spss/survey.sav"), root_ + "/survey.sav"));
  script_->files = {root_ + "/survey.sav", root_ + "/survey.tprj"};
  newProject([](TNewDlg* d) { d->PopupMenu1->findChild<QAction*>("SPSSdatafile1")->trigger(); });
  ASSERT_EQ(projectState().ProjectFileName, root_ + "/survey.tprj")
      << script_->texts("error").join('|').toStdString();
  reopen(root_ + "/survey.tprj");
  EXPECT_EQ(caseColumn("ID"), (QStringList{"1", "2", "3"}));
  // The third case has an empty NAME, and the accented name must keep its character.
  EXPECT_EQ(caseColumn("NAME"), (QStringList{"Ann", QStringLiteral("B\u00eate"), ""}));
}

// The project window's merges read SPSS files and Access tables through the import of new
// projects: cases of a ".sav" whose labels map through their texts, then the variables of an
// Access table matched by key, the first match winning.
TEST_F(NewProjectFromMenu, MergingSpssAndAccessFilesFromTheProjectWindow) {
  ASSERT_TRUE(QFile::copy(test::fixture("spss/survey.sav"), root_ + "/survey.sav"));
  script_->files = {root_ + "/survey.sav", root_ + "/survey.tprj"};
  newProject([](TNewDlg* d) { d->PopupMenu1->findChild<QAction*>("SPSSdatafile1")->trigger(); });
  ASSERT_EQ(projectState().ProjectFileName, root_ + "/survey.tprj");
  ASSERT_TRUE(DataDlg());

  QAction* cases = DataDlg()->findChild<QAction*>("Fromadatafile1");
  ASSERT_NE(cases, nullptr);
  const QByteArray whole = test::readAll(test::fixture("spss/survey.sav"));
  // Half of a valid file must be refused with an error naming the file, and the case count must
  // stay at 3.
  test::writeAll(root_ + "/cut.sav", whole.left(whole.size() / 2));
  script_->clear();
  script_->files = {root_ + "/cut.sav"};
  cases->trigger();
  ASSERT_FALSE(script_->texts("error").isEmpty());
  EXPECT_TRUE(script_->texts("error")[0].contains("cut.sav: not a valid SPSS file"))
      << script_->texts("error").join('|').toStdString();
  EXPECT_EQ(caseColumn("ID").size(), 3);

  script_->clear();
  script_->files = {root_ + "/survey.sav"};
  bool joinShown = false;
  onModal<TJoinAdd>([&joinShown](TJoinAdd* d) {
    joinShown = true;
    EXPECT_TRUE(d->isAllCases->isChecked());
    // The join dialog offers eight variables and starts with all cases chosen; OK appends the
    // file's three cases after the existing three.
    EXPECT_EQ(d->ListBox1->count(), 8);  // every variable but the document
    d->OKBtn->click();
  });
  cases->trigger();
  EXPECT_TRUE(joinShown);
  EXPECT_EQ(script_->texts("message"), QStringList{"3 new cases have been added!"})
      << script_->texts("error").join('|').toStdString();
  EXPECT_EQ(caseColumn("ID"), (QStringList{"1", "2", "3", "1", "2", "3"}));
  EXPECT_EQ(caseColumn("GRP"), (QStringList{"1", "", "2", "1", "", "2"}));
  EXPECT_EQ(caseColumn("NAME").value(4), QStringLiteral("B\u00eate"));
  // The appended GRP values keep their value labels; code 2 is expected to read "two".
  EXPECT_EQ(*FindVariableInfo("GRP")->ValueLabels.find(2), "two");

  test::writeAll(root_ + "/cities.mdb", "read through the stand-in");
  test::ScopedAccessOpener opener([](const std::string&) {
    auto db = std::make_unique<test::FakeAccessDatabase>();
    test::FakeAccessTable people;
    people.fields = {{"ID", AccessLong, 4}, {"City", AccessText, 20}};
    // ID 3 appears twice (Rome, then Oslo), ID 2 never, and ID 8 matches no case.
    people.rows = {{"3", "Rome"}, {"1", "Paris"}, {"3", "Oslo"}, {"8", "Lima"}};
    db->tables = {{"People", people}};
    return db;
  });
  QAction* variables = DataDlg()->findChild<QAction*>("Append1");
  ASSERT_NE(variables, nullptr);
  script_->clear();
  script_->files = {root_ + "/cities.mdb"};
  // The yes answers the question about creating the new variable.
  script_->answers = {mrYes};
  bool tableChosen = false, keyChosen = false;
  onModal<TImportAccessDlg>([&tableChosen](TImportAccessDlg* a) {
    tableChosen = true;
    a->TableNames->setCurrentIndex(0);
    a->CreateBtn->click();
  });
  onModal<TJoinMatch>([&keyChosen](TJoinMatch* d) {
    keyChosen = true;
    const auto id = d->ListBox1->findItems("ID", Qt::MatchExactly);
    ASSERT_EQ(id.size(), 1);
    id[0]->setSelected(true);
    d->IncludeBtnClick();
    d->OKBtn->click();
  });
  variables->trigger();
  EXPECT_TRUE(tableChosen);
  EXPECT_TRUE(keyChosen);
  EXPECT_EQ(script_->texts("question"),
            QStringList{"Are you sure you want to create 1 new variables?"})
      << script_->texts("error").join('|').toStdString();
  // Matched by ID, cases 1, 2, 3, 1, 2, 3 get Paris, empty, Rome, Paris, empty, Rome. The first
  // row for ID 3 wins over Oslo, and Lima is dropped because no case has ID 8.
  EXPECT_EQ(caseColumn("CITY"), (QStringList{"Paris", "", "Rome", "Paris", "", "Rome"}));
  // The merge removes the .DBF it wrote at the new-project data-file base.
  EXPECT_FALSE(QFile::exists(newProjectState().DataFileBase + ".DBF"));
}

// "TripleS v1.2 ...": the definition and its data file beside it give the cases.
TEST_F(NewProjectFromMenu, FromATripleSSurvey) {
  test::writeAll(root_ + "/poll.sss",
                 "<?xml version=\"1.0\"?><sss version=\"1.2\"><survey><record ident=\"A\">"
                 "<variable ident=\"1\" type=\"single\"><name>vote</name>"
                 "<position start=\"1\" finish=\"2\"/><values><value code=\"1\">yes</value>"
                 "<value code=\"2\">no</value></values></variable></record></survey></sss>");
  // The definition places vote in columns 1 to 2, so " 1" and " 2" give codes 1 and 2, and the
  // .asc beside the .sss is found without a dialog.
  test::writeAll(root_ + "/poll.asc", " 1\r\n 2\r\n");
  script_->files = {root_ + "/poll.sss", root_ + "/poll.tprj"};
  newProject([](TNewDlg* d) { d->PopupMenu1->findChild<QAction*>("TripleSv121")->trigger(); });
  ASSERT_EQ(projectState().ProjectFileName, root_ + "/poll.tprj")
      << (script_->texts("error") + script_->texts("message")).join('|').toStdString();
  reopen(root_ + "/poll.tprj");
  EXPECT_EQ(caseColumn("VOTE"), (QStringList{"1", "2"}));
}

// "MS Access...": the dialog lists the user tables of the database, previews 100 records,
// asks for the project's name itself and imports the whole table.
TEST_F(NewProjectFromMenu, FromAnAccessTable) {
  test::writeAll(root_ + "/shop.mdb", "read through the stand-in");
  test::ScopedAccessOpener opener([](const std::string&) {
    auto db = std::make_unique<test::FakeAccessDatabase>();
    test::FakeAccessTable orders;
    orders.fields = {{"Item", AccessText, 30}, {"2nd Wave", AccessLong, 4}};
    for (int i = 1; i <= 150; ++i)
      orders.rows.push_back({"item" + std::to_string(i), std::to_string(i)});
    // The MSysObjects table must be left out of the dialog's list, leaving Orders as its only
    // entry.
    db->tables = {{"MSysObjects", {}}, {"Orders", orders}};
    return db;
  });
  script_->files = {root_ + "/shop.mdb", root_ + "/shop.tprj"};
  bool shown = false;
  newProject([&shown](TNewDlg* d) {
    onModal<TImportAccessDlg>([&shown](TImportAccessDlg* a) {
      shown = true;
      EXPECT_EQ(a->windowTitle(), "Import from MS Access");
      ASSERT_EQ(a->TableNames->count(), 1);
      EXPECT_EQ(a->TableNames->itemText(0), "Orders");
      EXPECT_FALSE(a->CreateBtn->isEnabled());
      a->TableNames->setCurrentIndex(0);
      EXPECT_TRUE(a->CreateBtn->isEnabled());
      // The preview has 102 rows: two rows above the records, then 100 records of the 150. Column
      // 0 holds the record number and the field columns start at 1, so row 101 is record 100.
      ASSERT_EQ(a->PreviewGrid->rowCount(), 102);
      EXPECT_EQ(a->PreviewGrid->item(101, 0)->text(), "100");
      EXPECT_EQ(a->PreviewGrid->item(101, 1)->text(), "item100");
      EXPECT_EQ(a->PreviewGrid->item(0, 2)->text(), "2nd Wave");
      EXPECT_EQ(a->PreviewGrid->item(1, 2)->text(), "4");
      // Button1 toggles the preview and its caption between "Preview <<" and "Preview >>"; two
      // clicks leave it as it was.
      a->Button1->click();
      EXPECT_EQ(a->Button1->text(), "Preview <<");
      EXPECT_TRUE(a->PreviewGrid->isVisible());
      a->Button1->click();
      EXPECT_EQ(a->Button1->text(), "Preview >>");
      a->CreateBtn->click();
    });
    d->PopupMenu1->findChild<QAction*>("MSAccess1")->trigger();
  });
  EXPECT_TRUE(shown);
  ASSERT_EQ(projectState().ProjectFileName, root_ + "/shop.tprj")
      << (script_->texts("error") + script_->texts("message")).join('|').toStdString();
  reopen(root_ + "/shop.tprj");
  // The Access field "2nd Wave" is expected in the project under the name ND_WAVE2, and all 150
  // records are imported, not just the preview's 100.
  const QStringList waves = caseColumn("ND_WAVE2");
  ASSERT_EQ(waves.size(), 150);
  EXPECT_EQ(waves.front(), "1");
  EXPECT_EQ(caseColumn("ITEM").back(), "item150");
}

// A file named ".mdb" that is no database: one message, no table dialog, no project.
TEST_F(NewProjectFromMenu, FromARandomFileNamedMdb) {
  QByteArray noise(5000, '\0');
  quint32 x = 7;
  // A fixed seed and a linear congruential step fill 5000 bytes with each state's top byte, so the
  // file's content is the same on every run.
  for (char& c : noise) c = char((x = x * 1103515245u + 12345u) >> 24);
  test::writeAll(root_ + "/noise.mdb", noise);
  script_->files = {root_ + "/noise.mdb", root_ + "/noise.tprj"};
  newProject([](TNewDlg* d) {
    d->PopupMenu1->findChild<QAction*>("MSAccess1")->trigger();
    // Only the error is expected and no table dialog opens, so the handler closes the New dialog
    // itself.
    d->reject();
  });
  const QStringList errors = script_->texts("error");
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains("not a valid Access database")) << errors[0].toStdString();
  EXPECT_TRUE(projectState().ProjectFileName.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(root_ + "/noise.tprj"));
}

}  // namespace
}  // namespace vx
