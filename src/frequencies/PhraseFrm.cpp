#include "frequencies/PhraseFrm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "frequencies/ExtractionSettingsFrm.h"
#include "frequencies/FilterPhraseFrm.h"
#include "frequencies/PhraseOptions.h"
#include "frequencies/Phrases.h"
#include "services/Messages.h"
#include "services/Progress.h"

namespace vx {
namespace {

const char* const kHeadings[] = {"",        "FREQUENCY", "NO. CASES",
                                 "% CASES", "LENGTH",    "TF \u2022 IDF"};

// The threshold label opens its menu when clicked.
class ClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> clicked;

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && clicked) clicked();
    QLabel::mouseReleaseEvent(e);
  }
};

QPushButton* barButton(QWidget* bar, const char* name, const QString& text, const QString& hint) {
  auto* b = new QPushButton(text, bar);
  b->setObjectName(name);
  b->setToolTip(hint);
  bar->layout()->addWidget(b);
  return b;
}

}  // namespace

PhraseWindowHost& phraseWindowHost() {
  static PhraseWindowHost host;
  return host;
}

TPhraseDlg::TPhraseDlg(QWidget* parent) : QWidget(parent) {
  setObjectName("PhraseDlg");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  PhraseBar = new QWidget(this);
  PhraseBar->setObjectName("PhraseBar");
  auto* bar = new QHBoxLayout(PhraseBar);
  bar->setContentsMargins(4, 2, 4, 2);
  SettingsBtn =
      barButton(PhraseBar, "SettingsBtn", tr("Settings"), tr("Adjust extraction settings"));
  auto* label = new ClickLabel(tr("Min frequency:"), PhraseBar);
  label->setObjectName("MinCases");
  label->setCursor(Qt::PointingHandCursor);
  MinCases = label;
  bar->addWidget(MinCases);
  MinFreqPhrase = new QSpinBox(PhraseBar);
  MinFreqPhrase->setObjectName("MinFreqPhrase");
  MinFreqPhrase->setRange(2, 9999);
  bar->addWidget(MinFreqPhrase);
  FindPhrasesBtn = barButton(PhraseBar, "FindPhrasesBtn", tr("Search"), tr("Search"));
  AIBtn = barButton(PhraseBar, "AIBtn", tr("AI"), tr("AI"));
  AIBtn->setEnabled(false);  // the AI actions on phrases are not built yet
  FilterPhrasesBtn = barButton(PhraseBar, "FilterPhrasesBtn", tr("Filter"), tr("Filter phrases"));
  FilterPhrasesBtn->setCheckable(true);
  PGrid = barButton(PhraseBar, "PGrid", tr("Guidelines"), tr("Guidelines"));
  PGrid->setCheckable(true);
  bar->addStretch(1);
  Panel14 = new QWidget(PhraseBar);
  Panel14->setObjectName("Panel14");
  bar->addWidget(Panel14);
  layout->addWidget(PhraseBar);

  PartialLabel = new QLabel(this);
  PartialLabel->setObjectName("PartialLabel");
  PartialLabel->setVisible(false);
  layout->addWidget(PartialLabel);

  PhraseGrid = new QTableWidget(0, 6, this);
  PhraseGrid->setObjectName("PhraseGrid");
  QStringList headings;
  for (const char* h : kHeadings) headings << QString::fromUtf8(h);
  PhraseGrid->setHorizontalHeaderLabels(headings);
  PhraseGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  PhraseGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  PhraseGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PhraseGrid->setSortingEnabled(false);
  layout->addWidget(PhraseGrid, 1);

  PopupMenu3 = new QMenu(this);
  PopupMenu3->setObjectName("PopupMenu3");
  QAction* frequency = PopupMenu3->addAction(tr("Minimum frequency"));
  frequency->setObjectName("Frequency1");
  QAction* cases = PopupMenu3->addAction(tr("Minimum nb of cases"));
  cases->setObjectName("cases1");
  connect(frequency, &QAction::triggered, this, [this] { Frequency1Click(); });
  connect(cases, &QAction::triggered, this, [this] { cases1Click(); });
  label->clicked = [this] {
    PopupMenu3->popup(MinCases->mapToGlobal(QPoint(0, MinCases->height())));
  };

  SettingsMenu = new QMenu(this);
  SettingsMenu->setObjectName("PhraseSettingsMenu");
  QAction* extraction = SettingsMenu->addAction(tr("Extraction settings..."));
  extraction->setObjectName("ExtractionSettings1");
  connect(extraction, &QAction::triggered, this, [] { ShowExtractionSettings(PagePhrases); });
  SettingsBtn->setMenu(SettingsMenu);

  PhraseSearch& search = phraseSearch();
  MinFreqPhrase->setValue(search.MinFreqPhrase);
  connect(FindPhrasesBtn, &QPushButton::clicked, this, [this] { FindPhrasesBtnClick(); });
  connect(MinFreqPhrase, &QSpinBox::valueChanged, this, [this] { MinFreqPhraseChange(); });
  connect(FilterPhrasesBtn, &QPushButton::clicked, this, [this] { FilterPhrasesBtnClick(); });
  connect(PGrid, &QPushButton::toggled, PhraseGrid, &QTableWidget::setAlternatingRowColors);
  search.runStateChanged = [this](bool running) { runStateChanged(running); };
  search.gridFilled = [this] { ShowRows(); };
  RefreshButtons();
}

