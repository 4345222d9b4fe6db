#include "shell/GeoWiring.h"

#include <QTableWidget>

#include "charts/Geocoding.h"
#include "charts/GeocodingFrm.h"
#include "data/ProjectPackage.h"
#include "data/ReportStore.h"
#include "services/Messages.h"
#include "shell/GridOutput.h"
#include "shell/GridOutputFrm.h"
#include "shell/MainLifecycle.h"
#include "shell/ProgramSettings.h"
#include "shell/Verbole2.h"

namespace vx {

void WireGeocoding() {
  GeocodingInternetDisabled() = [] { return windowSettings().program.InternetDisabled; };
  GeocodingWindowHooks& h = geocodingWindowHooks();
  h.saveGrid = [](QTableWidget* grid, const QString& title) { SaveGridToDisk(title, grid); };
  h.printGrid = [](QTableWidget* grid, const QString& title) {
    if (ExportAllowed()) PrintGridWithTitle(title, grid);
  };
  h.keepGrid = [](QTableWidget* grid, const QString& title) {
    if (!ExportAllowed()) return;
    ReportGrid page = ReportGridOfView(grid, [](int) { return 0; });
    try {
      reportStores().AddGridPage(title, QString(), false, page);
    } catch (const std::exception& e) {
      ShowErrorMessage(QString::fromUtf8(e.what()));
    }
  };
  h.mayAddVariables = [] { return UserHasRight(3); };
  mainWindowHooks().ShowGeocoding = [] { OpenGeocoding(Form1()); };
}

}  // namespace vx
