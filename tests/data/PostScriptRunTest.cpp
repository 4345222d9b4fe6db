// Post-processing script runs into the session report (python3, and R through a stand-in
// interpreter), document transforms through routines, and the script windows offscreen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "PackageTestSupport.h"
#include "data/DataModule.h"
#include "data/ReportStore.h"
#include "engine/DocTransform.h"
#include "engine/PostScripts.h"
#include "engine/Preprocess.h"
#include "engine/PythonFrm.h"
#include "engine/ScriptEditorFrm.h"
#include "engine/TW_LB_Interface.h"
#include "services/DocumentText.h"
#include "services/ProgramState.h"

namespace vx {
namespace {

// Serves the data module's current record to GetDocumentText, which reads a variable's type and
// string through these two calls, so the caller must move to the record first, as document() does.
class Documents final : public DocumentFieldSource {
 public:
  int fieldType(const QString& variable) override { return DM().GetFieldType(variable); }
  QString fieldAsString(const QString& variable) override {
    return DM().GetFieldAsString(variable);
  }
};

// Cases 1 and 3 of the sample project, two items.
class TwoCases final : public ScriptDataSource {
 public:
  std::vector<int> cases() override { return {1, 3}; }
  QStringList items() override { return {"ONE", "TWO"}; }
  // Consistent with itemFrequencies: ONE occurs in case 1 (once) and case 3 (four times), so in 2
  // cases; TWO occurs only in case 1 (twice), so in 1 case.
  std::vector<double> itemCases() override { return {2, 1}; }
  std::vector<double> itemFrequencies(int record) override {
    // Any record other than 1 gets the second vector, which is how case 3 gets its counts.
    return record == 1 ? std::vector<double>{1, 2} : std::vector<double>{4, 0};
  }
  // Every case reports 10 words; the remaining members return fixed strings, so a script sees the
  // same values for every case and variable.
  double wordCount(int) override { return 10; }
  QString variableValue(int, const QString&) override { return QStringLiteral("v"); }
  QStringList documentVariables() override { return {"TEXT"}; }
  QString documentText(int, const QString&) override { return QStringLiteral("doc"); }
  QString tokens(int, QChar) override { return QStringLiteral("tok"); }
};

// An Rscript stand-in: answers --version, then runs the lines of the script that begin with
// "#sh " as shell commands in the script's folder.
QString fakeRscript(const QString& folder) {
  const QString path = folder + "/Rscript";
  test::writeAll(
      path,
      "#!/bin/sh\n"
      "if [ \"$1\" = \"--version\" ]; then echo 'Rscript (R) version 4.2.2'; exit 0; fi\n"
      "grep '^#sh ' \"$1\" | sed 's/^#sh //' | sh\n");
  QFile::setPermissions(path,
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}

// Each test gets its own script, program and proof folders on top of the package fixture, and
// opens a freshly built sample project. The rights hook grants every right except the numbers a
// test puts in denied_.
class ScriptRun : public test::PackageFixture {
 protected:
  void SetUp() override {
    PackageFixture::SetUp();
    ProgramFolders& f = programFolders();
    // The folders are copied before any change so that TearDown can put them back exactly.
    saved_ = f;
    f.SharedScriptsFolder = test::freshFolder("scripts") + "/";
    f.ProgramFolder = test::freshFolder("program") + "/";
    f.ProgramProofFolder = f.ProgramFolder + "Proof/";
    f.SharedProofFolder = test::freshFolder("public") + "/Proof/";
    // Only the two Proof paths are built as strings above, so they are created here before any
    // routine file is written into them.
    QDir().mkpath(f.ProgramProofFolder);
    QDir().mkpath(f.SharedProofFolder);
    ASSERT_TRUE(OpenTheFile(makeSample(), true));
    projectPackageHooks().UserHasRight = [this](int right) { return !denied_.contains(right); };
    // Drops whatever was recorded while the project opened, so the tests count only the messages
    // of their own steps.
    ui->clear();
  }
  void TearDown() override {
    // Releases any routine library a document transform loaded, before the project is closed.
    FreeRoutineDll();
    PackageFixture::TearDown();
    // The folders are restored only after the base TearDown has closed the project and the session
    // store.
    programFolders() = saved_;
  }

  // A run with the options confirmed as they are.
  bool run(ScriptFile& script, bool confirm = true) {
    ScriptRunEnvironment env;
    env.source = &source_;
    env.projectFields = {{"R3C_N0", 3, false}, {"AGE", 3, false}};
    // Stands in for the options form: it picks statistic 1 and returns confirm, so run(s, false)
    // behaves like a cancelled form.
    env.askOptions = [confirm](ScriptFile&, int& statistic) {
      statistic = 1;
      return confirm;
    };
    env.pause = [] { QThread::msleep(20); };
    // The pause hook sleeps 20 ms per call, so a run that waits on a process does not spin.
    return RunTheScript(script, script.name, env);
  }
  static QStringList sessionTitles() {
    reportStores().OpenSessionStore();
    QStringList titles;
    const std::vector<ReportPage> pages = reportStores().SessionDB.pages(true);
    // Starts at index 1, so the first page of the session store is never listed; a new store
    // yields an empty list.
    for (size_t i = 1; i < pages.size(); ++i) titles << pages[i].title();
    return titles;
  }
  static QString document(const QString& variable, int record) {
    DM().GoToRecord(record);
    Documents d;
    return GetDocumentText(d, variable);
  }
  static void routine(const QString& name, const QByteArray& text) {
    // A routine is a .exp file in the shared proof folder named after the routine; its first line
    // ([ROUTINE] or [PYTHON]) sets how the rest is read.
    test::writeAll(programFolders().SharedProofFolder + name + ".exp", text);
  }

  TwoCases source_;
  QList<int> denied_;
  ProgramFolders saved_;
};

TEST_F(ScriptRun, PythonResultsGoIntoTheSessionReport) {
  ScriptFile s;
  s.name = "counts";
  s.type = "Python";
  s.dataCode = "TFFFTF0";
  s.variables = {{"n", "Integer", "", "", "", "3"}, {"who", "String", "", "", "", "it's"}};
  s.body =
      "rows = open('Input.tab', encoding='utf-8').read().splitlines()\n"
      "with open('result.tab', 'w') as f:\n"
      "    f.write('who\\trows\\tn\\n%s\\t%d\\t%d\\n' % (who, data_rows, n))\n";
  // data_rows is never set in the body: the run prepends it, counting TwoCases' two cases.
  EXPECT_TRUE(run(s));
  EXPECT_TRUE(ui->texts("message").isEmpty()) << ui->texts("message").join("|").toStdString();
  EXPECT_EQ(sessionTitles(), QStringList{"result"});
  const QString folder = ScriptRunFolder();
  // After the run the data and script files stay in the run folder while Input.tab is gone;
  // result.tab becomes the one page, titled after its file name.
  for (const char* kept : {"Input.dat", "Sources.dat", "script.scr"})
    EXPECT_TRUE(QFileInfo::exists(folder + kept)) << kept;
  EXPECT_FALSE(QFileInfo::exists(folder + "Input.tab"));
  // The preamble puts data_rows first, then the variables in their order, quoting the string and
  // escaping its apostrophe, lines ending in CR LF, then a blank line before the body.
  EXPECT_TRUE(test::readAll(folder + "script.scr")
                  .startsWith("data_rows = 2\r\nwho = 'it\\'s'\r\nn = 3\r\n\r\nrows ="));
  EXPECT_TRUE(DM().CurrentSessionLabel.isEmpty());
}

TEST_F(ScriptRun, FailuresImportNothing) {
  const QString bin = test::freshFolder("bin");
  const QString rscript = fakeRscript(bin);
  struct Row {
    const char* name;
    const char* type;
    const char* body;
    const char* python;   // TW_LB_PYTHON, null: as set
    const char* rscript;  // TW_LB_RSCRIPT
    bool result;
    const char* message;  // contained in the one message shown, null: none
    QStringList titles;
  } rows[] = {
      {"python error",
       "Python",
       "open('x.tab','w').write('a\\n')\nraise SystemExit(3)\n",
       nullptr,
       nullptr,
       true,
       "exit code 3",
       {}},
      {"stata", "Stata", "display 1", nullptr, nullptr, false, nullptr, {}},
      {"no python",
       "Python",
       "x = 1",
       "/nonexistent/python3",
       nullptr,
       false,
       "Python 64-bit not installed!",
       {}},
      {"no R", "R", "x <- 1", nullptr, "/nonexistent/Rscript", false, "R not installed!", {}},
      {"R error",
       "R",
       "#sh printf 'a\\n1\\n' > r.tab\n#sh exit 4\n",
       nullptr,
       "fake",
       true,
       "exit code 4",
       {}},
      {"R result",
       "R",
       "#sh printf 'a\\tb\\n1\\t2\\n' > r.tab\n",
       nullptr,
       "fake",
       true,
       nullptr,
       {"r"}},
  };
  // Each row sets up its interpreters, runs one script and checks the return value, the single
  // message expected and the pages added. A script that fails after writing a tab file still
  // returns true but imports nothing.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ui->clear();
    // The environment overrides live in optionals scoped to this iteration, so each row's settings
    // are undone before the next row.
    std::optional<test::ScopedEnv> python, r;
    if (row.python) python.emplace("TW_LB_PYTHON", row.python);
    if (row.rscript)
      r.emplace("TW_LB_RSCRIPT",
                QString(row.rscript) == "fake" ? rscript.toUtf8().constData() : row.rscript);
    // Empties the run folder so a tab file left by an earlier row cannot be imported under this
    // row.
    for (const QString& stale : QDir(ScriptRunFolder()).entryList(QDir::Files))
      QFile::remove(ScriptRunFolder() + stale);
    // Only the pages added after this count are compared with the row's titles.
    const int before = int(sessionTitles().size());
    ScriptFile s;
    s.name = row.name;
    s.type = row.type;
    s.body = row.body;
    EXPECT_EQ(run(s), row.result);
    const QStringList messages = ui->texts("message");
    if (row.message) {
      ASSERT_EQ(messages.size(), 1);
      EXPECT_TRUE(messages[0].contains(row.message)) << messages[0].toStdString();
    } else {
      EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    }
    EXPECT_EQ(sessionTitles().mid(before), row.titles);
  }
}

TEST_F(ScriptRun, CancelledOptionsAndSharedScriptsRunNothing) {
  ScriptFile s;
  s.name = "shared";
  s.body = "open('out.tab','w').write('a\\n1\\n')";
  // A cancelled options form returns false and shows no message.
  EXPECT_FALSE(run(s, false));
  WriteScriptFile(ScriptFilePath(s.name), s);
  // Once the stored script file is writable by group and others, the run is refused with one
  // message, and still no page is added.
  ASSERT_EQ(chmod(QFile::encodeName(ScriptFilePath(s.name)).constData(), 0666), 0);
  EXPECT_FALSE(run(s));
  ASSERT_EQ(ui->texts("message").size(), 1);
  EXPECT_TRUE(sessionTitles().isEmpty());
}

// --- Document transforms ----------------------------------------------------------------------

TEST_F(ScriptRun, LibraryRoutineTransformsEveryCase) {
  routine("upper", "[ROUTINE]\r\nProgram=" + test::binaryDir().toUtf8() +
                       "/libvxtestroutine.so\r\nFolder/Function=VXUpper\r\n");
  // The second field false writes into the new variable UPPER; the source variable TEXT keeps its
  // text.
  ASSERT_EQ(TransformDocuments({"TEXT", false, "UPPER", "upper"}), DocTransformResult::Done)
      << ui->texts("message").join("|").toStdString();
  EXPECT_EQ(document("UPPER", 1), "FIRST TEXT");
  EXPECT_EQ(document("UPPER", 3), "THIRD");
  EXPECT_EQ(document("TEXT", 3), "third");
}

TEST_F(ScriptRun, BatchRoutines) {
  // The first case's document holds a TAB, line breaks and non-ASCII letters.
  DM().GoToRecord(1);
  DM().EditRecord();
  DM().SetFieldAsDocument("TEXT", QStringLiteral("a\tb\r\nc caf\u00e9"));
  DM().PostRecord();
  const QString original = document("TEXT", 1);
  routine("copy",
          "[PYTHON]\r\n"
          "data = open('TextIn.txt', encoding='utf-8', newline='').read()\r\n"
          "open('TextOut.txt', 'w', encoding='utf-8', newline='').write(data)\r\n");
  ASSERT_EQ(TransformDocuments({"TEXT", false, "COPY", "copy"}), DocTransformResult::Done);
  EXPECT_EQ(document("COPY", 1), original);
  EXPECT_EQ(document("COPY", 3), "third");

  // One line for three cases: the others stay as they were.
  const QString second = document("TEXT", 2);
  // This routine writes a single line for three cases; only case 1 takes it, and cases 2 and 3
  // keep their documents.
  routine("first",
          "[PYTHON]\r\n"
          "line = open('TextIn.txt', encoding='utf-8').readline().strip()\r\n"
          "open('TextOut.txt', 'w', encoding='utf-8').write(line.upper() + '\\n')\r\n");
  // With true and no new name, the result replaces TEXT itself.
  ASSERT_EQ(TransformDocuments({"TEXT", true, "", "first"}), DocTransformResult::Done);
  EXPECT_EQ(document("TEXT", 1), original.toUpper());
  EXPECT_EQ(document("TEXT", 2), second);
  EXPECT_EQ(document("TEXT", 3), "third");

  // No output: every document unchanged.
  routine("none", "[PYTHON]\r\nx = 1\r\n");
  ui->clear();
  // A routine that writes no TextOut.txt makes the whole transform fail with one message, and no
  // document changes.
  EXPECT_EQ(TransformDocuments({"TEXT", true, "", "none"}), DocTransformResult::Failed);
  ASSERT_EQ(ui->texts("message").size(), 1);
  EXPECT_TRUE(ui->texts("message")[0].startsWith("Transformation failed!"));
  EXPECT_EQ(document("TEXT", 3), "third");

  // An existing variable without the right to modify variables.
  denied_ = {15};
  ui->clear();
  // COPY already exists from the first run, so writing into it again is refused and reported as a
  // plain text, not a message.
  EXPECT_EQ(TransformDocuments({"TEXT", false, "COPY", "copy"}), DocTransformResult::Refused);
  EXPECT_EQ(ui->texts("plain"), QStringList{"Modification of existing variables not allowed!"});
}

// --- Windows ----------------------------------------------------------------------------------

TEST_F(ScriptRun, EditorButtonsAndTheOptionFormPreview) {
  TScriptEditor editor;
  // With no script loaded, neither moving nor deleting is possible.
  EXPECT_FALSE(editor.UpBtn->isEnabled());
  EXPECT_FALSE(editor.DeleteBtn->isEnabled());
  ScriptFile s;
  s.name = "grid";
  s.dataCode = "TTFFFF0";
  s.variables = {{"a", "String", "First", "", "", ""}, {"b", "Integer", "Second", "", "Def=2", ""}};
  s.body = "print(a)\nprint(b)";
  WriteScriptFile(ScriptFilePath(s.name), s);
  editor.LoadScript("grid");
  EXPECT_EQ(editor.VarGrid->rowCount(), 2);
  editor.VarGrid->setCurrentCell(0, 0);
  EXPECT_FALSE(editor.UpBtn->isEnabled());  // the first data row
  EXPECT_TRUE(editor.DownBtn->isEnabled());
  // Up on the first data row changes nothing; Down then moves "a" below "b" and marks the editor
  // modified.
  editor.UpBtnClick();
  EXPECT_EQ(editor.VarGrid->item(0, 0)->text(), "a");
  editor.DownBtnClick();
  EXPECT_EQ(editor.VarGrid->item(1, 0)->text(), "a");
  EXPECT_TRUE(editor.Modified);

  // The preview shows the statistic list and one control per variable; a blank value is refused.
  QStringList seen;
  // The test button opens the option form modally; this callback runs inside that loop, records
  // the statistic text and the controls' names in their new order, then closes the form.
  QTimer::singleShot(0, [&seen] {
    auto* form = qobject_cast<TGetScriptOptionsDlg*>(QApplication::activeModalWidget());
    if (!form) return;
    seen << form->StatisticList->currentText();
    for (const auto& [field, control] : form->Controls) seen << control->objectName();
    form->reject();
  });
  editor.TestBtnClick();
  EXPECT_EQ(seen, QStringList({"Frequencies", "b", "a"}));

  ScriptFile copy = editor.Script();
  TGetScriptOptionsDlg form;
  form.Build(copy, BuildOptionForm(copy, {}, {}));
  int statistic = 0;
  // a has no default and its field is empty, so Evaluate fails; b takes "2" from its Def=2 entry.
  EXPECT_FALSE(form.Evaluate(copy, statistic));
  EXPECT_EQ(ui->texts("message"), QStringList{"Value of a cannot be left blank!"});
  // Controls follow the grid order, so index 1 is a after the move, and variables[1] is a as well.
  qobject_cast<QLineEdit*>(form.Controls[1].second)->setText("x");
  EXPECT_TRUE(form.Evaluate(copy, statistic));
  EXPECT_EQ(copy.variables[1].returned, "x");
  EXPECT_EQ(copy.variables[0].returned, "2");
  // Evaluate also stores the entered value under the script's name for the next run.
  EXPECT_EQ(ReadRememberedValues("grid").value("a"), "x");

  // Deleting both rows leaves one empty row.
  ui->answers = {mrYes, mrYes};
  editor.VarGrid->setCurrentCell(0, 0);
  editor.DeleteBtnClick();
  editor.DeleteBtnClick();
  EXPECT_EQ(editor.VarGrid->rowCount(), 1);
  EXPECT_EQ(editor.VarGrid->item(0, 0)->text(), "");
  EXPECT_FALSE(editor.DeleteBtn->isEnabled());
}

TEST_F(ScriptRun, NothingToAskShowsNoForm) {
  ScriptFile s;
  s.name = "quiet";
  s.dataCode = "FTFFTF0";  // one statistic, no variables
  TGetScriptOptionsDlg form;
  int statistic = 0;
  bool shown = false;
  // The callback catches any modal window, so shown is true only if Execute opened a form.
  QTimer::singleShot(0, [&shown] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      shown = true;
      modal->close();
    }
  });
  EXPECT_TRUE(form.Execute(s, statistic));
  // If no modal loop ran, the timer fires only here; without this it would stay queued into later
  // steps.
  QApplication::processEvents();
  EXPECT_FALSE(shown);
  // With nothing to ask, Execute still sets the statistic, to 2, and returns true.
  EXPECT_EQ(statistic, 2);

