/*
 * A dialog that runs a series of topic models over a range of topic counts, with replications for
 * NNMF with random seeds, and saves each run as pages of the session report store. The OK button
 * calls BitBtn1Click, which drives the topic modeling window. For each count it sets the window's
 * topic number, runs it, copies its grid and optional word views into report pages, and collects
 * one statistics line per run. The range and replication values are read from and written back to
 * the MULTITOPICS section of the settings.
 */
#include "topics/MultipleTopicsFrm.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "data/ReportStore.h"
#include "frequencies/ExtractionSettings.h"
#include "services/Folders.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/Settings.h"
#include "services/UserInteraction.h"
#include "topics/TextViewFrm.h"
#include "topics/TopicFiles.h"
#include "topics/TopicModeling.h"
#include "topics/TopicModelingFrm.h"
#include "topics/TopicRun.h"
#include "topics/TopicViews.h"

namespace vx {
namespace {

const QString kSection = QStringLiteral("MULTITOPICS");

// The range is set before the value, so QSpinBox clamps the value into it.
QSpinBox* spin(QWidget* parent, const char* name, int low, int high, int value) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(low, high);
  s->setValue(value);
  return s;
}

ReportGrid reportGridOf(const QTableWidget* g, bool withHeader = true) {
  const int offset = withHeader ? 1 : 0;
  // The report grid is columns x rows, at least 1 by 2. With a header, row 0 holds the column
  // titles and the data start at row 1.
  ReportGrid grid(std::max(1, g->columnCount()), std::max(2, g->rowCount() + offset));
  for (int c = 0; c < g->columnCount(); ++c) {
    if (withHeader && g->horizontalHeaderItem(c))
      grid.setText(c, 0, g->horizontalHeaderItem(c)->text());
    // Hidden columns stay hidden in the report.
    grid.setHidden(c, g->isColumnHidden(c));
    for (int r = 0; r < g->rowCount(); ++r)
      if (g->item(r, c)) grid.setText(c, r + offset, g->item(r, c)->text());
  }
  grid.fixedCols = 0;
  return grid;
}

void addPage(const QString& title, const QString& description, ReportGrid grid) {
  reportStores().AddGridPage(title, description, true, grid);
}

}  // namespace

TMultipleTopicsDlg::TMultipleTopicsDlg(TTopicModelingDlg* window, QWidget* parent)
    : QDialog(parent), window_(window) {
  setObjectName(QStringLiteral("MultipleTopicsDlg"));
  setWindowTitle(tr("Topic model generator"));
  // Loads the saved values, defaulting to 5 to 50 by steps of 5 with 1 replication; the spin
  // ranges clamp out-of-range settings.
  MinTopics =
      spin(this, "MinTopics", 3, 300, ReadIniInteger(kSection, QStringLiteral("Minimum"), 5));
  MaxTopics =
      spin(this, "MaxTopics", 3, 300, ReadIniInteger(kSection, QStringLiteral("Maximum"), 50));
  Step = spin(this, "Step", 1, 100, ReadIniInteger(kSection, QStringLiteral("Step"), 5));
  NbReplications = spin(this, "NbReplications", 1, 100,
                        ReadIniInteger(kSection, QStringLiteral("Replications"), 1));
  TMLabel = new QLabel(this);
  TMLabel->setObjectName(QStringLiteral("TMLabel"));
  Label7 = new QLabel(tr("Replications:"), this);
  Label8 = new QLabel(tr("for NNMF with random seeds"), this);
  isWordTopicMatrix = new QCheckBox(tr("Word x Topic matrix"), this);
  isWordTopicMatrix->setObjectName(QStringLiteral("isWordTopicMatrix"));
  isTopWords = new QCheckBox(tr("Top n words"), this);
  isTopWords->setObjectName(QStringLiteral("isTopWords"));
  BitBtn1 = new QPushButton(tr("OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn2 = new QPushButton(tr(" Cancel"), this);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  AGrid = new QTableWidget(this);
  AGrid->setObjectName(QStringLiteral("AGrid"));
  AGrid->hide();

  auto* form = new QFormLayout;
  auto* range = new QHBoxLayout;
  range->addWidget(MinTopics);
  range->addWidget(new QLabel(tr("to:"), this));
  range->addWidget(MaxTopics);
  range->addWidget(new QLabel(tr("topics by increment of:"), this));
  range->addWidget(Step);
  form->addRow(tr("Extract from:"), range);
  auto* replications = new QHBoxLayout;
  replications->addWidget(NbReplications);
  replications->addWidget(Label8);
  form->addRow(Label7, replications);
  form->addRow(tr("Method:"), TMLabel);
  form->addRow(isWordTopicMatrix);
  form->addRow(isTopWords);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  // Only MinTopics and NbReplications are connected, so a change of MaxTopics alone does not move
  // the Step limit.
  for (QSpinBox* s : {MinTopics, NbReplications})
    connect(s, &QSpinBox::valueChanged, this, [this] { MinTopicsChange(); });
  // The whole series runs inside the click, before the dialog is accepted.
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    BitBtn1Click();
    accept();
  });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  MinTopicsChange();
  RefreshButtons();
}

