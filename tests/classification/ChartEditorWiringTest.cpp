// The classification window's charts open the chart editor from each of their
// commands: the history's button, its graph menu and Ctrl+E of the experiment
// dialog, and the features chart's menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>

#include "ChartEditorProbe.h"
#include "FakeClassificationSource.h"
#include "ScriptedInteraction.h"
#include "classification/BatchAnalysisFrm.h"
#include "classification/ClassificationFrm.h"
#include "classification/FeaturesPageFrm.h"
#include "classification/HistoryPageFrm.h"

namespace vx {
namespace {

// The classification hooks are process-wide. They are saved, replaced with the fake source, the
// GROUP variable and a fixed clock seed, and restored only after the block, once the window is
// gone. Run then Learn fills the charts, and tab 1 of the history notebook shows the edit button
// while tab 0 hides it. Each command starts from a "Before" title; the probe must report the
// editor shown on the view's own chart, with the title then "Edited".
TEST(ClassificationChartEditor, EveryCommandOpensTheEditorOnItsChart) {
  test::FakeClassificationSource source;
  ClassificationHooks& h = classificationHooks();
  const ClassificationHooks saved = h;
  h = ClassificationHooks{};
  h.source = [&source]() -> ClassificationSource* { return &source; };
  h.chosenVariables = [] { return QStringList{"GROUP"}; };
  h.clockSeed = [] { return 17u; };
  test::ScopedInteraction ui;
  {
    QWidget page;
    TClassificationDlg w;
    w.Attach(&page);
    w.RunBtn->click();
    w.LearnBtn->click();
    THistoryPage* hp = w.HistoryPage;
    hp->HistoryNotebook->setCurrentIndex(1);
    EXPECT_FALSE(hp->EditChartBtn->isHidden());
    // The edit actions are found by object name, so renaming Edit1 or Edit2 breaks the lookup.
    QAction* graphEdit = hp->HChart->findChild<QAction*>(QStringLiteral("Edit2"));
    QAction* featuresEdit = w.FeaturesPage->Chart1->findChild<QAction*>(QStringLiteral("Edit1"));
    ASSERT_TRUE(graphEdit && featuresEdit);
    // Each sits in its chart's menu.
    EXPECT_FALSE(graphEdit->associatedObjects().isEmpty());
    EXPECT_FALSE(featuresEdit->associatedObjects().isEmpty());
    TBatchAnalysisDlg* batch = w.BatchAnalysisDlg();

    struct Case {
      const char* name;
      std::function<void()> command;
      QChartView* view;
    };
    const Case cases[] = {
        {"history button", [&] { hp->EditChartBtn->click(); }, hp->HChart},
        {"history graph menu", [&] { graphEdit->trigger(); }, hp->HChart},
        {"Ctrl+E of the experiment dialog",
         [&] {
           QKeyEvent key(QEvent::KeyPress, Qt::Key_E, Qt::ControlModifier);
           // Ctrl+E goes to the experiment dialog itself, yet the editor must open on the history
           // chart.
           QCoreApplication::sendEvent(batch, &key);
         },
         hp->HChart},
        {"features chart menu", [&] { featuresEdit->trigger(); }, w.FeaturesPage->Chart1},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      c.view->chart()->setTitle(QStringLiteral("Before"));
      const test::ChartEditorSeen seen = test::OpenChartEditor(c.command);
      ASSERT_TRUE(seen.shown);
      EXPECT_EQ(seen.chart, c.view->chart());
      EXPECT_EQ(c.view->chart()->title(), QStringLiteral("Edited"));
    }
    hp->HistoryNotebook->setCurrentIndex(0);
    EXPECT_TRUE(hp->EditChartBtn->isHidden());
  }
  h = saved;
}

}  // namespace
}  // namespace vx
