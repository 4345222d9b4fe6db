#pragma once
// Runs a command that opens the chart editor modally and answers the editor: by
// default the chart's title becomes "Edited" and OK closes it. A repeating timer
// looks for the editor, since the command may show other dialogs first.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "charts/ChartEditorFrm.h"

namespace vx::test {

struct ChartEditorSeen {
  bool shown = false;
  QString caption;
  QChart* chart = nullptr;
};

inline ChartEditorSeen OpenChartEditor(const std::function<void()>& command,
                                       const std::function<void(TChartEditor&)>& answer = {}) {
  ChartEditorSeen seen;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* editor = qobject_cast<TChartEditor*>(QApplication::activeModalWidget());
    if (!editor || seen.shown) return;
    seen.shown = true;
    seen.caption = editor->windowTitle();
    seen.chart = editor->Chart();
    if (answer) {
      answer(*editor);
      return;
    }
    editor->TitleEdit->setText(QStringLiteral("Edited"));
    Q_EMIT editor->TitleEdit->textEdited(editor->TitleEdit->text());
    editor->OkBtn->click();
  });
  poll.start();
  command();
  poll.stop();
  return seen;
}

}  // namespace vx::test
