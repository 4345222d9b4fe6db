#include "topics/TopicModelingFrm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/ProjectPackage.h"
#include "frequencies/ExtractionSettings.h"
#include "frequencies/ExtractionSettingsFrm.h"
#include "run/RunState.h"
#include "services/Folders.h"
#include "services/UserInteraction.h"
#include "topics/TopicEditFrm.h"
#include "topics/TopicModeling.h"

namespace vx {
namespace {
TTopicModelingDlg*& current() {
  static TTopicModelingDlg* dlg = nullptr;
  return dlg;
}
}  // namespace

TTopicModelingDlg* topicModelingWindow() { return current(); }

std::function<QWidget*()>& TTopicModelingDlg::dockPage() {
  static std::function<QWidget*()> page;
  return page;
}

TTopicModelingDlg::TTopicModelingDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TopicModelingDlg"));
  setWindowTitle(tr("Topic Modeling"));
  current() = this;
  connect(this, &QObject::destroyed, [] { current() = nullptr; });
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  Label2 = new QLabel(tr("No. topics:"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  NbTopics = new QSpinBox(this);
  NbTopics->setObjectName(QStringLiteral("NbTopics"));
  NbTopics->setRange(1, 300);
  NbTopics->setValue(30);
  FindTopics = new QPushButton(tr("Run"), this);
  FindTopics->setObjectName(QStringLiteral("FindTopics"));
  FindTopics->setToolTip(tr("Perform topic modeling"));
  DeleteFactorBtn = new QPushButton(tr("Delete"), this);
  DeleteFactorBtn->setObjectName(QStringLiteral("DeleteFactorBtn"));
  DeleteFactorBtn->setToolTip(tr("Remove selected topic"));
  EditTopicBtn = new QPushButton(tr("Edit"), this);
  EditTopicBtn->setObjectName(QStringLiteral("EditTopicBtn"));
  EditTopicBtn->setToolTip(tr("Edit the selected topic"));
  MergeFactorBtn = new QPushButton(tr("Merge"), this);
  MergeFactorBtn->setObjectName(QStringLiteral("MergeFactorBtn"));
  MergeFactorBtn->setToolTip(tr("Merge this topic into another one"));
  SaveDictBtn = new QPushButton(tr("Save"), this);
  SaveDictBtn->setObjectName(QStringLiteral("SaveDictBtn"));
  SaveDictBtn->setToolTip(tr("Store topics in a dictionary"));
  SettingsBtn = new QPushButton(tr("Settings..."), this);
  SettingsBtn->setObjectName(QStringLiteral("TopicSettingsBtn"));
  bar->addWidget(Label2);
  bar->addWidget(NbTopics);
  bar->addSpacing(10);
  bar->addWidget(FindTopics);
  bar->addWidget(EditTopicBtn);
  bar->addWidget(MergeFactorBtn);
  bar->addWidget(DeleteFactorBtn);
  bar->addWidget(SaveDictBtn);
  bar->addWidget(SettingsBtn);
  bar->addStretch(1);
  layout->addLayout(bar);
  TopicGrid = new QTableWidget(this);
  TopicGrid->setObjectName(QStringLiteral("TopicGrid"));
  TopicGrid->setColumnCount(int(TopicColumns().size()));
  TopicGrid->setHorizontalHeaderLabels(TopicColumns());
  TopicGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TopicGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  TopicGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  TopicGrid->setWordWrap(true);
  TopicGrid->verticalHeader()->hide();
  layout->addWidget(TopicGrid, 1);
  SummaryLabel = new QLabel(this);
  SummaryLabel->setObjectName(QStringLiteral("ModelSummary"));
  layout->addWidget(SummaryLabel);

  connect(FindTopics, &QPushButton::clicked, this, [this] { FindTopicsClick(); });
  connect(DeleteFactorBtn, &QPushButton::clicked, this, [this] { DeleteFactorBtnClick(); });
  connect(SaveDictBtn, &QPushButton::clicked, this, [this] { SaveDictBtnClick(); });
  connect(EditTopicBtn, &QPushButton::clicked, this, [this] { EditTopicClick(); });
  connect(MergeFactorBtn, &QPushButton::clicked, this, [this] { MergeFactorBtnClick(); });
  connect(SettingsBtn, &QPushButton::clicked, this, [] { ShowExtractionSettings(PageTopics); });
  ShowGrid();
  CheckButtons();
}

void TTopicModelingDlg::Attach() {
  QWidget* page = dockPage() ? dockPage()() : nullptr;
  if (!page) return;
  setParent(page);
  if (!page->layout()) new QVBoxLayout(page);
  page->layout()->addWidget(this);
  show();
}

void TTopicModelingDlg::Prepare() {
  PrepareTopicData();
  const int maximum = std::max(1, MaxNbTopics(runState().IncludedItems.Count()));
  NbTopics->setMaximum(maximum);
}

void TTopicModelingDlg::FindTopicsClick() {
  TopicGrid->setRowCount(0);
  SummaryLabel->clear();
  FindTopics->setEnabled(false);
  try {
    Prepare();
    vx::FindTopics(NbTopics->value());
  } catch (const std::exception& e) {
    interaction().showErrorBox(QString::fromStdString(e.what()));
  }
  SummaryLabel->setText(topicModelingState().ModelSummary);
  ShowGrid();
  CheckButtons();
}

void TTopicModelingDlg::ShowGrid() {
  const vx::TopicGrid& g = topicRunState().Grid;
  const QStringList& columns = TopicColumns();
  TopicGrid->setRowCount(g.rowCount());
  for (int r = 0; r < g.rowCount(); ++r)
    for (int c = 0; c < columns.size(); ++c)
      TopicGrid->setItem(r, c, new QTableWidgetItem(g.cell(r, columns[c])));
  auto header = TopicGrid->horizontalHeaderItem(int(columns.indexOf(QStringLiteral("COHERENCE"))));
  if (header) header->setText(CoherenceHeader(extractionSettings().CoherenceMetrix));
  // Columns without text anywhere stay out of sight.
  for (int c = 0; c < columns.size(); ++c) {
    bool any = false;
    for (int r = 0; r < g.rowCount() && !any; ++r) any = !g.cell(r, columns[c]).isEmpty();
    const bool always = columns[c] == QLatin1String("NO") ||
                        columns[c] == QLatin1String("KEYWORDS") ||
                        columns[c] == QLatin1String("COHERENCE");
    TopicGrid->setColumnHidden(c, !(any || always));
  }
  TopicGrid->resizeRowsToContents();
  if (g.rowCount() > 0) TopicGrid->selectRow(0);
}

void TTopicModelingDlg::DeleteFactorBtnClick() {
  const int row = TopicGrid->currentRow();
  if (row < 0) return;
  DeleteTopic(row);
  ShowGrid();
  CheckButtons();
}

void TTopicModelingDlg::SaveDictBtnClick() {
  const QString file = interaction().chooseSaveFile(tr("Save topics into a dictionary"),
                                                    programFolders().DictionariesFolder,
                                                    tr("Categorization model (*.vmodel)"));
  if (file.isEmpty()) return;
  try {
    SaveTopicsAsModel(file);
  } catch (const std::exception& e) {
    interaction().showErrorBox(QString::fromStdString(e.what()));
  }
}

void TTopicModelingDlg::MergeFactorBtnClick() {
  const int row = TopicGrid->currentRow();
  if (row < 0) return;
  TMergeFactorDlg dlg(row, this);
  if (dlg.exec() != QDialog::Accepted || !dlg.FactorList->currentItem()) return;
  const int target = MergeTopic(row, dlg.FactorList->currentItem()->text());
  if (target >= 0 && topicRunnerHooks().estimateFrequencies)
    topicRunnerHooks().estimateFrequencies();
  ShowGrid();
  if (target >= 0) TopicGrid->selectRow(target);
  CheckButtons();
}

void TTopicModelingDlg::EditTopicClick() {
  const int row = TopicGrid->currentRow();
  if (row < 0) return;
  TEditTopicDlg dlg(row, this);
  dlg.exec();
  if (topicRunnerHooks().estimateFrequencies) topicRunnerHooks().estimateFrequencies();
  ShowGrid();
  TopicGrid->selectRow(row);
  CheckButtons();
}

void TTopicModelingDlg::CheckButtons() {
  const vx::TopicGrid& g = topicRunState().Grid;
  const bool running = topicModelingState().TopicRunInProgress;
  const bool ready =
      g.rowCount() > 0 && !g.cell(0, QStringLiteral("KEYWORDS")).isEmpty() && !running;
  DeleteFactorBtn->setEnabled(ready);
  EditTopicBtn->setEnabled(ready);
  MergeFactorBtn->setEnabled(ready && g.rowCount() > 1);
  // Saving changes the categorization model: the user's right is needed.
  SaveDictBtn->setEnabled(ready && UserHasRight(18));
  FindTopics->setEnabled(!running);
}

}  // namespace vx
