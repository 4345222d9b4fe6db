#pragma once
// The windows that work on the categories of a temporary analysis (phrases, clusters
// or topics as categories, see run/TemporaryAnalysis.h): each is taken out of the main
// window, shown modally and docked back however it ends.
class QWidget;

namespace vx {

// Shows the undocked window modally and returns when the user has closed it.
void WaitUntilClosed(QWidget* window);

// The crosstab window on the current categories.
void ShowCrosstabOnCategories();
// The co-occurrence window, opened afresh on the current categories ("Keywords/Categories").
void ShowCooccurrenceOnCategories();
// The Tableau or Power BI export of the current categories.
void ShowExportOnCategories(bool powerBi);

}  // namespace vx
