// The charts joined to the main window: "Tag Cloud Options" and the palette
// dialogs among the forms of the start, the picture services of the word cloud
// and bubble windows, the word grid's "Word cloud" command, the crosstab's bubble
// plot and the co-occurrence window's cluster palette.
#include "shell/ChartsWiring.h"

#include <QComboBox>
#include <QMenu>
#include <QTableWidget>
#include <QToolButton>

#include "charts/BarChartFrm.h"
#include "charts/BubblePlotFrm.h"
#include "charts/ChartEditorFrm.h"
#include "charts/ChartPanelFrm.h"
#include "charts/OpChartFrm.h"
#include "charts/PaletteFrm.h"
#include "charts/TagOptionsFrm.h"
#include "charts/twWordCloudFrm.h"
#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/MapPageFrm.h"
#include "cooccurrence/SilhouetteFrm.h"
#include "crosstab/Crosstab.h"
#include "crosstab/CrosstabFrm.h"
#include "data/DateTransformFrm.h"
#include "data/Variables.h"
#include "engine/TW_Common_Interface.h"
#include "frequencies/PhraseFrm.h"
#include "frequencies/PhraseGrid.h"
#include "frequencies/Phrases.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "kwic/KwicFrm.h"
#include "run/RunState.h"
#include "services/Progress.h"
#include "shell/ChartFileFrm.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyResults.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/PhraseWiring.h"
#include "shell/TableChartWiring.h"
#include "shell/Verbole2.h"
#include "shell/WordGrid.h"
#include "shell/WordGridFrm.h"
#include "topics/TopicMDSFrm.h"

