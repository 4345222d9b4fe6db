#include "shell/TextProcessingOptionsFrm.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>

#include "data/CaseDescFrm.h"
#include "data/CaseDescriptor.h"
#include "data/CaseFilter.h"
#include "data/SimpleQueryFrm.h"
#include "services/ProgramState.h"
#include "shell/TextProcessingOptions.h"

namespace vx {

void FilterButtonClick(QWidget* mainWindow, int activePage) {
  TSimpleQuery dialog(mainWindow);
  // Codes of the last run; each list keeps the code chosen in it last time.
  const QStringList codes = FilterCodeEntries();
  const CaseFilterState previous = caseFilter();
  for (QComboBox* list : {dialog.CodeList1, dialog.CodeList2}) {
    if (!list) continue;
    list->clear();
    list->addItems(codes);
  }
  if (dialog.CodeList1)
    dialog.CodeList1->setCurrentIndex(std::max(0, int(codes.indexOf(previous.FilterCode1))));
  if (dialog.CodeList2)
    dialog.CodeList2->setCurrentIndex(std::max(0, int(codes.indexOf(previous.FilterCode2))));
  // Prepared by its activation routine; the rows are kept in the options file.
  dialog.LoadLogOptions();
  ApplyFilterDialogResult(dialog.outcome());
  if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == mainWindow)
    focus->clearFocus();
  CaseFilterDialogClosed(activePage);
}

void CaseDescBtnClick(QWidget* mainWindow) {
  TCaseDescDlg dialog(caseDescriptor(), mainWindow);
  if (dialog.exec() == QDialog::Accepted) programState().ProjectModified = true;
}

}  // namespace vx