TMultipleTopicsDlg::~TMultipleTopicsDlg() {
  // Exceptions from writing the settings are swallowed so the destructor never throws.
  try {
    WriteIniString(kSection, QStringLiteral("Minimum"), QString::number(MinTopics->value()));
    WriteIniString(kSection, QStringLiteral("Maximum"), QString::number(MaxTopics->value()));
    WriteIniString(kSection, QStringLiteral("Step"), QString::number(Step->value()));
    WriteIniString(kSection, QStringLiteral("Replications"),
                   QString::number(NbReplications->value()));
  } catch (...) {
  }
}

void TMultipleTopicsDlg::MinTopicsChange() {
  // Step can be at most the span of the range and never below 1: from 5 to 50 it stops at 45.
  MaxTopics->setMinimum(MinTopics->value());
  Step->setMaximum(std::max(1, MaxTopics->value() - MaxTopics->minimum()));
}

void TMultipleTopicsDlg::RefreshButtons() {
  const TExtractionSettings& e = extractionSettings();
  TMLabel->setText((e.isNNMF ? QStringLiteral("NNMF") : QStringLiteral("Factor analysis")) +
                   QStringLiteral(" (loading >= ") + FixedNumber(e.MinWeightSpin, 2) + u')');
  // The replication controls appear only for NNMF and are usable only with random seeds.
  for (QWidget* w : std::initializer_list<QWidget*>{Label7, NbReplications, Label8}) {
    w->setVisible(e.isNNMF);
    w->setEnabled(e.isNNMF && e.isRandomSeed);
  }
}

