// The co-occurrence window joined to the main window: its form, its dock in the
// "Cooccurrences" page, its settings and the run of the analysis.
#include "shell/CooccurrenceWiring.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include "charts/BubblePlotFrm.h"
#include "charts/ChartColors.h"
#include "charts/PaletteFrm.h"
#include "charts/Palettes.h"
#include "cooccurrence/CompareMatrixFrm.h"
#include "cooccurrence/CoocMatrixFrm.h"
#include "cooccurrence/CooccurrenceMatrix.h"
#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "cooccurrence/MapPageFrm.h"
#include "crosstab/ChooseIndepFrm.h"
#include "crosstab/CrosstabFrm.h"
#include "data/DateTransformFrm.h"
#include "engine/TW_Common_Interface.h"
#include "frequencies/WordFrequencies.h"
#include "kwic/CaseListFrm.h"
#include "kwic/KeywordRetrieval.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "kwic/KwicFrm.h"
#include "platform/IniFile.h"
#include "run/Pipeline.h"
#include "run/ResultLists.h"
#include "run/RunState.h"
#include "run/TemporaryAnalysis.h"
#include "services/FindFrm.h"
#include "services/ProgramState.h"
#include "services/Settings.h"
#include "shell/CategoryHandOff.h"
#include "shell/ChartFileFrm.h"
#include "shell/ColorSchemesFrm.h"
#include "shell/FormRegistry.h"
#include "shell/GridOutput.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/ProgramSettings.h"
#include "shell/Verbole2.h"
#include "shell/WordGridFrm.h"

namespace vx {
namespace {

// The work table's case texts for the matrix window's segments.
class WorkTableUnitTexts : public UnitTextSource {
 public:
  // Builds one retrieval source over the work table (empty argument) and forwards every call to
  // it. The adapter owns the source for its whole life.
  WorkTableUnitTexts() : source_(WorkTableRetrievalSource({})) {}
  QStringList documentVariables() const override { return source_->documentVariables(); }
  void goToCase(quint32 record) override { source_->goToCase(record); }
  QString caseDescription() override { return source_->caseDescriptor(); }
  QString documentText(int documentNo) override { return source_->documentText(documentNo); }
  QStringList sentences(const QString& text) override { return source_->sentences(text); }

