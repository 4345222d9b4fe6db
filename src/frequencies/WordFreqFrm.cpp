/*
 * Shows word counts of a grid column in a two-page dialog: page 0 is an embedded word cloud window
 * and page 1 is a table of word, count and rate per 10K. CountColumn counts the words and hands
 * the result to ShowWordCounts, which fills the table, gives the cloud the most frequent words and
 * shows the dialog. Removing words keeps both pages in step; a removal made on the table only
 * marks the cloud stale, and the cloud is redrawn when page 0 is shown again. Print, save, report
 * and copy go through the function members of the shared wordFreqWindowHost(), and RefreshButtons
 * enables each output only while its member is set.
 */
#include "frequencies/WordFreqFrm.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "charts/twWordCloudFrm.h"
#include "dictionaries/CategorizationModel.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

// Builds an auto-raised tool button, parents it to the page and appends it to the bar layout.
QToolButton* tableButton(QWidget* parent, QLayout* bar, const char* name, const QString& text,
                         const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QLatin1String(name));
  b->setText(text);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  bar->addWidget(b);
  return b;
}

}  // namespace

// One host per process; every dialog reads the same output callbacks from it.
WordFreqWindowHost& wordFreqWindowHost() {
  static WordFreqWindowHost host;
  return host;
}

std::function<void(TWordFreqDlg*)>& TWordFreqDlg::showModal() {
  // The default runs the dialog's own exec() loop, which blocks until the dialog closes.
  static std::function<void(TWordFreqDlg*)> show = [](TWordFreqDlg* dlg) { dlg->exec(); };
  return show;
}

TWordFreqDlg::TWordFreqDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("WordFreqDlg"));
  setWindowTitle(tr("Word frequency analysis"));
  auto* layout = new QVBoxLayout(this);
  Notebook = new QTabWidget(this);
  Notebook->setObjectName(QStringLiteral("Notebook"));
  layout->addWidget(Notebook);

  CloudPage = new TWordCloudWindow(Notebook);
  // Qt::Widget turns the cloud window into a plain child, so it can sit inside the tab widget as a
  // page.
  CloudPage->setWindowFlags(Qt::Widget);
  WCloud = CloudPage->WCloud;
  ExcludeBtn = CloudPage->ExcludeBtn;
  // Drops the connections the cloud window made on its exclude button, so a click goes through
  // RemoveAndRedraw and also removes the word's table rows.
  ExcludeBtn->disconnect();
  connect(ExcludeBtn, &QToolButton::clicked, this, [this] { RemoveAndRedraw(); });
  Notebook->addTab(CloudPage, tr("Word Cloud"));

  auto* frequencies = new QWidget(Notebook);
  frequencies->setObjectName(QStringLiteral("FrequenciesPage"));
  auto* page = new QVBoxLayout(frequencies);
  auto* bar = new QHBoxLayout;
  ElGraphicButton1 =
      tableButton(frequencies, bar, "ElGraphicButton1", tr("Print"), tr("Print chart"));
  ElGraphicButton2 =
      tableButton(frequencies, bar, "ElGraphicButton2", tr("Save"), tr("Save chart"));
  ElGraphicButton3 =
      tableButton(frequencies, bar, "ElGraphicButton3", tr("Report"),
                  tr("Append chart to report\r\nPress SHIFT key to edit/enter description"));
  RemoveWords = tableButton(frequencies, bar, "RemoveWords", tr("Remove"), tr("Remove words"));
  bar->addStretch(1);
  page->addLayout(bar);
  WGrid = new QTableWidget(0, 3, frequencies);
  WGrid->setObjectName(QStringLiteral("WGrid"));
  WGrid->setHorizontalHeaderLabels({tr("Word"), tr("Frequency"), tr("Rate per 10K")});
  WGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  WGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  WGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  WGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  page->addWidget(WGrid, 1);
  Notebook->addTab(frequencies, tr("Frequencies"));

  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
  QAction* remove = PopupMenu->addAction(tr("Remove && Redraw"));
  remove->setObjectName(QStringLiteral("RemoveRedraw1"));
  QMenu* copy = PopupMenu->addMenu(tr("Copy"));
  copy->setObjectName(QStringLiteral("Copy1"));
  QAction* selection = copy->addAction(tr("Selection"));
  selection->setObjectName(QStringLiteral("CopySelection1"));
  QAction* table = copy->addAction(tr("Table"));
  table->setObjectName(QStringLiteral("CopyTable1"));
  connect(remove, &QAction::triggered, this, [this] { RemoveAndRedraw(); });
  connect(selection, &QAction::triggered, this, [this] {
    if (wordFreqWindowHost().copyGrid) wordFreqWindowHost().copyGrid(WGrid, true);
  });
  connect(table, &QAction::triggered, this, [this] {
    if (wordFreqWindowHost().copyGrid) wordFreqWindowHost().copyGrid(WGrid, false);
  });
  const auto popup = [this, copy](QPoint global) {
    // The Copy submenu acts on WGrid, so it is shown only while the Frequencies page (index 1) is
    // current.
    copy->menuAction()->setVisible(Notebook->currentIndex() == 1);
    // Refreshing first makes "Remove && Redraw" follow the selection of the page the menu is
    // opened on.
    RefreshButtons();
    PopupMenu->popup(global);
  };
  connect(WGrid, &QWidget::customContextMenuRequested, this,
          [this, popup](QPoint at) { popup(WGrid->viewport()->mapToGlobal(at)); });
  // Lets eventFilter see mouse presses on the cloud, including presses that hit no word.
  WCloud->installEventFilter(this);
  // A click on another word than the last one, or a right click, opens the popup.
  connect(WCloud, &TtwWordCloudView::wordClicked, this,
          [this, popup](const QString& word, int button, QPoint at) {
            RefreshButtons();
            // The comparison must come before lastClicked_ is overwritten; an empty word never
            // opens the popup, and a repeat click on the same word opens it only when button is 1.
            const bool other = word != lastClicked_;
            lastClicked_ = word;
            if (!word.isEmpty() && (other || button == 1)) popup(WCloud->mapToGlobal(at));
          });

  connect(RemoveWords, &QToolButton::clicked, this, [this] { RemoveAndRedraw(); });
  connect(WGrid, &QTableWidget::itemSelectionChanged, this, [this] { RefreshButtons(); });
  connect(Notebook, &QTabWidget::currentChanged, this, [this](int p) { pageChanged(p); });
  connect(ElGraphicButton1, &QToolButton::clicked, this, [this] {
    if (wordFreqWindowHost().printGrid) wordFreqWindowHost().printGrid(WGrid, windowTitle());
  });
  connect(ElGraphicButton2, &QToolButton::clicked, this, [this] {
    if (wordFreqWindowHost().saveGrid) wordFreqWindowHost().saveGrid(WGrid, windowTitle());
  });
  connect(ElGraphicButton3, &QToolButton::clicked, this, [this] {
    if (wordFreqWindowHost().appendToReport)
      wordFreqWindowHost().appendToReport(WGrid, windowTitle());
  });
  resize(760, 560);
  RefreshButtons();
}