QStringList TMultipleTopicsDlg::BitBtn1Click() {
  TopicRunState& st = topicRunState();
  const TExtractionSettings& e = extractionSettings();
  const bool nmf = e.isNNMF;
  // Every run of the series uses "S" as the coherence unit and signed-root aggregation.
  st.CoherenceUnit = QStringLiteral("S");
  st.SignedRootAggregation = true;
  QElapsedTimer clock;
  clock.start();
  st.RunStopRequested = false;
  // The dialog is hidden for the run. An error opening the session store is shown, but the series
  // still runs.
  hide();
  try {
    reportStores().OpenSessionStore();
  } catch (const std::exception& ex) {
    ShowErrorMessage(QString::fromUtf8(ex.what()));
  }
  QStringList lines{SeriesStatisticsHeader(nmf)};
  // T is the total number of runs, used for the caption: 10 counts with 2 replications show "(3 of
  // 20 topic models)" on the third run.
  const int R = SeriesReplications(nmf, e.isRandomSeed, NbReplications->value());
  const std::vector<int> sequence =
      SeriesSequence(MinTopics->value(), MaxTopics->value(), Step->value());
  const int T = int(sequence.size()) * R;
  BatchName = NextSeriesBatchName();
  QTableWidget* grid = window_->TopicGrid;
  const QStringList& headers = st.Grid.headers;
  // Column positions are looked up once, from the grid headings as they stand before the first
  // run.
  const int exceptions = int(headers.indexOf(QStringLiteral("EXCEPTIONS")));
  const int corrections = int(headers.indexOf(QStringLiteral("SPELLING CORRECTIONS")));
  int count = 0;
  bool ended = false;
  try {
    for (int k : sequence) {
      window_->NbTopics->setValue(k);
      try {
        for (int r = 1; r <= R; ++r) {
          ++count;
          st.RunCaption = QStringLiteral(" (%1 of %2 topic models)").arg(count).arg(T);
          // The modeling window's FindTopicsClick does the run and refills its grid and the shared
          // state read below.
          window_->FindTopicsClick();
          // A run without topics ends the series; its line keeps no earlier numbers.
          const bool ran = st.Grid.rowCount() > 0;
          if (!ran) ended = true;
          // The seed shown is the run's random seed, or the fixed seed value from the settings.
          const QString seed = e.isRandomSeed ? QString::number(st.TopicSeed) : e.SeedValue;
          lines << SeriesStatisticsLine(k, r, nmf, seed, ran);
          if (!ran) break;
          // EXCEPTIONS and SPELLING CORRECTIONS are hidden before copying, so reportGridOf marks
          // them hidden in the page.
          grid->setColumnHidden(exceptions, true);
          grid->setColumnHidden(corrections, true);
          const QString title =
              QStringLiteral("Extraction of %1 topics with %2").arg(k).arg(nmf ? "NNMF" : "FA");
          addPage(title,
                  nmf ? QStringLiteral("Seed = ") + seed + QStringLiteral("\r\n") : QString(),
                  reportGridOf(grid));
          if (isWordTopicMatrix->isChecked() || isTopWords->isChecked()) {
            TTextView view(this);
            // Makes the view load the current run's results.
            TTextView::ReloadResults() = true;
            view.FormActivate();
            if (isWordTopicMatrix->isChecked())
              addPage(QStringLiteral("Word x topic"), QString(), reportGridOf(view.AGrid));
            // Top words are retrieved even when only the matrix page was asked for.
            view.RetrieveTopWords();
            if (isTopWords->isChecked())
              addPage(QStringLiteral("Topic words"), QString(), reportGridOf(view.TopWords, false));
          }
        }
      } catch (const std::exception&) {
        // An error inside the replications of one count skips the rest of that count; the series
        // goes on with the next count.
        ShowMessageText(QStringLiteral("Skip"));
      }
      // The stop request is checked only between topic counts, after all replications of one
      // count.
      if (ended || st.RunStopRequested) break;
    }
  } catch (...) {
    // Any other error ends the series; the statistics gathered so far are still written below.
    ShowMessageText(QStringLiteral("Cannot run topic modeling anymore"));
  }
  // The columns are shown again however the series ended.
  grid->setColumnHidden(exceptions, false);
  grid->setColumnHidden(corrections, false);
  try {
    WriteUtf8BomFile(QDir(TopicWorkFolder()).filePath(QStringLiteral("statistics.tab")),
                     lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // The first line is the heading; each later line fills one table row, split at tabs.
    const QStringList head = lines.first().split(u'\t');
    AGrid->setColumnCount(int(head.size()));
    AGrid->setHorizontalHeaderLabels(head);
    AGrid->setRowCount(int(lines.size()) - 1);
    for (int r = 1; r < lines.size(); ++r) {
      const QStringList f = lines[r].split(u'\t');
      for (int c = 0; c < f.size(); ++c) AGrid->setItem(r - 1, c, new QTableWidgetItem(f[c]));
    }
    // The run time covers the whole series, in seconds with one decimal.
    addPage(QStringLiteral("Statistics (experimental)"),
            QStringLiteral("Run time = %1 seconds").arg(FixedNumber(clock.elapsed() / 1000.0, 1)),
            reportGridOf(AGrid));
    const QString viewer =
        QDir(programFolders().ProgramFolder).filePath(QStringLiteral("Reportdesk.exe"));
    // When the report viewer program sits in the program folder and is executable, it opens the
    // session file; otherwise the status panel says where the pages are.
    if (QFileInfo(viewer).isExecutable())
      QProcess::startDetached(viewer, {DM().SessionFileName});
    else
      interaction().setStatusPanelText(
          1, QStringLiteral("The pages of %1 are in the session store").arg(BatchName));
  } catch (const std::exception& ex) {
    ShowErrorMessage(QString::fromUtf8(ex.what()));
  }
  // The modeling window's selection is reset: LastTopicRow to -1, then row 0 is selected when the
  // grid has rows.
  topicModelingState().LastTopicRow = -1;
  if (grid->rowCount() > 0) grid->selectRow(0);
  ShowProgress(QString(), false, 0);
  st.PreviousSegmentUnit.clear();
  try {
    reportStores().SignalReportChange(false);
  } catch (...) {
  }
  // The stop flag is cleared again, so a stop during the series does not carry over to the next
  // run.
  st.RunStopRequested = false;
  return lines;
}

}  // namespace vx
