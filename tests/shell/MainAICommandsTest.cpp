// The main window's AI and Help commands, offscreen: the AI button of the
// Frequencies tool bar, F4 and the Help menu, each driven to its effect with a
// fake AI transport behind the query hub.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QUuid>

#include "MainTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "ai/AICustomQfrm.h"
#include "ai/AIHub.h"
#include "ai/AIPromptFrm.h"
#include "ai/AISettings.h"
#include "ai/TextEditor.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "frequencies/NamedEntities.h"
#include "frequencies/NamedEntityFrm.h"
#include "frequencies/PhraseFrm.h"
#include "frequencies/Phrases.h"
#include "platform/IniFile.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "shell/AIWiring.h"
#include "shell/FormRegistry.h"
#include "shell/HelpWiring.h"
#include "shell/IntroFrm.h"
#include "shell/Introscr.h"
#include "shell/MainLifecycle.h"
#include "shell/NamedEntityWiring.h"
#include "shell/ProgramMain.h"
#include "shell/ProgramSettings.h"
#include "shell/UpdateCheck.h"
#include "shell/Verbole2.h"
#include "shell/WordGridFrm.h"

namespace vx {
namespace {

using test::waitFor;

// Stands in for the AI service. Each send is recorded in `sent` and the transport reports busy. A
// canned answer then arrives on a later turn of the event loop, with status 200 and 5 + 2 = 7
// tokens. Callers therefore see the same asynchronous completion as with a real service.
class FakeTransport final : public IAiTransport {
 public:
  std::vector<AIRequest> sent;
  // Lines of the next answer. They are copied into the queued callback when send runs, so changing
  // them afterwards affects only later sends; the phrase test's second run relies on this.
  QStringList answerLines = {"An answer"};
  bool send(const AIRequest& request, std::function<void(const AIAnswer&)> done,
            QString*) override {
    sent.push_back(request);
    // pending_ stays true until the queued callback runs, which is what busy() reports in between.
    pending_ = true;
    // The callback is bound to context_, so Qt drops it if the transport is destroyed first, for
    // example when TearDown installs the HTTP transport.
    QTimer::singleShot(0, &context_, [this, done, answerLines = answerLines] {
      pending_ = false;
      AIAnswer a;
      a.status = 200;
      a.lines = answerLines;
      a.promptTokens = 5;
      a.completionTokens = 2;
      a.totalTokens = 7;
      a.serviceModel = "svc";
      done(a);
    });
    return true;
  }
  bool busy() const override { return pending_; }
  // Only the flag is cleared: a callback already queued still runs and still calls done.
  void cancel() override { pending_ = false; }

 private:
  QObject context_;
  bool pending_ = false;
};

// Answers the modal windows as they come: the question, "AI Query" and the answer window.
class ModalDriver {
 public:
  // Polls every 5 ms rather than reacting once. Each dialog of the chain is opened by exec inside
  // the handler of the previous one, and the timer keeps firing inside those nested event loops,
  // so one driver answers the whole chain. It must exist before the command is triggered. Only one
  // driver should be alive at a time, or two would act on the same dialog.
  explicit ModalDriver(QString question) : question_(std::move(question)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
    timer_.start(5);
  }
  // Text of the answer window's memo just before it was left; stays empty if no answer window
  // appeared.
  QString answerShown;
  // Class names of the modal windows handled, in the order they appeared: question, prompt and
  // answer for the F4 path.
  QStringList seen;

 private:
  // last_ is set before the click so that a tick firing inside an event loop started by that click
  // does not handle the same dialog twice. It is cleared once the handler returns, so a dialog
  // still open after its click is handled again on a later tick.
  void step() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == last_) return;
    last_ = modal;
    seen << QString::fromLatin1(modal->metaObject()->className());
    // Question dialog: type the question and confirm. Prompt dialog: confirm it as filled in.
    // Answer window: keep its text, then leave by the Exit action. Any other modal is closed so
    // that an unexpected window cannot hang the test.
    if (auto* q = qobject_cast<TAIQuestionsDlg*>(modal)) {
      q->ExpressionStr->setPlainText(question_);
      q->OkBtn->click();
    } else if (auto* p = qobject_cast<TAIPromptDlg*>(modal)) {
      p->OKBtn->click();
    } else if (auto* t = qobject_cast<TTextEditorDlg*>(modal)) {
      answerShown = t->Memo1->toPlainText();
      t->Exit1->trigger();
    } else {
      modal->close();
    }
    last_ = nullptr;
  }
  QString question_;
  QTimer timer_;
  QWidget* last_ = nullptr;
};