 private:
  std::unique_ptr<RetrievalCaseSource> source_;
};

void wireCoocMatrix() {
  CoocMatrixLinks& m = coocMatrixLinks();
  // Each call returns a new adapter, so every caller owns its own source.
  m.unitTexts = []() -> std::unique_ptr<UnitTextSource> {
    return std::make_unique<WorkTableUnitTexts>();
  };
  m.showBubbles = [](const std::vector<QStringList>& rows, const QString& title) {
    // The second argument is the first row's column count minus one, or 0 when there are no rows;
    // rows of 4 columns give 3.
    BubbleTable table = BubbleTableFromGrid(rows, rows.empty() ? 0 : int(rows[0].size()) - 1);
    table.title = title;
    // The bubble window lives on the stack and is destroyed as soon as exec returns.
    TBubblePlotDlg window(Form1());
    window.LoadTable(table, true);
    window.exec();
  };
  m.wordFrequencies = [](QTableView* grid, const QString& column) {
    if (grid && grid->model()) WordFrequenciesOfGridColumn(*grid->model(), column);
  };
  m.printGrid = [](QTableView* grid, const QString& title) { PrintGridWithTitle(title, grid); };
  m.leaveCrosstabPage = [] {
    // Switches to the frequency page only while the crosstab page is the active one.
    if (Form1() && Form1()->activePage() == PageCrosstab) Form1()->setActivePage(PageFrequency);
  };
  m.chooseDateGrouping = [](int) { return ChooseDateGrouping(QObject::tr("Date grouping")); };
  m.findInGrid = [](QTableView*) {
    if (TFindDialog* find = FindDialog()) {
      find->Tag = 13;
      find->show();
      find->raise();
    }
  };
  m.chartSetting = [](const QString& variable) {
    // Without an options file, the result is empty and no file is opened.
    if (OptionsFileName().isEmpty()) return QString();
    const TIniFile options(OptionsFileName());
    return ReadIniUtf8String(options, QStringLiteral("CHARTING"), variable, QString());
  };
  // The word grid's menu action is installed only if the main window and its word grid exist when
  // this runs.
  if (TForm1* main = Form1(); main && main->WordGrid)
    main->WordGrid->context.actions["Cooccurrence1"] = [main] {
      const QStringList words = main->WordGrid->selectedWords();
      if (words.isEmpty()) return;
      // The selected words are joined with the ASCII unit separator (31) into the one string
      // CooccurWith takes.
      CooccurWith(words.join(QChar(31)));
    };
}

// A comparison chart as the palette dialog changes it: each bar series takes a
// colour of the chosen palette.
class ComparisonChartPalette : public ChartPaletteTarget {
 public:
  explicit ComparisonChartPalette(QChartView* view) : view_(view) {
    // The index comes from the view's "paletteIndex" property, or 1 if it was never set.
    // SetPaletteIndex writes it back, so the next dialog on the same chart starts from the last
    // choice.
    index_ = view->property("paletteIndex").isValid() ? view->property("paletteIndex").toInt() : 1;
  }
  int PaletteIndex() const override { return index_; }
  void SetPaletteIndex(int index) override {
    index_ = index;
    view_->setProperty("paletteIndex", index);
  }
  // Point colouring is not offered here; its setter ignores the value and only bar sets take
  // colours.
  bool ColorEachPoint() const override { return false; }
  void SetColorEachPoint(bool) override {}
  void Repaint() override {
    const std::vector<TColor> colors = PaletteItemColors(index_);
    // An empty palette leaves the chart's colours unchanged.
    if (colors.empty()) return;
    int k = 0;
    // k counts bar sets across all series and wraps around the palette. With 3 colours and 5 sets,
    // the sets take colours 0, 1, 2, 0, 1.
    for (QAbstractSeries* series : view_->chart()->series())
      if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
        for (QBarSet* set : bars->barSets()) set->setColor(ColorOf(colors[k++ % colors.size()]));
  }