  // A new script from the editor's File menu: Cancel in its settings closes the editor.
  TScriptEditor editor;
  editor.show();
  QTimer::singleShot(0, [] {
    // Rejecting the new script's settings dialog makes NewScript return false and hides the
    // editor.
    if (auto* d = qobject_cast<TScriptOptionsDlg*>(QApplication::activeModalWidget())) d->reject();
  });
  EXPECT_FALSE(editor.NewScript("R", false));
  EXPECT_FALSE(editor.isVisible());
  // Without the report program its entry stays disabled.
  Q_EMIT editor.FileMenu->aboutToShow();
  EXPECT_FALSE(editor.Reports1->isEnabled());
}

TEST_F(ScriptRun, VariableDefinitionRules) {
  TScriptVarDefDlg dialog;
  std::vector<ScriptVariable> rows(1);
  dialog.VarType->setCurrentIndex(svList);
  dialog.VarName->setText("pick");
  dialog.Prompt->setText("Pick");
  // Blank lines are not options, so this list holds one option and OK stays off.
  dialog.Values->setPlainText("only\n\n");
  EXPECT_FALSE(dialog.OkBtn->isEnabled());  // one option is no choice
  dialog.Values->setPlainText("one\n\ntwo words\n");
  EXPECT_TRUE(dialog.OkBtn->isEnabled());
  // Index -1 adds a new variable; the empty row is taken instead of appending a second row.
  ASSERT_TRUE(dialog.StoreInto(rows, -1));
  ASSERT_EQ(rows.size(), 1u);  // took the empty row
  // Options are joined with semicolons, and an option with a space is put in double quotes.
  EXPECT_EQ(rows[0].options, "one;\"two words\"");
  // Storing the same name again is refused with a message that keeps its trailing space.
  ASSERT_FALSE(dialog.StoreInto(rows, -1));
  EXPECT_EQ(ui->texts("message"), QStringList{"Variable name exists "});
  dialog.LoadRow(rows[0]);
  // Loading the row turns the stored list back into one option per line, without quotes or blank
  // lines.
  EXPECT_EQ(dialog.Values->toPlainText(), "one\ntwo words");
}

