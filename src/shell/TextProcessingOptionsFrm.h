#pragma once
// Commands beside the Text Processing options that open dialogs of the
// project: the case filter and the case descriptors. The main window's popup
// and the project window call them.
class QWidget;

namespace vx {

// "Filter Cases...": the dialog with the run's included items as codes; Apply
// or Ignore change the data module's filter, and every answer marks the
// project modified and the results out of date.
void FilterButtonClick(QWidget* mainWindow, int activePage);
// "Edit Case Descriptors": the descriptor dialog; OK marks the project modified.
void CaseDescBtnClick(QWidget* mainWindow);

}  // namespace vx