namespace vx {
namespace {

// The words of the chosen rows (all rows when fewer than two are chosen) with their
// frequencies.
void ShowWordGridCloud(TWordGrid* grid) {
  const FrequencyTableModel& model = wordGridModel();
  QList<int> rows = grid->selectedRowNumbers();
  if (rows.size() < 2) {
    rows.clear();
    for (int r = 0; r < model.rowCount(); ++r) rows << r;
  }
  QStringList words;
  std::vector<int> weights;
  for (int r : rows) {
    words << model.rowAt(r).text;
    weights.push_back(static_cast<int>(model.rowAt(r).frequency));
  }
  auto* window = new TWordCloudWindow(Form1());
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  window->ShowWords(words, weights);
}

// The frequency chart window out of the chart panel as a window of its own for these
// rows; afterwards it goes back below the panel's charts with the kind it had there.
void ShowFrequencyChartAlone(TBarChartDlg* window, int source, const QStringList& all,
                             const QStringList& chosen, int columns) {
  const bool docked = window->Docked();
  QWidget* panel = docked ? window->parentWidget() : nullptr;
  const int kind = window->Kind();
  window->Detach();
  window->GetDataAndChart(source, all, chosen, columns);
  window->exec();
  if (!docked || !panel) return;
  window->Attach(panel);
  window->SetKind(kind);
}

// The chosen rows of the word grid as a chart, in the frequency chart window taken
// out as a window of its own.
void ChartWordGridRows(TWordGrid* grid) {
  auto* window = qobject_cast<TBarChartDlg*>(FormVariable(QStringLiteral("BarChartDlg")));
  if (!window) return;
  const FrequencyTableModel& model = wordGridModel();
  const int columns = model.columnCount();
  auto rowText = [&](int r) {
    QStringList cells;
    for (int c = 0; c < columns; ++c) cells << model.cellText(r, c);
    return cells.join(QLatin1Char('\t'));
  };
  QStringList all, chosen;
  for (int r = 0; r < model.rowCount(); ++r) all << rowText(r);
  for (int r : grid->selectedRowNumbers()) chosen << rowText(r);
  ShowFrequencyChartAlone(window, kSourceWords, all, chosen, columns);
}

// The rows of the phrase grid, cells joined by TABs.
FrequencyChartRows PhraseGridRows() {
  FrequencyChartRows out;
  out.columns = 6;
  for (const QStringList& row : phraseSearch().Rows) {
    out.columns = std::max(out.columns, int(row.size()));
    out.rows << row.join(u'\t');
  }
  return out;
}

// The chosen phrases charted in the frequency chart window taken out on its own.
void ChartPhraseRows(const QStringList& phrases) {
  auto* window = qobject_cast<TBarChartDlg*>(FormVariable(QStringLiteral("BarChartDlg")));
  if (!window) return;
  const FrequencyChartRows all = PhraseGridRows();
  QStringList chosen;
  for (const QStringList& row : phraseSearch().Rows)
    if (phrases.contains(row.value(0))) chosen << row.join(u'\t');
  ShowFrequencyChartAlone(window, kSourcePhrases, all.rows, chosen, all.columns);
}

// The crosstab table as bubbles: its statistics columns are left out.
void ShowCrosstabBubbles() {
  TCrosstabDlg* d = CrosstabDlg();
  if (!d || !d->CrossGrid) return;
  const QTableWidget* grid = d->CrossGrid;
  std::vector<QStringList> rows(1);
  for (int c = 0; c < grid->columnCount(); ++c) {
    const QTableWidgetItem* head = grid->horizontalHeaderItem(c);
    rows[0] << (head ? head->text() : QString());
  }
  for (int r = 0; r < grid->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < grid->columnCount(); ++c) {
      const QTableWidgetItem* item = grid->item(r, c);
      row << (item ? item->text() : QString());
    }
    rows.push_back(row);
  }
  int columns = grid->columnCount() - 1;
  if (d->StatType && d->StatType->currentIndex() > 0) columns -= 2;
  BubbleTable table = BubbleTableFromGrid(rows, std::max(0, columns));
  table.fromCrosstab = true;
  table.title =
      QObject::tr("%1 for %2").arg(d->CrossWhat->currentText(), d->CrossWith->currentText());
  if (d->DisplayStat && d->DisplayStat->currentIndex() > 0)
    table.title += QStringLiteral(" (") + d->DisplayStat->currentText() + QLatin1Char(')');
  TBubblePlotDlg window(Form1());
  window.LoadTable(table);
  window.exec();
}

// The bubble plot of the crosstab window and the cluster palette of the
// co-occurrence window, once both windows exist.
void JoinAnalysisWindows() {
  if (TCrosstabDlg* d = CrosstabDlg(); d && d->BubbleBtn) {
    d->BubbleBtn->setVisible(true);
    QObject::connect(d->BubbleBtn, &QToolButton::clicked, d, [] { ShowCrosstabBubbles(); });
  }

  if (TDendrogram* w = Dendrogram(); w && w->TreeMenu) {
    auto* change = w->TreeMenu->addAction(QObject::tr("Change cluster palette"));
    change->setObjectName(QStringLiteral("Changeclusterpalette1"));
    QObject::connect(change, &QAction::triggered, w, [] {
      if (TClusterPaletteDlg* dialog = ClusterPaletteDlg())
        dialog->SetPalette(ClusterPaletteIndex());
    });
  }
}

// The records of the crosstab's chosen values (TAB-separated texts or labels) of the
// crossed variable; false when the variable has no value list in the last run.
bool CrosstabFilter(const QString& variable, const QString& chosen, std::vector<int>& records) {
  const RunState& run = runState();
  const int j = static_cast<int>(run.ValueListVariables.indexOf(variable));
  if (j < 0 || std::size_t(j) >= run.ValueTokenLists.size() || !run.ValueTokenLists[j])
    return false;
  const FastStringList& list = *run.ValueTokenLists[j];
  std::vector<LabelledValueRecords> values;
  for (int k = 0; k < list.Count(); ++k) {
    LabelledValueRecords v{list[k], GetValueLabelByName(variable, list[k], false), {}};
    if (const ItemType* r = list.Item(k))
      for (qint32 record : r->RecordNumbers) v.records.push_back(record);
    values.push_back(std::move(v));
  }
  records = CrosstabFilterRecords(values, chosen.split(QLatin1Char('\t'), Qt::SkipEmptyParts));
  return true;
}

// The chart panel: docked into the Comparisons page or the crosstab's comparison
// panel, it charts the items each hands over.
void WireChartPanel() {
  // Hidden until a host docks it.
  RegisterFormFactory("TChartPanel", [](QWidget* main) {
    TChartPanel* panel = ChartPanel(main);
    panel->hide();
    return panel;
  });
  ChartPanelHooks& p = chartPanelHooks();
  p.chooseDateGrouping = [] { return ChooseDateGrouping(QObject::tr("Date grouping")); };
  p.chooseIndependentVariables = [] {
    const CooccurrenceLinks& links = cooccurrenceLinks();
    return links.chooseIndependentVariables && links.chooseIndependentVariables();
  };
  p.retrieve = [](const QString& items, const QString& criterion) {
    RetrieveCodes(items, -1, 1, criterion, 3);
  };
  p.retrievePhrases = [](const QStringList& phrases, const QString& criterion) {
    RetrievePhrases(phrases, criterion);
  };
  p.retrievalAllowed = [] {
    return !Form1() || !Form1()->Notebook || Form1()->Notebook->currentIndex() == 0;
  };
  p.saveChart = [](QWidget* chart) { SaveChartToDisk(chart); };
  p.reportChart = [](const QString& title, const QString&, QWidget* chart) {
    AppendChartToReport(title, chart);
  };
  p.reportFailure = [](const QString& message) { ShowProgressText(message); };
  p.choosePalette = [](int context, ChartPaletteTarget* chart) {
    if (TColorPaletteDlg* dialog = ColorPaletteDlg()) dialog->SetPalette(chart, context);
  };
  p.frequencyChart = [] {
    return qobject_cast<TBarChartDlg*>(FormVariable(QStringLiteral("BarChartDlg")));
  };
  p.frequencyRows = [](int source) {
    if (source == kSourcePhrases) return PhraseGridRows();
    FrequencyChartRows out;
    const FrequencyTableModel& model = wordGridModel();
    out.columns = model.columnCount();
    for (int r = 0; r < model.rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < out.columns; ++c) cells << model.cellText(r, c);
      out.rows << cells.join(u'\t');
    }
    return out;
  };
  // Phrase records come from the extraction's hit file, read once per phrase.
  p.phraseRecords = [](const QStringList& phrases) {
    PhraseSearch& search = phraseSearch();
    std::vector<std::vector<int>> out;
    for (const QString& phrase : phrases) {
      std::vector<int> records;
      const int a = search.FoundPhrases.IndexOf(phrase);
      if (a >= 0) {
        const ItemType* item = search.FoundPhrases.Item(a);
        if (!item || item->RecordNumbers.empty()) GetPhraseRecords(search, phrase);
        if (const ItemType* filled = search.FoundPhrases.Item(a))
          for (qint32 record : filled->RecordNumbers) records.push_back(record);
      }
      out.push_back(std::move(records));
    }
    return out;
  };
  // The included items of the run; with a crosstab filter their occurrences in its cases.
  p.crossItemFrequencies = [](const std::vector<int>* filter) {
    const FastStringList& items = runState().IncludedItems;
    std::vector<std::pair<QString, double>> out;
    for (int k = 0; k < items.Count(); ++k) {
      if (!filter) {
        out.emplace_back(items[k], items.GetValue(k, 1));
        continue;
      }
      TtwArrayOfExpressionLocation l =
          twCommon_ContentAnalysis_CategoryLocationOverall(items[k], QStringLiteral("R"), 0);
      if (l.empty())
        l = twCommon_ContentAnalysis_LeftoverLocationOverall(items[k], QStringLiteral("R"), 0);
      double sum = 0;
      for (const TtwExpressionLocation& x : l)
        if (std::binary_search(filter->begin(), filter->end(), int(x.RecordNo))) sum += x.Frequency;
      out.emplace_back(items[k], sum);
    }
    return out;
  };