class MainAICommands : public ::testing::Test {
 protected:
  // Each test gets its own program instance under a random 12-character name, so instances and
  // their settings do not collide. Nothing touches the main window until the first activation is
  // done and startup is over. The hub takes ownership of the fake transport, and transport_ stays
  // a plain view of it until TearDown replaces it. One configured engine with a key and a
  // tab-separated LastModel are program-wide values read on the query path; the key is checked to
  // arrive in the request.
  void SetUp() override {
    test::ResetProgramWideState();
    name_ = "VerbolexAI-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{name_, false});
    ASSERT_TRUE(program_->start(QStringList{QCoreApplication::applicationFilePath()}));
    ASSERT_TRUE(
        waitFor([] { return mainState().FirstActivationDone && !programState().StartingUp; }));
    w_ = program_->mainWindow();
    auto t = std::make_unique<FakeTransport>();
    transport_ = t.get();
    aiHub().setTransport(std::move(t));
    AIEngineSettings& e = aiEngineSettings();
    e.ConfiguredEngines = {{"OpenAI", 0}};
    e.EngineKeys = {{"OpenAI", "sk-main-window"}};
    aiHub().LastModel = "OpenAI\tgpt-4o";
    opened_.clear();
    // URLs go into opened_ instead of being opened, so the Help and splash tests can compare them
    // in order.
    updateEnvironment().openUrl = [this](const QUrl& url) { opened_ << url.toString(); };
  }
  void TearDown() override {
    // Replacing the transport destroys the fake, so transport_ must not be used after this line.
    // Engine settings and the internet switch are program-wide, and they are put back here so they
    // do not leak into the next test.
    aiHub().setTransport(MakeHttpAiTransport());
    aiEngineSettings() = AIEngineSettings{};
    windowSettings().program.InternetDisabled = false;
    if (program_) program_->shutdown();
    program_.reset();
    test::ResetProgramWideState();
  }

  // Collects the texts of message boxes by kind ("plain", "message", "question"). It also feeds
  // answers and chosen files to the program's dialogs for the lifetime of the test.
  test::ScopedInteraction script_;
  std::unique_ptr<VerbolexProgram> program_;
  TForm1* w_ = nullptr;
  FakeTransport* transport_ = nullptr;
  QString name_;
  // URLs handed to the openUrl hook, in the order they were opened.
  QStringList opened_;
};

TEST_F(MainAICommands, AIButtonAsksAboutTheFrequencyGrid) {
  // Two columns, word and count. " DARCY " carries spaces that must not reach the request.
  QStandardItemModel words(0, 2);
  for (const char* word : {"ELIZABETH", " DARCY ", "BENNET"})
    words.appendRow({new QStandardItem(word), new QStandardItem("12")});
  // The grid points at this stack model, so it is detached again before the model is destroyed at
  // the end of the test.
  w_->WordGrid->setModel(&words);
  auto* button = w_->findChild<QToolButton*>("AIBtn");
  ASSERT_NE(button, nullptr);
  MainAIMenu& m = mainAIMenu();

  // With the internet switched off, the button only shows the "plain" refusal and never opens its
  // menu.
  windowSettings().program.InternetDisabled = true;
  button->click();
  EXPECT_EQ(script_->texts("plain"), QStringList{"Internet connection forbidden!"});
  EXPECT_FALSE(m.menu->isVisible());
  windowSettings().program.InternetDisabled = false;

  button->click();
  // The menu pops up asynchronously, so its visibility is polled rather than checked at once.
  ASSERT_TRUE(waitFor([&] { return m.menu->isVisible(); }));
  EXPECT_TRUE(m.Askaquestion1->isEnabled());
  EXPECT_FALSE(m.SelectItemsMnu->isVisible()) << "the suggestion commands need the panel";
  EXPECT_FALSE(m.Selectrelateditems1->isVisible());
  m.menu->hide();

  // Created before the trigger because trigger blocks in the modal chain. The driver's timer
  // answers from inside those loops, and trigger returns once the answer window has been left.
  ModalDriver driver("Which of these are people?");
  m.Askaquestion1->trigger();
  ASSERT_EQ(transport_->sent.size(), 1u);
  // The grid's words, trimmed, each followed by CRLF, the last one included.
  EXPECT_EQ(transport_->sent[0].data, "ELIZABETH\r\nDARCY\r\nBENNET\r\n");
  EXPECT_EQ(transport_->sent[0].key, "sk-main-window");
  // Only the start of the prompt is checked: the typed question comes first.
  EXPECT_TRUE(transport_->sent[0].prompt.startsWith("Which of these are people?"));
  EXPECT_EQ(driver.answerShown.trimmed(), "An answer");
  w_->WordGrid->setModel(nullptr);
}

