// The word grid's commands that hand words onward, driven from the grid, the
// Frequencies tool bar, the category tree, the substitution grid and the
// suggestions menu of the main window on the sample project.
#include <gtest/gtest.h>

#include <QDir>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUuid>

#include "MainTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "charts/BarChartFrm.h"
#include "charts/WordCloud.h"
#include "charts/twWordCloudFrm.h"
#include "data/ProjectPackage.h"
#include "data/ProjectState.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/CategoryPickersFrm.h"
#include "dictionaries/CategoryTreeModel.h"
#include "dictionaries/ChangeJournal.h"
#include "dictionaries/ChangeToFrm.h"
#include "dictionaries/DropPanelFrm.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "kwic/KwicFrm.h"
#include "run/Pipeline.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "shell/CategoryTreeFrm.h"
#include "shell/ChartFile.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyPageFrm.h"
#include "shell/FrequencyResults.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramMain.h"
#include "shell/Verbole2.h"
#include "shell/WordGridActions.h"
#include "shell/WordGridActionsWiring.h"
#include "shell/WordGridFrm.h"

namespace vx {
namespace {

using test::waitFor;

// Fixture that starts a full program on a freshly made sample project for each test and hands the
// tests its main window and word grid; SetUp and TearDown bracket every test with a reset of
// program-wide state.
class WordGridActionsFormTest : public ::testing::Test {
 protected:
  // Run hooks are made instant (no-op pause, zero progress interval) so the pipeline finishes
  // without waiting, and MovedGridWords is emptied because tests compare it with exactly the words
  // they moved.
  void SetUp() override {
    test::ResetProgramWideState();
    runHooks().pause = [](int) {};
    runHooks().progressIntervalMs = 0;
    MovedGridWords().clear();
    // Twelve characters of a fresh UUID give each test's program its own name.
    const QString name =
        "VerbolexGridActions-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
    package_ = test::MakeSampleProject();
    ASSERT_FALSE(package_.isEmpty());
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{name, false});
    ASSERT_TRUE(program_->start({QCoreApplication::applicationFilePath(), package_}));
    // The window is touched only once first activation is done and startup has ended.
    ASSERT_TRUE(
        waitFor([] { return mainState().FirstActivationDone && !programState().StartingUp; }));
    w = program_->mainWindow();
    ASSERT_TRUE(w && ProjectIsOpen());
    grid = w->WordGrid;
  }
  // Tests replace the picker dialog runner and the grid's drag exec, so both are put back to plain
  // exec calls here; the program is shut down before the file is closed, and the lists, journals
  // and moved words are cleared after it.
  void TearDown() override {
    pickerDialogRunner() = [](QDialog& dialog) { return dialog.exec(); };
    WordGridDragExec() = [](QDrag& drag) {
      // Move and copy are both allowed, with move as the default action.
      return drag.exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    };
    if (program_) program_->shutdown();
    program_.reset();
    CloseThefile();
    // The next program starts on an empty model, as a real start does.
    currentModel().clearLists();
    changeJournal().clear();
    dropUndoList().clear();
    MovedGridWords().clear();
    test::ResetProgramWideState();
  }
  // The Frequencies page with its results; `leftover` shows the words left out.
  void showResults(bool leftover) {
    // Switching to the Frequencies page starts the run; the wait ends once the pipeline is idle
    // and the grid has rows.
    ASSERT_TRUE(w->setActivePage(PageFrequency));
    ASSERT_TRUE(waitFor([] { return !runState().PipelineBusy && wordGridModel().rowCount() > 0; }));
    if (leftover) {
      // Tab 1 of the notebook shows the left-over list; more than two rows are required because
      // later tests take out up to three rows.
      w->Notebook->setCurrentIndex(1);
      ASSERT_TRUE(waitFor([] { return frequencyPage().shownList == ShowLeftover; }));
      ASSERT_GT(wordGridModel().rowCount(), 2);
    }
  }
  // Selects whole rows 0 through count-1 and returns the words the grid reports as selected; count
  // must be at least 1, since 0 would ask for row -1.
  QStringList selectRows(int count) {
    grid->clearSelection();
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(0, 0), grid->model()->index(count - 1, 0)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return grid->selectedWords();
  }
  // The class of the modal window `trigger` opens; `inside` runs while it is open.
  static QString modalOpenedBy(const std::function<void()>& trigger,
                               const std::function<void(QWidget*)>& inside = {}) {
    QString shown;
    // The zero-delay timer fires inside the event loop that the modal's exec starts during
    // trigger(), so it sees the modal as active, records its class name, runs `inside` and closes
    // it; the name is filled in only if a modal was active when the queued call ran.
    QTimer::singleShot(0, [&shown, inside] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        shown = QString::fromLatin1(modal->metaObject()->className());
        if (inside) inside(modal);
        modal->close();
      }
    });
    trigger();
    return shown;
  }
  QAction* treeItem(const char* name) const {
    auto* view = qobject_cast<TCategoryTreeView*>(w->ListBox);
    // Looks the action up by object name in the tree view's expand popup; gives nullptr when
    // ListBox is not a TCategoryTreeView.
    return view ? view->ExpandPopup->findChild<QAction*>(QLatin1String(name)) : nullptr;
  }
  void selectFirstTreeWord() {
    auto* view = qobject_cast<TCategoryTreeView*>(w->ListBox);
    CategoryItem* word = nullptr;
    // The first item whose text holds a parenthesis (a counted entry such as "word (1)") is
    // chosen; the `!word` check keeps later matches from replacing it.
    for (CategoryItem* item : currentModel().tree.items())
      if (!word && item->text.contains(u'(')) word = item;
    ASSERT_NE(word, nullptr);
    view->setCurrentIndex(view->treeModel()->indexOf(word));
  }

  // Scripted interaction: tests read the messages it recorded and queue the entries and file names
  // it answers with.
  test::ScopedInteraction script_;
  std::unique_ptr<VerbolexProgram> program_;
  QString package_;
  TForm1* w = nullptr;
  TWordGrid* grid = nullptr;
};