  const auto mainPage = []() -> QWidget* { return Form1() ? Form1()->PageComparisons : nullptr; };
  mainWindowHooks().Attach["ChartPanel"] = [mainPage] {
    if (QWidget* page = mainPage()) ChartPanel(page)->Attach(page, kPanelMainHost);
  };
  frequencyHooks().showComparisonCharts = [mainPage] {
    QWidget* page = mainPage();
    if (!page) return;
    TChartPanel* panel = ChartPanel(page);
    if (panel->parentWidget() != page || panel->PanelNo() != kPanelMainHost)
      panel->Attach(page, kPanelMainHost);
    panel->SetChartItems(ComparisonItems());
  };
  crosstabWindowHooks().displayCharts = [](const QStringList& items, const QString& valueFilter) {
    TCrosstabDlg* d = CrosstabDlg();
    if (!d || !d->CrossComparison) return;
    // A crosstab on phrases or topics charts in its own panel.
    TChartPanel* panel = TemporaryChartPanel::Current();
    if (!panel) panel = ChartPanel(d->CrossComparison);
    if (panel->parentWidget() != d->CrossComparison || panel->PanelNo() != kPanelCrossHost)
      panel->Attach(d->CrossComparison, kPanelCrossHost);
    std::vector<int> records;
    const QString crossed = d->choices().withText;
    if (!valueFilter.isEmpty() && CrosstabFilter(crossed, valueFilter, records))
      panel->SetCrosstabFilter(crossed, records,
                               valueFilter.split(QLatin1Char('\t'), Qt::SkipEmptyParts));
    else
      panel->ClearCrosstabFilter();
    panel->SetChartItems(ChartPanelItemsText(items));
    panel->ShowCrossWordFrequencies();
  };
  // The phrase window's comparison page: its grid's selection and its top phrases.
  const auto phrasePage = []() -> QWidget* {
    TPhraseDlg* dlg = FormAs<TPhraseDlg>(QStringLiteral("PhraseDlg"));
    return dlg ? dlg->PageComparison : nullptr;
  };
  PhraseWindowHost& phrases = phraseWindowHost();
  phrases.chartPhrases = [](const QStringList& chosen) { ChartPhraseRows(chosen); };
  phrases.comparisonCharts = [phrasePage](const QString& selection) {
    QWidget* page = phrasePage();
    if (!page) return;
    TChartPanel* panel = ChartPanel(page);
    if (panel->parentWidget() != page || panel->PanelNo() != kPanelPhraseHost)
      panel->Attach(page, kPanelPhraseHost);
    panel->SetChartItems(selection);
  };
  phrases.phraseFrequencies = [phrasePage] {
    TChartPanel* panel = ChartPanel();
    if (panel && panel->PanelNo() == kPanelPhraseHost && panel->parentWidget() == phrasePage())
      panel->ShowPhrasesFrequencies();
  };
  // The Extraction pager: its Phrases tab takes the panel, the other tabs leave it idle.
  std::function<void(int)> pagerChange = mainWindowHooks().FNotebookChange;
  mainWindowHooks().FNotebookChange = [pagerChange, phrasePage](int page) {
    if (pagerChange) pagerChange(page);
    TChartPanel* panel = ChartPanel();
    if (!panel) return;
    if (QWidget* host = page == 1 ? phrasePage() : nullptr)
      panel->Attach(host, kPanelPhraseHost);
    else
      panel->SetPanelNo(kPanelNoHost);
  };
  runHooks().clearBarChartCache = [] {
    for (TChartPanel* panel : {ChartPanel(), TemporaryChartPanel::Current()})
      if (panel) panel->ClearCache();
  };
}