TEST_F(MainAICommands, F4AndTheHelpMenuReachTheAssistant) {
  {
    // This driver lives in its own block so that its timer is gone before the second driver
    // starts; two live drivers would both act on the same dialogs.
    ModalDriver driver("Who wrote Pride and Prejudice?");
    // FormKeyDown returns true when it takes the key. By the time it returns, the question, prompt
    // and answer chain has run to its end.
    ASSERT_TRUE(w_->FormKeyDown(Qt::Key_F4, Qt::NoModifier));
    ASSERT_EQ(transport_->sent.size(), 1u);
    EXPECT_TRUE(transport_->sent[0].prompt.startsWith("Who wrote Pride and Prejudice?"));
    // Here the memo holds the answer line exactly, with nothing around it.
    EXPECT_EQ(driver.answerShown, "An answer");
    EXPECT_EQ(driver.seen,
              (QStringList{"vx::TAIQuestionsDlg", "vx::TAIPromptDlg", "vx::TTextEditorDlg"}));
  }
  ModalDriver driver("Another question here");
  // The Help menu's assistant command takes the same path and adds one more request.
  helpMenu().AIAssistant1->trigger();
  EXPECT_EQ(transport_->sent.size(), 2u);
}

TEST_F(MainAICommands, HelpMenuCommandsNeedTheirAddresses) {
  HelpMenuItems& h = helpMenu();
  ASSERT_NE(h.HelpMenu, nullptr);
  // Emitting aboutToShow runs the menu's enabling logic without popping the menu up.
  Q_EMIT h.HelpMenu->aboutToShow();
  // Both commands need addresses from the ini's Web section, which holds none yet.
  EXPECT_FALSE(h.VerbolexHomePage1->isEnabled());
  EXPECT_FALSE(h.CheckforUpdates1->isEnabled());
  // With a home page and a support address written, the next aboutToShow enables the commands.
  WriteIniString("Web", "Home page", "https://example.org/verbolex");
  WriteIniString("Web", "Support address", "help@example.org");
  Q_EMIT h.HelpMenu->aboutToShow();
  EXPECT_TRUE(h.VerbolexHomePage1->isEnabled());
  h.VerbolexHomePage1->trigger();
  // The support address is opened as a mailto: link after the home page URL.
  h.EmailTarnwickResearch1->trigger();
  EXPECT_EQ(opened_, (QStringList{"https://example.org/verbolex", "mailto:help@example.org"}));
  // With the internet switched off, the home page command shows a "message" box and opens nothing,
  // so opened_ stays at two entries.
  windowSettings().program.InternetDisabled = true;
  h.VerbolexHomePage1->trigger();
  EXPECT_EQ(opened_.size(), 2);
  EXPECT_EQ(script_->texts("message"), QStringList{"Internet connection forbidden!"});

  // MenuItem4 gives "Exists" as the second "plain" text and opens a local file whose URL ends in
  // /verbolex.html.
  h.MenuItem4->trigger();
  EXPECT_EQ(script_->texts("plain").value(1), "Exists");
  EXPECT_TRUE(opened_.last().endsWith("/verbolex.html"));

  auto* intro = FormAs<TIntro>("Intro");
  ASSERT_NE(intro, nullptr);
  bool okShown = false;
  // MenuItem8 shows the Intro window modally, so the check and the OK click run from a zero timer
  // inside its event loop. After OK the window is hidden.
  QTimer::singleShot(0, intro, [&] {
    okShown = intro->isVisible() && intro->OkBtn->isVisible();
    intro->OkBtn->click();
  });
  h.MenuItem8->trigger();
  EXPECT_TRUE(okShown);
  EXPECT_FALSE(intro->isVisible());
}

