#include "ai/AIMenuFrm.h"

#include <QMenu>

#include "ai/AISettings.h"

namespace vx {

QMenu* CreateAIMenu(QWidget* parent, AIMenuCommands commands) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("AIMenu2"));
  const auto add = [menu](const char* name, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  const QList<QAction*> later{add("Extractsummarize1", QObject::tr("Extract/summarize...")),
                              add("Analyzetransform1", QObject::tr("Analyze/transform...")),
                              add("Scripts1", QObject::tr("Select/edit/create data scripts..."))};
  menu->addSeparator();
  QAction* engines = add("AIengines1", QObject::tr("AI engines..."));
  QAction* project = add("Projectsettings1", QObject::tr("Project settings..."));
  QAction* usage = add("Usage1", QObject::tr("Usage..."));
  QObject::connect(engines, &QAction::triggered, menu, [c = commands.Engines] {
    if (c) c();
  });
  QObject::connect(project, &QAction::triggered, menu, [c = commands.ProjectSettings] {
    if (c) c();
  });
  QObject::connect(usage, &QAction::triggered, menu, [c = commands.Usage] {
    if (c) c();
  });
  QObject::connect(menu, &QMenu::aboutToShow, menu, [=] {
    for (QAction* a : later) a->setEnabled(false);
    usage->setEnabled(bool(commands.Usage));
    project->setEnabled(!aiEngineSettings().ConfiguredEngines.isEmpty());
  });
  return menu;
}

}  // namespace vx