// The chart editor on a painted map: its title and ground, kept in the map's style
// for the run; Cancel puts the style back as it was.
void EditMapChart(const QString& chart) {
  const MapChartStyle before = MapChartStyleOf(chart);
  const auto redraw = [chart] {
    if (mapChartHooks().redraw) mapChartHooks().redraw(chart);
  };
  const auto read = [chart] {
    const MapChartStyle& s = MapChartStyleOf(chart);
    ChartLook look;
    look.title = s.showTitle ? s.title : QString();
    look.legendVisible = false;
    look.background = look.plotArea = QBrush(ColorOf(s.background));
    return look;
  };
  const auto write = [chart, redraw](const ChartLook& look) {
    MapChartStyle& s = MapChartStyleOf(chart);
    s.showTitle = !look.title.isEmpty();
    if (s.showTitle) s.title = look.title;
    s.background = ColorValue(look.background.color());
    redraw();
  };
  TChartEditor editor(Form1());
  const QString title = chart == QLatin1String("Chart1")
                            ? QObject::tr("2D Multidimensional Scaling Chart")
                            : QObject::tr("3D Multidimensional Scaling Chart");
  if (editor.ExecuteLook(title, read, write, false)) return;
  MapChartStyleOf(chart) = before;
  redraw();
}

}  // namespace