TEST_F(MainAICommands, StartScreenOffersOnlyWhatItCan) {
  // With no recent projects, Reopen must be disabled.
  packageState().RecentProjects.clear();
  windowSettings().dialog.DisplayStartup = true;
  TIntroScreen screen(w_);
  // exec below blocks, so every check runs from a zero timer inside the dialog's own event loop.
  QTimer::singleShot(0, &screen, [&] {
    EXPECT_FALSE(screen.ReopenBtn->isEnabled()) << "no recent projects";
    script_->files = {QString()};  // the Open dialog is cancelled
    screen.OpenBtn->click();
    EXPECT_TRUE(screen.isVisible()) << "a cancelled Open leaves the screen open";
    // Reads the switch straight from the program ini, to prove that the click wrote it to disk and
    // not only to memory.
    const auto displayStartup = [] {
      return TIniFile(programFolders().ProgramIniFile).ReadBool("OPTIONS", "Display startup", true);
    };
    // Each click on Show flips "Display startup". The first click sets it false in both the ini
    // and windowSettings; the second sets it true again.
    screen.Show->click();
    EXPECT_FALSE(displayStartup());
    EXPECT_FALSE(windowSettings().dialog.DisplayStartup);
    screen.Show->click();
    EXPECT_TRUE(displayStartup());
    // ElPopupButton2 closes the screen. exec then returns Rejected, and no project has been
    // opened.
    screen.ElPopupButton2->click();
  });
  EXPECT_EQ(screen.exec(), QDialog::Rejected);
  EXPECT_FALSE(ProjectIsOpen());
  // A single recent entry enables Reopen, although the file it names does not exist.
  packageState().RecentProjects = {"/nowhere/gone.tprj"};
  TIntroScreen again(w_);
  QTimer::singleShot(0, &again, [&] {
    EXPECT_TRUE(again.ReopenBtn->isEnabled());
    again.reject();
  });
  again.exec();
  // RecentProjects is program-wide and is emptied again.
  packageState().RecentProjects.clear();
}

// A click on the splash window shows it for three seconds; its popup opens the program's
// folders on the desktop.
TEST_F(MainAICommands, SplashWindowClickAndFolderPopup) {
  auto* intro = FormAs<TIntro>("Intro");
  ASSERT_NE(intro, nullptr);
  QList<int> pauses;
  bool shownWhilePaused = false;
  // The pause hook replaces the real wait. It records the length asked for and whether the window
  // was visible during it.
  intro->pause = [&](int ms) {
    pauses << ms;
    shownWhilePaused = intro->isVisible();
  };
  intro->show();
  // A click shows the window for one pause of 3000 ms and hides it afterwards.
  QTest::mouseClick(intro, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(pauses, QList<int>{3000});
  EXPECT_TRUE(shownWhilePaused);
  EXPECT_FALSE(intro->isVisible());

  ProgramFolders& f = programFolders();
  // The three folder commands open, in order, the local-file URLs of the program, user and public
  // folders.
  intro->Programpath1->trigger();
  intro->Configurationpath1->trigger();
  intro->CommonApplicationFolder1->trigger();
  EXPECT_EQ(opened_, (QStringList{QUrl::fromLocalFile(f.ProgramFolder).toString(),
                                  QUrl::fromLocalFile(f.UserFolder).toString(),
                                  QUrl::fromLocalFile(f.PublicMakerFolder).toString()}));
  intro->show();
  // A context menu event sent directly opens PopupMenu1. Menu and window are hidden afterwards so
  // they do not stay on screen.
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), intro->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(intro, &menu);
  EXPECT_TRUE(intro->PopupMenu1->isVisible());
  intro->PopupMenu1->hide();
  intro->hide();
}

