// The topic window's commands that run other analyses on the topics as categories.
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableWidget>
#include <exception>

#include "services/Messages.h"
#include "services/UserInteraction.h"
#include "topics/TopicAnalyses.h"
#include "topics/TopicModelingFrm.h"

namespace vx {
namespace {

// A failure inside the called window is reported; the analysis scope has already put
// the main analysis back by then.
template <class F>
void runAnalysis(F&& work) {
  // Only exceptions derived from std::exception are caught and shown. Any other exception
  // propagates past the progress reset below.
  try {
    work();
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  // Clears the progress display after the work succeeds or after its error has been reported.
  interaction().showProgress(QString(), false, 0);
}

}  // namespace

// The Tableau and Power BI buttons share one handler and differ only in the flag they pass.
void TTopicModelingDlg::buildAnalysisButtons(QHBoxLayout* bar) {
  const auto button = [this, bar](const char* name, const QString& text, const QString& hint) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    bar->addWidget(b);
    return b;
  };
  CrosstabBtn =
      button("TopicCrosstabBtn", tr("Crosstab"), tr("Perform crosstab on extracted topics"));
  CoocBtn =
      button("TopicCoocBtn", tr("Co-occurrences"), tr("Perform cooccurrence analysis on topics"));
  TableauBtn = button("TopicTableauBtn", tr("Tableau"), tr("Run Tableau on selected data..."));
  ExportToPowerBI =
      button("TopicPowerBIBtn", tr("Power BI"), tr("Run Power BI on selected data..."));
  MappingBtn = button("TopicMappingBtn", tr("Map"), tr("Map selected items"));
  connect(CrosstabBtn, &QPushButton::clicked, this, [this] { CrosstabBtnClick(); });
  connect(CoocBtn, &QPushButton::clicked, this, [this] { CoocBtnClick(); });
  connect(TableauBtn, &QPushButton::clicked, this, [this] { TableauBtnClick(false); });
  connect(ExportToPowerBI, &QPushButton::clicked, this, [this] { TableauBtnClick(true); });
  connect(MappingBtn, &QPushButton::clicked, this, [this] { MappingBtnClick(); });
}

// A button is enabled only when the window is ready and its hook is set. Both Tableau and Power BI
// depend on the single tableau hook.
void TTopicModelingDlg::checkAnalysisButtons(bool ready) {
  const TopicAnalysisHooks& h = topicAnalysisHooks();
  CrosstabBtn->setEnabled(ready && bool(h.crosstab));
  CoocBtn->setEnabled(ready && bool(h.cooccurrence));
  TableauBtn->setEnabled(ready && bool(h.tableau));
  ExportToPowerBI->setEnabled(ready && bool(h.tableau));
  MappingBtn->setEnabled(ready && bool(h.map));
}

void TTopicModelingDlg::CrosstabBtnClick() {
  // The hook is tested again here, so a click while the hook is empty does nothing.
  if (topicAnalysisHooks().crosstab) runAnalysis(topicAnalysisHooks().crosstab);
}

void TTopicModelingDlg::CoocBtnClick() {
  if (topicAnalysisHooks().cooccurrence) runAnalysis(topicAnalysisHooks().cooccurrence);
}

void TTopicModelingDlg::TableauBtnClick(bool powerBi) {
  // powerBi is captured by value for the deferred call.
  if (topicAnalysisHooks().tableau)
    runAnalysis([powerBi] { topicAnalysisHooks().tableau(powerBi); });
}

void TTopicModelingDlg::MappingBtnClick() {
  if (!topicAnalysisHooks().map) return;
  // Flags are read for the first topics.size() grid rows in grid order, so flag k belongs to
  // category k as returned by TopicCategoryNames.
  const QStringList topics = TopicCategoryNames();
  QList<bool> selected;
  for (int r = 0; r < topics.size(); ++r)
    selected << TopicGrid->selectionModel()->isRowSelected(r, QModelIndex());
  // runAnalysis calls the work before this function returns, so the captured references to topics
  // and selected stay valid.
  runAnalysis([&] { topicAnalysisHooks().map(topics, selected); });
}

}  // namespace vx