void WireChartWindows() {
  WireChartPanel();
  RegisterFormFactory("TClusterPaletteDlg",
                      [](QWidget* main) { return new TClusterPaletteDlg(main); });
  RegisterFormFactory("TTagOptionsDlg", [](QWidget* main) { return new TTagOptionsDlg(main); });
  RegisterFormFactory("TBarChartDlg", [](QWidget* main) { return new TBarChartDlg(main); });
  RegisterFormFactory("TColorPaletteDlg", [](QWidget* main) { return new TColorPaletteDlg(main); });
  // The custom palette comes after the crosstab and co-occurrence windows, so its
  // creation is where their chart commands are joined.
  RegisterFormFactory("TCustomPaletteDlg", [](QWidget* main) {
    auto* dialog = new TCustomPaletteDlg(main);
    JoinAnalysisWindows();
    return dialog;
  });
  // The maps that "Chart Options" styles belong to windows not built yet; it reads
  // their stored looks at start-up all the same.
  RegisterFormFactory("TOpChartDlg", [](QWidget* main) { return new TOpChartDlg(main); });
  WordCloudWindowHooks& hooks = wordCloudWindowHooks();
  hooks.saveBitmap = [](const QImage& picture) { SaveChartBitmap(picture); };
  hooks.printBitmap = [](const QImage& picture) { PrintChartBitmap(picture); };

  BarChartHooks& charts = barChartHooks();
  charts.saveBitmap = [](const QImage& picture) { SaveChartBitmap(picture); };
  charts.printBitmap = [](const QImage& picture) { PrintChartBitmap(picture); };
  charts.keywordInContext = [](const QString& item) {
    TForm1* main = Form1();
    auto* kwic = FormAs<TKwicDlg>(QStringLiteral("KwicDlg"));
    if (!main || !kwic) return;
    if (main->activePage() != PageFrequency) {
      if (kwicHost().showWordInContext)
        kwicHost().showWordInContext(QString(item).replace(u' ', u'_'),
                                     main->frameGeometry().topLeft() + QPoint(20, 20));
      return;
    }
    // From the frequency page the item is one of the words of the list it shows.
    kwic->KWICList->setCurrentIndex(frequencyPage().shownList == ShowLeftover ? 1 : 0);
    kwic->KWICListChange();
    kwic->Detach();
    const int index = kwic->KWICWord->findText(item, Qt::MatchFixedString);
    kwic->KWICWord->setCurrentIndex(index);
    if (index < 0) kwic->KWICWord->setEditText(item);
    kwic->GetKwicClick();
  };
  charts.keywordRetrieval = [](const QString& item, int source) {
    if (source == kSourcePhrases)
      RetrievePhrases({item});
    else if (KeywordRetrieveDlg())
      RetrieveCodes(QChar(31) + item + QChar(31), -1, 1, QString(), 0);
  };
  charts.retrievalAllowed = [] {
    return !Form1() || !Form1()->Notebook || Form1()->Notebook->currentIndex() == 0;
  };

  BubblePlotHooks& bubbles = bubblePlotHooks();
  bubbles.saveBitmap = [](const QImage& picture) { SaveChartBitmap(picture); };
  bubbles.printBitmap = [](const QImage& picture) { PrintChartBitmap(picture); };
  bubbles.reportTitleParts = [] {
    TCrosstabDlg* d = CrosstabDlg();
    return d ? QStringList{d->CrossWhat->currentText(), d->CrossWith->currentText()}
             : QStringList();
  };
  // Row labels are the items, column labels values of the crossed variable; the
  // crosstab's retrieval preset splits combined values into their two variables.
  bubbles.retrieve = [](const QStringList& items, const QStringList& values, int unit) {
    TCrosstabDlg* d = CrosstabDlg();
    if (!d || !crosstabWindowHooks().retrieve) return;
    std::vector<CrosstabSelectedCell> cells;
    for (int k = 0; k < std::max(items.size(), values.size()); ++k)
      cells.push_back({items.value(k), values.value(k)});
    const CrosstabChoices c = d->choices();
    crosstabWindowHooks().retrieve(
        RetrievalPresetFromSelection(cells, c.withText, c.combineFirst, c.combineSecond, unit));
  };
  // The co-occurrence window colours its clusters from the cluster palette.
  CooccurrenceLinks& links = cooccurrenceLinks();
  links.clusterColor = [](int cluster) { return ClusterPaletteColor(cluster); };
  ClusterPaletteHooks& cluster = clusterPaletteHooks();
  cluster.windowExists = [] { return Dendrogram() != nullptr; };
  cluster.redrawDendrogram = [] {
    if (TDendrogram* w = Dendrogram()) w->PaintDendrogram(false);
  };
  cluster.recolourMaps = [] {
    if (TMapPage* m = MapPage()) m->RecolorMDS();
  };
  cluster.silhouetteVisible = [] {
    const TSilhouetteDlg* d = ShownSilhouetteDialog();
    return d && d->isVisible();
  };
  cluster.recomputeSilhouette = [] {
    if (TSilhouetteDlg* d = ShownSilhouetteDialog()) d->ComputeSilhouette();
  };
  // The co-occurrence maps take their look from "Chart Options".
  MapChartHooks& maps = mapChartHooks();
  maps.bubbleButtonDown = [](const QString& chart) {
    if (chart == QLatin1String("TopicChart1")) {
      const TTopicMDS* topics = LastTopicMap();
      return topics && topics->isBubble3D->isChecked();
    }
    const TMapPage* m = MapPage();
    if (!m) return false;
    if (chart == QLatin1String("Chart1")) return m->isBubble2D->isChecked();
    return chart == QLatin1String("Chart2") && m->isBubble3D->isChecked();
  };
  maps.redraw = [](const QString& chart) {
    if (chart == QLatin1String("TopicChart1")) {
      if (TTopicMDS* topics = LastTopicMap()) {
        topics->BubbleScale = MapChartStyleOf(chart).bubbleSize * 0.01;
        topics->DisplayMDS();
      }
      return;
    }
    TMapPage* m = MapPage();
    if (!m) return;
    if (chart == QLatin1String("Chart1")) m->DisplayMDS2();
    if (chart == QLatin1String("Chart2")) m->DisplayMDS3();
  };
  MapPageLinks& mapPage = mapPageLinks();
  mapPage.chartLook = [](const QString& chart, double& bubbleFactor) {
    const MapChartStyle& s = MapChartStyleOf(chart);
    MapLook look;
    look.background = ColorOf(s.background);
    look.pointSize = std::max(2, s.series[0].pointSize);
    look.pointStyle = s.series[0].pointStyle;
    look.transparency = s.transparency;
    look.labelFont = s.series[0].marksFont.qfont();
    if (s.showTitle) look.title = s.title;
    bubbleFactor = s.bubbleSize / 100.0;
    return look;
  };
  mapPage.editChart = [](const QString& chart) {
    TOpChartDlg* dialog = OpChartDlg();
    if (!dialog) dialog = new TOpChartDlg(Form1());
    dialog->LoadChartSetting(chart);
    dialog->Pages->setCurrentIndex(0);
    if (dialog->exec() == kAdvancedChartEditing) EditMapChart(chart);
  };
  mapPage.saveChart = [](QWidget* chart) { SaveChartToDisk(chart); };

  TWordGrid* grid = Form1() ? Form1()->WordGrid : nullptr;
  if (!grid || !grid->PopupMenu1) return;
  auto* action = new QAction(QObject::tr("Word cloud"), grid->PopupMenu1);
  action->setObjectName(QStringLiteral("WordCloud1"));
  grid->PopupMenu1->insertAction(grid->Exportdata1, action);
  QObject::connect(action, &QAction::triggered, grid, [grid] { ShowWordGridCloud(grid); });
  QObject::connect(grid->PopupMenu1, &QMenu::aboutToShow, action,
                   [action] { action->setEnabled(wordGridModel().rowCount() > 0); });
  auto* chart = new QAction(QObject::tr("Chart selected rows"), grid->PopupMenu1);
  chart->setObjectName(QStringLiteral("Chartselectedrows1"));
  grid->PopupMenu1->insertAction(grid->Exportdata1, chart);
  QObject::connect(chart, &QAction::triggered, grid, [grid] { ChartWordGridRows(grid); });
  QObject::connect(grid->PopupMenu1, &QMenu::aboutToShow, chart,
                   [grid, chart] { chart->setEnabled(!grid->selectedRowNumbers().isEmpty()); });
}

}  // namespace vx
