/*
 * Shows the classification run history as a table and as a line chart, on two tabs of one
 * notebook. The table itself is the store: each command reads every row as text with rows(),
 * transforms the list with helpers such as AddHistoryRow, ShowHistoryClass, DeleteHistoryRows and
 * BuildHistoryChart, then writes it back with setRows. Saving, printing, reporting and metafile
 * copying go through std::function callbacks that the window may set. UpdateCommands hides the
 * buttons and menu items whose callback is missing. The class combo and the two plot combos choose
 * what the rows show and what the chart plots.
 */
#include "classification/HistoryPageFrm.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include "charts/ChartEditorFrm.h"

namespace vx {

THistoryPage::THistoryPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HistoryPage"));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  ClassList = new QComboBox(this);
  ClassList->setObjectName(QStringLiteral("HistoryClassList"));
  ClassList->addItem(tr("<all classes>"));
  PlotLabel = new QLabel(tr("Plot:"), this);
  PlotWhat = new QComboBox(this);
  PlotWhat->setObjectName(QStringLiteral("PlotWhat"));
  PlotWhat->addItems(PlotWhatItems());
  PlotLabel2 = new QLabel(tr("by:"), this);
  PlotWhat2 = new QComboBox(this);
  PlotWhat2->setObjectName(QStringLiteral("PlotWhat2"));
  PlotWhat2->addItems({tr("No. of features"), tr("Precision"), tr("Recall")});
  SaveHistoryBtn = new QPushButton(tr("Save"), this);
  SaveHistoryBtn->setObjectName(QStringLiteral("SaveHistoryBtn"));
  PrintHistoryBtn = new QPushButton(tr("Print"), this);
  PrintHistoryBtn->setObjectName(QStringLiteral("SpeedButton7"));
  CopyChart2 = new QToolButton(this);
  CopyChart2->setObjectName(QStringLiteral("CopyChart2"));
  CopyChart2->setText(tr("Copy"));
  // InstantPopup opens the copy menu on any click of the button, not only on its arrow.
  CopyChart2->setPopupMode(QToolButton::InstantPopup);
  auto* copyMenu = new QMenu(CopyChart2);
  copyMenu->addAction(tr("Copy as bitmap"), this, [this] { CopyChartAsBitmap(); });
  // The metafile copy depends on the window's callback; UpdateCommands hides this item when the
  // callback is unset.
  CopyAsMetafile2 = copyMenu->addAction(tr("Copy as Metafile"), this, [this] {
    if (CopyChartAsMetafile) CopyChartAsMetafile(HChart);
  });
  CopyAsMetafile2->setObjectName(QStringLiteral("CopyAsMetafile2"));
  CopyChart2->setMenu(copyMenu);
  Keep2 = new QToolButton(this);
  Keep2->setObjectName(QStringLiteral("Keep2"));
  Keep2->setText(tr("Report"));
  Keep2->setToolTip(tr("Append to report"));
  ExperimentBtn = new QPushButton(tr("Experiment"), this);
  ExperimentBtn->setObjectName(QStringLiteral("GetKwic"));
  DeleteHistoryBtn = new QPushButton(tr("Delete"), this);
  DeleteHistoryBtn->setObjectName(QStringLiteral("DeleteHistoryBtn"));
  bar->addWidget(new QLabel(tr("Class:"), this));
  bar->addWidget(ClassList);
  bar->addWidget(PlotLabel);
  bar->addWidget(PlotWhat);
  bar->addWidget(PlotLabel2);
  bar->addWidget(PlotWhat2);
  bar->addStretch();
  bar->addWidget(SaveHistoryBtn);
  bar->addWidget(PrintHistoryBtn);
  bar->addWidget(CopyChart2);
  bar->addWidget(Keep2);
  bar->addWidget(ExperimentBtn);
  bar->addWidget(DeleteHistoryBtn);
  layout->addLayout(bar);

