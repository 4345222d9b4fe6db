// The link diagram offscreen, reached from the "Cooccurrences" window: the "Link
// Analysis" page and the panel under the cluster charts, the strength slider, delete and
// undo, retrieval, the node selection dialog, styles and sizes; the statistics page's
// network file and the network button's GEXF. Corpus: the three cases of the matrix
// window test (A 4, B 2, C 3, D 3 paragraphs; AB 2, AC 3, AD 3).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "cooccurrence/ClusterChartsFrm.h"
#include "cooccurrence/Coefficients.h"
#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "cooccurrence/DiagramFrm.h"
#include "cooccurrence/MapPageFrm.h"
#include "engine/TW_Common_Interface.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/ProgramState.h"
#include "services/Settings.h"

namespace vx {
namespace {

constexpr QChar kDiagramFrmUnit(31);
const char* const kDiagramFrmTexts[] = {"Apple banana. Cherry date.\nApple.",
                                        "Banana apple. Date cherry.", "Cherry date. Apple."};

class LinkPage : public ::testing::Test {
 protected:
  void SetUp() override {
    twCommon_ContentAnalysis_Clear(0);
    twCommon_ContentAnalysis_DictionaryCustom(
        "A\tAPPLE\t1\r\nB\tBANANA\t1\r\nC\tCHERRY\t1\r\nD\tDATE\t1\r\n", 0);
    twCommon_ContentAnalysis_BeginUpdate(0);
    for (int r = 0; r < 3; ++r)
      twCommon_ContentAnalysis_ProcessTextString(kDiagramFrmTexts[r], r + 1, 1, 0, 0);
    twCommon_ContentAnalysis_EndUpdate(0);
    RunState& run = runState();
    run.IncludedItems.ClearWithItems();
    for (const char* item : {"A", "B", "C", "D"}) {
      const int k = run.IncludedItems.Add(item);
      run.IncludedItems.SetValue(k, 1, 3);
      run.IncludedItems.SetValue(k, 2, 3);
    }
    run.ProcessedCaseCount = 3;
    run.Counters.Sentences = 7;
    run.Counters.Paragraphs = 4;
    programState().ChosenTextVariables = {"TEXT"};
    programFolders().WorkFolder = test::freshFolder("linkpage") + "/";
    runHooks().pause = [](int) { QThread::msleep(1); };
    dendrogramWindow() = DendrogramWindowState{};
    cooccurrenceResults() = CooccurrenceResults{};
    cooccurrenceLinks() = CooccurrenceLinks{};
  }
  void TearDown() override {
    twCommon_ContentAnalysis_Clear(0);
    runState().IncludedItems.ClearWithItems();
    runState().ProcessedCaseCount = 0;
    runHooks() = RunHooks{};
    dendrogramWindow() = DendrogramWindowState{};
    cooccurrenceResults() = CooccurrenceResults{};
    cooccurrenceLinks() = CooccurrenceLinks{};
  }
  static void selectBlock(TDiagramDlg* g, const QString& text) {
    for (QGraphicsItem* item : g->scene()->items())
      if (item->data(0).toInt() == 1 &&
          g->model.blocks[std::size_t(item->data(1).toInt())].text == text)
        item->setSelected(true);
  }
  test::ScopedInteraction script;
};

TEST_F(LinkPage, DiagramOnTheLinkAnalysisPageWithItsTools) {
  QString retrieved;
  cooccurrenceLinks().retrieveCodes = [&](const QString& items, int) { retrieved = items; };
  TDendrogram d;
  d.resize(1000, 700);
  d.show();
  d.FormActivate();
  d.Coefficient->setCurrentIndex(kJaccard - 1);
  d.DendroNotebook->setCurrentIndex(1);
  ASSERT_TRUE(cooccurrenceResults().MatrixComputed);
  dendrogramWindow().selection =
      QString(kDiagramFrmUnit) + "A" + kDiagramFrmUnit + "C" + kDiagramFrmUnit;
  ASSERT_TRUE(d.LinkPage);
  EXPECT_EQ(d.DendroNotebook->tabText(d.DendroNotebook->indexOf(d.LinkPage)), "Link Analysis");
  EXPECT_EQ(d.DendroNotebook->indexOf(d.LinkPage), d.DendroNotebook->indexOf(d.Mapping) + 1);
  d.DendroNotebook->setCurrentWidget(d.LinkPage);
  TDiagramDlg* g = DiagramDlg();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->parentWidget(), d.LinkPage);
  EXPECT_FALSE(g->isCompact());
  EXPECT_EQ(g->FitMargin, 50);
  // Two targets give a first-level diagram: A and C with their neighbours (Jaccard > 0.07).
  EXPECT_EQ(g->model.Targets.names(), QStringList({"A", "C"}));
  EXPECT_EQ(g->model.DiagramLevel, 1);
  EXPECT_EQ(g->model.blocks.size(), 4u);
  const int links = int(g->model.links.size());
  ASSERT_GT(links, 1);
  EXPECT_EQ(g->Strength->maximum(), links);
  EXPECT_EQ(g->Strength->value(), links);
  EXPECT_TRUE(g->AddLinksBtn->isEnabled());
  EXPECT_FALSE(g->UpdateBtn->isEnabled());
  EXPECT_FALSE(g->MdsBtn->isEnabled());  // 4 items: scaling needs 5
  EXPECT_TRUE(g->CircleBtn->isEnabled());

