/*
 * Connects the project window (TDataDlg) to the rest of the program by filling hook tables: its
 * factory and docking, the main window's refresh calls, the report store's reload and text-width
 * callbacks, the project package's enable switch, and the data window's filter, descriptor, print
 * and save commands. The window hooks look the window up each time they run and skip the call when
 * it is absent. TextWidth instead falls back to the application font.
 */
#include "shell/DataPageFrm.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTabWidget>
#include <QTableView>

#include "data/DataDlgFrm.h"
#include "data/ProjectPackage.h"
#include "data/ReportStore.h"
#include "shell/FormRegistry.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/TextProcessingOptionsFrm.h"
#include "shell/Verbole2.h"

namespace vx {

void InstallDataPage() {
  RegisterFormFactory("TDataDlg", [](QWidget* main) { return new TDataDlg(main); });
  mainWindowHooks().Attach["DataDlg"] = [] {
    TForm1* main = Form1();
    TDataDlg* window = DataDlg();
    // Docking needs both windows; if either is not created yet, nothing is attached.
    if (main && window) window->Attach(main->MainNotebook->widget(PageData));
  };
  // The main window's calls into the project window.
  MainWindowHooks& main = mainWindowHooks();
  main.RefreshProjectButtons = [] {
    if (TDataDlg* window = DataDlg()) window->RefreshButtons();
  };
  main.FixAllColumnGrid = [] {
    if (TDataDlg* window = DataDlg()) window->FixAllColumnGrid(false);
  };
  // A result table merged into the case table: the grids follow the new structure.
  ReportStoreHooks& reports = reportStores().hooks;
  // The data grid is rebound before the structure grid is refilled and the column widths are
  // fixed.
  reports.DataReloaded = [] {
    if (TDataDlg* window = DataDlg()) {
      window->BindDataGrid();
      window->FillStructureGrid();
      window->FixAllColumnGrid(false);
    }
  };
  // Width in pixels. It uses the data grid's font when the project window exists and the
  // application font otherwise.
  reports.TextWidth = [](const QString& text) {
    const TDataDlg* window = DataDlg();
    const QFont font = window ? window->Datagrid->font() : QApplication::font();
    return QFontMetrics(font).horizontalAdvance(text);
  };
  // While a project is saved, nothing else may start.
  projectPackageHooks().SetMainWindowEnabled = [](bool enabled) {
    if (TForm1* window = Form1()) window->setEnabled(enabled);
  };
  DataWindowCommands& commands = dataWindowCommands();
  commands.Filter = [] {
    TForm1* main = Form1();
    // With no main window the filter still runs, with the Data page as the active page.
    FilterButtonClick(main, main ? main->activePage() : PageData);
  };
  commands.Descriptor = [] { CaseDescBtnClick(Form1()); };
  dataGridOutput().printGrid = [](const QString& title, QTableView* grid) {
    return PrintGridWithTitle(title, grid);
  };
  dataGridOutput().saveGrid = [](const QString& title, QTableView* grid) {
    // A non-empty returned string is reported as success.
    return !SaveGridToDisk(title, grid).isEmpty();
  };
}

}  // namespace vx
