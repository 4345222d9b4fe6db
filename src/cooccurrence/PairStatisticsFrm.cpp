/*
 * Builds the pair statistics sheet: a minimum spin box, Search, Save and Append buttons over a
 * six-column grid. Search reads the pair table of the computed matrix from the work folder into
 * pairs_, and fillGrid redraws the grid from that vector. Raising the minimum trims pairs_ in
 * place, while lowering it has no effect until the next Search. shownMinimum_ holds the minimum
 * that pairs_ currently reflects. Append copies the headers and every grid cell into a report
 * page.
 */
#include "cooccurrence/PairStatisticsFrm.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "cooccurrence/CooccurrenceMatrix.h"
#include "cooccurrence/DendrogramFrm.h"
#include "cooccurrence/DendrogramWindow.h"
#include "cooccurrence/WorkFiles.h"
#include "data/ReportStore.h"
#include "services/Messages.h"

namespace vx {
namespace {

QToolButton* pairStatisticsButton(const QString& name, const QString& text, const QString& hint,
                                  QWidget* p) {
  auto* b = new QToolButton(p);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  return b;
}

}  // namespace

TPairStatistics::TPairStatistics(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PairStatistics"));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(tr("Min Freq:"), this));
  MinFreq = new QSpinBox(this);
  MinFreq->setObjectName(QStringLiteral("MinFreq"));
  MinFreq->setRange(0, 1'000'000);
  MinFreq->setValue(1);
  bar->addWidget(MinFreq);
  FindPhrasesBtn = pairStatisticsButton(QStringLiteral("FindPhrasesBtn"), tr("Search"),
                                        tr("Create cooccurrence frequency table"), this);
  SaveWordBtn =
      pairStatisticsButton(QStringLiteral("SaveWordBtn"), tr("Save"), tr("Save to disk"), this);
  Keep6 = pairStatisticsButton(QStringLiteral("Keep6"), tr("Append"), tr("Append table to report"),
                               this);
  bar->addWidget(FindPhrasesBtn);
  bar->addStretch();
  bar->addWidget(SaveWordBtn);
  bar->addWidget(Keep6);
  layout->addLayout(bar);
  WordGrid = new QTableWidget(1, 6, this);
  WordGrid->setObjectName(QStringLiteral("WordGrid"));
  WordGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  WordGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  layout->addWidget(WordGrid, 1);
  // pairs_ is still empty here, so the grid starts with its headers and one blank row.
  fillGrid();

  connect(FindPhrasesBtn, &QToolButton::clicked, this, [this] { ShowFrequencies(); });
  connect(MinFreq, &QSpinBox::valueChanged, this, [this] { MinFreqChange(); });
  connect(SaveWordBtn, &QToolButton::clicked, this, [this] {
    if (cooccurrenceLinks().saveGrid)
      cooccurrenceLinks().saveGrid(WordGrid, tr("Cooccurrence frequencies table"));
  });
  SaveWordBtn->setEnabled(bool(cooccurrenceLinks().saveGrid));
  connect(Keep6, &QToolButton::clicked, this, [this] {
    // One header row plus one row per grid row. fillGrid keeps at least one grid row, so an empty
    // result still gives 2 rows, and 3 pairs give 4.
    ReportGrid page(6, std::max(2, WordGrid->rowCount() + 1));
    for (int c = 0; c < 6; ++c) page.setText(c, 0, WordGrid->horizontalHeaderItem(c)->text());
    for (int r = 0; r < WordGrid->rowCount(); ++r)
      for (int c = 0; c < 6; ++c)
        if (const QTableWidgetItem* item = WordGrid->item(r, c))
          page.setText(c, r + 1, item->text());
    try {
      reportStores().AddGridPage(tr("Cooccurrences frequencies"), QString(), false, page);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  });
}

void TPairStatistics::ShowFrequencies() {
  // Nothing happens until a matrix has been computed.
  if (!cooccurrenceResults().MatrixComputed) return;
  try {
    const PairTableFiles files = ReadPairTableFiles(CooccurrenceWorkFolder());
    pairs_ = PairFrequencies(files.names, files.table, MinFreq->value());
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  // Set only after a successful read, so a failed Search leaves the previous minimum and rows as
  // they were.
  shownMinimum_ = MinFreq->value();
  fillGrid();
  if (pairs_.empty()) ShowMessageText(tr("No pair meets frequency criterion"));
}

void TPairStatistics::MinFreqChange() {
  // Pairs already dropped from pairs_ cannot come back without reading again, so a lower or equal
  // value does nothing here.
  if (MinFreq->value() <= shownMinimum_) return;
  shownMinimum_ = MinFreq->value();
  RaisePairMinimum(pairs_, shownMinimum_);
  fillGrid();
}

void TPairStatistics::fillGrid() {
  WordGrid->clearContents();
  WordGrid->setHorizontalHeaderLabels(
      {QString(), QString(), tr("FREQUENCY"),
       PairSimilarityTitle(dendrogramWindow().options.coefficientCode), tr("NO CASES"),
       tr("% CASES")});
  WordGrid->setRowCount(std::max<int>(1, int(pairs_.size())));
  for (int r = 0; r < int(pairs_.size()); ++r) {
    const PairFrequency& p = pairs_[r];
    // Each row gets four cells, with the similarity at 3 decimals; the last two columns receive no
    // items.
    const QStringList cells = {p.first, p.second, QString::number(p.count),
                               QString::number(p.similarity, 'f', 3)};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c >= 2) item->setTextAlignment(Qt::AlignCenter);
      WordGrid->setItem(r, c, item);
    }
  }
  WordGrid->resizeColumnsToContents();
}

}  // namespace vx
