/*
 * Runs windows on the current categories outside the main window. Each window is detached and
 * shown application-modal through WaitUntilClosed, which blocks in a local event loop. A scope
 * guard's destructor then docks the window back and updates the progress window, so both happen on
 * every way out of the call. The export only forwards to the ShowTableauExport hook, and does
 * nothing when no hook is installed.
 */
#include "shell/CategoryHandOff.h"

#include <QEvent>
#include <QEventLoop>
#include <QRadioButton>

#include "cooccurrence/DendrogramFrm.h"
#include "crosstab/CrosstabFrm.h"
#include "services/Progress.h"
#include "shell/MainLifecycle.h"
#include "shell/MainPages.h"
#include "shell/Verbole2.h"

namespace vx {

void WaitUntilClosed(QWidget* window) {
  struct Watch : QObject {
    QEventLoop loop;
    // Quits the nested loop on Hide or Close. Returning false lets the window still handle the
    // event itself.
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Hide || e->type() == QEvent::Close) loop.quit();
      return false;
    }
  } watch;
  window->installEventFilter(&watch);
  window->setWindowModality(Qt::ApplicationModal);
  window->show();
  // If show() left the window hidden, exec() would wait for a Hide that never comes, so the loop
  // only runs when the window is visible.
  if (window->isVisible()) watch.loop.exec();
  window->removeEventFilter(&watch);
  window->setWindowModality(Qt::NonModal);
}

ClosesProgress::~ClosesProgress() { ShowProgress(QString(), false, 0); }

void ShowCrosstabOnCategories(const QString& restoreText) {
  TCrosstabDlg* d = CrosstabDlg();
  if (!d) return;
  struct Dock {
    TCrosstabDlg* d;
    const QString& text;
    // Runs on every exit path, so the window is attached again to the crosstab page. It is only
    // attached when the main window still exists.
    ~Dock() {
      ShowProgress(text, false, 0);
      if (Form1()) d->Attach(Form1()->page(PageCrosstab));
    }
  } dock{d, restoreText};
  d->SortTableListDropDown();
  d->SortTableListChange();
  d->Detach();
  if (Form1()) d->move(Form1()->geometry().topLeft());
  WaitUntilClosed(d);
}

void ShowCooccurrenceOnCategories() {
  TDendrogram* w = Dendrogram();
  if (!w) return;
  struct Dock {
    TDendrogram* w;
    ~Dock() {
      ShowProgress(QStringLiteral("Restore data"), false, 10);
      w->Attach();
      ShowProgress(QStringLiteral("Restore data"), false, 20);
      ShowProgress(QString(), false, 0);
    }
  } dock{w};
  w->Detach();
  w->ClusterWord->setChecked(true);
  w->FormActivate();
  WaitUntilClosed(w);
}

void ShowExportOnCategories(bool powerBi) {
  if (mainWindowHooks().ShowTableauExport) mainWindowHooks().ShowTableauExport(powerBi);
}

}  // namespace vx