 private:
  QChartView* view_;
  int index_ = 1;
};

void wireCompareMatrix() {
  CompareMatrixLinks& c = compareMatrixLinks();
  c.saveChart = [](QWidget* chart) { SaveChartToDisk(chart); };
  c.setPalette = [](QChartView* chart) {
    ComparisonChartPalette target(chart);
    ColorPaletteDlg()->SetPalette(&target, 4);
  };
  c.applyTheme = [](QWidget* form) {
    // The scheme is applied first, then the toggle buttons are drawn opaque or transparent by
    // their state.
    ApplyThemeToForm(form);
    UpdateToggleButtonColors(form);
  };
}

// The clusters as the dictionary of a run on a temporary engine instance; the main
// instance comes back however the crosstab ends.
void CrosstabOnClusters(const QStringList& dictionary) {
  // Without a crosstab window, nothing runs and the dictionary is ignored.
  if (!CrosstabDlg()) return;
  ClosesProgress closes;
  TemporaryDictionary clusters;
  clusters.lines = dictionary;
  // The clusters stand in for the dictionary only while `scope` lives, which covers the crosstab
  // call below.
  clusters.markOutOfDate = false;  // the main instance's results come back as they were
  TemporaryAnalysisScope scope(clusters);
  ShowCrosstabOnCategories(QStringLiteral("Restore dialog"));
}

}  // namespace

void WireCooccurrenceWindow() {
  RegisterCooccurrenceForms();
  // The factory ignores the parent it is given and creates the window without one.
  RegisterFormFactory("TDendrogram", [](QWidget*) { return CreateDendrogramWindow(nullptr); });
  MainWindowHooks& h = mainWindowHooks();
  // Docked at start-up; showing the page opens the window afresh on its options.
  h.Attach["Dendrogram"] = [] {
    TDendrogram* w = Dendrogram();
    if (!w) return;
    // The window is docked first, then refreshed only if its page is the active one.
    if (!w->isDocked()) w->Attach();
    if (Form1() && Form1()->activePage() == PageDendro) {
      // A docked comparison window is detached when the dendrogram page is refreshed.
      if (TCompareMatrixDlg* compare = CompareMatrixDlg(); compare && compare->isDocked())
        compare->Detach();
      // The contrast tab is enabled only with more than 4 included items: 5 enable it, 4 do not.
      w->DendroNotebook->setTabEnabled(w->DendroNotebook->indexOf(w->ContrastPage),
                                       runState().IncludedItems.Count() > 4);
      w->DendroNotebook->setCurrentIndex(0);
      w->FormActivate();
    }
  };
  // A floating co-occurrence window comes back over the main window when that is activated.
  mainWindowHooks().LaterActivation = [] {
    TDendrogram* d = Dendrogram();
    // Only a floating window that is visible is brought forward. A hidden or docked one is left as
    // it is.
    if (d && !d->isDocked() && d->isVisible()) {
      d->show();
      d->raise();
    }
  };
  CooccurrenceLinks& links = cooccurrenceLinks();
  // The dock host is the dendrogram page, or null while there is no main window.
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
  links.crosstabClusters = CrosstabOnClusters;
  links.printPicture = [](const QImage& picture) { PrintChartBitmap(picture); };
  links.printGrid = [](QTableView* grid, const QString& title) {
    if (ExportAllowed()) PrintGridWithTitle(title, grid);
  };
  links.retrieveWhere = [](const QString& items, int unit, const QString& condition) {
    RetrieveCodes(items, unit, 1, condition, 3);
  };
  links.chooseDateGrouping = [] { return ChooseDateGrouping(QObject::tr("Date grouping")); };
  links.chooseIndependentVariables = [] {
    TChooseIndepDlg dialog(Form1());
    // reset and rerun are given before exec so the dialog can call them while it runs.
    dialog.reset = [] {
      if (TCrosstabDlg* d = CrosstabDlg()) d->ResetIndepLists();
    };
    dialog.rerun = [] { CallHook(mainWindowHooks().ProcessDocumentsForAnalysis); };
    // True only when the dialog is accepted.
    return dialog.exec() == QDialog::Accepted;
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
    // Each radio pair is loaded from one setting, with the second button always the opposite of
    // the first.
    w.ClusterRecords->setChecked(!d.ClusterWord);
    w.OccIndicator->setCurrentIndex(d.OccIndicator);
    w.WindowWord->setValue(d.WindowWord);
    w.Coefficient->setCurrentIndex(d.Coefficient);
    w.ClusterOrder->setCurrentIndex(d.ClusterOrder);
    w.Reduce->setChecked(d.Reduce);
    w.DendroBar->setChecked(d.DendroBar);
    w.FontSize->setValue(d.FontSize);
    w.FullMatrix->setChecked(d.FullMatrix);
    // The map page's controls are loaded only when the window has a map page.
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
    // From each radio pair only the first button is read, because the stored boolean decides both.
    d.ClusterWord = w.ClusterWord->isChecked();
    d.OccIndicator = w.OccIndicator->currentIndex();
    d.WindowWord = w.WindowWord->value();
    d.Coefficient = w.Coefficient->currentIndex();
    d.ClusterOrder = w.ClusterOrder->currentIndex();
    d.Reduce = w.Reduce->isChecked();
    d.DendroBar = w.DendroBar->isChecked();
    d.FontSize = w.FontSize->value();
    d.FullMatrix = w.FullMatrix->isChecked();
    // Without a map page, the stored map values stay as they were.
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
  // Each run hook reads the program state at the moment it is called, not when it was wired.
  run.resultsOutOfDate = [] { return programState().ResultsOutOfDate; };
  run.processDocuments = [] {
    // Does nothing while the main window has no processing hook.
    if (mainWindowHooks().ProcessDocumentsForAnalysis)
      mainWindowHooks().ProcessDocumentsForAnalysis();
  };
  run.waitForLeftoverConversion = [] { WaitForLeftoverConversion(0); };
  // The matrix and comparison windows are joined after the co-occurrence window's own links.
  wireCoocMatrix();
  wireCompareMatrix();
}

}  // namespace vx
