/*
 * Dialog that shows the AI usage log in one of two grids: AGrid holds the summary, filled once by
 * Execute, and BGrid holds the project or full log, refilled on each radio click. Only one grid is
 * visible at a time, and CurrentGrid picks it for Save, Print and Report. Save and Print call the
 * std::function hooks in the shared AIGridOutput and do nothing while a hook is unset. Report
 * copies the current grid into a report grid page titled after the chosen view.
 */
#include "ai/AIUsageFrm.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ai/AIUsage.h"
#include "data/ProjectState.h"
#include "data/ReportStore.h"
#include "services/Folders.h"
#include "services/Messages.h"

namespace vx {

AIGridOutput& aiGridOutput() {
  // Function-local static: one instance shared by every dialog, built on first use.
  static AIGridOutput output;
  return output;
}

namespace {

QString projectName() {
  const QString file = projectState().ProjectFileName;
  // The name has no folder and no last suffix, so ".../Books.v2.prj" gives "Books.v2"; it is empty
  // when no project file is set.
  return file.isEmpty() ? QString() : QFileInfo(file).completeBaseName();
}

// Cells missing from a row come out empty through value(). Columns from rightFrom on are
// right-aligned: 2 for the summary's numbers, 5 for the log's. The grid owns each new item.
void fill(QTableWidget* grid, const QList<QStringList>& rows, int rightFrom) {
  grid->setRowCount(int(rows.size()));
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < grid->columnCount(); ++c) {
      auto* item = new QTableWidgetItem(rows[r].value(c));
      if (c >= rightFrom) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      grid->setItem(r, c, item);
    }
  grid->resizeColumnsToContents();
}

QTableWidget* makeGrid(QWidget* parent, const char* name, const QStringList& headings) {
  auto* grid = new QTableWidget(0, int(headings.size()), parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->setHorizontalHeaderLabels(headings);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  return grid;
}

}  // namespace

TAIUsageDlg::TAIUsageDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AIUsageDlg"));
  setWindowTitle(tr("AI Engine Usage"));
  AGrid = makeGrid(
      this, "AGrid",
      {tr("Project"), tr("Model"), tr("Prompt"), tr("Response"), tr("Total Tokens"), tr("Cost")});
  QStringList logHeadings{tr("Project"), tr("Date"),     tr("Enine"), tr("Model"), tr("Query"),
                          tr("Prompt"),  tr("Response"), tr("Total"), tr("Time"),  tr("Cost")};
  // The blank extra heading gives a place to the estimate column that UsageLogRows adds in debug
  // mode.
  if (DebugModeActive()) logHeadings << QString();
  BGrid = makeGrid(this, "BGrid", logHeadings);
  // The log grid starts hidden; Execute shows the summary.
  BGrid->hide();
  rbSummary = new QRadioButton(tr("Summary"), this);
  rbSummary->setObjectName(QStringLiteral("rbSummary"));
  rbProjectLog = new QRadioButton(tr("Project log"), this);
  rbProjectLog->setObjectName(QStringLiteral("rbProjectLog"));
  rbFullLog = new QRadioButton(tr("Full log"), this);
  rbFullLog->setObjectName(QStringLiteral("rbFullLog"));
  SavePhrasesBtn = new QPushButton(tr("Save"), this);
  SavePhrasesBtn->setObjectName(QStringLiteral("SavePhrasesBtn"));
  SavePhrasesBtn->setToolTip(tr("Save phrases"));
  PrintPhrasesBtn = new QPushButton(tr("Print"), this);
  PrintPhrasesBtn->setObjectName(QStringLiteral("PrintPhrasesBtn"));
  PrintPhrasesBtn->setToolTip(tr("Print phrases"));
  Keep3 = new QPushButton(tr("Report"), this);
  Keep3->setObjectName(QStringLiteral("Keep3"));
  Keep3->setToolTip(tr("Append table to report") + QStringLiteral("\r\n") +
                    tr("Press SHIFT key to edit/enter description"));
  auto* top = new QHBoxLayout;
  top->setSpacing(20);
  top->addWidget(rbSummary);
  top->addWidget(rbProjectLog);
  top->addWidget(rbFullLog);
  top->addStretch(1);
  top->addWidget(SavePhrasesBtn);
  top->addWidget(PrintPhrasesBtn);
  top->addWidget(Keep3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(AGrid, 1);
  layout->addWidget(BGrid, 1);
  resize(760, 420);

  connect(rbSummary, &QRadioButton::clicked, this, [this] { ShowSummary(); });
  connect(rbProjectLog, &QRadioButton::clicked, this, [this] { ShowLog(false); });
  connect(rbFullLog, &QRadioButton::clicked, this, [this] { ShowLog(true); });
  connect(SavePhrasesBtn, &QPushButton::clicked, this, [this] {
    if (aiGridOutput().saveGrid) aiGridOutput().saveGrid(CurrentGrid(), UsageViewTitle());
  });
  connect(PrintPhrasesBtn, &QPushButton::clicked, this, [this] {
    if (aiGridOutput().printGrid) aiGridOutput().printGrid(CurrentGrid(), UsageViewTitle());
  });
  connect(Keep3, &QPushButton::clicked, this, [this] { KeepClick(); });
}

void TAIUsageDlg::Execute(bool modal) {
  // The summary reflects the log at the time of this call and is not refreshed while the dialog
  // stays open.
  fill(AGrid, UsageSummaryRows(SummarizeUsage(programFolders().AILogFile, projectName())), 2);
  rbSummary->setChecked(true);
  ShowSummary();
  // With modal false the grid is filled, but nothing is shown here.
  if (modal) exec();
}

void TAIUsageDlg::ShowSummary() {
  BGrid->hide();
  AGrid->show();
}

void TAIUsageDlg::ShowLog(bool fullList) {
  // Rereads the log on every switch, so lines added meanwhile appear.
  fill(BGrid, UsageLogRows(programFolders().AILogFile, projectName(), fullList, DebugModeActive()),
       5);
  AGrid->hide();
  BGrid->show();
}

// isVisible is false while the dialog itself is hidden, so until the dialog is shown this returns
// AGrid.
QTableWidget* TAIUsageDlg::CurrentGrid() const { return BGrid->isVisible() ? BGrid : AGrid; }

QString TAIUsageDlg::UsageViewTitle() const {
  const QRadioButton* view = rbFullLog->isChecked()      ? rbFullLog
                             : rbProjectLog->isChecked() ? rbProjectLog
                                                         : rbSummary;
  // For example "AI Engine Usage - Full log"; the summary button's text is used when neither log
  // button is checked.
  return windowTitle() + QStringLiteral(" - ") + view->text();
}

void TAIUsageDlg::KeepClick() {
  const QTableWidget* grid = CurrentGrid();
  // The page takes the column first, then the row; row 0 holds the bold headings, so grid rows
  // move down by one. Alignment 1 mirrors the right-aligned columns that fill sets.
  ReportGrid page(grid->columnCount(), grid->rowCount() + 1);
  for (int c = 0; c < grid->columnCount(); ++c) {
    page.setColumnWidth(c, grid->columnWidth(c));
    ReportGridCell& heading = page.cell(c, 0);
    heading.text =
        grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : QString();
    heading.bold = true;
    for (int r = 0; r < grid->rowCount(); ++r) {
      ReportGridCell& cell = page.cell(c, r + 1);
      cell.text = grid->item(r, c) ? grid->item(r, c)->text() : QString();
      cell.alignment = c >= (grid == BGrid ? 5 : 2) ? 1 : 0;
    }
  }
  try {
    reportStores().AddGridPage(UsageViewTitle(), QString(), false, page);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

}  // namespace vx
