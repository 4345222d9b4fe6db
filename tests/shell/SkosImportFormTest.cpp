// Importing a SKOS taxonomy from the model bar's Import button: the concept
// tree dialog, its check propagation, the language filter and the merge of
// the written choice into the category tree.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "MainTestSupport.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ModelFiles.h"
#include "dictionaries/SKOSLangSelectFrm.h"
#include "dictionaries/SkosTreeFrm.h"
#include "dictionaries/SkosUnit.h"
#include "services/ProgramState.h"
#include "shell/MainLifecycle.h"
#include "shell/ProgramMain.h"
#include "shell/Verbole2.h"

namespace vx {
namespace {

using test::waitFor;

// Walks the tree by column-0 text, starting at the top level and taking the first match at each
// step. Gives nullptr as soon as one step has no match, and an empty path also gives nullptr.
QTreeWidgetItem* findItem(QTreeWidget* tree, const QStringList& path) {
  QTreeWidgetItem* item = nullptr;
  for (const QString& text : path) {
    QTreeWidgetItem* next = nullptr;
    const int n = item ? item->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n && !next; ++i) {
      QTreeWidgetItem* c = item ? item->child(i) : tree->topLevelItem(i);
      if (c->text(0) == text) next = c;
    }
    if (!next) return nullptr;
    item = next;
  }
  return item;
}

class SkosImportFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ResetProgramWideState();
    // The instance name includes the process id, so each test process starts its own program.
    program_ = std::make_unique<VerbolexProgram>(ProgramStartOptions{
        "VerbolexTest-skos-" + QString::number(QCoreApplication::applicationPid()), false});
    ASSERT_TRUE(program_->start({QCoreApplication::applicationFilePath()}));
    ASSERT_TRUE(waitFor([] { return mainState().FirstActivationDone; }));
    w = program_->mainWindow();
    // The model starts with ECONOMY and "jobs (1)", so each test can see whether an import was
    // merged after them or left them alone.
    currentModel().tree.fromTabLines({"ECONOMY", "\tjobs (1)"});
    import = w->findChild<QToolButton*>("ImportCatBtn");
    ASSERT_NE(import, nullptr);
  }
  void TearDown() override {
    // TearDown puts back the plain modal exec runner.
    skosDialogRunner() = [](QDialog& d) { return d.exec(); };
    if (program_) program_->shutdown();
    program_.reset();
    currentModel().clearLists();
    test::ResetProgramWideState();
  }
  // Replaces the SKOS dialog runner: the dialog is shown without a modal loop, and act drives it
  // and returns the result the import code receives.
  void answer(std::function<int(QDialog&)> act) {
    skosDialogRunner() = [act](QDialog& d) {
      d.show();
      return act(d);
    };
  }

  test::ScopedInteraction script_;
  std::unique_ptr<VerbolexProgram> program_;
  TForm1* w = nullptr;
  QToolButton* import = nullptr;
};

