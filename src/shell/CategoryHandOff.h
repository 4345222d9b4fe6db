#pragma once
// The windows that work on the categories of a temporary analysis (phrases, clusters
// or topics as categories, see run/TemporaryAnalysis.h): each is taken out of the main
// window, shown modally and docked back however it ends.
class QString;
class QWidget;

namespace vx {

// Shows the undocked window modally and returns when the user has closed it.
void WaitUntilClosed(QWidget* window);

// The crosstab window on the current categories; `restoreText` shows in the progress
// window while it docks again, which stays open for the caller's own restoring.
void ShowCrosstabOnCategories(const QString& restoreText);
// Closes the progress window at the end of the scope, however it ends.
struct ClosesProgress {
  ClosesProgress() = default;
  ClosesProgress(const ClosesProgress&) = delete;
  ClosesProgress& operator=(const ClosesProgress&) = delete;
  ~ClosesProgress();
};
// The co-occurrence window, opened afresh on the current categories ("Keywords/Categories").
void ShowCooccurrenceOnCategories();
// The Tableau or Power BI export of the current categories.
void ShowExportOnCategories(bool powerBi);

}  // namespace vx
