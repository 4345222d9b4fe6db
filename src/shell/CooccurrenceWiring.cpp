// The co-occurrence window joined to the main window: its form, its dock in the
// "Cooccurrences" page, its settings and the run of the analysis.
#include "shell/CooccurrenceWiring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include "cooccurrence/CooccurrenceMatrix.h"
#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "cooccurrence/MapPageFrm.h"
#include "kwic/CaseListFrm.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "kwic/KwicFrm.h"
#include "run/ResultLists.h"
#include "services/ProgramState.h"
#include "shell/FormRegistry.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramSettings.h"
#include "shell/Verbole2.h"

namespace vx {

void WireCooccurrenceWindow() {
  RegisterCooccurrenceForms();
  RegisterFormFactory("TDendrogram", [](QWidget*) { return CreateDendrogramWindow(nullptr); });
  MainWindowHooks& h = mainWindowHooks();
  // Docked at start-up; showing the page opens the window afresh on its options.
  h.Attach["Dendrogram"] = [] {
    TDendrogram* w = Dendrogram();
    if (!w) return;
    if (!w->isDocked()) w->Attach();
    if (Form1() && Form1()->activePage() == PageDendro) {
      w->DendroNotebook->setCurrentIndex(0);
      w->FormActivate();
    }
  };
  CooccurrenceLinks& links = cooccurrenceLinks();
  links.dockHost = []() -> QWidget* { return Form1() ? Form1()->page(PageDendro) : nullptr; };
  links.mainWindow = []() -> QWidget* { return Form1(); };
  links.saveGrid = [](QTableView* grid, const QString& title) { SaveGridToDisk(title, grid); };
  links.keywordInContext = [](const QString& words) {
    if (kwicHost().showWordInContext && Form1())
      kwicHost().showWordInContext(words, Form1()->frameGeometry().topLeft() + QPoint(20, 20));
  };
  links.retrieveCodes = [](const QString& items, int unit) {
    RetrieveCodes(items, unit, 1, QString(), 0);
  };
  links.listCases = [](const QString& records) {
    ShowCaseListForRecords(records, cooccurrenceResults().caseLabels, Form1());
  };
  links.leaveDockPage = [] {
    if (Form1() && Form1()->activePage() == PageDendro) Form1()->setActivePage(PageFrequency);
  };
  links.loadSettings = [](TDendrogram& w) {
    const DendrogramValues& d = windowSettings().dendrogram;
    w.ClusterWord->setChecked(d.ClusterWord);
    w.ClusterRecords->setChecked(!d.ClusterWord);
    w.OccIndicator->setCurrentIndex(d.OccIndicator);
    w.WindowWord->setValue(d.WindowWord);
    w.Coefficient->setCurrentIndex(d.Coefficient);
    w.ClusterOrder->setCurrentIndex(d.ClusterOrder);
    w.Reduce->setChecked(d.Reduce);
    w.DendroBar->setChecked(d.DendroBar);
    w.FontSize->setValue(d.FontSize);
    w.FullMatrix->setChecked(d.FullMatrix);
    if (TMapPage* m = w.Mapping) {
      m->ToleranceValue->setValue(d.ToleranceValue);
      m->MaxIterations->setValue(d.MaxIterations);
      m->Classic->setChecked(d.Classic);
      m->RandomLocation->setChecked(!d.Classic);
      m->Animation->setChecked(d.Animation);
      m->isBubble2D->setChecked(d.isBubble2D);
      m->isBubble3D->setChecked(d.isBubble3D);
      m->LinkBtn->setChecked(d.LinkBtn);
      m->Link3Btn->setChecked(d.Link3Btn);
    }
  };
  links.storeSettings = [](const TDendrogram& w) {
    DendrogramValues& d = windowSettings().dendrogram;
    d.ClusterWord = w.ClusterWord->isChecked();
    d.OccIndicator = w.OccIndicator->currentIndex();
    d.WindowWord = w.WindowWord->value();
    d.Coefficient = w.Coefficient->currentIndex();
    d.ClusterOrder = w.ClusterOrder->currentIndex();
    d.Reduce = w.Reduce->isChecked();
    d.DendroBar = w.DendroBar->isChecked();
    d.FontSize = w.FontSize->value();
    d.FullMatrix = w.FullMatrix->isChecked();
    if (const TMapPage* m = w.Mapping) {
      d.ToleranceValue = m->ToleranceValue->value();
      d.MaxIterations = m->MaxIterations->value();
      d.Classic = m->Classic->isChecked();
      d.Animation = m->Animation->isChecked();
      d.isBubble2D = m->isBubble2D->isChecked();
      d.isBubble3D = m->isBubble3D->isChecked();
      d.LinkBtn = m->LinkBtn->isChecked();
      d.Link3Btn = m->Link3Btn->isChecked();
      d.BoostOption = m->BoostOption->isChecked();
    }
  };
  DendrogramHooks& run = dendrogramHooks();
  run.resultsOutOfDate = [] { return programState().ResultsOutOfDate; };
  run.processDocuments = [] {
    if (mainWindowHooks().ProcessDocumentsForAnalysis)
      mainWindowHooks().ProcessDocumentsForAnalysis();
  };
  run.waitForLeftoverConversion = [] { WaitForLeftoverConversion(0); };
}

}  // namespace vx
