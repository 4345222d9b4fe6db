#include <QApplication>

#include "shell/ProgramMain.h"
#include "services/WidgetInteraction.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Verbolex");
  // Everything the program says goes through its own message window.
  vx::installInteraction(std::make_unique<vx::WidgetInteraction>());
  vx::VerbolexProgram program;
  if (!program.start(QCoreApplication::arguments())) return 0;
  return program.exec();
}