TEST_F(SkosImportFormTest, CheckedConceptsAndLabelsJoinTheTree) {
  script_->files.push_back(test::fixture("skos/animals.rdf"));
  bool languagesAsked = false;
  answer([&](QDialog& dialog) {
    if (auto* lang = qobject_cast<TSKOSLangSelectDlg*>(&dialog)) {
      if (languagesAsked) {
        // The next choice starts from the last one; Cancel changes nothing.
        EXPECT_EQ(lang->checkedNames(), QStringList{"English"});
        EXPECT_TRUE(lang->OKBtn->isEnabled());
        lang->BitBtn2->click();
        return lang->result();
      }
      languagesAsked = true;
      // The first choice starts with nothing checked and OK disabled.
      EXPECT_EQ(lang->ListBox->count(), 4);
      EXPECT_FALSE(lang->OKBtn->isEnabled());
      EXPECT_EQ(lang->LabelLanguage->currentText(), "English");
      lang->ListBox->findItems("English", Qt::MatchExactly)[0]->setCheckState(Qt::Checked);
      EXPECT_TRUE(lang->OKBtn->isEnabled());
      lang->LabelLanguage->setCurrentText("French");
      lang->OKBtn->click();
      return lang->result();
    }
    auto* d = qobject_cast<TSKOSTreeDlg*>(&dialog);
    EXPECT_NE(d, nullptr);
    if (!d) return int(QDialog::Rejected);
    // Starting counts are 9 categories and 11 items. Checking Cat selects 2 categories and 6
    // items; unchecking Gato then removes 1 category and 2 items, leaving 1 and 4.
    EXPECT_EQ(d->Label1->text(), "0 of 9 categories and 0 of 11 items currently selected.");
    EXPECT_FALSE(d->OKBtn->isEnabled());
    QTreeWidgetItem* cat = findItem(d->ATree, {"Animals", "Säugetier", "Cat"});
    EXPECT_NE(cat, nullptr);
    if (!cat) return int(QDialog::Rejected);
    EXPECT_EQ(cat->child(0)->text(1), "English");
    // Checking a concept checks everything below it; unchecking unchecks it.
    cat->setCheckState(0, Qt::Checked);
    EXPECT_EQ(d->Label1->text(), "2 of 9 categories and 6 of 11 items currently selected.");
    QTreeWidgetItem* kitten = findItem(d->ATree, {"Animals", "Säugetier", "Cat", "Gato"});
    EXPECT_EQ(kitten->child(0)->checkState(0), Qt::Checked);
    kitten->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(kitten->child(1)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(d->Label1->text(), "1 of 9 categories and 4 of 11 items currently selected.");
    EXPECT_TRUE(d->OKBtn->isEnabled());

    // English labels only, and concepts captioned in French where they can be.
    d->Filterlanguage1->trigger();
    EXPECT_EQ(cat->text(0), "Chat");
    EXPECT_EQ(findItem(d->ATree, {"Animals", "Säugetier"})->text(0), "Säugetier");
    EXPECT_TRUE(cat->child(3)->isHidden());  // Chat, French
    // With only English labels shown, 5 items remain visible, and 3 of them stay selected; the
    // hidden French label no longer counts.
    EXPECT_EQ(d->Label1->text(), "1 of 9 categories and 3 of 5 items currently selected.");
    d->Filterlanguage1->trigger();
    EXPECT_TRUE(cat->child(3)->isHidden());
    d->OKBtn->click();
    return d->result();
  });
  import->click();
  EXPECT_TRUE(languagesAsked);
  EXPECT_EQ(SkosChosenLanguages(), "English");
  // The checked part of the concept tree is added after the existing category, the concept
  // captioned in French as Chat, and each kept label becomes an entry with " (1)".
  EXPECT_EQ(currentModel().tree.toTabLines(),
            QStringList({"ECONOMY", "\tjobs (1)", "Animals", "\tSäugetier", "\t\tChat",
                         "\t\t\tCat (1)", "\t\t\tMoggy (1)", "\t\t\tkat (1)"}));
}

TEST_F(SkosImportFormTest, MenuSelectsAllAndCancelWritesNothing) {
  script_->files.push_back(test::fixture("skos/plants.ttl"));
  // The exchange file is removed first, so its absence afterwards shows that Cancel wrote nothing.
  QFile::remove(TSKOSTreeDlg::ExchangeFile());
  answer([&](QDialog& dialog) {
    auto* d = qobject_cast<TSKOSTreeDlg*>(&dialog);
    EXPECT_NE(d, nullptr);
    if (!d) return int(QDialog::Rejected);
    d->Selectall1->trigger();
    // Select all gives 5 of 5 categories and 9 of 9 items; Deselect all disables OK again.
    EXPECT_EQ(d->Label1->text(), "5 of 5 categories and 9 of 9 items currently selected.");
    d->Fullexpand1->trigger();
    EXPECT_TRUE(findItem(d->ATree, {"Tree", "Oak"})->isExpanded());
    d->Fullcollapse1->trigger();
    EXPECT_FALSE(findItem(d->ATree, {"Tree"})->isExpanded());
    d->Deselectall1->trigger();
    EXPECT_FALSE(d->OKBtn->isEnabled());
    d->Selectall1->trigger();
    d->CancelBtn->click();
    return d->result();
  });
  import->click();
  EXPECT_FALSE(QFile::exists(TSKOSTreeDlg::ExchangeFile()));
  EXPECT_EQ(currentModel().tree.toTabLines(), QStringList({"ECONOMY", "\tjobs (1)"}));
}

TEST_F(SkosImportFormTest, BrokenFileIsReportedWithoutDialog) {
  script_->files.push_back(test::fixture("skos/badsyntax.ttl"));
  answer([](QDialog&) {
    ADD_FAILURE() << "no dialog after a failed read";
    return int(QDialog::Rejected);
  });
  import->click();
  // A failed read gives exactly one error, starting with the file name and line number, and
  // neither opens the dialog nor changes the tree.
  ASSERT_EQ(script_->texts("error").size(), 1);
  EXPECT_TRUE(script_->texts("error")[0].startsWith("badsyntax.ttl:3:"));
  EXPECT_EQ(currentModel().tree.toTabLines(), QStringList({"ECONOMY", "\tjobs (1)"}));
}

}  // namespace
}  // namespace vx