TEST_F(ScriptRun, PostprocessingListRunsAndRefuses) {
  TScriptEditor editor;
  TPostprocessingDlg dialog(&editor);
  dialog.ReloadList();
  // With no script in the list, Run only shows this message.
  dialog.RunBtnClick();
  EXPECT_EQ(ui->texts("message"), QStringList{"Select a script to run."});
  ScriptFile s;
  s.name = "listed";
  s.type = "Stata";
  s.description = "Says hello\r\n";
  WriteScriptFile(ScriptFilePath(s.name), s);
  dialog.ReloadList();
  EXPECT_EQ(dialog.ScriptList->currentText(), "listed");
  // The description's CR LF appears as a single line break.
  EXPECT_EQ(dialog.ScriptDesc->toPlainText(), "Says hello\n");
  denied_ = {23};
  // With right 23 denied, the popup keeps Run but disables editing and creating scripts.
  dialog.PopupMenu1Popup();
  EXPECT_TRUE(dialog.Run1->isEnabled());
  EXPECT_FALSE(dialog.Editscript1->isEnabled());
  EXPECT_FALSE(dialog.NewScript1->isEnabled());
  dialog.RunBtnClick();  // a Stata script is never run
  EXPECT_NE(dialog.result(), int(QDialog::Accepted));
  // The Stata run adds no message: the one counted is still the earlier "Select a script to run.".
  EXPECT_EQ(ui->texts("message").size(), 1);
}

TEST_F(ScriptRun, TransformDialogNeedsANewName) {
  TDocTransformDlg dialog;
  // The hook supplies the routine list, so FillRoutines needs no routine files.
  docTransformHooks().routines = [] { return QStringList{"copy"}; };
  dialog.FillRoutines();
  // The callback runs inside Execute's modal loop: a name equal to the source variable disables
  // OK, any other enables it, and the dialog is then rejected.
  QTimer::singleShot(0, [&dialog] {
    dialog.NewVarName->setText("text");
    EXPECT_EQ(dialog.NewVarName->text(), "text");
    dialog.NewVarName->setText("TEXT");
    EXPECT_FALSE(dialog.OKBtn->isEnabled());
    dialog.NewVarName->setText("OTHER");
    EXPECT_TRUE(dialog.OKBtn->isEnabled());
    dialog.reject();
  });
  denied_ = {4};
  // A rejected dialog makes Execute return false; with right 4 denied, the overwrite choice is
  // disabled.
  EXPECT_FALSE(dialog.Execute("TEXT"));
  EXPECT_FALSE(dialog.isOverwrite->isEnabled());
  // The hook is cleared so later tests fall back to the routine files.
  docTransformHooks() = {};
}

}  // namespace
}  // namespace vx