TEST_F(WordGridActionsFormTest, ToCategorizationDictionaryAddsTheWordsAndTakesTheRows) {
  showResults(true);
  const QStringList words = selectRows(2);
  // Calling aboutToShow directly lets the menu set its actions' states without opening it.
  grid->PopupMenu1->aboutToShow();
  ASSERT_TRUE(grid->ToSubstitutionList->isEnabled());
  EXPECT_FALSE(grid->Remove->isVisible());

  // Cancel leaves everything as it was.
  pickerDialogRunner() = [](QDialog& dialog) {
    dialog.show();
    dialog.done(QDialog::Rejected);
    return int(QDialog::Rejected);
  };
  const int rows = wordGridModel().rowCount();
  grid->ToSubstitutionList->trigger();
  EXPECT_EQ(wordGridModel().rowCount(), rows);
  EXPECT_TRUE(MovedGridWords().isEmpty());

  TChangeToDlg* d = ChangeToDlg();
  ASSERT_NE(d, nullptr);
  QString offered;
  // The accepting runner captures the text offered in FromStr before clicking OK, then returns the
  // dialog's result.
  pickerDialogRunner() = [d, &offered](QDialog& dialog) {
    dialog.show();
    offered = d->FromStr->toPlainText();
    d->OKBtn->click();
    dialog.done(d->result());
    return d->result();
  };
  const int journal = changeJournal().size();
  grid->ToSubstitutionList->trigger();
  // The offered text is the selected words, one per line, after the model's case-sensitivity rule.
  EXPECT_EQ(offered, currentModel().ApplyCaseSensitivity(words.join('\n')));
  for (const QString& word : words) {
    const QString entry = currentModel().ApplyCaseSensitivity(word);
    // Each word becomes a root entry with a count of one, e.g. word X is found by the full name
    // "\X (1)".
    EXPECT_NE(currentModel().tree.findByFullName("\\" + entry + " (1)"), nullptr)
        << entry.toStdString();
    EXPECT_LT(wordGridModel().findRow(word), 0) << word.toStdString();
  }
  EXPECT_EQ(wordGridModel().rowCount(), rows - 2);
  EXPECT_EQ(MovedGridWords(), words);
  // The grid's font turns italic once rows have been moved out of it.
  EXPECT_TRUE(grid->font().italic());
  ASSERT_GT(changeJournal().size(), journal);
  // The last drop-undo line ends with a tab and the undo text for the newest journal entry, tagged
  // "I".
  EXPECT_TRUE(dropUndoList().lines().back().endsWith(
      "\t" + JournalDropUndoText(changeJournal().size() - 1, "I")));
}