  HistoryNotebook = new QTabWidget(this);
  HistoryNotebook->setObjectName(QStringLiteral("HistoryNotebook"));
  HGrid = new QTableWidget(HistoryNotebook);
  HGrid->setObjectName(QStringLiteral("HGrid"));
  HGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  HGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  HGrid->setColumnCount(HistoryColumnCount);
  HGrid->setHorizontalHeaderLabels(HistoryHeaders());
  // The duration and measures columns stay in the rows that rows() reads, but they are not shown.
  HGrid->setColumnHidden(HistDuration, true);
  HGrid->setColumnHidden(HistMeasures, true);
  // The table starts with a single placeholder row from EmptyHistoryRow; Clear returns to this
  // same state.
  setRows({EmptyHistoryRow()});
  HistoryNotebook->addTab(HGrid, tr("Table"));
  HChart = new QChartView(HistoryNotebook);
  HChart->setObjectName(QStringLiteral("HChart"));
  HChart->setRenderHint(QPainter::Antialiasing);
  HistoryNotebook->addTab(HChart, tr("Graph"));
  GraphMenu = new QMenu(HChart);
  GraphMenu->setObjectName(QStringLiteral("GraphMenu"));
  GraphAsBitmap = GraphMenu->addAction(tr("As bitmap"), this, [this] { CopyChartAsBitmap(); });
  GraphAsMetafile = GraphMenu->addAction(tr("As Metafile"), this, [this] {
    if (CopyChartAsMetafile) CopyChartAsMetafile(HChart);
  });
  GraphSave = GraphMenu->addAction(tr("Save to disk..."), this, [this] {
    if (SaveChart) SaveChart(HChart);
  });
  GraphReport = GraphMenu->addAction(tr("Append to Report"), this, [this] {
    if (ReportChart) ReportChart(tr("Classification history"), HChart);
  });
  HChart->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(HChart, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { GraphMenu->popup(HChart->mapToGlobal(at)); });
  layout->addWidget(HistoryNotebook, 1);

  connect(ClassList, &QComboBox::activated, this, [this](int i) { ClassListChange(i); });
  connect(PlotWhat, &QComboBox::activated, this, [this](int i) { PlotWhatChange(i); });
  connect(PlotWhat2, &QComboBox::activated, this, [this] { UpdateChart(); });
  connect(HistoryNotebook, &QTabWidget::currentChanged, this, [this] { HistoryNotebookChange(); });
  connect(DeleteHistoryBtn, &QPushButton::clicked, this, [this] { DeleteHistoryBtnClick(); });
  connect(ExperimentBtn, &QPushButton::clicked, this, [this] {
    if (ExperimentClicked) ExperimentClicked();
  });
  // Must come after CopyChart2 has been added to the bar, since the edit button is inserted next
  // to it. It must also come before HistoryNotebookChange, which reads EditChartBtn.
  addEditCommands(bar);
  connect(HGrid, &QTableWidget::cellDoubleClicked, this, [this](int row) {
    if (RowDoubleClicked) RowDoubleClicked(row);
  });
  // Save and Print act on the tab that is showing: index 0 is the table, any other index the
  // graph.
  connect(SaveHistoryBtn, &QPushButton::clicked, this, [this] {
    if (HistoryNotebook->currentIndex() == 0) {
      if (SaveGrid) SaveGrid(tr("Save History Table"), HGrid);
    } else if (SaveChart) {
      SaveChart(HChart);
    }
  });
  connect(PrintHistoryBtn, &QPushButton::clicked, this, [this] {
    if (HistoryNotebook->currentIndex() == 0) {
      if (PrintGrid) PrintGrid(tr("Classification history"), HGrid);
    } else if (PrintChart) {
      PrintChart(HChart);
    }
  });
  connect(Keep2, &QToolButton::clicked, this, [this] { Keep2Click(); });
  // Applies the table tab's visibility once every button exists; callbacks assigned later take
  // effect on the next call to UpdateCommands.
  HistoryNotebookChange();
}

// Cells without an item read as empty strings, so every row has HistoryColumnCount entries.
HistoryRows THistoryPage::rows() const {
  HistoryRows out;
  for (int r = 0; r < HGrid->rowCount(); ++r) {
    HistoryRow row;
    for (int c = 0; c < HistoryColumnCount; ++c) {
      const QTableWidgetItem* item = HGrid->item(r, c);
      row << (item ? item->text() : QString());
    }
    out.push_back(row);
  }
  return out;
}

// A row shorter than the column count is padded with empty cells; setItem replaces whatever item
// the cell held before.
void THistoryPage::writeRow(int r, const HistoryRow& row) {
  for (int c = 0; c < HistoryColumnCount; ++c) {
    auto* item = new QTableWidgetItem(c < row.size() ? row[c] : QString());
    item->setTextAlignment(Qt::AlignCenter);
    HGrid->setItem(r, c, item);
  }
}

// The row count is set first, so writeRow only addresses rows that exist; surplus old rows are
// dropped.
void THistoryPage::setRows(const HistoryRows& rows) {
  HGrid->setRowCount(static_cast<int>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) writeRow(static_cast<int>(r), rows[r]);
}