// Ctrl+1 and Ctrl+2 on the start screen: both windows to the first or second monitor.
TEST_F(MainAICommands, StartScreenMovesToTheChosenMonitor) {
  // Plain arithmetic first. Monitor 2 with only one monitor gives an invalid move. The second
  // monitor is at (1920,100) and sized 1280x1024. The main window goes to (1930,100). The 200x100
  // screen is centred at 1920 + 639 - 100 = 2459 and 100 + 511 - 50 = 561, where 639 and 511 are
  // (1280-1)/2 and (1024-1)/2 in integers. On the first monitor the main window goes to (1,0) and
  // the screen to (859,489).
  const QRect first(0, 0, 1920, 1080), second(1920, 100, 1280, 1024);
  const MonitorMove none = StartScreenMonitorMove(2, {first}, QSize(200, 100));
  EXPECT_FALSE(none.valid);
  const MonitorMove two = StartScreenMonitorMove(2, {first, second}, QSize(200, 100));
  ASSERT_TRUE(two.valid);
  EXPECT_EQ(two.mainWindowAt, QPoint(1930, 100));
  EXPECT_EQ(two.screenAt, QPoint(1920 + 639 - 100, 100 + 511 - 50));
  const MonitorMove one = StartScreenMonitorMove(1, {first, second}, QSize(200, 100));
  EXPECT_EQ(one.mainWindowAt, QPoint(1, 0));
  EXPECT_EQ(one.screenAt, QPoint(959 - 100, 539 - 50));

  TIntroScreen screen(w_);
  // The monitors hook replaces the real screens. With a single monitor, Ctrl+2 moves nothing.
  screen.monitors = [] { return QList<QRect>{QRect(0, 0, 1920, 1080)}; };
  screen.show();
  const QPoint before = screen.pos();
  QTest::keyClick(&screen, Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(screen.pos(), before) << "one monitor: nothing moves";
  screen.monitors = [&] { return QList<QRect>{first, second}; };
  // With two monitors, Ctrl+2 places the screen by the same function and maximizes the main
  // window; Ctrl+1 then brings it to the first monitor.
  QTest::keyClick(&screen, Qt::Key_2, Qt::ControlModifier);
  EXPECT_EQ(screen.pos(), StartScreenMonitorMove(2, {first, second}, screen.size()).screenAt);
  EXPECT_TRUE(w_->windowState() & Qt::WindowMaximized);
  QTest::keyClick(&screen, Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(screen.pos(), StartScreenMonitorMove(1, {first, second}, screen.size()).screenAt);
  screen.reject();
}

TEST_F(MainAICommands, NamedEntitiesAreCategorizedByRowNumber) {
  // Calling the Attach hook creates the named-entity window, which NamedEntityDlg() then returns.
  CallHook(mainWindowHooks().Attach["NamedEntityDlg"]);
  TNamedEntityDlg* dlg = NamedEntityDlg();
  ASSERT_NE(dlg, nullptr);
  namedEntities().Rows.clear();
  // Three rows; only the entity text and the total and unique counts are filled in.
  for (const char* entity : {"Anna Berg", "Oslo", "Zed"}) {
    NamedEntityRow r;
    r.entity = r.shown = entity;
    r.total = r.unique = 3;
    namedEntities().Rows.push_back(r);
  }
  dlg->ShowRows();
  ASSERT_TRUE(dlg->AIBtn->isEnabled());

  windowSettings().program.InternetDisabled = true;
  // Refused: a "message" box, no AIMenu object and nothing sent. The menu is built only by a click
  // that is allowed.
  dlg->AIBtn->click();
  EXPECT_EQ(script_->texts("message"), QStringList{"Internet connection forbidden!"});
  EXPECT_EQ(dlg->findChild<QMenu*>("AIMenu"), nullptr);
  EXPECT_TRUE(transport_->sent.empty());
  windowSettings().program.InternetDisabled = false;

  dlg->AIBtn->click();
  auto* menu = dlg->findChild<QMenu*>("AIMenu");
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
  menu->hide();
  QAction* categorize = menu->findChild<QAction*>("NameTopicsMnu");
  ASSERT_TRUE(categorize->isEnabled());
  // Answers name rows by number. "1 Person" and "3) Place" both parse, and row 2 gets no answer.
  transport_->answerLines = {"1 Person", "3) Place"};
  // With an empty question, the driver only confirms the prompt and leaves the answer window.
  ModalDriver driver(QString{});
  categorize->trigger();
  ASSERT_EQ(transport_->sent.size(), 1u);
  // Only the entity texts leave the program.
  EXPECT_EQ(transport_->sent[0].data, "1) anna berg\r\n2) oslo\r\n3) zed\r\n");
  EXPECT_TRUE(
      transport_->sent[0].prompt.contains("Please categorize the following named entities"));
  // Categorizing adds a fourth column. Row 2 has no item there, since no answer line named it.
  ASSERT_EQ(dlg->NEGrid->columnCount(), 4);
  EXPECT_EQ(dlg->NEGrid->item(0, 3)->text(), "Person");
  EXPECT_EQ(dlg->NEGrid->item(1, 3), nullptr);
  EXPECT_EQ(dlg->NEGrid->item(2, 3)->text(), "Place");
  namedEntities().Clear();
}

// The phrase window's AI button: the grid's phrases classified into a "CATEGORY" column.
TEST_F(MainAICommands, PhraseWindowClassifiesItsPhrases) {
  auto* dlg = FormAs<TPhraseDlg>(QStringLiteral("PhraseDlg"));
  ASSERT_NE(dlg, nullptr);
  // Six-column rows. Classification adds a seventh column, CATEGORY, at index 6.
  phraseSearch().Rows = {{"NEW YORK", "9", "3", "30.00%", "2", "1.0"},
                         {"WENT HOME", "5", "2", "20.00%", "2", "0.9"}};
  dlg->ShowRows();
  ASSERT_TRUE(dlg->AIBtn->isEnabled());

  windowSettings().program.InternetDisabled = true;
  dlg->AIBtn->click();
  // Here the refusal is a "plain" text, unlike the named-entity window's "message".
  EXPECT_EQ(script_->texts("plain"), QStringList{"Internet connection forbidden!"});
  windowSettings().program.InternetDisabled = false;

  dlg->AIBtn->click();
  auto* menu = dlg->findChild<QMenu*>("AIMenu");
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
  QAction* syntactic = menu->findChild<QAction*>("FindSyntacticMnu");
  EXPECT_TRUE(syntactic->isVisible() && syntactic->isEnabled());
  EXPECT_FALSE(menu->findChild<QAction*>("Findrelatedphrases1")->isVisible())
      << "a suggestions command";
  menu->hide();

  transport_->answerLines = {"1) noun phrase", "2) verb phrase"};
  // Straight to the fake service: no project AI options to ask for, no query window.
  const auto setIfEmpty = std::exchange(aiHub().hooks.setIfEmpty, nullptr);
  const auto connected = std::exchange(aiHub().hooks.internetConnected, [] { return true; });
  const auto window = std::exchange(aiHub().hooks.showWindow, nullptr);
  // With the three hooks swapped, the command goes to the fake transport without a query window;
  // the answer lines name rows 1 and 2.
  syntactic->trigger();
  ASSERT_EQ(transport_->sent.size(), 1u);
  // Phrases go out lowercased and numbered, like the named entities.
  EXPECT_EQ(transport_->sent[0].data, "1) new york\r\n2) went home\r\n");
  ASSERT_EQ(dlg->PhraseGrid->columnCount(), 7);
  EXPECT_EQ(dlg->PhraseGrid->horizontalHeaderItem(6)->text(), "CATEGORY");
  EXPECT_EQ(dlg->PhraseGrid->item(1, 6)->text(), "verb phrase");

  // A second run reuses the column.
  transport_->answerLines = {"1) proper noun"};
  // One answer line, for row 1 only. The existing column is reused and row 0 is overwritten.
  syntactic->trigger();
  EXPECT_EQ(dlg->PhraseGrid->columnCount(), 7);
  EXPECT_EQ(dlg->PhraseGrid->item(0, 6)->text(), "proper noun");
  // Puts back the three hooks saved by std::exchange, since aiHub is program-wide.
  aiHub().hooks.setIfEmpty = setIfEmpty;
  aiHub().hooks.internetConnected = connected;
  aiHub().hooks.showWindow = window;
  phraseSearch().Clear();
}

// The hidden phrases live in the project's options file; another project has its own.
TEST_F(MainAICommands, HiddenPhrasesComeBackWithTheirProject) {
  const QString folder = test::freshFolder("hiddenphrases");
  // Two options files holding only a section header, so neither has hidden phrases at first.
  const QString first = folder + "/First.vpj", second = folder + "/Second.vpj";
  test::writeAll(first, "[Verbolex]\r\n");
  test::writeAll(second, "[Verbolex]\r\n");
  // OptionsFileName is program-wide; it is saved here and restored at the end.
  const QString saved = OptionsFileName();
  TStringList& hidden = phraseSearch().IgnoredPhrases;
  hidden.Clear();
  // A plain phrase, one with quotes and one with control character 31 inside, so that the save and
  // load round trip meets awkward values.
  const QStringList phrases{"new york", "say \"hi\"", QString("x") + QChar(31) + "y"};
  for (const QString& p : phrases) hidden.Add(p);
  QStringList expected = hidden.ToStringList();
  OptionsFileName() = first;
  // Saving to the first file, clearing and loading it back must restore the list exactly.
  SaveProgramSettings(first);
  hidden.Clear();
  LoadProgramSettings(first, false);
  EXPECT_EQ(hidden.ToStringList(), expected);
  OptionsFileName() = second;
  // Loading the second project empties the list rather than keeping the first project's phrases.
  LoadProgramSettings(second, false);
  EXPECT_TRUE(hidden.ToStringList().isEmpty());
  OptionsFileName() = saved;
}

}  // namespace
}  // namespace vx