TPhraseDlg::~TPhraseDlg() {
  PhraseSearch& search = phraseSearch();
  search.runStateChanged = nullptr;
  search.gridFilled = nullptr;
}

void TPhraseDlg::Attach() {
  QWidget* page = phraseWindowHost().dockPage ? phraseWindowHost().dockPage() : nullptr;
  if (!page || parentWidget() == page) return;
  if (parentWidget() && parentWidget()->layout()) parentWidget()->layout()->removeWidget(this);
  setParent(page, Qt::Widget);
  if (page->layout()) page->layout()->addWidget(this);
  show();
  RefreshButtons();
}

void TPhraseDlg::runStateChanged(bool running) {
  PhraseBar->setEnabled(!running);
  Panel14->setEnabled(!running);
  if (phraseWindowHost().allowPageChange) phraseWindowHost().allowPageChange(!running);
  if (running) {
    FilterPhrasesBtn->setChecked(false);
    for (int r = 0; r < PhraseGrid->rowCount(); ++r) PhraseGrid->setRowHidden(r, false);
  } else {
    RefreshButtons();
    PhraseGrid->resizeColumnToContents(0);
    PhraseGrid->setColumnWidth(0, std::min(PhraseGrid->columnWidth(0), std::max(30, width() / 2)));
  }
}

void TPhraseDlg::FindPhrasesBtnClick() {
  PhraseSearch& search = phraseSearch();
  search.MinFreqPhrase = MinFreqPhrase->value();
  try {
    search.FindPhrasesBtnClick();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

void TPhraseDlg::ShowRows() {
  const PhraseSearch& search = phraseSearch();
  filling_ = true;
  PhraseGrid->setUpdatesEnabled(false);
  PhraseGrid->clearContents();
  PhraseGrid->setRowCount(int(search.Rows.size()));
  for (int r = 0; r < search.Rows.size(); ++r) {
    const QStringList& row = search.Rows[r];
    for (int c = 0; c < 6; ++c) {
      auto* item = new QTableWidgetItem(row.value(c));
      if (c > 0) item->setTextAlignment(Qt::AlignCenter);
      if (c == 0 && search.IsPhraseInDictionary(row.value(0))) {
        QFont f = item->font();
        f.setBold(true);
        f.setItalic(true);
        item->setFont(f);
      }
      PhraseGrid->setItem(r, c, item);
    }
  }
  PhraseGrid->setUpdatesEnabled(true);
  PartialLabel->setText(search.Partial ? search.StatusText : QString());
  PartialLabel->setVisible(search.Partial);
  if (!search.Rows.isEmpty()) PhraseGrid->setCurrentCell(0, 0);
  PhraseGrid->clearSelection();
  filling_ = false;
  RefreshButtons();
  if (phraseWindowHost().checkButtons) phraseWindowHost().checkButtons();
}

void TPhraseDlg::ClearGrid() {
  phraseSearch().Clear();
  PhraseGrid->setRowCount(0);
  PartialLabel->setVisible(false);
  FilterPhrasesBtn->setChecked(false);
  RefreshButtons();
}

void TPhraseDlg::RefreshButtons() {
  const bool rows = PhraseGrid->rowCount() > 0 && PhraseGrid->item(0, 0) &&
                    !PhraseGrid->item(0, 0)->text().isEmpty();
  FilterPhrasesBtn->setEnabled(rows);
}

void TPhraseDlg::Frequency1Click() {
  MinCases->setText(tr("Min frequency:"));
  phraseSearch().MinCasesTag = 0;
}

void TPhraseDlg::cases1Click() {
  MinCases->setText(tr("Min cases:"));
  phraseSearch().MinCasesTag = 1;
  MinFreqPhraseChange();
}

void TPhraseDlg::MinFreqPhraseChange() {
  PhraseSearch& search = phraseSearch();
  search.MinFreqPhrase = MinFreqPhrase->value();
  if (filling_ || !PhraseResultsShown()) return;
  const qsizetype before = search.Rows.size();
  search.PruneByThreshold();
  if (search.Rows.size() != before) ShowRows();
}

void TPhraseDlg::FilterPhrasesBtnClick() {
  PhraseGrid->setUpdatesEnabled(false);
  if (FilterPhrasesBtn->isChecked()) {
    TFilterPhraseDlg dlg(this);
    if (dlg.exec() == QDialog::Accepted) {
      const QStringList lines = dlg.lines();
      const bool whole = dlg.wholeWord();
      for (int r = 0; r < PhraseGrid->rowCount(); ++r) {
        const QTableWidgetItem* item = PhraseGrid->item(r, 0);
        PhraseGrid->setRowHidden(
            r, !PhraseMatchesFilter(item ? item->text() : QString(), lines, whole));
      }
    } else {
      for (int r = 0; r < PhraseGrid->rowCount(); ++r) PhraseGrid->setRowHidden(r, false);
      FilterPhrasesBtn->setChecked(false);
    }
  } else {
    for (int r = 0; r < PhraseGrid->rowCount(); ++r) PhraseGrid->setRowHidden(r, false);
  }
  PhraseGrid->setUpdatesEnabled(true);
}

}  // namespace vx