TEST_F(WordGridActionsFormTest, RowsDraggedOntoTheDropPanelGoToItsTarget) {
  showResults(true);
  w->OpenLeftPanelBtnClick();
  TDropDlg* panel = DropDlg();
  ASSERT_TRUE(panel && panel->isVisible());
  QTreeWidgetItem* root = nullptr;
  for (int i = 0; i < panel->TOPCAT->topLevelItemCount(); ++i)
    if (panel->TOPCAT->topLevelItem(i)->text(0) == "<ROOT>") root = panel->TOPCAT->topLevelItem(i);
  ASSERT_NE(root, nullptr);
  // The drop is the panel's own: the dragged lines go to the target under the pointer (the
  // drop events themselves are the panel's tests).
  int drags = 0;
  QByteArray origin;
  WordGridDragExec() = [&](QDrag& drag) {
    ++drags;
    origin = drag.mimeData()->data("application/x-verbolex-drop-origin");
    panel->TOPCAT->setCurrentItem(root);
    root->setSelected(true);
    return panel->dropWords(drag.mimeData()->text(), QString::fromUtf8(origin)) ? Qt::MoveAction
                                                                                : Qt::IgnoreAction;
  };
  const QStringList words = selectRows(2);
  // Clicking row 0 sets lastClickedRow, which must fall back to -1 once that row has left.
  grid->WordGridClickCell(0, 0, true);
  ASSERT_EQ(grid->lastClickedRow(), 0);
  const int rows = wordGridModel().rowCount();

  // Pressed in the grid and pulled out of it: the drag starts.
  QWidget* viewport = grid->viewport();
  // A press on the first cell followed by a move to x = -10, left of the viewport with the button
  // still held, starts the drag; the exec runs synchronously, so the count is already 1
  // afterwards.
  const QPoint inside = grid->visualRect(grid->model()->index(0, 0)).center();
  QMouseEvent press(QEvent::MouseButtonPress, inside, viewport->mapToGlobal(inside), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &press);
  const QPoint outside(-10, inside.y());
  QMouseEvent move(QEvent::MouseMove, outside, viewport->mapToGlobal(outside), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(viewport, &move);
  ASSERT_EQ(drags, 1);
  // The origin MIME data carries the grid's undo text for index 1 and the dragged words.
  EXPECT_EQ(QString::fromUtf8(origin), GridDropUndoText(1, words));
  for (const QString& word : words) {
    EXPECT_NE(currentModel().tree.findByFullName("\\" + currentModel().ApplyCaseSensitivity(word) +
                                                 " (1)"),
              nullptr)
        << word.toStdString();
    EXPECT_LT(wordGridModel().findRow(word), 0);
  }
  EXPECT_EQ(wordGridModel().rowCount(), rows - 2);
  // Field 1 of the last undo line (after the first tab) is that same origin text.
  EXPECT_EQ(dropUndoList().lines().back().section('\t', 1), GridDropUndoText(1, words));
  EXPECT_EQ(MovedGridWords(), words);
  EXPECT_EQ(grid->lastClickedRow(), -1);
  EXPECT_TRUE(grid->font().italic());

  // Words dropped on the exclusion list also leave the chart window's word cloud.
  auto* chart = qobject_cast<TBarChartDlg*>(FormVariable("BarChartDlg"));
  ASSERT_NE(chart, nullptr);
  TtwWordCloud& cloud = chart->twWordCloud1->cloud();
  // Row 0 now holds the next word, since the first two left; it gets a cloud weight of 5 next to a
  // word that stays.
  const QString excluded = selectRows(1).value(0);
  cloud.AddWord(excluded, 5);
  cloud.AddWord("KEPT", 3);
  QTreeWidgetItem* exclusion = panel->TOPCAT->topLevelItem(0);
  ASSERT_EQ(exclusion->text(0), "EXCLUSION LIST");
  // The drag lambda captures `root` by reference, so this reassignment makes the exclusion list
  // the next drop target.
  root = exclusion;
  ASSERT_TRUE(StartWordGridDrag());
  EXPECT_TRUE(currentModel().exclusionList.contains(excluded, Qt::CaseInsensitive));
  ASSERT_EQ(cloud.WordCount(), 1);
  EXPECT_EQ(cloud.Word(0).Text(), "KEPT");
  // Three rows are gone in all: two from the first drag and one from this one.
  EXPECT_EQ(wordGridModel().rowCount(), rows - 3);

  // A drag the panel refuses leaves the rows.
  WordGridDragExec() = [&](QDrag&) {
    ++drags;
    return Qt::IgnoreAction;
  };
  selectRows(1);
  EXPECT_FALSE(StartWordGridDrag());
  EXPECT_EQ(drags, 3);
  EXPECT_EQ(wordGridModel().rowCount(), rows - 3);
  // A closed panel takes no drag at all.
  panel->SpeedButton2->click();
  EXPECT_FALSE(StartWordGridDrag());
  EXPECT_EQ(drags, 3);
}

TEST_F(WordGridActionsFormTest, RemoveTemporarilyTakesTheRowsOutOfTheResults) {
  showResults(false);
  const QStringList words = selectRows(1);
  grid->PopupMenu1->aboutToShow();
  ASSERT_TRUE(grid->Temporarilyremove1->isEnabled());
  // Recount is disabled first so that finding it enabled afterwards shows the command enabled it.
  w->FrequencyBar->Recount->setEnabled(false);
  grid->Temporarilyremove1->trigger();
  // The word leaves IncludedItems and the grid and is recorded in TemporarilyRemovedItems.
  EXPECT_LT(runState().IncludedItems.IndexOf(words[0]), 0);
  EXPECT_EQ(programState().TemporarilyRemovedItems, words);
  EXPECT_LT(wordGridModel().findRow(words[0]), 0);
  EXPECT_TRUE(w->FrequencyBar->Recount->isEnabled());
}

TEST_F(WordGridActionsFormTest, KeywordRetrievalOpensPresetAndGivesTheStateBack) {
  showResults(false);
  const QStringList words = selectRows(1);
  grid->PopupMenu1->aboutToShow();
  ASSERT_TRUE(grid->Coderetrieval1->isEnabled());
  TKeywordRetrieveDlg* dlg = KeywordRetrieveDlg();
  ASSERT_NE(dlg, nullptr);
  // The flag is set beforehand; it must read false while the dialog is open and be true again
  // after it closes.
  programState().ResultsOutOfDate = true;
  bool outOfDateInside = true;
  QStringList checked;
  EXPECT_EQ(modalOpenedBy([this] { grid->Coderetrieval1->trigger(); },
                          [&](QWidget*) {
                            outOfDateInside = programState().ResultsOutOfDate;
                            // Every keyword checked in the open dialog must be one of the selected
                            // grid words.
                            for (int i = 0; i < dlg->KeywordList->count(); ++i)
                              if (dlg->KeywordList->item(i)->checkState() == Qt::Checked)
                                checked << dlg->KeywordList->item(i)->text();
                          }),
            "vx::TKeywordRetrieveDlg");
  EXPECT_FALSE(outOfDateInside);
  EXPECT_TRUE(programState().ResultsOutOfDate);
  for (const QString& c : checked) EXPECT_TRUE(words.contains(c)) << c.toStdString();
  // Variables named in the call are checked; R3C_N0 is never listed.
  const QString first = dlg->VarList->count() > 0 ? dlg->VarList->item(0)->text() : QString();
  // Variables are named in the last argument as a semicolon-ended list; the named one must show
  // checked.
  modalOpenedBy([&] { RetrieveCodes(QString(), 0, 1, QString(), 1, first + ";"); },
                [&](QWidget*) {
                  for (int i = 0; i < dlg->VarList->count(); ++i) {
                    EXPECT_NE(dlg->VarList->item(i)->text(), "R3C_N0");
                    if (dlg->VarList->item(i)->text() == first)
                      EXPECT_EQ(dlg->VarList->item(i)->checkState(), Qt::Checked);
                  }
                });
  EXPECT_EQ(dlg->RetrieveWhat->currentIndex(), 0);
}

TEST_F(WordGridActionsFormTest, CategoryTreeAndSubstitutionGridCommands) {
  showResults(false);
  auto* kwic = FormAs<TKwicDlg>("KwicDlg");
  ASSERT_NE(kwic, nullptr);
  auto* view = qobject_cast<TCategoryTreeView*>(w->ListBox);
  ASSERT_NE(view, nullptr);
  QAction* inContext = treeItem("Keywordincontext2");
  QAction* match = treeItem("ViewMatch");
  ASSERT_TRUE(inContext && match && treeItem("Find4"));

  selectFirstTreeWord();
  // The kwic window is expected to open undocked on list choice 2, with the item's name as the
  // user word.
  const QString name = TreeItemName(view->selectedItems().front()->text);
  view->ExpandPopup->aboutToShow();
  ASSERT_TRUE(inContext->isEnabled());
  inContext->trigger();
  EXPECT_FALSE(kwic->docked());
  EXPECT_EQ(kwic->KWICList->currentIndex(), 2);
  EXPECT_EQ(kwic->KwicUserWord->text(), name);
  kwic->close();

  // "View match..." lists the run's tokens that a pattern of the tree matches.
  CategoryItem* item = view->selectedItems().front();
  // Giving the item wildcard text makes it a pattern; the matched tokens come back as one message,
  // split on CRLF, already sorted and free of duplicates.
  item->text = "?* (1)";
  ASSERT_TRUE(match->isEnabled());
  match->trigger();
  ASSERT_FALSE(script_->texts("message").isEmpty());
  const QStringList tokens = script_->texts("message").back().split("\r\n");
  EXPECT_GT(tokens.size(), 2);
  QStringList sorted = tokens;
  sorted.sort();
  sorted.removeDuplicates();
  EXPECT_EQ(tokens, sorted);
  const int messages = int(script_->texts("message").size());
  // Text without a wildcard is no pattern, so no new message may appear.
  item->text = "plain (1)";
  match->trigger();  // no pattern, nothing shown
  EXPECT_EQ(script_->texts("message").size(), messages);

  // The substitution grid's selected words.
  QTableWidget* sub = w->SubGrid;
  auto* popup = sub->findChild<QMenu*>("PopupSubGrid");
  ASSERT_NE(popup, nullptr);
  QAction* subContext = popup->findChild<QAction*>("KeywordinContext3");
  ASSERT_NE(subContext, nullptr);
  // With no selection the command is disabled; after selectAll the two words are joined with
  // semicolons into the kwic user word.
  sub->setRowCount(2);
  sub->setItem(0, 0, new QTableWidgetItem("COLOUR"));
  sub->setItem(1, 0, new QTableWidgetItem("HONOUR"));
  sub->clearSelection();
  popup->aboutToShow();
  EXPECT_FALSE(subContext->isEnabled());
  sub->selectAll();
  popup->aboutToShow();
  ASSERT_TRUE(subContext->isEnabled());
  subContext->trigger();
  EXPECT_EQ(kwic->KWICList->currentIndex(), 2);
  EXPECT_EQ(kwic->KwicUserWord->text(), "COLOUR;HONOUR");
  kwic->close();
}

TEST_F(WordGridActionsFormTest, ChartButtonAndTheChartFileService) {
  showResults(true);
  auto* chart = w->FrequencyBar->findChild<QToolButton*>("ChartFrequency");
  ASSERT_NE(chart, nullptr);
  ASSERT_TRUE(chart->isEnabled());
  grid->clearSelection();
  // Charting with nothing selected only shows a message.
  chart->click();
  EXPECT_EQ(script_->texts("message").back(), "Please select rows to chart");

  selectRows(2);
  const QString folder = test::freshFolder("saved-chart");
  // The scripted answers choose the PDF kind and a path without an extension; the saved file gets
  // an upper-case ".PDF" and starts with the PDF signature.
  script_->entries.push_back(ChartFilePdf);
  script_->files.push_back(folder + "/bars");
  EXPECT_EQ(modalOpenedBy([chart] { chart->click(); },
                          [](QWidget* modal) {
                            if (auto* window = qobject_cast<TBarChartDlg*>(modal))
                              window->SaveChart->click();
                          }),
            "vx::TBarChartDlg");
  EXPECT_TRUE(test::readAll(folder + "/bars.PDF").startsWith("%PDF"));
  // The chosen kind is remembered as the chart image format.
  EXPECT_EQ(ChartImageFormat(), ChartFilePdf);

  // The word cloud window of the grid saves the same way; the dialog opens on the last kind.
  auto* cloudCommand = grid->PopupMenu1->findChild<QAction*>("WordCloud1");
  ASSERT_NE(cloudCommand, nullptr);
  cloudCommand->trigger();
  TWordCloudWindow* cloudWindow = nullptr;
  // The last visible top-level TWordCloudWindow found is taken as the window the command opened.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<TWordCloudWindow*>(top); found && found->isVisible())
      cloudWindow = found;
  ASSERT_NE(cloudWindow, nullptr);
  ASSERT_TRUE(cloudWindow->SaveChart->isEnabled());
  script_->entries.push_back(ChartFileBmp);
  script_->files.push_back(folder + "/cloud");
  cloudWindow->SaveChart->click();
  // The save dialog offers the kind chosen last (PDF) even though BMP is then picked, and the BMP
  // file starts with "BM".
  EXPECT_EQ(script_->offeredEntries.back(), ChartFilePdf);
  EXPECT_TRUE(test::readAll(folder + "/cloud.BMP").startsWith("BM"));
  cloudWindow->close();

  // The dendrogram button opens the co-occurrence window on its page.
  auto* tree = w->FrequencyBar->findChild<QToolButton*>("TreeButton");
  ASSERT_NE(tree, nullptr);
  // Pending events run first so the button state reflects the current page; it must be enabled
  // exactly when the dendrogram page is visible and its tab enabled.
  QCoreApplication::processEvents();
  EXPECT_EQ(tree->isEnabled(),
            w->isPageVisible(PageDendro) && w->MainNotebook->isTabEnabled(PageDendro));
  w->setPageVisible(PageDendro, true);
  w->MainNotebook->setTabEnabled(PageDendro, true);
  // With the page shown and enabled, refreshing the results enables the button.
  DisplayFrequencyResults();
  QCoreApplication::processEvents();
  ASSERT_TRUE(tree->isEnabled());
  // The window takes the page (it may hand it back at once with too few items to show).
  bool opened = false;
  // operator[] yields a reference to the "Dendrogram" attach hook, which is wrapped to record the
  // call and still run the previous hook, then restored after the click.
  std::function<void()>& attach = mainWindowHooks().Attach["Dendrogram"];
  const std::function<void()> previous = attach;
  attach = [&opened, previous] {
    opened = true;
    if (previous) previous();
  };
  tree->click();
  attach = previous;
  EXPECT_TRUE(opened);
}

TEST_F(WordGridActionsFormTest, AdvancedSuggestionsRunTheDictionaryBuilder) {
  auto* advanced = w->findChild<QAction*>("Advanced1");
  auto* menu = w->findChild<QMenu*>("SuggestMenu");
  ASSERT_NE(advanced, nullptr);
  ASSERT_NE(menu, nullptr);
  const QString saved = programFolders().ProgramFolder;
  // A fresh program folder without Proof/WWEB.ww3 leaves the command disabled; writing that file
  // enables it even before any builder exists.
  programFolders().ProgramFolder = test::freshFolder("builder-home");
  Q_EMIT menu->aboutToShow();
  EXPECT_FALSE(advanced->isEnabled());

  QDir().mkpath(programFolders().ProgramFolder + "/Proof");
  test::writeAll(programFolders().ProgramFolder + "/Proof/WWEB.ww3", "data");
  Q_EMIT menu->aboutToShow();
  EXPECT_TRUE(advanced->isEnabled());
  const QString builder = programFolders().ProgramFolder + "/Glossmaker.exe";
  test::writeAll(builder, "#!/bin/sh\nprintf 'INVENTED\\r\\n\\tword (1)\\r\\n' >> \"$1\"\n");
  QFile::setPermissions(builder, QFile::permissions(builder) | QFileDevice::ExeOwner);
  Q_EMIT menu->aboutToShow();
  ASSERT_TRUE(advanced->isEnabled());
  // ModelChanged is cleared so that finding it true shows the builder's output was loaded into the
  // model, where "\INVENTED\word (1)" must then exist.
  programState().ModelChanged = false;
  advanced->trigger();
  // The program folder is restored right after the trigger, before the expectations.
  programFolders().ProgramFolder = saved;
  EXPECT_NE(currentModel().tree.findByFullName("\\INVENTED\\word (1)"), nullptr);
  EXPECT_TRUE(programState().ModelChanged);
}

}  // namespace
}  // namespace vx
