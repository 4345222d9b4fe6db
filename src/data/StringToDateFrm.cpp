/*
 * Builds the String to Date dialog and turns its choices into a StringToDateRequest. Prepare must
 * run before the dialog is used: it stores the source and the two flags that OKBtnClick copies
 * into the request, clears the name field and selects the new-variable destination. The overwrite
 * toggle and edits to the name re-run CheckButtons, and OK hands the request to
 * RunVariableCommand.
 */
#include "data/StringToDateFrm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "data/DateParsing.h"
#include "data/ProjectPackage.h"
#include "data/TransformVarFrm.h"

namespace vx {

TStringToDateDlg::TStringToDateDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("StringToDateDlg"));
  setWindowTitle(tr("String to Date"));
  auto* layout = new QVBoxLayout(this);
  auto* destination = new QGroupBox(tr("Destination:"), this);
  auto* inner = new QVBoxLayout(destination);
  AddDestinationControls(this, inner, &isOverwrite, &isNew, &NewVarName);
  layout->addWidget(destination);
  auto* format = new QGroupBox(tr("Date format:"), this);
  auto* row = new QHBoxLayout(format);
  isMDY = new QRadioButton(QStringLiteral("MDY"), format);
  isMDY->setObjectName(QStringLiteral("isMDY"));
  // Month-day-year is checked from the start, so one of the three order buttons is always on.
  isMDY->setChecked(true);
  isDMY = new QRadioButton(QStringLiteral("DMY"), format);
  isDMY->setObjectName(QStringLiteral("isDMY"));
  isYMD = new QRadioButton(QStringLiteral("YMD"), format);
  isYMD->setObjectName(QStringLiteral("isYMD"));
  row->addWidget(isMDY);
  row->addWidget(isDMY);
  row->addWidget(isYMD);
  layout->addWidget(format);
  OKBtn = AddOkCancel(this, layout, &CancelBtn);
  connect(isOverwrite, &QRadioButton::toggled, this, &TStringToDateDlg::CheckButtons);
  connect(NewVarName, &QLineEdit::textChanged, this, &TStringToDateDlg::CheckButtons);
  connect(OKBtn, &QPushButton::clicked, this, &TStringToDateDlg::OKBtnClick);
}

void TStringToDateDlg::Prepare(const QString& variable, bool withTime, bool fromLabels) {
  source_ = variable;
  withTime_ = withTime;
  fromLabels_ = fromLabels;
  NewVarName->clear();
  // Replacing the source needs this user right; the new-variable option is selected either way.
  isOverwrite->setEnabled(UserHasRight(15));
  isNew->setChecked(true);
  CheckButtons();
}

void TStringToDateDlg::CheckButtons() {
  // A new name must be non-empty and differ from the source name exactly, letter case included.
  OKBtn->setEnabled(isOverwrite->isChecked() ||
                    (!NewVarName->text().isEmpty() && NewVarName->text() != source_));
}

void TStringToDateDlg::OKBtnClick() {
  StringToDateRequest request;
  request.source = source_;
  request.overwrite = isOverwrite->isChecked();
  request.newName = NewVarName->text();
  request.withTime = withTime_;
  request.fromLabels = fromLabels_;
  // Year-month-day is checked first, then day-month-year; month-day-year is the fallback.
  request.order = isYMD->isChecked()   ? kYearMonthDay
                  : isDMY->isChecked() ? kDayMonthYear
                                       : kMonthDayYear;
  RunVariableCommand(this, [&] { return StringToDate(request); });
}

}  // namespace vx