// The class view is applied to the new row before it joins the others, so it matches rows already
// shown for that class; an empty combo's index of -1 counts as 0. Columns before HistDuration are
// then fitted to their content but capped at 600 pixels. The F1 column is widened to at least the
// Recall column's width.
void THistoryPage::AddRun(HistoryRow row) {
  ShowHistoryClass(row, std::max(0, ClassList->currentIndex()));
  HistoryRows all = rows();
  AddHistoryRow(all, std::move(row));
  setRows(all);
  HGrid->resizeColumnsToContents();
  for (int c = 0; c < HistDuration; ++c)
    HGrid->setColumnWidth(c, std::min(600, HGrid->columnWidth(c)));
  HGrid->setColumnWidth(HistF1,
                        std::max(HGrid->columnWidth(HistF1), HGrid->columnWidth(HistRecall)));
}

// The previous choice is kept by its text when the new labels still contain it; otherwise "<all
// classes>" at index 0 is chosen.
void THistoryPage::SetClasses(const QStringList& labels) {
  const QString previous = ClassList->currentText();
  ClassList->clear();
  ClassList->addItem(tr("<all classes>"));
  ClassList->addItems(labels);
  const int index = ClassList->findText(previous);
  ClassList->setCurrentIndex(index >= 0 ? index : 0);
}

void THistoryPage::Clear() {
  setRows({EmptyHistoryRow()});
  UpdateChart();
}

// Rewrites every row for the chosen class, then redraws the chart, because the chart is built from
// those same rows.
void THistoryPage::ClassListChange(int index) {
  HistoryRows all = rows();
  for (HistoryRow& row : all) ShowHistoryClass(row, std::max(0, index));
  setRows(all);
  UpdateChart();
}

// The second combo's choices depend on the first. Example: a second choice of "Recall" is kept if
// PlotWhat2Items returns it again; otherwise index 0 is chosen.
void THistoryPage::PlotWhatChange(int index) {
  const QString previous = PlotWhat2->currentText();
  PlotWhat2->clear();
  PlotWhat2->addItems(PlotWhat2Items(index));
  const int keep = PlotWhat2->findText(previous);
  PlotWhat2->setCurrentIndex(keep >= 0 ? keep : 0);
  UpdateChart();
}

// Builds a new chart from the current rows on every call instead of updating the old one. The
// vertical axis is fixed at 0 to 1 with 11 ticks, one every 0.1.
void THistoryPage::UpdateChart() {
  HistoryRows all = rows();
  const HistoryChart data = BuildHistoryChart(all, PlotWhat->currentIndex(),
                                              PlotWhat2->currentIndex(), PlotWhat2->currentText());
  auto* chart = new QChart;
  chart->legend()->setVisible(true);
  chart->legend()->setAlignment(Qt::AlignRight);
  auto* left = new QValueAxis(chart);
  left->setRange(0, 1);
  left->setTickCount(11);
  left->setLabelFormat(QStringLiteral("%.2f"));
  left->setTitleText(data.leftTitle);
  auto* bottom = new QValueAxis(chart);
  bottom->setTitleText(data.bottomTitle);
  chart->addAxis(left, Qt::AlignLeft);
  chart->addAxis(bottom, Qt::AlignBottom);
  double maxX = 0;
  int position = 0;
  for (const HistoryChart::Series& s : data.series) {
    auto* series = new QLineSeries(chart);
    series->setName(s.name);
    series->setPointsVisible(true);
    // Series 0, 11, 22 and so on get marker size 2; all the others get size 3.
    series->setMarkerSize(position % 11 == 0 ? 2 : 3);
    for (const QPointF& p : s.points) {
      series->append(p);
      maxX = std::max(maxX, p.x());
    }
    chart->addSeries(series);
    series->attachAxis(left);
    series->attachAxis(bottom);
    ++position;
  }
  // With features on the horizontal axis, the range reaches 5% past the largest x; for example,
  // 200 features give 0 to 210 before applyNiceNumbers rounds it, and setMin(0) then pins the
  // start. The other plots use a 0 to 1 scale in steps of 0.1.
  if (data.featuresOnX) {
    bottom->setRange(0, maxX > 0 ? maxX * 1.05 : 1);
    bottom->applyNiceNumbers();
    bottom->setMin(0);
  } else {
    bottom->setRange(0, 1);
    bottom->setTickCount(11);
  }
  // The legend's markers switch a series on and off.
  for (QLegendMarker* marker : chart->legend()->markers())
    connect(marker, &QLegendMarker::clicked, marker, [marker] {
      // Qt Charts hides a legend marker together with its series, so the marker is shown again and
      // stays clickable to bring the series back.
      marker->series()->setVisible(!marker->series()->isVisible());
      marker->setVisible(true);
    });
  // setChart releases the old chart to the caller, so the old chart is deleted only after the new
  // one has been installed.
  QChart* old = HChart->chart();
  HChart->setChart(chart);
  delete old;
  setRows(all);  // sorted on the horizontal column
}

