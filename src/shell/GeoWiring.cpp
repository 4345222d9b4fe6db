/*
 * Connects the geocoding and mapping windows to the rest of the program through their hook
 * structures. WireGeocoding installs callbacks for saving, printing and keeping a grid as a report
 * page, for the user right to add variables, and for the main window's geocoding and mapping
 * commands. The map sources come from the word grid, from the crosstab grid, or from phrases,
 * which first become the categories of a temporary analysis.
 */
#include "shell/GeoWiring.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>

#include "charts/GISMappingFrm.h"
#include "charts/Geocoding.h"
#include "charts/GeocodingFrm.h"
#include "crosstab/CrosstabFrm.h"
#include "data/ProjectPackage.h"
#include "data/ReportStore.h"
#include "frequencies/PhraseFrm.h"
#include "kwic/KeywordRetrieveFrm.h"
#include "kwic/RetrievalModel.h"
#include "run/RunState.h"
#include "run/TemporaryAnalysis.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "shell/FrequencyResults.h"
#include "shell/GridOutput.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/ProgramSettings.h"
#include "shell/Verbole2.h"
#include "shell/WordGridActionsWiring.h"
#include "shell/WordGridFrm.h"
#include "topics/TopicAnalyses.h"

namespace vx {

namespace {

// The retrieval window in map mode: preset with the topics, searched, its hit grid read.
bool retrieveForMap(const QStringList& topics, int unit, const QString& variables, HitTable& hits) {
  TKeywordRetrieveDlg* dlg = KeywordRetrieveDlg();
  if (!dlg) return false;
  // The topics are joined by character 31 before being passed to RetrieveCodes.
  RetrieveCodes(topics.join(QChar(31)), unit, 4, QString(), 1, variables);
  dlg->show();
  dlg->RetrieveBtnClick();
  const QAbstractItemModel* m = dlg->model();
  // The result table is reset first, so a missing model yields an empty table and a false return.
  hits = HitTable();
  for (int c = 0; m && c < m->columnCount(); ++c)
    hits.headings << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  for (int r = 0; m && r < m->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < m->columnCount(); ++c) row << m->data(m->index(r, c)).toString();
    hits.rows << row;
  }
  dlg->close();
  // Succeeds only when the search produced at least one hit row.
  return !hits.rows.isEmpty();
}

void mapFromWordGrid() {
  TForm1* main = Form1();
  if (!main || !main->WordGrid) return;
  MappingSource source;
  source.code = 1;
  const FrequencyTableModel& model = wordGridModel();
  const QList<int> selected = main->WordGrid->selectedRowNumbers();
  for (int r = 0; r < model.rowCount(); ++r) {
    // Every grid row becomes a topic, and a topic is checked when its row is selected.
    source.topics << model.cellText(r, 0);
    source.checked << selected.contains(r);
  }
  ShowMapping(main, source);
}

void mapFromCrosstab() {
  TCrosstabDlg* crosstab = CrosstabDlg();
  if (!crosstab) return;
  MappingSource source;
  source.code = 2;
  QSet<int> selected;
  // Selected items are reduced to a set of row numbers, so several selected cells in one row count
  // once.
  for (const QTableWidgetItem* item : crosstab->CrossGrid->selectedItems()) selected << item->row();
  for (int r = 0; r < crosstab->CrossGrid->rowCount(); ++r) {
    const QTableWidgetItem* item = crosstab->CrossGrid->item(r, 0);
    // Rows without an item or with an empty first cell are skipped, so topics and checked flags
    // stay aligned.
    if (!item || item->text().isEmpty()) continue;
    source.topics << item->text();
    source.checked << selected.contains(r);
  }
  source.crossedVariable = crosstab->CrossWith->currentText();
  ShowMapping(Form1(), source);
}

}  // namespace

void WireGeocoding() {
  GeocodingInternetDisabled() = [] { return windowSettings().program.InternetDisabled; };
  GeocodingWindowHooks& h = geocodingWindowHooks();
  h.saveGrid = [](QTableWidget* grid, const QString& title) { SaveGridToDisk(title, grid); };
  h.printGrid = [](QTableWidget* grid, const QString& title) {
    // Printing and keeping do nothing unless ExportAllowed() permits it.
    if (ExportAllowed()) PrintGridWithTitle(title, grid);
  };
  h.keepGrid = [](QTableWidget* grid, const QString& title) {
    if (!ExportAllowed()) return;
    ReportGrid page = ReportGridOfView(grid, [](int) { return 0; });
    try {
      reportStores().AddGridPage(title, QString(), false, page);
    } catch (const std::exception& e) {
      // A failure while storing the report page is shown as an error instead of propagating out of
      // the hook.
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  };
  h.mayAddVariables = [] { return UserHasRight(3); };
  mainWindowHooks().ShowGeocoding = [] { OpenGeocoding(Form1()); };

  MappingWindowHooks& m = mappingWindowHooks();
  m.retrieve = retrieveForMap;
  m.publicFileName = [] { return ReadProjectString("OPTIONS", "Public File Name"); };
  mainWindowHooks().ShowMapping = mapFromWordGrid;
  mainWindowHooks().SaveGeocodes = [] { SaveGeocodes(); };
  crosstabWindowHooks().showMap = mapFromCrosstab;
  // The retrieval finds only items of the current run: the phrases become its categories.
  phraseWindowHost().map = [](const QStringList& phrases) {
    TemporaryDictionary dictionary;
    QStringList names;
    for (QString phrase : phrases) {
      // Spaces become underscores so that each phrase is a single category name, also used as its
      // pattern with weight 1.
      phrase.replace(u' ', u'_');
      names << phrase;
      dictionary.lines << phrase + u'\t' + phrase + QStringLiteral("\t1");
    }
    // The temporary dictionary stays active until the lambda returns, so the mapping window is
    // shown while the phrases are items of the run.
    TemporaryAnalysisScope scope(dictionary);
    MappingSource source;
    source.code = 4;
    source.topics = NamesAsRunItems(names, runState().IncludedItems.ToStringList());
    ShowMapping(Form1(), source);
  };
}

}  // namespace vx
