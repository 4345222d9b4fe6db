/*
 * Builds the word-window dialog: a spin box for how many words to keep (1 to 50, starting at 5), a
 * "within same sentence" check box, a hidden "same segment" box and an OK button that accepts.
 * Callers read the public widgets after exec() returns. An Alt key press also calls
 * InvalidateFormControls on the dialog before the normal event handling.
 */
#include "kwic/KwicWin.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "services/GridHelpers.h"

namespace vx {

TKWICwindow::TKWICwindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("KWICwindow"));
  setWindowTitle(tr("Window definition"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  Label1 = new QLabel(tr("Keep up to"), this);
  NbWords = new QSpinBox(this);
  NbWords->setObjectName(QStringLiteral("NbWords"));
  NbWords->setRange(1, 50);
  NbWords->setValue(5);
  Label2 = new QLabel(tr("words"), this);
  row->addWidget(Label1);
  row->addWidget(NbWords);
  row->addWidget(Label2);
  row->addStretch();
  layout->addLayout(row);
  WithinSentence = new QCheckBox(tr("within same sentence"), this);
  WithinSentence->setObjectName(QStringLiteral("WithinSentence"));
  layout->addWidget(WithinSentence);
  isSegment = new QCheckBox(tr("same segment"), this);
  isSegment->setObjectName(QStringLiteral("isSegment"));
  // Kept in the layout but hidden from the start, so the user can never toggle it.
  isSegment->setVisible(false);
  layout->addWidget(isSegment);
  OkBtn = new QPushButton(tr("OK"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  // As the default button it also takes Enter typed in the spin box, so Enter accepts the dialog.
  OkBtn->setDefault(true);
  layout->addWidget(OkBtn, 0, Qt::AlignRight);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
}

bool TKWICwindow::event(QEvent* e) {
  // Only the press of Alt itself qualifies; every event, this one included, still goes on to
  // QDialog::event.
  if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Alt)
    InvalidateFormControls(this);
  return QDialog::event(e);
}

}  // namespace vx
