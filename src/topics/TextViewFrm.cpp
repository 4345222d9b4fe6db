/*
 * Shows the results of the last topic run in five tabs: loadings, factor summary, top words, topic
 * correlations and the topic MDS map. Showing the dialog calls FormActivate. When the shared
 * ReloadResults flag is set, FormActivate reads the run's result file into results_ and fills the
 * loading and summary tables from it. If topics.cor exists, it then loads the correlation matrix
 * into correl_ and the correlation grid, and has the map compute its MDS. The top-words table is
 * rebuilt from results_ whenever its tab, word count or weight box changes. The heat-map choice
 * lives in a shared static, so it survives closing the dialog.
 */
#include "topics/TextViewFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "services/Progress.h"
#include "services/UserInteraction.h"
#include "topics/TopicFiles.h"
#include "topics/TopicMDSFrm.h"
#include "topics/TopicModeling.h"
#include "topics/TopicRun.h"

namespace vx {
namespace {

QTableWidget* grid(QWidget* parent, const char* name) {
  auto* g = new QTableWidget(parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return g;
}

// Table cell with right-aligned text, used for every numeric column.
QTableWidgetItem* right(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

}  // namespace

// Function-local static shared by every TTextView. It starts true, so the first show loads the
// files; later shows reload only when something sets it again.
bool& TTextView::ReloadResults() {
  static bool reload = true;
  return reload;
}

// Shared heat-map choice, off at start. FillLoadingTables copies it back into the check box.
bool& TTextView::HeatmapOn() {
  static bool on = false;
  return on;
}

TTextView::TTextView(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TextView"));
  setWindowTitle(tr("Topic modeling results"));
  setSizeGripEnabled(true);
  resize(900, 600);
  Notebook = new QTabWidget(this);
  Notebook->setObjectName(QStringLiteral("Notebook"));

  FactorPage = new QWidget(Notebook);
  AGrid = grid(FactorPage, "AGrid");
  (new QVBoxLayout(FactorPage))->addWidget(AGrid);
  Notebook->addTab(FactorPage, tr("Loadings"));

  SummaryPage = new QWidget(Notebook);
  BGrid = grid(SummaryPage, "BGrid");
  (new QVBoxLayout(SummaryPage))->addWidget(BGrid);
  Notebook->addTab(SummaryPage, tr("Summary"));

  TopWordsPage = new QWidget(Notebook);
  auto* words = new QVBoxLayout(TopWordsPage);
  auto* wordsBar = new QHBoxLayout;
  NbWords = new QSpinBox(TopWordsPage);
  NbWords->setObjectName(QStringLiteral("NbWords"));
  NbWords->setRange(5, 30);
  NbWords->setValue(10);
  isWeight = new QCheckBox(tr("Weight"), TopWordsPage);
  isWeight->setObjectName(QStringLiteral("isWeight"));
  wordsBar->addWidget(new QLabel(tr("Number of words:"), TopWordsPage));
  wordsBar->addWidget(NbWords);
  wordsBar->addWidget(isWeight);
  wordsBar->addStretch(1);
  words->addLayout(wordsBar);
  TopWords = grid(TopWordsPage, "TopWords");
  TopWords->horizontalHeader()->hide();
  words->addWidget(TopWords);
  Notebook->addTab(TopWordsPage, tr("Top words"));

  CorrelationPage = new QWidget(Notebook);
  auto* correlation = new QVBoxLayout(CorrelationPage);
  isHeatmap = new QCheckBox(tr("Heatmap"), CorrelationPage);
  isHeatmap->setObjectName(QStringLiteral("isHeatmap"));
  correlation->addWidget(isHeatmap);
  CGrid = grid(CorrelationPage, "CGrid");
  CGrid->horizontalHeader()->setDefaultSectionSize(45);
  correlation->addWidget(CGrid);
  Notebook->addTab(CorrelationPage, tr("Correlation"));

  TopicMDSPage = new QWidget(Notebook);
  TopicMap = new TTopicMDS(TopicMDSPage);
  (new QVBoxLayout(TopicMDSPage))->addWidget(TopicMap);
  Notebook->addTab(TopicMDSPage, tr("Topic MDS"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Notebook);

  // The correlation grid has no context menu of its own, so copying its page returns an empty
  // string.
  for (QTableWidget* g : {AGrid, BGrid, TopWords}) {
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& p) {
      QMenu menu;
      QAction* copy = menu.addAction(tr("Copy table"));
      QAction* sort = menu.addAction(tr("Sort by topic loading"));
      // Sorting is offered only on the Loadings tab, which is index 0.
      sort->setEnabled(Notebook->currentIndex() == 0);
      QAction* chosen = menu.exec(g->viewport()->mapToGlobal(p));
      if (chosen == copy) {
        // Holding Ctrl while choosing Copy asks CopyTable for the plain form, which only the
        // top-words page uses.
        const bool ctrl = QApplication::keyboardModifiers() & Qt::ControlModifier;
        QApplication::clipboard()->setText(CopyTable(ctrl));
      } else if (chosen == sort) {
        // Setting the flag first makes FormActivate reread the result files instead of returning
        // early.
        ReloadResults() = true;
        FormActivate();
      }
    });
  }
  connect(NbWords, &QSpinBox::valueChanged, this, [this] { RetrieveTopWords(); });
  connect(isWeight, &QCheckBox::toggled, this, [this] { RetrieveTopWords(); });
  connect(isHeatmap, &QCheckBox::toggled, this, [this](bool on) {
    HeatmapOn() = on;
    paintHeat();
  });
  // The top words and the map are built only when their tab is opened, not at load time.
  connect(Notebook, &QTabWidget::currentChanged, this, [this](int page) {
    if (Notebook->widget(page) == TopWordsPage) RetrieveTopWords();
    if (Notebook->widget(page) == TopicMDSPage) TopicMap->initialize();
  });
}

void TTextView::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

void TTextView::FormActivate() {
  // The dialog always reopens on the Loadings tab, even when nothing is reloaded.
  Notebook->setCurrentIndex(0);
  if (!ReloadResults()) return;
  // The flag is cleared before loading, so a load that throws is not retried on the next show
  // until the flag is set again.
  ReloadResults() = false;
  ShowProgress(QStringLiteral("Loading data grid"), false, 0);
  const bool nmf = topicRunState().IsNmfRun;
  const QDir work(TopicWorkFolder());
  try {
    // The file depends on the run kind: NMF.OUT for an NMF run, otherwise FACTORS.OUT.
    results_ = LoadTopicResults(
        work.filePath(nmf ? QStringLiteral("NMF.OUT") : QStringLiteral("FACTORS.OUT")), !nmf);
  } catch (const std::exception& e) {
    // The progress message is cleared before the error box, so it does not stay behind the box.
    ShowProgress(QString(), false, 0);
    interaction().showErrorBox(QString::fromUtf8(e.what()));
    return;
  }
  // The factor summary exists only for non-NMF runs, so its tab is hidden after an NMF run.
  Notebook->setTabVisible(Notebook->indexOf(SummaryPage), !nmf);
  FillLoadingTables();
  ShowProgress(QString(), false, 0);
  // Without topics.cor, the correlation grid and map keep whatever they showed before.
  if (QFileInfo::exists(work.filePath(QStringLiteral("topics.cor")))) {
    LoadCorrmatrix();
    TopicMap->ComputeMDS();
  }
}

void TTextView::FillLoadingTables() {
  const TopicResults& r = results_;
  AGrid->clear();
  // Columns are the word, one column per topic and a hidden key column headed "0" at the end.
  AGrid->setColumnCount(r.topics + 2);
  AGrid->setRowCount(int(r.words.size()));
  QStringList headers{QString()};
  for (int t = 1; t <= r.topics; ++t) headers << QStringLiteral("Topic ") + QString::number(t);
  headers << QStringLiteral("0");
  AGrid->setHorizontalHeaderLabels(headers);
  const double threshold = topicRunState().LoadingThreshold;
  for (int w = 0; w < r.words.size(); ++w) {
    // The key's ten-thousands part is the word's band. For example, key 30012 gives band 3. Odd
    // bands are white and even bands are grey, so neighbouring bands alternate.
    const int band = r.keys[size_t(w)] / 10000;
    const QColor base = band % 2 ? QColor(Qt::white) : QColor(0xE9, 0xE9, 0xE9);
    auto* word = new QTableWidgetItem(r.words[w]);
    word->setBackground(base);
    AGrid->setItem(w, 0, word);
    for (int t = 0; t < r.topics; ++t) {
      const double v = r.weights[size_t(w)][size_t(t)];
      QTableWidgetItem* cell = right(FixedNumber(v, 4));
      const bool strong = v >= threshold;
      // A cell is highlighted yellow when its loading reaches the threshold, or when it is the
      // column of the word's own band. For band 3 that is t = 2, "Topic 3". Only loadings that
      // reach the threshold are also bold.
      cell->setBackground(strong || t + 1 == band ? QColor(0xFF, 0xFF, 0xD7) : base);
      if (strong) {
        QFont f = cell->font();
        f.setBold(true);
        cell->setFont(f);
      }
      AGrid->setItem(w, t + 1, cell);
    }
    AGrid->setItem(w, r.topics + 1, right(QString::number(r.keys[size_t(w)])));
  }
  // Hidden so it never shows. CopyTable also skips hidden columns, so the key is never copied.
  AGrid->setColumnHidden(r.topics + 1, true);
  AGrid->resizeColumnToContents(0);

  BGrid->clear();
  BGrid->setColumnCount(4);
  BGrid->setHorizontalHeaderLabels(
      {tr("Factor"), tr("Eigenvalue"), tr("% Variance"), tr("Tot Variance")});
  BGrid->setRowCount(int(r.summary.size()));
  for (int f = 0; f < int(r.summary.size()); ++f)
    for (int c = 0; c < 4; ++c) BGrid->setItem(f, c, right(r.summary[size_t(f)].value(c)));
  BGrid->resizeColumnsToContents();
  // Restores the box from the shared flag without emitting toggled, so the handler neither
  // rewrites the flag nor repaints.
  QSignalBlocker block(isHeatmap);
  isHeatmap->setChecked(HeatmapOn());
}

void TTextView::RetrieveTopWords() {
  const int most = std::max(1, MaxTopWords(int(results_.words.size())));
  // Lowering the maximum can clamp the spin value, which emits valueChanged and rebuilds the table
  // inside this call. n is read afterwards, so this pass also uses the clamped value.
  NbWords->setMaximum(most);
  const int n = NbWords->value();
  const std::vector<QStringList> rows = TopWordRows(results_, n, isWeight->isChecked());
  TopWords->clear();
  TopWords->setColumnCount(n + 1);
  TopWords->setRowCount(int(rows.size()));
  // Rows shorter than n + 1 leave their trailing cells empty.
  for (int r = 0; r < int(rows.size()); ++r)
    for (int c = 0; c < rows[size_t(r)].size(); ++c)
      TopWords->setItem(r, c, new QTableWidgetItem(rows[size_t(r)][c]));
  TopWords->resizeColumnsToContents();
}

void TTextView::LoadCorrmatrix() {
  QString text;
  try {
    text = ReadUtf8File(QDir(TopicWorkFolder()).filePath(QStringLiteral("topics.cor")));
  } catch (const std::exception&) {
    // An unreadable file is skipped silently, and the grid keeps its previous content.
    return;
  }
  QStringList lines = text.split(QStringLiteral("\r\n"));
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  if (lines.isEmpty()) return;
  const QStringList header = lines[0].split(u'\t');
  // The first line is the header, and each following line is one topic. For example, 4 lines give
  // a 3 × 3 matrix shown in 3 rows and 4 columns, with column 0 holding the row labels.
  const int n = int(lines.size()) - 1;
  CGrid->clear();
  CGrid->setColumnCount(n + 1);
  CGrid->setRowCount(n);
  CGrid->setHorizontalHeaderLabels(header);
  correl_.assign(size_t(n), std::vector<double>(size_t(n), 0));
  for (int i = 1; i <= n; ++i) {
    const QStringList f = lines[i].split(u'\t');
    CGrid->setItem(i - 1, 0, new QTableWidgetItem(f.value(0)));
    for (int j = 1; j <= n; ++j) {
      const double v = ReadNumberAnySep(f.value(j));
      correl_[size_t(i - 1)][size_t(j - 1)] = v;
      CGrid->setItem(i - 1, j, right(FixedNumber(v, 3)));
    }
  }
  // The maximum is computed once per load, and paintHeat scales every colour against it.
  heatMax_ = HeatMaximum(correl_);
  CGrid->resizeColumnToContents(0);
  paintHeat();
}

void TTextView::paintHeat() {
  for (int i = 0; i < int(correl_.size()); ++i)
    for (int j = 0; j < int(correl_.size()); ++j) {
      // Column 0 holds the labels, so matrix cell (i, j) is grid column j + 1.
      QTableWidgetItem* cell = CGrid->item(i, j + 1);
      if (!cell) continue;
      const QColor c = HeatmapOn() ? HeatColor(correl_[size_t(i)][size_t(j)], heatMax_) : QColor();
      // With the heat map off, or with no valid colour, the default brush clears any earlier tint.
      cell->setBackground(c.isValid() ? QBrush(c) : QBrush());
    }
}

QString TTextView::CopyTable(bool plain) const {
  const QWidget* page = Notebook->currentWidget();
  if (page == TopWordsPage && plain)
    return TopWordsPlainText(TopWordRows(results_, NbWords->value(), false));
  const QTableWidget* g = page == FactorPage     ? AGrid
                          : page == SummaryPage  ? BGrid
                          : page == TopWordsPage ? TopWords
                                                 : nullptr;
  if (!g) return {};
  QString text;
  // Rows become tab-joined cells ending in CRLF. Headers are not copied, and missing items become
  // empty fields.
  for (int r = 0; r < g->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < g->columnCount(); ++c)
      if (!g->isColumnHidden(c)) cells << (g->item(r, c) ? g->item(r, c)->text() : QString());
    text += cells.join(u'\t') + QStringLiteral("\r\n");
  }
  return text;
}

}  // namespace vx