  // The slider hides the weakest link; "Update display" removes it.
  g->Strength->setValue(links - 1);
  int hidden = 0;
  for (const DiagramLink& l : g->model.links) hidden += l.visible ? 0 : 1;
  EXPECT_EQ(hidden, 1);
  EXPECT_TRUE(g->UpdateBtn->isEnabled());
  EXPECT_FALSE(g->AddLinksBtn->isEnabled());
  g->UpdateBtn->click();
  EXPECT_EQ(int(g->model.links.size()), links - 1);
  EXPECT_EQ(g->Strength->maximum(), links - 1);

  // Delete a block, then undo brings it back.
  const std::size_t blocks = g->model.blocks.size();
  EXPECT_FALSE(g->DeleteBtn->isEnabled());
  selectBlock(g, "D");
  EXPECT_TRUE(g->DeleteBtn->isEnabled());
  g->DeleteBtn->click();
  EXPECT_EQ(g->model.blocks.size(), blocks - 1);
  EXPECT_EQ(g->model.DistanceMatrix.n, int(blocks) - 1);
  EXPECT_TRUE(g->UndoBtn->isEnabled());
  g->UndoBtn->click();
  EXPECT_EQ(g->model.blocks.size(), blocks);
  EXPECT_TRUE(g->RedoBtn->isEnabled());

  // Retrieval of the selected blocks.
  g->scene()->clearSelection();
  selectBlock(g, "C");
  selectBlock(g, "A");
  ASSERT_TRUE(g->RetrieveBtn->isEnabled());
  g->RetrieveBtn->click();
  EXPECT_EQ(retrieved, QString(kDiagramFrmUnit) + "A" + kDiagramFrmUnit + "C" + kDiagramFrmUnit);

  // Node selection dialog: targets listed, a count, then Apply with one target.
  TDualListDlg* s = g->dualList();
  s->FillLists();
  s->FormActivate();
  EXPECT_EQ(s->destination(), QStringList({"A", "C"}));
  EXPECT_EQ(s->SourceList->count(), 2);
  s->NodeSim->setValue(0.9);  // nothing is that similar: only the targets
  EXPECT_EQ(s->NodeCountSpin->value(), 2);
  EXPECT_EQ(g->model.blocks.size(), blocks);  // counting leaves the canvas alone
  s->LinkBar->setValue(950);                  // above the node bar: the node similarity follows
  EXPECT_DOUBLE_EQ(s->NodeSim->value(), 0.95);
  s->TargetOnly->setChecked(true);
  EXPECT_TRUE(s->ApplyBtn->isEnabled());
  s->DestList->item(1)->setSelected(true);
  s->ExcludeBtn->click();
  EXPECT_FALSE(s->ApplyBtn->isEnabled());  // "Target Only" needs two items
  s->PrimaryLinks->setChecked(true);
  s->NodeSim->setValue(0.1);
  s->LinkSim->setValue(0.1);
  s->ApplyBtn->click();
  EXPECT_EQ(g->model.Targets.names(), QStringList({"A"}));
  EXPECT_GT(g->model.blocks.size(), 1u);
  s->SearchBox->setText("  c ");
  s->SearchEntered();
  EXPECT_TRUE(s->SourceList->findItems("C", Qt::MatchExactly).first()->isSelected());

