/*
 * Builds the "AI Assistant" popup menu: three document commands, a separator, then engine, project
 * and usage items, each wired to one of the given callbacks. Which items are enabled is worked out
 * again each time the menu opens.
 */
#include "ai/AIMenuFrm.h"

#include <QMenu>

#include "ai/AISettings.h"

namespace vx {

QMenu* CreateAIMenu(QWidget* parent, AIMenuCommands commands) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("AIMenu2"));
  // Each item gets a Latin-1 object name besides its translated text; the action is returned for
  // wiring.
  const auto add = [menu](const char* name, const QString& text) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  const QList<std::pair<QAction*, std::function<void()>>> documents{
      {add("Extractsummarize1", QObject::tr("Extract/summarize...")), commands.Extract},
      {add("Analyzetransform1", QObject::tr("Analyze/transform...")), commands.Transform},
      {add("Scripts1", QObject::tr("Select/edit/create data scripts...")), commands.Scripts}};
  // Each lambda holds its own copy of the command, and an empty one makes the click do nothing.
  for (const auto& [action, command] : documents)
    QObject::connect(action, &QAction::triggered, menu, [c = command] {
      if (c) c();
    });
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
  // Runs before every showing: document and usage items follow whether their command is set,
  // project settings needs at least one configured engine, and "AI engines..." is never disabled.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [=] {
    for (const auto& [action, command] : documents) action->setEnabled(bool(command));
    usage->setEnabled(bool(commands.Usage));
    project->setEnabled(!aiEngineSettings().ConfiguredEngines.isEmpty());
  });
  return menu;
}

}  // namespace vx