void TWordFreqDlg::CountColumn(const QAbstractItemModel& grid, const QString& column,
                               const QString& secondColumn) {
  // The busy cursor and the status progress are reset on both exits, the error exit included.
  interaction().setBusyCursor(true);
  WordFrequencies counts;
  try {
    counts = CountGridColumnWords(grid, column, secondColumn, currentModel().exclusionList,
                                  [](double percent) { ShowStatusProgress(percent); });
  } catch (const std::exception& e) {
    ShowStatusProgress(0);
    interaction().setBusyCursor(false);
    ShowErrorMessage(QString::fromUtf8(e.what()));
    // After a failed count the dialog keeps whatever it showed before.
    return;
  }
  ShowStatusProgress(0);
  interaction().setBusyCursor(false);
  ShowWordCounts(counts);
}

void TWordFreqDlg::fillTable(const WordFrequencies& counts) {
  // Turning updates off stops a repaint for each cell while thousands of items are inserted.
  WGrid->setUpdatesEnabled(false);
  WGrid->clearContents();
  WGrid->setRowCount(int(counts.words.size()));
  int widest = 0;
  const QFontMetrics metrics(WGrid->font());
  for (int r = 0; r < int(counts.words.size()); ++r) {
    const WordCount& w = counts.words[size_t(r)];
    WGrid->setItem(r, 0, new QTableWidgetItem(w.word));
    // The width of the longest word sizes the Word column below.
    widest = std::max(widest, metrics.horizontalAdvance(w.word));
    const QString cells[] = {FormatWordCount(w.count), FormatWordRate(counts.rate(w.count))};
    for (int c = 1; c <= 2; ++c) {
      auto* item = new QTableWidgetItem(cells[c - 1]);
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      WGrid->setItem(r, c, item);
    }
  }
  // Adds 20 pixels of margin and caps the column at 300: a widest word of 150 gives 170, one of
  // 400 gives 300.
  WGrid->setColumnWidth(0, std::min(300, widest + 20));
  WGrid->setUpdatesEnabled(true);
}

