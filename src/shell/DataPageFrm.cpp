#include "shell/DataPageFrm.h"

#include <QTabWidget>

#include "data/DataDlgFrm.h"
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
    if (main && window) window->Attach(main->MainNotebook->widget(PageData));
  };
  DataWindowCommands& commands = dataWindowCommands();
  commands.Filter = [] {
    TForm1* main = Form1();
    FilterButtonClick(main, main ? main->activePage() : PageData);
  };
  commands.Descriptor = [] { CaseDescBtnClick(Form1()); };
  dataGridOutput().printGrid = [](const QString& title, QTableView* grid) {
    return PrintGridWithTitle(title, grid);
  };
  dataGridOutput().saveGrid = [](const QString& title, QTableView* grid) {
    return !SaveGridToDisk(title, grid).isEmpty();
  };
}

}  // namespace vx
