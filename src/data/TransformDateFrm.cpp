/*
 * Builds the date transformation dialog, in which one of nine radio buttons picks how dates are
 * grouped into a new value. The buttons are stored in types under their grouping constants, and
 * checkedType maps the checked one back to its constant for CheckButtons and OKBtnClick. Prepare
 * must run first: it stores the source, enables Hours only for date-and-time fields and chooses
 * the default destination.
 */
#include "data/TransformDateFrm.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "data/DataModule.h"
#include "data/DateGrouping.h"
#include "data/ProjectPackage.h"
#include "data/TransformVarFrm.h"
#include "platform/Dbf.h"

namespace vx {

TTransformDateDlg::TTransformDateDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("TransformDateDlg"));
  setWindowTitle(tr("Date transformation"));
  auto* layout = new QVBoxLayout(this);
  auto* destination = new QGroupBox(tr("Destination:"), this);
  auto* inner = new QVBoxLayout(destination);
  AddDestinationControls(this, inner, &isOverwrite, &isNew, &NewVarName);
  layout->addWidget(destination);
  auto* group = new QGroupBox(tr("Transform dates into:"), this);
  auto* list = new QVBoxLayout(group);
  // In Qt button text a single '&' marks a shortcut key, so "&&" shows one ampersand.
  const std::pair<int, const char*> entries[] = {{kDecades, "Decades"},
                                                 {kYears, "Years"},
                                                 {kQuartersYears, "Quarters && Years"},
                                                 {kMonthsYears, "Months && Years"},
                                                 {kMonths, "Months (12)"},
                                                 {kWeekDays, "Week days (7)"},
                                                 {kMonthDays, "Month days (31)"},
                                                 {kWeeks, "Weeks (starting date)"},
                                                 {kHours, "Hours (24)"}};
  for (const auto& [type, caption] : entries) {
    auto* b = new QRadioButton(tr(caption), group);
    // Object names made of Type plus the constant let each button be found without relying on its
    // translated caption.
    b->setObjectName(QStringLiteral("Type%1").arg(type));
    list->addWidget(b);
    types[type] = b;
    // Each type button re-runs CheckButtons, since OK needs a chosen type.
    connect(b, &QRadioButton::toggled, this, &TTransformDateDlg::CheckButtons);
  }
  layout->addWidget(group);
  OKBtn = AddOkCancel(this, layout, &CancelBtn);
  connect(isOverwrite, &QRadioButton::toggled, this, &TTransformDateDlg::CheckButtons);
  connect(NewVarName, &QLineEdit::textChanged, this, &TTransformDateDlg::CheckButtons);
  connect(OKBtn, &QPushButton::clicked, this, &TTransformDateDlg::OKBtnClick);
}

void TTransformDateDlg::Prepare(const QString& variable) {
  source_ = variable;
  NewVarName->clear();
  // Hours is possible only when the source is a date-and-time field.
  types[kHours]->setEnabled(DM().GetFieldType(variable) == ftDateTime);
  const bool mayModify = UserHasRight(15);
  isOverwrite->setEnabled(mayModify);
  (mayModify ? isOverwrite : isNew)->setChecked(true);
  CheckButtons();
}

int TTransformDateDlg::checkedType() const {
  for (const auto& [type, button] : types)
    if (button->isChecked() && button->isEnabled()) return type;
  return -1;
}

void TTransformDateDlg::CheckButtons() {
  OKBtn->setEnabled(checkedType() >= 0 &&
                    (isOverwrite->isChecked() || !NewVarName->text().isEmpty()));
}

void TTransformDateDlg::OKBtnClick() {
  DateTransformRequest request;
  request.source = source_;
  request.type = checkedType();
  request.overwrite = isOverwrite->isChecked();
  request.newName = NewVarName->text();
  RunVariableCommand(this, [&] { return TransformDateVariable(request); });
}

}  // namespace vx
