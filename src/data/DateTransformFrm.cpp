/*
 * A modal dialog of radio buttons picks the date grouping type. Only OK writes the checked type
 * into dateGrouping().currentType, which ChooseDateGrouping returns on acceptance; any other close
 * returns -1.
 */
#include "data/DateTransformFrm.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "data/DateGrouping.h"
#include "data/TransformVarFrm.h"

namespace vx {

TDateTransformDlg::TDateTransformDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DateTransformDlg"));
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox(tr("Transform dates into:"), this);
  auto* inner = new QVBoxLayout(group);
  // There is one slot for each type 0 to 9, indexed by type rather than by display order;
  // kMonthDays has no button.
  buttons.assign(10, nullptr);
  for (int type : {kDecades, kYears, kQuartersYears, kMonthsYears, kMonths, kWeekDays, kDays,
                   kWeeks, kHours, kDateTime}) {
    // "&&" shows one "&" on a button, as in the captions.
    auto* b = new QRadioButton(PeriodTypeCaption(type), group);
    b->setObjectName(QStringLiteral("Type%1").arg(type));
    inner->addWidget(b);
    buttons[size_t(type)] = b;
  }
  buttons[kDays]->setChecked(true);
  layout->addWidget(group);
  OKBtn = AddOkCancel(this, layout, &CancelBtn);
  connect(OKBtn, &QPushButton::clicked, this, &TDateTransformDlg::OKBtnClick);
}

QRadioButton* TDateTransformDlg::button(int type) const {
  return type >= 0 && type < int(buttons.size()) ? buttons[size_t(type)] : nullptr;
}

void TDateTransformDlg::Prepare(const QString& caption) {
  setWindowTitle(caption);
  const bool dateTime = dateGrouping().dateTimeVariable;
  buttons[kHours]->setEnabled(dateTime);
  buttons[kDateTime]->setEnabled(dateTime);
  // A type without a button, such as kMonthDays, or a disabled one (hours on a date-only variable)
  // falls back to days.
  QRadioButton* current = button(dateGrouping().currentType);
  if (current && current->isEnabled())
    current->setChecked(true);
  else
    buttons[kDays]->setChecked(true);
}

void TDateTransformDlg::OKBtnClick() {
  // The radio buttons share one group, so at most one of them is checked.
  for (size_t type = 0; type < buttons.size(); ++type)
    if (buttons[type]->isChecked()) dateGrouping().currentType = int(type);
  accept();
}

int ChooseDateGrouping(const QString& caption) {
  TDateTransformDlg dialog;
  dialog.Prepare(caption);
  return dialog.exec() == QDialog::Accepted ? dateGrouping().currentType : -1;
}

}  // namespace vx