// Deletes every selected row. With no selection the current row is used, and with neither an empty
// list is passed. The chart is redrawn from the rows that remain.
void THistoryPage::DeleteHistoryBtnClick() {
  std::vector<int> selected;
  for (const QModelIndex& index : HGrid->selectionModel()->selectedRows())
    selected.push_back(index.row());
  if (selected.empty() && HGrid->currentRow() >= 0) selected.push_back(HGrid->currentRow());
  HistoryRows all = rows();
  DeleteHistoryRows(all, selected);
  setRows(all);
  UpdateChart();
}

// Creates the Edit button next to CopyChart2 and adds the same editor command to the chart's own
// menu through AddChartMenuCommand.
void THistoryPage::addEditCommands(QHBoxLayout* bar) {
  EditChartBtn = new QPushButton(tr("Edit"), this);
  EditChartBtn->setObjectName(QStringLiteral("EditChartBtn"));
  bar->insertWidget(bar->indexOf(CopyChart2) + 1, EditChartBtn);
  connect(EditChartBtn, &QPushButton::clicked, this, [this] { EditChartClick(); });
  auto* edit = new QAction(tr("Edit..."), HChart);
  edit->setObjectName(QStringLiteral("Edit2"));
  connect(edit, &QAction::triggered, this, [this] { EditChartClick(); });
  AddChartMenuCommand(HChart, edit);
}

void THistoryPage::EditChartClick() { TChartEditor::Edit(QString(), HChart); }

// Tab 1 is the graph. The plot choices, Copy and Edit show only there, and Delete shows only on
// the table tab. The commands are re-evaluated for the new tab, and the chart is rebuilt.
void THistoryPage::HistoryNotebookChange() {
  const bool graph = HistoryNotebook->currentIndex() == 1;
  PlotWhat->setVisible(graph);
  PlotWhat2->setVisible(graph);
  PlotLabel->setVisible(graph);
  PlotLabel2->setVisible(graph);
  CopyChart2->setVisible(graph);
  EditChartBtn->setVisible(graph);
  DeleteHistoryBtn->setVisible(!graph);
  UpdateCommands();
  UpdateChart();
}

// Each command shows only when the callback for the current tab's target is set. Report also needs
// ReportOpen to be set and to return true. The graph menu items follow their own callbacks
// whatever the tab.
void THistoryPage::UpdateCommands() {
  const bool graph = HistoryNotebook->currentIndex() == 1;
  SaveHistoryBtn->setVisible(graph ? static_cast<bool>(SaveChart) : static_cast<bool>(SaveGrid));
  PrintHistoryBtn->setVisible(graph ? static_cast<bool>(PrintChart) : static_cast<bool>(PrintGrid));
  const bool report = ReportOpen && ReportOpen();
  Keep2->setVisible(report &&
                    (graph ? static_cast<bool>(ReportChart) : static_cast<bool>(ReportGrid)));
  GraphReport->setVisible(report && static_cast<bool>(ReportChart));
  GraphSave->setVisible(static_cast<bool>(SaveChart));
  GraphAsMetafile->setVisible(static_cast<bool>(CopyChartAsMetafile));
  CopyAsMetafile2->setVisible(static_cast<bool>(CopyChartAsMetafile));
}

// Reports the table from tab 0 and the chart from any other tab, each only when its callback is
// set.
void THistoryPage::Keep2Click() {
  if (HistoryNotebook->currentIndex() == 0) {
    if (ReportGrid) ReportGrid(tr("History table"), HGrid);
  } else if (ReportChart) {
    ReportChart(tr("Classification history"), HChart);
  }
}

void THistoryPage::CopyChartAsBitmap() {
  // The frame stays out of the picture.
  const QFrame::Shape shape = HChart->frameShape();
  HChart->setFrameShape(QFrame::NoFrame);
  // grab() renders the view at its current on-screen size.
  QApplication::clipboard()->setPixmap(HChart->grab());
  HChart->setFrameShape(shape);
}

}  // namespace vx