  // Styles and sizes act on the canvas.
  TEditBlocksDlg* styles = g->editBlocks();
  styles->Size[0]->setValue(44);
  styles->ApplyChanges();
  EXPECT_EQ(g->model.blocks[std::size_t(g->model.blockOf("A"))].width, 44);
  TSizingDlg* sizes = g->sizing();
  sizes->NodeSlider->setValue(50);
  for (const DiagramBlock& b : g->model.blocks) EXPECT_EQ(b.width, 50);
  sizes->LinkSlider->setValue(1);
  for (const DiagramLink& l : g->model.links) EXPECT_GE(l.width, 1);
  sizes->CloseClick();  // "X" keeps the three sizes in the program settings
  EXPECT_EQ(ReadIniInteger("Link", "Node size", 0), 50);
  EXPECT_EQ(ReadIniInteger("Link", "Link text size", 0), 5);

  // The selected-items dialog with only a link selected: the "Links" page, "Nodes" disabled.
  g->scene()->clearSelection();
  int linkIndex = -1;
  for (QGraphicsItem* item : g->scene()->items())
    if (item->data(0).toInt() == 2 && linkIndex < 0) {
      item->setSelected(true);
      linkIndex = item->data(1).toInt();
    }
  ASSERT_GE(linkIndex, 0);
  {
    TEditBlockDlg edit(g);
    EXPECT_FALSE(edit.Pages->isTabEnabled(0));
    EXPECT_TRUE(edit.Pages->isTabEnabled(1));
    EXPECT_EQ(edit.Pages->currentIndex(), 1);
    edit.LinkSize->setValue(7);
    EXPECT_EQ(g->model.links[std::size_t(linkIndex)].width, 7);
  }

  // The report page and the picture.
  EXPECT_FALSE(g->picture().isNull());
}

TEST_F(LinkPage, PanelUnderTheClusterChartsAndNetworkFiles) {
  TDendrogram d;
  d.resize(1000, 700);
  d.show();
  d.FormActivate();
  d.DendroNotebook->setCurrentIndex(1);
  ASSERT_TRUE(cooccurrenceResults().MatrixComputed);
  // A click on the tree selects a cluster; the compact diagram follows it.
  auto* charts = d.findChild<TClusterCharts*>();
  ASSERT_TRUE(charts && charts->LinkPanel);
  d.NbCluster->setValue(2);
  d.WTreeMouseDown(d.drawing().lineHeight - 7);
  ASSERT_FALSE(dendrogramWindow().selection.isEmpty());
  TDiagramDlg* g = DiagramDlg();
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->isCompact());
  EXPECT_EQ(g->parentWidget(), charts->LinkPanel);
  EXPECT_EQ(g->FitMargin, 10);
  EXPECT_TRUE(g->CompactBar->isVisibleTo(g));
  EXPECT_FALSE(g->MainBar->isVisibleTo(g));
  EXPECT_EQ(g->model.LayoutMode, 2);  // force based
  g->GoToPageBtn->click();
  EXPECT_EQ(d.DendroNotebook->currentWidget(), d.LinkPage);
  EXPECT_EQ(g->parentWidget(), d.LinkPage);

  // "Save network data file" on the similarity sheet as NTF.
  QWidget* stats = d.DendroNotebook->findChild<QWidget*>("StatisticsPage");
  d.DendroNotebook->setCurrentWidget(stats);
  d.StatSheets->setCurrentIndex(1);
  EXPECT_TRUE(d.SaveNetworkBtn->isVisibleTo(&d));
  const QString folder = programFolders().WorkFolder;
  (*script).files.push_back(folder + "pairs.txt");
  (*script).entries.push_back(4);
  d.SaveNetworkBtn->click();
  QFile ntf(folder + "pairs.ntf");
  ASSERT_TRUE(ntf.open(QIODevice::ReadOnly));
  const QByteArray text = ntf.readAll();
  EXPECT_TRUE(text.startsWith("\xEF\xBB\xBFNTF=2.4\r\n"));
  EXPECT_TRUE(text.contains("N=4\r\n"));
  d.StatSheets->setCurrentIndex(2);
  EXPECT_FALSE(d.SaveNetworkBtn->isVisibleTo(&d));

  // The network button: "Run" writes the work folder's GEXF; Gephi is not installed.
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", QByteArray("/nonexistent"));
  QTimer::singleShot(0, [] {
    if (auto* dlg = qobject_cast<TNetworkDlg*>(QApplication::activeModalWidget()))
      dlg->RunBtn->click();
  });
  d.NetworkBtn->click();
  qputenv("PATH", path);
  EXPECT_TRUE(QFile::exists(folder + "Network.gexf"));
  EXPECT_TRUE((*script).texts("message").join("|").contains("Gephi program file not found!"));
}

}  // namespace
}  // namespace vx