void TWordFreqDlg::ShowWordCounts(const WordFrequencies& counts) {
  interaction().setBusyCursor(true);
  fillTable(counts);
  QStringList words;
  std::vector<int> weights;
  // The counts arrive highest first, so the cloud receives the WordCloudWordLimit most frequent
  // words with their counts as weights.
  for (size_t i = 0; i < counts.words.size() && i < size_t(WordCloudWordLimit); ++i) {
    words << counts.words[i].word;
    weights.push_back(counts.words[i].count);
  }
  CloudPage->ShowWords(words, weights);
  // The cloud was just rebuilt from the same counts as the table, so there are no pending
  // removals.
  cloudStale_ = false;
  Notebook->setCurrentIndex(0);
  WGrid->clearSelection();
  interaction().setBusyCursor(false);
  // The title becomes a single blank, and that blank is the title the print, save and report
  // callbacks receive.
  setWindowTitle(QStringLiteral(" "));
  RefreshButtons();
  // A dialog that is already open is only brought to the front; otherwise showModal() runs, by
  // default a blocking exec().
  if (isVisible()) {
    raise();
    activateWindow();
  } else {
    showModal()(this);
  }
}

void TWordFreqDlg::RemoveAndRedraw() {
  TtwWordCloud& cloud = WCloud->cloud();
  // On the Frequencies page every selected row is removed, both from the table and from the
  // cloud's word list.
  if (Notebook->currentIndex() == 1) {
    QList<int> rows;
    for (const QModelIndex& i : WGrid->selectionModel()->selectedRows(0)) rows << i.row();
    // Deleting from the bottom up keeps the indexes still to process valid: for rows 2 and 5, row
    // 5 goes first, and row 2 is still row 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int r : rows) {
      cloud.RemoveWord(WGrid->item(r, 0)->text());
      WGrid->removeRow(r);
    }
    // The cloud is not redrawn here; pageChanged redraws it once when page 0 is shown, however
    // many removals came before.
    if (!rows.isEmpty()) cloudStale_ = true;
  } else {
    // On the cloud page only the cloud's selected word is removed; nothing happens when no word is
    // selected.
    TtwWord* selected = cloud.SelectedWord();
    if (!selected) return;
    const QString word = selected->Text();
    // Walks backwards so that each row with the word can be removed without skipping the row after
    // it.
    for (int r = WGrid->rowCount() - 1; r >= 0; --r)
      if (WGrid->item(r, 0) && WGrid->item(r, 0)->text() == word) WGrid->removeRow(r);
    cloud.RemoveWord(word);
    try {
      WCloud->Generate(true);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  }
  RefreshButtons();
}

void TWordFreqDlg::pageChanged(int page) {
  // The flag is cleared before Generate, so a redraw that throws is not tried again on each later
  // switch to the page.
  if (page == 0 && cloudStale_) {
    cloudStale_ = false;
    try {
      WCloud->Generate(true);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  }
  RefreshButtons();
}

void TWordFreqDlg::RefreshButtons() {
  const WordFreqWindowHost& host = wordFreqWindowHost();
  const bool rows = WGrid->rowCount() > 0;
  // Each control tracks its own source: table removal needs selected rows, exclusion needs a
  // selected cloud word, and the three outputs need rows and a set host callback.
  RemoveWords->setEnabled(WGrid->selectionModel()->hasSelection());
  ExcludeBtn->setEnabled(WCloud->cloud().SelectedWord() != nullptr);
  ElGraphicButton1->setEnabled(rows && bool(host.printGrid));
  ElGraphicButton2->setEnabled(rows && bool(host.saveGrid));
  ElGraphicButton3->setEnabled(rows && bool(host.appendToReport));
  // Found by the object name given at construction; its enabled state depends on the current page,
  // like the removal itself.
  if (QAction* remove = PopupMenu->findChild<QAction*>(QStringLiteral("RemoveRedraw1")))
    remove->setEnabled(Notebook->currentIndex() == 1 ? WGrid->selectionModel()->hasSelection()
                                                     : WCloud->cloud().SelectedWord() != nullptr);
}

bool TWordFreqDlg::eventFilter(QObject* watched, QEvent* event) {
  // A click beside every word forgets the last clicked one.
  if (watched == WCloud && event->type() == QEvent::MouseButtonPress)
    QTimer::singleShot(0, this, [this] {
      if (!WCloud->cloud().SelectedWord()) lastClicked_.clear();
      RefreshButtons();
    });
  // The event is never consumed; the cloud still receives every press.
  return QDialog::eventFilter(watched, event);
}

// Empties the table on both ways out, window close and done(), so a reused dialog starts without
// old rows.
void TWordFreqDlg::closed() {
  WGrid->clearSelection();
  WGrid->setRowCount(0);
}

void TWordFreqDlg::closeEvent(QCloseEvent* event) {
  closed();
  QDialog::closeEvent(event);
}

void TWordFreqDlg::done(int result) {
  closed();
  QDialog::done(result);
}

}  // namespace vx
