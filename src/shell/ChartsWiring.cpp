// The charts joined to the main window: "Tag Cloud Options" among the forms of
// the start, the picture services of the word cloud window, and the word grid's
// "Word cloud" command.
#include "shell/ChartsWiring.h"

#include <QMenu>

#include "charts/TagOptionsFrm.h"
#include "charts/twWordCloudFrm.h"
#include "shell/FormRegistry.h"
#include "shell/FrequencyResults.h"
#include "shell/GridOutputFrm.h"
#include "shell/Verbole2.h"
#include "shell/WordGridFrm.h"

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

}  // namespace

void WireChartWindows() {
  RegisterFormFactory("TTagOptionsDlg", [](QWidget* main) { return new TTagOptionsDlg(main); });
  WordCloudWindowHooks& hooks = wordCloudWindowHooks();
  hooks.saveBitmap = [](const QImage& picture) { SaveChartBitmap(picture); };
  hooks.printBitmap = [](const QImage& picture) { PrintChartBitmap(picture); };

  TWordGrid* grid = Form1() ? Form1()->WordGrid : nullptr;
  if (!grid || !grid->PopupMenu1) return;
  auto* action = new QAction(QObject::tr("Word cloud"), grid->PopupMenu1);
  action->setObjectName(QStringLiteral("WordCloud1"));
  grid->PopupMenu1->insertAction(grid->Exportdata1, action);
  QObject::connect(action, &QAction::triggered, grid, [grid] { ShowWordGridCloud(grid); });
  QObject::connect(grid->PopupMenu1, &QMenu::aboutToShow, action,
                   [action] { action->setEnabled(wordGridModel().rowCount() > 0); });
}

}  // namespace vx
