#include <QApplication>
#include <QMainWindow>

#include "shell/Folders.h"
#include "shell/WidgetInteraction.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Verbolex");
  // Start-up failures are shown in the program's own message window.
  vx::installInteraction(std::make_unique<vx::WidgetInteraction>());

  // Folders, settings files and this run's work folder, before any window.
  vx::InitializeProgramServices(QCoreApplication::arguments());
  // The main window's creation installs missing user resources once the
  // per-user folders are known.
  vx::InstallUserResources();

  QMainWindow window;
  window.setWindowTitle("Verbolex");
  window.resize(1280, 800);
  window.show();
  const int result = QApplication::exec();

  vx::RemoveWorkFolder();
  return result;
}
